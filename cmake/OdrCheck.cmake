# The one-definition check: every program of the suite, and every module a program opens, is
# registered as a test "odr-check.<name>" that reads the linked file's debug information
# (odr-check.py) and fails when a class, struct, union or enum with linkage is defined more than
# one way in it: two translation units that disagree on a type link without a word and then
# misbehave. `ctest -L odr-check` runs them all. Needs a build with debug information.
# A program is what glimmora_stamp_version stamps; the modules are the MODULE libraries.
find_program(GLIMMORA_READELF readelf)
find_package(Python3 COMPONENTS Interpreter)

function(glimmora_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    glimmora_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(glimmora_odr_checks)
  if(NOT GLIMMORA_TESTS OR NOT GLIMMORA_READELF OR NOT Python3_Interpreter_FOUND
     OR NOT CMAKE_BUILD_TYPE MATCHES "^(Debug|RelWithDebInfo)$")
    return()
  endif()
  set(check ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/odr-check.py)
  glimmora_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    get_target_property(program ${t} GLIMMORA_PROGRAM)
    if(program OR type STREQUAL "MODULE_LIBRARY")
      add_test(NAME odr-check.${t} COMMAND ${check} $<TARGET_FILE:${t}>)
      set_tests_properties(odr-check.${t} PROPERTIES LABELS odr-check TIMEOUT 1500)
    endif()
  endforeach()
  # The check itself, on a program of three known clashes (and a type of an anonymous namespace,
  # defined two ways and rightly not one).
  add_executable(odr_check_fixture ${CMAKE_SOURCE_DIR}/cmake/odr-fixture/First.cpp
    ${CMAKE_SOURCE_DIR}/cmake/odr-fixture/Second.cpp)
  set_target_properties(odr_check_fixture PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME odr-check.finds-clashes
    COMMAND ${check} --expect Verdict,Shape,fixture::Drive $<TARGET_FILE:odr_check_fixture>)
  set_tests_properties(odr-check.finds-clashes PROPERTIES LABELS odr-check)
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL glimmora_odr_checks)

# The test programs' own sources carry line tables only: the sanitizers' reports still name the
# function, file and line, and the type descriptions the check above reads come from the
# programs, not the tests. Describing every type in every test cost a fifth of their compile.
function(glimmora_test_debug_info)
  if(NOT GLIMMORA_TESTS OR NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  glimmora_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    get_target_property(out ${t} RUNTIME_OUTPUT_DIRECTORY)
    if(type STREQUAL "EXECUTABLE" AND out STREQUAL "${CMAKE_BINARY_DIR}/tests" AND NOT t STREQUAL "odr_check_fixture")
      target_compile_options(${t} PRIVATE -g1)
    endif()
  endforeach()
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL glimmora_test_debug_info)
