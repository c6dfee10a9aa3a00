# Arithmetic on the money types: operations at the edges, rounding against
# an exact model, allocation, literals, hashing.
coinfold_add_test(money_arith_test
  SOURCES money_arith_test.cpp
  LIBS coinfold_money)
# allocate when its parts cannot be had, with the counting operator new.
coinfold_add_test(money_allocate_test
  SOURCES money_allocate_test.cpp ../support/allocation_count.cpp
  LIBS coinfold_money)

# What must not compile: each case of arith_compile_cases.cpp fails with
# its own diagnostic, and the same code done right compiles.
set(compile_cases
  "none|"
  "mixed_scale_store|store"
  "mixed_scale_add|operator\\+|invalid operands"
  "raw_int_store|store"
  "raw_int_add|operator\\+=|invalid operands|no viable overloaded"
  "literal_out_of_range|out of the type's range"
  "literal_too_many_places|more places than"
  "count_out_of_range|range_check_failed")
foreach(c IN LISTS compile_cases)
  string(FIND "${c}" "|" bar)
  string(SUBSTRING "${c}" 0 ${bar} name)
  math(EXPR after "${bar} + 1")
  string(SUBSTRING "${c}" ${after} -1 expect)
  add_test(NAME money_compile_fail.${name}
    COMMAND ${CMAKE_COMMAND} -DMODE=fail -DCASE=${name} "-DEXPECT=${expect}"
            -DCXX=${CMAKE_CXX_COMPILER} -DINCLUDE=${PROJECT_SOURCE_DIR}
            -DSOURCE=${CMAKE_CURRENT_LIST_DIR}/arith_compile_cases.cpp
            -P ${CMAKE_CURRENT_LIST_DIR}/compile_check.cmake)
endforeach()

# The generated code: no overflow test where the range rules overflow out.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64" AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME money_codegen
    COMMAND ${CMAKE_COMMAND} -DMODE=asm "-DABSENT=dollars_sum\;dollars_step\;cents64_negation"
            -DPRESENT=cents64_sum -DCXX=${CMAKE_CXX_COMPILER}
            -DINCLUDE=${PROJECT_SOURCE_DIR}
            -DSOURCE=${CMAKE_CURRENT_LIST_DIR}/arith_codegen.cpp
            -DOUT=${CMAKE_CURRENT_BINARY_DIR}/arith_codegen.s
            -P ${CMAKE_CURRENT_LIST_DIR}/compile_check.cmake)
endif()
