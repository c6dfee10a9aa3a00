# The layering check on small trees written here, with cmake -P: each case
# adds one file to a sound tree and names the fault the check must report,
# or none.
#   CHECKER  check_layers.cmake
#   LAYERS   the lists it reads
#   WORK     a folder for the trees

# A sound tree: each file includes only its own layer and those below.
set(sound_tree
  "coinfold/runtime/platform/files.h|"
  "coinfold/runtime/exception_data.h|"
  "coinfold/runtime/exceptions.h|#include <coinfold/runtime/exception_data.h>"
  "coinfold/runtime/startup.cpp|#include <coinfold/runtime/platform/files.h>\n#include <coinfold/runtime/exceptions.h>"
  "coinfold/text_io/text_io.h|#include <coinfold/runtime/exceptions.h>"
  "coinfold/money/dollars.h|#include <coinfold/decimal/field.h>\n#include <coinfold/runtime/startup.h>"
  "program/main.cpp|#include <coinfold/money/dollars.h>"
  "tests/img_test.cpp|#include <coinfold/conversions/img_dec.h>")

set(failed "")
set(n 0)
# One case: a file added to the sound tree, and the fault expected (empty:
# the check passes).
function(check_case file text expected)
  math(EXPR n "${n} + 1")
  set(n ${n} PARENT_SCOPE)
  set(tree ${WORK}/case_${n})
  file(REMOVE_RECURSE ${tree})
  foreach(entry IN LISTS sound_tree)
    string(REGEX REPLACE "\\|.*" "" path "${entry}")
    string(REGEX REPLACE "^[^|]*\\|" "" contents "${entry}")
    string(REPLACE "\\n" "\n" contents "${contents}")
    file(WRITE ${tree}/${path} "${contents}\n")
  endforeach()
  if(file)
    file(WRITE ${tree}/${file} "${text}\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${tree} -DLAYERS=${LAYERS} -P ${CHECKER}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " err "${err}")
  if(expected STREQUAL "")
    if(rc)
      list(APPEND failed "case ${n} (${file}): the check failed: ${err}")
    endif()
  elseif(NOT rc)
    list(APPEND failed "case ${n} (${file}): the check passed; expected [${expected}]")
  else()
    string(FIND "${err}" "${expected}" at)
    if(at EQUAL -1)
      list(APPEND failed "case ${n} (${file}): expected [${expected}], got: ${err}")
    endif()
  endif()
  set(failed ${failed} PARENT_SCOPE)
endfunction()

check_case("" "" "")
# Units of one rank include one another; a unit includes those below it.
check_case(coinfold/runtime/failure.cpp "#include <coinfold/runtime/exceptions.h>" "")
check_case(coinfold/runtime/thread.cpp "#include <coinfold/runtime/startup.h>" "")
check_case(coinfold/runtime/exceptions.cpp "#include <coinfold/runtime/startup.h>"
           "coinfold/runtime/exceptions.cpp includes <coinfold/runtime/startup.h>, of a unit above its own")
check_case(coinfold/runtime/platform/threads.cpp "#include <coinfold/runtime/exceptions.h>"
           "coinfold/runtime/platform/threads.cpp includes <coinfold/runtime/exceptions.h>, of a unit above its own")
# Every form of the include line is read.
check_case(coinfold/runtime/exception_table.cpp "  #  include \"coinfold/runtime/shutdown.h\""
           "coinfold/runtime/exception_table.cpp includes <coinfold/runtime/shutdown.h>, of a unit above its own")
check_case(coinfold/runtime/scratch.cpp "" "coinfold/runtime/scratch.cpp is of the unit scratch, which is not in the list of units")
check_case(coinfold/runtime/shutdown.cpp "#include <coinfold/runtime/scratch.h>"
           "coinfold/runtime/shutdown.cpp includes <coinfold/runtime/scratch.h>, of no unit of the list")
# Libraries include their own and those below.
check_case(coinfold/decimal/field.h "#include <coinfold/conversions/img_dec.h>\n#include <coinfold/text_io/text_io.h>" "")
check_case(coinfold/conversions/img_dec.cpp "#include <coinfold/text_io/text_io.h>"
           "coinfold/conversions/img_dec.cpp includes <coinfold/text_io/text_io.h>, of a library above its own")
check_case(coinfold/runtime/startup.h "#include <coinfold/text_io/text_io.h>"
           "coinfold/runtime/startup.h includes <coinfold/text_io/text_io.h>, of a library above its own")
check_case(coinfold/extra/extra.cpp "" "coinfold/extra/extra.cpp lies in coinfold/extra/, which is no library of the list")
check_case(coinfold/money/dollars.cpp "#include <coinfold/extra/extra.h>"
           "coinfold/money/dollars.cpp includes <coinfold/extra/extra.h>, of no library of the list")
# The platform headers stay inside the run time, whoever includes them.
check_case(coinfold/text_io/file_io.cpp "#include <coinfold/runtime/platform/files.h>"
           "coinfold/text_io/file_io.cpp includes a platform header, <coinfold/runtime/platform/files.h>")
check_case(tests/files_test.cpp "#include <coinfold/runtime/platform/files.h>"
           "tests/files_test.cpp includes a platform header, <coinfold/runtime/platform/files.h>")

if(failed)
  list(JOIN failed "\n  " text)
  message(FATAL_ERROR "the layering check is wrong:\n  ${text}")
endif()
