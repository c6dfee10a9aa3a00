# Checks, with cmake -P, that the run time's units include one way (each only
# the headers of the units before it, in the order coinfold/runtime/CMakeLists.txt
# gives) and that no source outside coinfold/runtime/ includes a platform header.
# SOURCE is the source tree.

# Rank of each unit; a file of a unit may include the headers of its own
# rank and below. Units not listed are not checked.
set(rank_platform 0)
set(rank_exception_data 1)
set(rank_system_lock 1)
set(rank_exception_table 2)
set(rank_exception_information 3)
set(rank_traceback 4)
set(rank_exceptions 5)
set(rank_failure 5)
set(rank_fault_map 6)
set(rank_float_control 7)
set(rank_file_services 7)
set(rank_io_exceptions 8)
set(rank_shutdown 9)
set(rank_last_chance 10)
set(rank_startup 11)
set(rank_thread 12)

function(unit_rank path out)
  if(path MATCHES "(^|/)platform/")
    set(${out} 0 PARENT_SCOPE)
    return()
  endif()
  get_filename_component(unit ${path} NAME_WE)
  if(DEFINED rank_${unit})
    set(${out} ${rank_${unit}} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(faults "")
file(GLOB_RECURSE runtime_files RELATIVE ${SOURCE}/coinfold/runtime ${SOURCE}/coinfold/runtime/*.h
     ${SOURCE}/coinfold/runtime/*.cpp)
foreach(f IN LISTS runtime_files)
  unit_rank(${f} own)
  if(own STREQUAL "")
    continue()
  endif()
  file(STRINGS ${SOURCE}/coinfold/runtime/${f} includes REGEX "^#include <coinfold/runtime/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include <coinfold/runtime/([^>]+)>.*" "\\1" header "${line}")
    unit_rank(${header} theirs)
    if(NOT theirs STREQUAL "" AND theirs GREATER own)
      list(APPEND faults "runtime/${f} includes runtime/${header}, a unit above it")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE upper_files ${SOURCE}/coinfold/conversions/* ${SOURCE}/coinfold/decimal/*
     ${SOURCE}/coinfold/text_io/* ${SOURCE}/coinfold/money/* ${SOURCE}/program/* ${SOURCE}/bench/*
     ${SOURCE}/fuzz/*)
foreach(f IN LISTS upper_files)
  if(NOT f MATCHES "\\.(h|cpp)$")
    continue()
  endif()
  file(STRINGS ${f} includes REGEX "^#include <coinfold/runtime/platform/")
  if(includes)
    file(RELATIVE_PATH rel ${SOURCE} ${f})
    list(APPEND faults "${rel} includes a platform header")
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "include order broken:\n  ${text}")
endif()
