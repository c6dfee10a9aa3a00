# Checks, with cmake -P, that the files of a source tree include as the
# dependency table allows:
#   - a library includes its own headers and the public headers of the
#     libraries it uses (its DEPS), and another library's internal header
#     only where that library SHARES it with this one;
#   - the table itself has no cycle;
#   - inside the run time, a unit includes only its own rank and those
#     before it (coinfold_runtime_units);
#   - a public header (one outside internal/ and platform/), the facade
#     coinfold/coinfold.h and the program include no internal header;
#   - no file outside coinfold/runtime/ includes a platform header;
#   - the coinfold headers a plain header reaches hold no thread_local, no
#     asm statement and no handler landing (coinfold_plain_headers).
#   SOURCE  the tree to check
#   LAYERS  the table: coinfold_layers.cmake in the build tree, which
#           coinfold_write_layers makes at configure time
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED LAYERS)
  message(FATAL_ERROR "give the table: -DLAYERS=<build>/coinfold_layers.cmake")
endif()
include(${LAYERS})

set(faults "")

# The table: every dependency a library of the list, and no cycle. A
# library is placed once all it uses are; what cannot be placed is a cycle.
foreach(lib IN LISTS coinfold_libraries)
  set(library_${lib} TRUE)
endforeach()
set(unplaced ${coinfold_libraries})
set(placed "")
while(unplaced)
  set(progress FALSE)
  foreach(lib IN LISTS unplaced)
    set(ready TRUE)
    foreach(dep IN LISTS coinfold_deps_${lib})
      if(NOT library_${dep})
        list(APPEND faults "the library ${lib} uses ${dep}, which is no library of the table")
      elseif(NOT dep IN_LIST placed)
        set(ready FALSE)
      endif()
    endforeach()
    if(ready)
      list(APPEND placed ${lib})
      list(REMOVE_ITEM unplaced ${lib})
      set(progress TRUE)
    endif()
  endforeach()
  if(NOT progress)
    list(JOIN unplaced ", " cycle)
    list(APPEND faults "the libraries ${cycle} use one another in a cycle")
    break()
  endif()
endwhile()

# shared_<lib>_<header path>: the libraries that may include that internal
# header of lib.
foreach(lib IN LISTS coinfold_libraries)
  foreach(share IN LISTS coinfold_shares_${lib})
    string(REGEX REPLACE ":.*" "" header "${share}")
    string(REGEX REPLACE "^[^:]*:" "" users "${share}")
    string(REPLACE "," ";" users "${users}")
    set(shared_${lib}_${header} ${users})
  endforeach()
endforeach()

