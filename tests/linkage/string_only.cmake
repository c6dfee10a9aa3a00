# Runs a string-only program and reads its link map.
#   PROGRAM   the program
#   EXPECTED  its whole stdout, less the closing newline
#   NO_SCAN   when true, the program only writes text: a member that reads text is a fault
#   MAP       the linker's map of it
execute_process(COMMAND ${EMULATOR} ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(expected "${EXPECTED}\n")
if(NOT status EQUAL 0 OR NOT out STREQUAL expected OR NOT err STREQUAL "")
  message(FATAL_ERROR "status ${status}, stdout [${out}], stderr [${err}]; expected [${expected}]")
endif()

# The members taken from the archives, as "libX.a(member.o)".
file(STRINGS ${MAP} lines REGEX "libcoinfold_[a-z_]+\\.a\\([^)]+\\)")
set(members "")
foreach(line IN LISTS lines)
  string(REGEX MATCHALL "libcoinfold_[a-z_]+\\.a\\([^)]+\\)" found "${line}")
  list(APPEND members ${found})
endforeach()
list(REMOVE_DUPLICATES members)
list(SORT members)
if(members STREQUAL "")
  message(FATAL_ERROR "the map ${MAP} names no member of the coinfold archives")
endif()

set(faults "")
foreach(m IN LISTS members)
  if(m MATCHES "^libcoinfold_(text_io|decimal)\\.a"
     OR m MATCHES "\\((startup|fault_map|faults_linux|shutdown|last_chance|thread|file_io|text_io)[.(]"
     OR (m MATCHES "^libcoinfold_money\\.a" AND NOT m MATCHES "\\((dollars|text|parse)\\."))
    list(APPEND faults "${m}")
  elseif(NO_SCAN AND m MATCHES "\\((val_[a-z_]+|plain_literal|soft_extended|exn_llf|decimal_strings|parse)\\.")
    # The scanners, the extended arithmetic they rest on, the string input and the reading
    # of amounts.
    list(APPEND faults "${m}")
  endif()
endforeach()
if(faults)
  list(JOIN members "\n  " all)
  list(JOIN faults "\n  " bad)
  message(FATAL_ERROR "the string forms pulled in\n  ${bad}\nof the members\n  ${all}")
endif()
list(JOIN members " " all)
message(STATUS "members: ${all}")
