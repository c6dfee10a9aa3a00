coinfold_add_program(fault_program SOURCES ${PROJECT_SOURCE_DIR}/tests/programs/fault_program.cpp
                     LIBS coinfold_runtime)
coinfold_add_program(fault_text_program
                     SOURCES ${PROJECT_SOURCE_DIR}/tests/programs/fault_text_program.cpp
                     LIBS coinfold_text_io)
coinfold_add_test(fault_test
  SOURCES fault_test.cpp
  LIBS coinfold_runtime
  PROGRAMS fault_program fault_text_program
  LABELS runtime)
# The cases that a sanitizer stops, or reports itself, before the fault mapping
# sees them.
coinfold_add_test(fault_test_no_sanitize
  SOURCES fault_test.cpp
  LIBS coinfold_runtime
  PROGRAMS fault_program
  LABELS no_sanitize)
target_compile_definitions(fault_test_no_sanitize PRIVATE FAULT_TEST_NO_SANITIZE)
# The scanners' reset of the floating-point unit, after a caller's settings.
coinfold_add_program(fault_float_program
                     SOURCES ${PROJECT_SOURCE_DIR}/tests/programs/fault_float_program.cpp
                     LIBS coinfold_decimal)
coinfold_add_test(float_reset_test
  SOURCES float_reset_test.cpp
  LIBS coinfold_runtime
  PROGRAMS fault_float_program)
