coinfold_add_test(money_input_test SOURCES money_input_test.cpp ../support/allocation_count.cpp
  LIBS coinfold_money coinfold_decimal)
if(COINFOLD_EXHAUSTIVE)
  coinfold_add_test(money_round_trip_exhaustive_test
    SOURCES money_input_test.cpp ../support/allocation_count.cpp
    LIBS coinfold_money coinfold_decimal LABELS exhaustive)
  target_compile_definitions(money_round_trip_exhaustive_test PRIVATE COINFOLD_EXHAUSTIVE_ROUND_TRIP)
endif()

coinfold_add_program(money_input_program
  SOURCES ${PROJECT_SOURCE_DIR}/tests/programs/money_input_program.cpp LIBS coinfold_money coinfold_decimal)
coinfold_add_test(money_input_process_test SOURCES money_input_process_test.cpp
  PROGRAMS money_input_program)
