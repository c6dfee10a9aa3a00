# The money types as a user meets them: comparisons, checked values, text.
coinfold_add_test(money_api_test
  SOURCES money_api_test.cpp ../support/allocation_count.cpp
  LIBS coinfold_money)
# Text into buffers and back, strict parsing, standard streams.
coinfold_add_test(money_chars_test
  SOURCES money_chars_test.cpp money_ostream_test.cpp money_field_format_test.cpp
    money_std_format_test.cpp
    ../support/allocation_count.cpp
  LIBS coinfold_money)
# The strict parse's fuzz target over its seed corpus and the inputs it has
# found: each file in fuzz/corpus/chars is a regression case for every build.
add_executable(chars_fuzz_replay ${PROJECT_SOURCE_DIR}/fuzz/chars_fuzzer.cpp
                                 ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
target_link_libraries(chars_fuzz_replay PRIVATE coinfold_money)
target_include_directories(chars_fuzz_replay PRIVATE ${PROJECT_SOURCE_DIR})
add_test(NAME chars_fuzz_replay COMMAND chars_fuzz_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/chars)
if(COINFOLD_EXHAUSTIVE)
  coinfold_add_test(money_chars_exhaustive_test
    SOURCES money_chars_test.cpp ../support/allocation_count.cpp
    LIBS coinfold_money LABELS exhaustive)
  target_compile_definitions(money_chars_exhaustive_test PRIVATE COINFOLD_EXHAUSTIVE_ROUND_TRIP)
endif()
# The {fmt} formatter, when {fmt} is there.
if(fmt_FOUND)
  coinfold_add_test(money_fmt_test
    SOURCES money_fmt_test.cpp ../support/allocation_count.cpp
    LIBS coinfold_money ${fmt_target})
endif()
