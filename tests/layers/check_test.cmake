# The layering check on small trees written here, with cmake -P: each case
# adds one file to a sound tree and names the fault the check must report,
# or none. The trees are checked against the project's own table.
#   CHECKER  check_layers.cmake
#   LAYERS   the table it reads (coinfold_layers.cmake of the build tree)
#   WORK     a folder for the trees

# A sound tree: each file includes only its own library, the public headers
# of those it uses and what they share with it.
set(sound_tree
  "coinfold/runtime/platform/files.h|"
  "coinfold/runtime/exception_data.h|"
  "coinfold/runtime/failure.h|#include <coinfold/runtime/exception_data.h>"
  "coinfold/runtime/exceptions.h|#include <coinfold/runtime/failure.h>"
  "coinfold/runtime/internal/landing.h|#include <coinfold/runtime/exceptions.h>\nextern thread_local int depth\\;"
  "coinfold/runtime/internal/system_lock.h|#include <coinfold/runtime/platform/files.h>"
  "coinfold/runtime/startup.cpp|#include <coinfold/runtime/platform/files.h>\n#include <coinfold/runtime/internal/landing.h>"
  "coinfold/text_io/text_io.h|#include <coinfold/runtime/exceptions.h>"
  "coinfold/text_io/internal/field_access.h|#include <coinfold/text_io/text_io.h>"
  "coinfold/text_io/file_io.cpp|#include <coinfold/runtime/internal/system_lock.h>"
  "coinfold/decimal/generic_aux.cpp|#include <coinfold/text_io/internal/field_access.h>"
  "coinfold/money/dollars.h|#include <coinfold/runtime/failure.h>\n// not the landing, nor thread_local state"
  "coinfold/coinfold.h|#include <coinfold/money/dollars.h>\n#include <coinfold/text_io/text_io.h>"
  "program/main.cpp|#include <coinfold/money/dollars.h>"
  "tests/img_test.cpp|#include <coinfold/conversions/internal/img_dec.h>\n#include <coinfold/runtime/internal/landing.h>")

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
# A library includes the public headers of the libraries it uses, and no
# other library's.
check_case(coinfold/decimal/field.h "#include <coinfold/conversions/field.h>\n#include <coinfold/text_io/text_io.h>" "")
check_case(coinfold/conversions/img_dec.cpp "#include <coinfold/text_io/text_io.h>"
           "coinfold/conversions/img_dec.cpp includes <coinfold/text_io/text_io.h>, of text_io, which conversions does not use")
check_case(coinfold/runtime/startup.h "#include <coinfold/text_io/text_io.h>"
           "coinfold/runtime/startup.h includes <coinfold/text_io/text_io.h>, of text_io, which runtime does not use")
# money stands beside the field I/O, not above it.
check_case(coinfold/money/chars.cpp "#include <coinfold/decimal/field.h>"
           "coinfold/money/chars.cpp includes <coinfold/decimal/field.h>, of decimal, which money does not use")
check_case(coinfold/extra/extra.cpp "" "coinfold/extra/extra.cpp lies in coinfold/extra/, which is no library of the table")
check_case(coinfold/money/dollars.cpp "#include <coinfold/extra/extra.h>"
           "coinfold/money/dollars.cpp includes <coinfold/extra/extra.h>, of no library of the table")
# Another library's internal header is reached only where it is shared with
# the includer.
check_case(coinfold/decimal/decimal_aux.cpp "#include <coinfold/runtime/internal/system_lock.h>"
           "coinfold/decimal/decimal_aux.cpp includes <coinfold/runtime/internal/system_lock.h>, internal to runtime and not shared with decimal")
check_case(coinfold/decimal/float_aux.cpp "#include <coinfold/text_io/internal/field_access.h>" "")
check_case(coinfold/decimal/float_aux.cpp "#include <coinfold/text_io/internal/text_io_impl.h>"
           "coinfold/decimal/float_aux.cpp includes <coinfold/text_io/internal/text_io_impl.h>, internal to text_io and not shared with decimal")
check_case(coinfold/money/chars.cpp "#include <coinfold/conversions/internal/val_dec.h>"
           "coinfold/money/chars.cpp includes <coinfold/conversions/internal/val_dec.h>, internal to conversions and not shared with money")
# What is installed, the facade and the program include no internal header,
# not even their own library's.
check_case(coinfold/decimal/decimal_io.h "#include <coinfold/decimal/internal/plain_field.h>"
           "coinfold/decimal/decimal_io.h is public and includes the internal header <coinfold/decimal/internal/plain_field.h>")
check_case(coinfold/runtime/shutdown.h "#include <coinfold/runtime/internal/system_lock.h>"
           "coinfold/runtime/shutdown.h is public and includes the internal header <coinfold/runtime/internal/system_lock.h>")
check_case(coinfold/coinfold.h "#include <coinfold/text_io/internal/field_access.h>"
           "coinfold/coinfold.h is public and includes the internal header <coinfold/text_io/internal/field_access.h>")
check_case(program/coinfold.cpp "#include <coinfold/runtime/internal/landing.h>"
           "program/coinfold.cpp is public and includes the internal header <coinfold/runtime/internal/landing.h>")
# The money type's header reaches no per-thread state, asm or landing, at
# any depth.
check_case(coinfold/money/dollars.h "#include <coinfold/runtime/exceptions.h>\n#include <coinfold/runtime/internal/landing.h>"
           "<coinfold/money/dollars.h> reaches <coinfold/runtime/internal/landing.h>, which holds thread_local")
check_case(coinfold/runtime/failure.h "inline void fence() { asm volatile(\"\") }"
           "<coinfold/money/dollars.h> reaches <coinfold/runtime/failure.h>, which holds asm")
check_case(coinfold/runtime/exception_data.h "struct landing {}"
           "<coinfold/money/dollars.h> reaches <coinfold/runtime/exception_data.h>, which holds landing")
# The platform headers stay inside the run time, whoever includes them.
check_case(coinfold/text_io/file_io.cpp "#include <coinfold/runtime/platform/files.h>"
           "coinfold/text_io/file_io.cpp includes a platform header, <coinfold/runtime/platform/files.h>")
check_case(tests/files_test.cpp "#include <coinfold/runtime/platform/files.h>"
           "tests/files_test.cpp includes a platform header, <coinfold/runtime/platform/files.h>")

# The table itself: a cycle is refused, whatever the tree.
file(WRITE ${WORK}/cycle.cmake "include(${LAYERS})\nset(coinfold_deps_runtime money)\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${WORK}/case_1 -DLAYERS=${WORK}/cycle.cmake -P ${CHECKER}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
string(REGEX REPLACE "[ \n]+" " " err "${err}")
if(NOT rc OR NOT err MATCHES "use one another in a cycle")
  list(APPEND failed "the cycle runtime -> money -> runtime: ${err}")
endif()

if(failed)
  list(JOIN failed "\n  " text)
  message(FATAL_ERROR "the layering check is wrong:\n  ${text}")
endif()
