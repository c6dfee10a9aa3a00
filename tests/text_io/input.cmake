# Text input on regular files, pipes and terminals.
coinfold_add_test(text_input_test
  SOURCES text_input_test.cpp
  LIBS coinfold_text_io)
