# The money math: rates, exact products and their rounding, ratios, sums,
# allocation by largest remainder, the text of unconstrained values.
coinfold_add_test(money_math_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/money_math_test.cpp
  LIBS coinfold_money)
if(fmt_FOUND)
  coinfold_add_test(money_math_fmt_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/money_math_fmt_test.cpp
    LIBS coinfold_money fmt::fmt)
endif()
# Random cases at the edges, recomputed exactly by Python's fractions.
find_package(Python3 COMPONENTS Interpreter)
coinfold_add_program(money_math_cases SOURCES ${CMAKE_CURRENT_LIST_DIR}/math_cases.cpp
                     LIBS coinfold_money)
if(Python3_Interpreter_FOUND AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME money_math_exact_model
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_math.py
            $<TARGET_FILE:money_math_cases> 2000)
endif()

# What must not compile, each with its own diagnostic; the same code done
# right compiles.
set(math_compile_cases
  "none|"
  "amount_times_amount|operator\\*|invalid operands"
  "rate_plus_amount|operator\\+|invalid operands"
  "amount_over_amount|operator/|invalid operands"
  "ratio_without_rounding|ratio"
  "product_stored_unrounded|store"
  "rate_literal_too_many_places|more places than")
foreach(c IN LISTS math_compile_cases)
  string(FIND "${c}" "|" bar)
  string(SUBSTRING "${c}" 0 ${bar} name)
  math(EXPR after "${bar} + 1")
  string(SUBSTRING "${c}" ${after} -1 expect)
  add_test(NAME money_math_compile_fail.${name}
    COMMAND ${CMAKE_COMMAND} -DMODE=fail -DCASE=${name} "-DEXPECT=${expect}"
            -DCXX=${CMAKE_CXX_COMPILER} -DINCLUDE=${PROJECT_SOURCE_DIR}
            -DSOURCE=${CMAKE_CURRENT_LIST_DIR}/math_compile_cases.cpp
            -P ${CMAKE_CURRENT_LIST_DIR}/../compile_check.cmake)
endforeach()
