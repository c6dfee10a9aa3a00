coinfold_add_test(soft_extended_test SOURCES soft_extended_test.cpp LIBS coinfold_decimal)
# The scans in both arithmetics over the fuzz corpus and random literals.
coinfold_add_test(soft_scan_test SOURCES soft_scan_test.cpp LIBS coinfold_decimal)
target_compile_definitions(soft_scan_test PRIVATE "SCAN_CORPUS=\"${PROJECT_SOURCE_DIR}/fuzz/corpus/scan\"")
