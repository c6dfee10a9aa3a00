coinfold_add_program(money_program SOURCES ${PROJECT_SOURCE_DIR}/tests/programs/money_program.cpp
                     LIBS coinfold_program)
coinfold_add_test(money_test
  SOURCES dollars_test.cpp coinfold_test.cpp
  LIBS coinfold_program
  PROGRAMS coinfold money_program)
