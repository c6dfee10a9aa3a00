# Configures and builds the parent project with coinfold as its subproject,
# then runs the parent's program.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${PARENT} -B ${WORK} -G Ninja
                        -DCOINFOLD_SOURCE=${SOURCE} -DCMAKE_CXX_COMPILER=${CXX}
                        "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}"
                RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "configuring the parent project failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} --target parent_program -j 4
                RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "building the parent project failed")
endif()
execute_process(COMMAND ${WORK}/parent_program RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
set(want_err "\nraised CONSTRAINT_ERROR : user:2 range check failed\n")
if(NOT status EQUAL 1 OR NOT out STREQUAL "    123.45\n" OR NOT err STREQUAL want_err)
  message(FATAL_ERROR "parent program: status ${status}, out [${out}], err [${err}]")
endif()
