# The libraries under coinfold/ and the dependency table they make.
#
# coinfold_add_library(NAME <name> SOURCES <file>... [PUBLIC <header>...]
#                      [PRIVATE <header>...] [DEPS <library>...]
#                      [SHARES <header>:<library>[,<library>]...])
# makes coinfold_<name> (alias coinfold::<name>) from the sources of
# coinfold/<name>/, given relative to that folder:
#   PUBLIC   the headers a user includes; they are installed.
#   PRIVATE  the headers the library keeps to itself, all under internal/
#            (and, for the run time, platform/); never installed.
#   DEPS     the libraries of coinfold/ it may include and links, by their
#            short names. This is the dependency table: the layering check
#            allows exactly these edges.
#   SHARES   an internal header that a named dependent may include too, as
#            "internal/<file>.h:<library>[,<library>...]".
# Headers are reached as <coinfold/<name>/...> from the repository root.
function(coinfold_add_library)
  cmake_parse_arguments(L "" "NAME" "SOURCES;PUBLIC;PRIVATE;DEPS;SHARES" ${ARGN})
  set(target coinfold_${L_NAME})
  add_library(${target} STATIC ${L_SOURCES})
  add_library(coinfold::${L_NAME} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${L_NAME})
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_sources(${target} PUBLIC FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR} FILES ${L_PUBLIC})
  if(L_PRIVATE)
    target_sources(${target} PRIVATE FILE_SET private_headers TYPE HEADERS
                   BASE_DIRS ${PROJECT_SOURCE_DIR} FILES ${L_PRIVATE})
  endif()
  foreach(dep IN LISTS L_DEPS)
    target_link_libraries(${target} PUBLIC coinfold_${dep})
  endforeach()
  if(COINFOLD_CLANG_TIDY)
    set_target_properties(${target} PROPERTIES CXX_CLANG_TIDY ${coinfold_tidy})
  endif()
  set_property(GLOBAL APPEND PROPERTY coinfold_libraries ${L_NAME})
  set_property(GLOBAL PROPERTY coinfold_deps_${L_NAME} ${L_DEPS})
  set_property(GLOBAL PROPERTY coinfold_shares_${L_NAME} ${L_SHARES})
endfunction()

# Writes the table the calls above made to file, for the layering check: the
# list of libraries, then for each its dependencies and shared headers, then
# the run time's units from cmake/layers.cmake.
function(coinfold_write_layers file)
  get_property(libraries GLOBAL PROPERTY coinfold_libraries)
  set(text "# Written by coinfold_write_layers from the coinfold_add_library calls.\n")
  string(APPEND text "set(coinfold_libraries ${libraries})\n")
  foreach(lib IN LISTS libraries)
    get_property(deps GLOBAL PROPERTY coinfold_deps_${lib})
    get_property(shares GLOBAL PROPERTY coinfold_shares_${lib})
    string(APPEND text "set(coinfold_deps_${lib} ${deps})\n")
    string(APPEND text "set(coinfold_shares_${lib} ${shares})\n")
  endforeach()
  string(APPEND text "include(${PROJECT_SOURCE_DIR}/cmake/layers.cmake)\n")
  file(WRITE ${file} "${text}")
endfunction()
