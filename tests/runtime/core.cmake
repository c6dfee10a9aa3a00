coinfold_add_program(runtime_program SOURCES ${PROJECT_SOURCE_DIR}/tests/programs/runtime_program.cpp
                     LIBS coinfold_runtime)
coinfold_add_test(runtime_test
  SOURCES exceptions_test.cpp startup_test.cpp
  LIBS coinfold_runtime
  PROGRAMS runtime_program)
coinfold_add_program(runtime_descriptor_program
                     SOURCES ${PROJECT_SOURCE_DIR}/tests/programs/runtime_descriptor_program.cpp
                     LIBS coinfold_text_io)
coinfold_add_test(descriptor_test
  SOURCES descriptor_test.cpp
  LIBS coinfold_runtime
  PROGRAMS runtime_descriptor_program)
