# One step of the package tests, run as a script:
#   install       installs the build tree into a fresh prefix;
#   find_package  builds the user project against it with find_package,
#                 checks what its programs write, that every installed header
#                 compiles alone, that another major version is refused, that
#                 the package and the library give the project's VERSION, and
#                 that the README's tour writes what the README shows (with
#                 {fmt});
#   pkg_config    builds the user program with only the flags pkg-config gives,
#                 checks the version pkg-config gives, and builds the README's
#                 tour with the flags for coinfold and fmt.
set(prefix ${WORK}/prefix)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "${what} failed (${rc})")
  endif()
endfunction()

# The user program writes one amount, then fails a range check at user:2.
function(check_user_program program)
  execute_process(COMMAND ${program} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  set(want_err "\nraised CONSTRAINT_ERROR : user:2 range check failed\n")
  if(NOT status EQUAL 1 OR NOT out STREQUAL "    123.45\n" OR NOT err STREQUAL want_err)
    message(FATAL_ERROR "${program}: status ${status}, out [${out}], err [${err}]")
  endif()
endfunction()

# The README's tour writes what the README shows (readme_test checks that the
# README shows it as it is).
function(check_tour program)
  execute_process(COMMAND ${program} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  file(READ ${SOURCE}/readme_example.out want)
  if(NOT status EQUAL 0 OR NOT out STREQUAL want OR NOT err STREQUAL "")
    message(FATAL_ERROR "${program}: status ${status}, out [${out}], err [${err}]")
  endif()
endfunction()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${WORK})
  run("install" ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
  if(NOT EXISTS ${prefix}/bin/coinfold)
    message(FATAL_ERROR "coinfold not installed")
  endif()
  # Every library, the conversions under the field I/O too.
  foreach(lib runtime text_io conversions decimal money)
    file(GLOB_RECURSE found ${prefix}/*/libcoinfold_${lib}.a)
    if(NOT found)
      message(FATAL_ERROR "libcoinfold_${lib}.a not installed")
    endif()
  endforeach()
  # Only the public headers are installed: nothing of internal/ or platform/.
  file(GLOB_RECURSE private RELATIVE ${prefix}/include ${prefix}/include/coinfold/*/internal/*
       ${prefix}/include/coinfold/*/platform/*)
  if(private)
    message(FATAL_ERROR "internal headers installed: ${private}")
  endif()
  foreach(h runtime/failure.h runtime/exceptions.h conversions/img_fast.h money/dollars.h coinfold.h)
    if(NOT EXISTS ${prefix}/include/coinfold/${h})
      message(FATAL_ERROR "public header ${h} not installed")
    endif()
  endforeach()
  if(EXISTS ${prefix}/include/coinfold/money/coinfold.h)
    message(FATAL_ERROR "the facade installed under money/")
  endif()
  # The program's own header stays with the program.
  file(GLOB top RELATIVE ${prefix}/include ${prefix}/include/*)
  if(NOT top STREQUAL "coinfold")
    message(FATAL_ERROR "include/ holds [${top}], not coinfold/ alone")
  endif()
elseif(STEP STREQUAL "find_package")
  # USER names the consumer's build folder and STANDARD its C++ standard,
  # when a test gives them: several consumers use one package at once.
  if(NOT USER)
    set(USER user)
  endif()
  set(user ${WORK}/${USER})
  set(standard_args "")
  if(STANDARD)
    set(standard_args -DCMAKE_CXX_STANDARD=${STANDARD} -DCMAKE_CXX_STANDARD_REQUIRED=ON)
  endif()
  file(REMOVE_RECURSE ${user} ${user}_too_new)
  run("configuring the user project" ${CMAKE_COMMAND} -S ${SOURCE} -B ${user} -G Ninja
      -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX}
      "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}"
      -DFMT_TARGET=${FMT_TARGET} -DCOINFOLD_INCLUDE=${prefix}/include ${standard_args})
  run("building the user project" ${CMAKE_COMMAND} --build ${user})
  check_user_program(${user}/user_program)
  # The version: the package's and the library's are the project's.
  file(READ ${user}/package_version package_version)
  execute_process(COMMAND ${user}/version_program RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT package_version STREQUAL VERSION OR NOT status EQUAL 0 OR NOT out STREQUAL "${VERSION}\n"
     OR NOT err STREQUAL "")
    message(FATAL_ERROR "version ${VERSION}: the package gives [${package_version}], "
                        "version_program status ${status}, out [${out}], err [${err}]")
  endif()
  # Another major version is refused.
  string(REGEX MATCH "^[0-9]+" major ${VERSION})
  math(EXPR next_major "${major} + 1")
  file(WRITE ${user}_too_new/CMakeLists.txt
       "cmake_minimum_required(VERSION 3.25)\nproject(too_new LANGUAGES CXX)\n"
       "find_package(coinfold ${next_major}.0 REQUIRED)\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${user}_too_new -B ${user}_too_new/build -G Ninja
                          -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc)
    message(FATAL_ERROR "find_package(coinfold ${next_major}.0) accepted version ${VERSION}")
  endif()
  # The README's tour, built against the installed package, writes what the
  # README shows (readme_test checks that the README shows it as it is).
  if(HAVE_FMT)
    check_tour(${user}/readme_example)
  endif()
elseif(STEP STREQUAL "pkg_config")
  find_program(pkg_config NAMES pkg-config pkgconf REQUIRED)
  # Where the system's {fmt} has its file, for the README's line that names
  # both packages.
  execute_process(COMMAND ${pkg_config} --variable=pcfiledir fmt RESULT_VARIABLE fmt_rc
                  OUTPUT_VARIABLE fmt_pc_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  set(ENV{PKG_CONFIG_PATH} "")
  file(GLOB pc_dirs ${prefix}/*/pkgconfig ${prefix}/*/*/pkgconfig)
  set(ENV{PKG_CONFIG_LIBDIR} "${pc_dirs}")
  execute_process(COMMAND ${pkg_config} --cflags --libs coinfold RESULT_VARIABLE rc
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(rc)
    message(FATAL_ERROR "pkg-config does not know coinfold")
  endif()
  # Every compile option the CMake package gives its users, and the standard.
  file(GLOB targets_files ${prefix}/*/cmake/coinfold/coinfoldTargets.cmake
       ${prefix}/*/*/cmake/coinfold/coinfoldTargets.cmake)
  set(package_flags -std=c++20)
  foreach(targets_file IN LISTS targets_files)
    file(STRINGS ${targets_file} option_lines REGEX "INTERFACE_COMPILE_OPTIONS")
    foreach(line IN LISTS option_lines)
      string(REGEX REPLACE ".*INTERFACE_COMPILE_OPTIONS \"([^\"]*)\".*" "\\1" options "${line}")
      list(APPEND package_flags ${options})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES package_flags)
  foreach(flag -fnon-call-exceptions -fasynchronous-unwind-tables -fstack-clash-protection)
    list(FIND package_flags ${flag} at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the CMake package's options [${package_flags}] lack ${flag}")
    endif()
  endforeach()
  foreach(flag IN LISTS package_flags)
    string(FIND " ${flags} " " ${flag} " at)
    if(at EQUAL -1)
      message(FATAL_ERROR "pkg-config flags [${flags}] lack ${flag}")
    endif()
  endforeach()
  execute_process(COMMAND ${pkg_config} --modversion coinfold OUTPUT_VARIABLE pc_version
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT pc_version STREQUAL VERSION)
    message(FATAL_ERROR "pkg-config gives version [${pc_version}], not ${VERSION}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${CXX_FLAGS} ${LINK_FLAGS} ${flags}")
  file(MAKE_DIRECTORY ${WORK}/pc)
  run("building with pkg-config" ${CXX} ${SOURCE}/user_program.cpp -o ${WORK}/pc/user_program
      ${flags})
  check_user_program(${WORK}/pc/user_program)
  # The README's line, `pkg-config --cflags --libs coinfold fmt`, builds the
  # tour, which writes what the README shows. A build on another C++ run time
  # than the system's {fmt} library takes {fmt} header-only and has no such
  # line.
  if(HAVE_FMT AND FMT_TARGET STREQUAL "fmt::fmt" AND NOT fmt_rc)
    set(ENV{PKG_CONFIG_LIBDIR} "${pc_dirs};${fmt_pc_dir}")
    string(REPLACE ";" ":" libdir "$ENV{PKG_CONFIG_LIBDIR}")
    set(ENV{PKG_CONFIG_LIBDIR} "${libdir}")
    execute_process(COMMAND ${pkg_config} --cflags --libs coinfold fmt RESULT_VARIABLE rc
                    OUTPUT_VARIABLE tour_flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(rc)
      message(FATAL_ERROR "pkg-config does not know coinfold and fmt together")
    endif()
    separate_arguments(tour_flags UNIX_COMMAND "${CXX_FLAGS} ${LINK_FLAGS} ${tour_flags}")
    run("building the tour with pkg-config" ${CXX} ${SOURCE}/readme_example.cpp
        -o ${WORK}/pc/readme_example ${tour_flags})
    check_tour(${WORK}/pc/readme_example)
  endif()
else()
  message(FATAL_ERROR "unknown step ${STEP}")
endif()
