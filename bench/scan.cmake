coinfold_add_bench(scan_bench scan_bench.cpp)
