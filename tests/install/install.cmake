# The installed package, used by other projects: through find_package and
# through pkg-config, each with no C++ standard of its own. The sanitized
# libraries need the sanitizer run time in the user's link too, so these run
# only in plain builds.
set(install_work ${CMAKE_CURRENT_BINARY_DIR}/install-check)
set(install_args -DBUILD=${PROJECT_BINARY_DIR} -DSOURCE=${CMAKE_CURRENT_LIST_DIR}
                 -DWORK=${install_work} -DHAVE_FMT=${fmt_FOUND}
                 -DCXX=${CMAKE_CXX_COMPILER} -DVERSION=${PROJECT_VERSION}
                 "-DCXX_FLAGS=${CMAKE_CXX_FLAGS}" "-DLINK_FLAGS=${CMAKE_EXE_LINKER_FLAGS}"
                 -DFMT_TARGET=${fmt_target})
add_test(NAME install_package
  COMMAND ${CMAKE_COMMAND} ${install_args} -DSTEP=install -P ${CMAKE_CURRENT_LIST_DIR}/check.cmake)
add_test(NAME install_and_use
  COMMAND ${CMAKE_COMMAND} ${install_args} -DSTEP=find_package
          -P ${CMAKE_CURRENT_LIST_DIR}/check.cmake)
add_test(NAME install_pkg_config
  COMMAND ${CMAKE_COMMAND} ${install_args} -DSTEP=pkg_config
          -P ${CMAKE_CURRENT_LIST_DIR}/check.cmake)
set_tests_properties(install_package PROPERTIES FIXTURES_SETUP installed LABELS no_sanitize)
set_tests_properties(install_and_use install_pkg_config PROPERTIES
                     FIXTURES_REQUIRED installed LABELS no_sanitize)

# One ABI for every consumer: the package, built by this build's compiler,
# serves a consumer built by the other compiler of the machine on the same
# standard library (g++ and clang++-14 on libstdc++) in C++20 and C++23, the
# README's tour with its range checks among its programs. A g++ build tests
# the clang consumer and a clang build the g++ one. A build with link-time
# optimisation installs objects that only its own compiler reads, so it
# tests its own compiler alone; so does a build on libc++, whose consumers
# are on libc++ too.
find_program(COINFOLD_CONSUMER_GXX NAMES g++)
find_program(COINFOLD_CONSUMER_CLANGXX NAMES clang++-14 clang++)
set(consumers "")
foreach(consumer gxx clangxx)
  string(TOUPPER ${consumer} up)
  if(COINFOLD_CONSUMER_${up} AND NOT CMAKE_INTERPROCEDURAL_OPTIMIZATION AND NOT COINFOLD_LIBCXX)
    list(APPEND consumers ${consumer})
  endif()
endforeach()
foreach(consumer IN LISTS consumers)
  string(TOUPPER ${consumer} up)
  foreach(standard 20 23)
    set(name install_consumer_${consumer}_cxx${standard})
    add_test(NAME ${name}
      COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -DSOURCE=${CMAKE_CURRENT_LIST_DIR}
              -DWORK=${install_work} -DHAVE_FMT=${fmt_FOUND}
              -DCXX=${COINFOLD_CONSUMER_${up}} -DVERSION=${PROJECT_VERSION}
              -DSTANDARD=${standard} -DUSER=user_${consumer}_${standard}
              -DSTEP=find_package -P ${CMAKE_CURRENT_LIST_DIR}/check.cmake)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED installed LABELS no_sanitize)
  endforeach()
endforeach()
