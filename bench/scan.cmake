coinfold_add_bench(scan_bench scan_bench.cpp ${PROJECT_SOURCE_DIR}/tests/support/allocation_count.cpp)
