coinfold_add_bench(output_bench output_bench.cpp)
coinfold_add_bench(accumulate_bench accumulate_bench.cpp)
target_link_libraries(accumulate_bench PRIVATE coinfold_program)

# The peer of the whole program: a C program doing the same additions and printing the same
# two lines.
enable_language(C)
add_executable(whole_peer whole_peer.c)
# The floor under both: the process started and ended, the bytes written with one write.
add_executable(minimal_write minimal_write.c)
