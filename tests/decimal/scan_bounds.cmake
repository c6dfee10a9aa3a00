# The scanners' entry bounds: no read outside the text, whatever the bounds.
coinfold_add_test(scan_bounds_test SOURCES scan_bounds_test.cpp LIBS coinfold_decimal)
