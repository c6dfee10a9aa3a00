coinfold_add_bench(image_bench image_bench.cpp ${PROJECT_SOURCE_DIR}/tests/support/allocation_count.cpp)
