# The installed package, used by other projects: through find_package and
# through pkg-config, each with no C++ standard of its own. The sanitized
# libraries need the sanitizer run time in the user's link too, so these run
# only in plain builds.
set(install_work ${CMAKE_CURRENT_BINARY_DIR}/install-check)
set(install_args -DBUILD=${PROJECT_BINARY_DIR} -DSOURCE=${CMAKE_CURRENT_LIST_DIR}
                 -DWORK=${install_work} -DHAVE_FMT=${fmt_FOUND}
                 -DCXX=${CMAKE_CXX_COMPILER} -DVERSION=${PROJECT_VERSION}
                 "-DCXX_FLAGS=${CMAKE_CXX_FLAGS}" "-DLINK_FLAGS=${CMAKE_EXE_LINKER_FLAGS}"
                 -DFMT_TARGET=${fmt_target})
add_test(NAME install_package
  COMMAND ${CMAKE_COMMAND} ${install_args} -DSTEP=install -P ${CMAKE_CURRENT_LIST_DIR}/check.cmake)
add_test(NAME install_and_use
  COMMAND ${CMAKE_COMMAND} ${install_args} -DSTEP=find_package
          -P ${CMAKE_CURRENT_LIST_DIR}/check.cmake)
add_test(NAME install_pkg_config
  COMMAND ${CMAKE_COMMAND} ${install_args} -DSTEP=pkg_config
          -P ${CMAKE_CURRENT_LIST_DIR}/check.cmake)
set_tests_properties(install_package PROPERTIES FIXTURES_SETUP installed LABELS no_sanitize)
set_tests_properties(install_and_use install_pkg_config PROPERTIES
                     FIXTURES_REQUIRED installed LABELS no_sanitize)
