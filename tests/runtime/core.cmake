coinfold_add_program(runtime_program SOURCES ${PROJECT_SOURCE_DIR}/tests/programs/runtime_program.cpp
                     LIBS coinfold_runtime)
coinfold_add_program(runtime_callable_program
                     SOURCES ${PROJECT_SOURCE_DIR}/tests/programs/runtime_callable_program.cpp
                     LIBS coinfold_runtime)
coinfold_add_test(runtime_test
  SOURCES exceptions_test.cpp startup_test.cpp shutdown_test.cpp failure_text_test.cpp
          out_of_memory_test.cpp version_test.cpp
          ../support/allocation_count.cpp
  LIBS coinfold_runtime
  PROGRAMS runtime_program runtime_callable_program)
target_compile_definitions(runtime_test PRIVATE "PROJECT_VERSION_TEXT=\"${PROJECT_VERSION}\"")
coinfold_add_program(runtime_descriptor_program
                     SOURCES ${PROJECT_SOURCE_DIR}/tests/programs/runtime_descriptor_program.cpp
                     LIBS coinfold_text_io)
coinfold_add_test(descriptor_test
  SOURCES descriptor_test.cpp
  LIBS coinfold_runtime
  PROGRAMS runtime_descriptor_program)
# Failures raised with no memory left.
coinfold_add_program(runtime_oom_program
                     SOURCES ${PROJECT_SOURCE_DIR}/tests/programs/runtime_oom_program.cpp
                     LIBS coinfold_runtime)
coinfold_add_test(oom_test
  SOURCES oom_test.cpp
  LIBS coinfold_runtime
  PROGRAMS runtime_oom_program)
# A limit on the address space leaves no room for a sanitizer's shadow.
coinfold_add_test(oom_test_no_sanitize
  SOURCES oom_test.cpp
  LIBS coinfold_runtime
  PROGRAMS runtime_oom_program
  LABELS no_sanitize)
target_compile_definitions(oom_test_no_sanitize PRIVATE OOM_TEST_NO_SANITIZE)
