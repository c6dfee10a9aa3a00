# Installs the build tree into a fresh prefix, builds the user project
# against it and checks what its program writes.
set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "install failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/user -G Ninja
                        -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX}
                RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "configuring the user project failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/user RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "building the user project failed")
endif()
execute_process(COMMAND ${WORK}/user/user_program RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(want_err "\nraised CONSTRAINT_ERROR : user:2 range check failed\n")
if(NOT status EQUAL 1 OR NOT out STREQUAL "    123.45\n" OR NOT err STREQUAL want_err)
  message(FATAL_ERROR "user program: status ${status}, out [${out}], err [${err}]")
endif()
if(NOT EXISTS ${prefix}/bin/coinfold)
  message(FATAL_ERROR "coinfold not installed")
endif()
