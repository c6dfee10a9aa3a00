coinfold_add_test(val_test SOURCES val_test.cpp LIBS coinfold_decimal)

# The fuzz target run over its seed corpus and the inputs it has found: each
# file in fuzz/corpus/scan is a regression case for every build.
add_executable(scan_fuzz_replay ${PROJECT_SOURCE_DIR}/fuzz/scan_fuzzer.cpp
                                ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
target_link_libraries(scan_fuzz_replay PRIVATE coinfold_decimal)
target_include_directories(scan_fuzz_replay PRIVATE ${PROJECT_SOURCE_DIR})
add_test(NAME scan_fuzz_replay COMMAND scan_fuzz_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/scan)

if(COINFOLD_EXHAUSTIVE)
  coinfold_add_test(roundtrip_exhaustive_test SOURCES roundtrip_exhaustive_test.cpp
                    LIBS coinfold_decimal LABELS exhaustive)
endif()
