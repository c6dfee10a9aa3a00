coinfold_add_test(field_test SOURCES field_test.cpp ../support/allocation_count.cpp
  LIBS coinfold_decimal)
