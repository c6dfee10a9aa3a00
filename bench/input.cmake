coinfold_add_bench(input_bench input_bench.cpp)
