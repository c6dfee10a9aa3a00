coinfold_add_program(money_program SOURCES ${PROJECT_SOURCE_DIR}/tests/programs/money_program.cpp
                     LIBS coinfold_money)
coinfold_add_test(money_test
  SOURCES dollars_test.cpp coinfold_test.cpp
  LIBS coinfold_money
  PROGRAMS coinfold money_program)
