coinfold_add_test(field_input_test SOURCES field_input_test.cpp ../support/allocation_count.cpp
  LIBS coinfold_decimal)

# The field fuzz target over its seed corpus and the inputs it has found.
add_executable(field_fuzz_replay ${PROJECT_SOURCE_DIR}/fuzz/field_fuzzer.cpp
                                 ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
target_link_libraries(field_fuzz_replay PRIVATE coinfold_decimal)
target_include_directories(field_fuzz_replay PRIVATE ${PROJECT_SOURCE_DIR})
add_test(NAME field_fuzz_replay COMMAND field_fuzz_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/field)
