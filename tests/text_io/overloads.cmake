# The overload sets of the file-level operations: a null pointer and each
# kind of handle find one operation.
coinfold_add_test(file_overloads_test
  SOURCES file_overloads_test.cpp
  LIBS coinfold_text_io)
