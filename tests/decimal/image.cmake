coinfold_add_test(img_test SOURCES img_test.cpp ../support/allocation_count.cpp
  LIBS coinfold_decimal)
