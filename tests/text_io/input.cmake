# Text input on regular files, pipes and terminals.
coinfold_add_test(text_input_test
  SOURCES text_input_test.cpp
  LIBS coinfold_text_io)
# get and the line readers through the window of the stream's buffer.
coinfold_add_test(window_test
  SOURCES window_test.cpp ../support/allocation_count.cpp
  LIBS coinfold_text_io)
coinfold_add_program(text_input_program
  SOURCES ${PROJECT_SOURCE_DIR}/tests/programs/text_input_program.cpp
  LIBS coinfold_text_io)
coinfold_add_test(input_process_test
  SOURCES input_process_test.cpp
  PROGRAMS text_input_program)

# The fuzz target run over its seed corpus and the inputs it has found: each
# file in fuzz/corpus/text_input is a regression case for every build.
add_executable(text_input_fuzz_replay ${PROJECT_SOURCE_DIR}/fuzz/text_input_fuzzer.cpp
                                      ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
target_link_libraries(text_input_fuzz_replay PRIVATE coinfold_text_io)
target_include_directories(text_input_fuzz_replay PRIVATE ${PROJECT_SOURCE_DIR})
add_test(NAME text_input_fuzz_replay COMMAND text_input_fuzz_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/text_input)

# A sparse file of 2^31 + 16 bytes read to the last column: seconds of
# reading, so only with the exhaustive option.
if(COINFOLD_EXHAUSTIVE)
  coinfold_add_test(count_exhaustive_test
                    SOURCES count_exhaustive_test.cpp ../support/allocation_count.cpp
                    LIBS coinfold_text_io LABELS exhaustive)
endif()
# Interrupted, short and failed reads on every input path, fields included.
coinfold_add_test(read_error_test
  SOURCES read_error_test.cpp
  LIBS coinfold_decimal)

# The read fault fuzz target over its seed corpus and the inputs it has found.
add_executable(read_fault_fuzz_replay ${PROJECT_SOURCE_DIR}/fuzz/read_fault_fuzzer.cpp
                                      ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
target_link_libraries(read_fault_fuzz_replay PRIVATE coinfold_decimal)
target_include_directories(read_fault_fuzz_replay PRIVATE ${PROJECT_SOURCE_DIR})
add_test(NAME read_fault_fuzz_replay COMMAND read_fault_fuzz_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/read_fault)
