coinfold_add_bench(output_bench output_bench.cpp)
coinfold_add_bench(accumulate_bench accumulate_bench.cpp)
target_link_libraries(accumulate_bench PRIVATE coinfold_program)

# The peer of the whole program: a minimal C program writing the same bytes.
enable_language(C)
add_executable(minimal_write minimal_write.c)
