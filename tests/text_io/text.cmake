coinfold_add_program(text_output_program
  SOURCES ${PROJECT_SOURCE_DIR}/tests/programs/text_output_program.cpp
  LIBS coinfold_text_io)
coinfold_add_test(text_io_test
  SOURCES text_output_test.cpp file_io_test.cpp
  LIBS coinfold_text_io)
coinfold_add_test(text_process_test
  SOURCES text_process_test.cpp
  PROGRAMS text_output_program)
# Out of memory in the file layer's own allocations.
coinfold_add_test(text_io_memory_test
  SOURCES out_of_memory_test.cpp ../support/allocation_count.cpp
  LIBS coinfold_text_io)
