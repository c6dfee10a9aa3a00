# The run time under several threads; the thread sanitizer build runs these.
coinfold_add_test(thread_test
  SOURCES thread_test.cpp
  LIBS coinfold_text_io
  LABELS threads)
coinfold_add_program(thread_program SOURCES ${PROJECT_SOURCE_DIR}/tests/programs/thread_program.cpp
                     LIBS coinfold_text_io)
coinfold_add_test(thread_process_test
  SOURCES thread_process_test.cpp
  PROGRAMS thread_program
  LABELS threads)
# The faults on threads, which the thread sanitizer reports itself.
coinfold_add_test(thread_fault_process_test
  SOURCES thread_process_test.cpp
  PROGRAMS thread_program
  LABELS thread_faults)
target_compile_definitions(thread_fault_process_test PRIVATE THREAD_FAULT_TESTS)
