# The money types as a user meets them: comparisons, checked values, text.
coinfold_add_test(money_api_test
  SOURCES money_api_test.cpp ../support/allocation_count.cpp
  LIBS coinfold_money)
# The {fmt} formatter, when {fmt} is there.
if(fmt_FOUND)
  coinfold_add_test(money_fmt_test
    SOURCES money_fmt_test.cpp
    LIBS coinfold_money fmt::fmt)
endif()
