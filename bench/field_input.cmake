coinfold_add_bench(field_input_bench field_input_bench.cpp
                   ${PROJECT_SOURCE_DIR}/tests/support/allocation_count.cpp)
