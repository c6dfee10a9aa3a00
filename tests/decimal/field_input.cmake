coinfold_add_test(field_input_test SOURCES field_input_test.cpp ../support/allocation_count.cpp
  LIBS coinfold_decimal)
