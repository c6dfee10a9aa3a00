# The library as another project's subproject (FetchContent, which is
# add_subdirectory underneath).
add_test(NAME subproject_build
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DPARENT=${CMAKE_CURRENT_LIST_DIR}
          -DWORK=${CMAKE_CURRENT_BINARY_DIR}/subproject-check -DCXX=${CMAKE_CXX_COMPILER}
          "-DCXX_FLAGS=${CMAKE_CXX_FLAGS}" "-DLINK_FLAGS=${CMAKE_EXE_LINKER_FLAGS}"
          -P ${CMAKE_CURRENT_LIST_DIR}/check.cmake)
# It builds the whole library once more; the plain build is enough.
set_tests_properties(subproject_build PROPERTIES LABELS no_sanitize)
