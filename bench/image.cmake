coinfold_add_bench(image_bench image_bench.cpp)