# rank_<name>: the place of each run-time unit in the list, names of one
# entry sharing theirs.
set(rank 0)
foreach(entry IN LISTS coinfold_runtime_units)
  string(REPLACE "," ";" names "${entry}")
  foreach(name IN LISTS names)
    set(rank_${name} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

# The unit of a path inside coinfold/runtime/.
function(unit_of path out)
  if(path MATCHES "^platform/")
    set(${out} platform PARENT_SCOPE)
  else()
    get_filename_component(unit ${path} NAME_WE)
    set(${out} ${unit} PARENT_SCOPE)
  endif()
endfunction()

set(include_line "^[ \t]*#[ \t]*include[ \t]*[<\"]coinfold/")
# The coinfold headers a file includes, as paths under coinfold/.
function(includes_of file out)
  file(STRINGS ${file} lines REGEX "${include_line}")
  set(headers "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "${include_line}([^>\"]*)[>\"].*" "\\1" header "${line}")
    list(APPEND headers ${header})
  endforeach()
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

set(folders coinfold program bench fuzz tests)
list(TRANSFORM folders PREPEND ${SOURCE}/)
set(patterns "")
foreach(folder IN LISTS folders)
  list(APPEND patterns ${folder}/*.h ${folder}/*.cpp ${folder}/*.c)
endforeach()
file(GLOB_RECURSE files RELATIVE ${SOURCE} ${patterns})
list(SORT files)

foreach(f IN LISTS files)
  includes_of(${SOURCE}/${f} headers)

  if(NOT f MATCHES "^coinfold/runtime/")
    foreach(header IN LISTS headers)
      if(header MATCHES "^runtime/platform/")
        list(APPEND faults "${f} includes a platform header, <coinfold/${header}>")
      endif()
    endforeach()
  endif()
  # What is installed, and the program, stand on public headers alone.
  if((f MATCHES "^coinfold/[^/]+/.*\\.h$" AND NOT f MATCHES "^coinfold/[^/]+/(internal|platform)/")
     OR f STREQUAL "coinfold/coinfold.h" OR f MATCHES "^program/")
    foreach(header IN LISTS headers)
      if(header MATCHES "^[^/]+/internal/")
        list(APPEND faults "${f} is public and includes the internal header <coinfold/${header}>")
      endif()
    endforeach()
  endif()
  # Programs, tests, benchmarks and fuzzers stand above every library.
  if(NOT f MATCHES "^coinfold/([^/]+)/(.*)")
    continue()
  endif()
  set(own ${CMAKE_MATCH_1})
  set(own_path ${CMAKE_MATCH_2})
  if(NOT library_${own})
    list(APPEND faults "${f} lies in coinfold/${own}/, which is no library of the table")
    continue()
  endif()
  if(own STREQUAL "runtime")
    unit_of(${own_path} own_unit)
    if(NOT DEFINED rank_${own_unit})
      list(APPEND faults "${f} is of the unit ${own_unit}, which is not in the list of units")
      continue()
    endif()
  endif()

  foreach(header IN LISTS headers)
    if(NOT header MATCHES "^([^/]+)/(.*)")
      list(APPEND faults "${f} includes <coinfold/${header}>, of no library")
      continue()
    endif()
    set(theirs ${CMAKE_MATCH_1})
    set(their_path ${CMAKE_MATCH_2})
    if(NOT library_${theirs})
      list(APPEND faults "${f} includes <coinfold/${header}>, of no library of the table")
    elseif(NOT theirs STREQUAL own)
      if(NOT theirs IN_LIST coinfold_deps_${own})
        list(APPEND faults "${f} includes <coinfold/${header}>, of ${theirs}, which ${own} does not use")
      elseif(their_path MATCHES "^internal/" AND NOT own IN_LIST shared_${theirs}_${their_path})
        list(APPEND faults "${f} includes <coinfold/${header}>, internal to ${theirs} and not shared with ${own}")
      endif()
    elseif(own STREQUAL "runtime")
      unit_of(${their_path} their_unit)
      if(NOT DEFINED rank_${their_unit})
        list(APPEND faults "${f} includes <coinfold/${header}>, of no unit of the list")
      elseif(rank_${their_unit} GREATER rank_${own_unit})
        list(APPEND faults "${f} includes <coinfold/${header}>, of a unit above its own")
      endif()
    endif()
  endforeach()
endforeach()

# The plain headers: every coinfold header reached from each, its comments
# set aside, is searched for what a plain header must not bring.
foreach(plain IN LISTS coinfold_plain_headers)
  set(seen "")
  set(pending ${plain})
  while(pending)
    list(POP_FRONT pending header)
    if(header IN_LIST seen OR NOT EXISTS ${SOURCE}/coinfold/${header})
      continue()
    endif()
    list(APPEND seen ${header})
    includes_of(${SOURCE}/coinfold/${header} more)
    list(APPEND pending ${more})
    file(READ ${SOURCE}/coinfold/${header} text)
    string(REGEX REPLACE "//[^\n]*" "" code "${text}")
    if(code MATCHES "(^|[^A-Za-z0-9_])(thread_local|asm|__asm__|landing)([^A-Za-z0-9_]|$)")
      list(APPEND faults "<coinfold/${plain}> reaches <coinfold/${header}>, which holds ${CMAKE_MATCH_2}")
    endif()
  endwhile()
endforeach()

if(faults)
  list(REMOVE_DUPLICATES faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "the layers are broken:\n  ${text}")
endif()
