# Text input on regular files, pipes and terminals.
coinfold_add_test(text_input_test
  SOURCES text_input_test.cpp
  LIBS coinfold_text_io)
coinfold_add_program(text_input_program
  SOURCES ${PROJECT_SOURCE_DIR}/tests/programs/text_input_program.cpp
  LIBS coinfold_text_io)
coinfold_add_test(input_process_test
  SOURCES input_process_test.cpp
  PROGRAMS text_input_program)
