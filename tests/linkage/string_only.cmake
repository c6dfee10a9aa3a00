# Runs the string-only program and reads its link map.
#   PROGRAM  the program
#   MAP      the linker's map of it
execute_process(COMMAND ${EMULATOR} ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(expected "   1234.50|-7.00E-2|RUNTIME.IO_EXCEPTIONS.DATA_ERROR : a-tideio:90 instantiated at ledger:7\n")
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
     OR (m MATCHES "^libcoinfold_money\\.a" AND NOT m MATCHES "\\(dollars\\."))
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
