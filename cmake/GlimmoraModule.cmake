# Unity builds: each module's library and test program compile their sources a group at a time,
# merged into one translation unit, so the big platform, sanitizer and GoogleTest headers are
# parsed once per group instead of once per file. On in the test tree (what CI builds cold); the
# other trees compile file by file, which keeps every file's own includes checked.
# A file's group comes from a hash of its path, so adding a file moves no other file. Where two
# files of a group define the same file-local name, the group still builds, file by file, and
# the build prints "unity-compile: ... compiles file by file"; make the name distinct or list
# the file in its module's NO_UNITY to keep the group merged.
if(DEFINED GLIMMORA_SANITIZE AND GLIMMORA_SANITIZE)
  set(glimmora_unity_default ON)
else()
  set(glimmora_unity_default OFF)
endif()
option(GLIMMORA_UNITY_BUILD "Compile each module's sources in merged groups" ${glimmora_unity_default})
set(GLIMMORA_UNITY_BATCH 16 CACHE STRING "Most sources merged into one translation unit, on average")

# The test tree runs each test program as a few ctest entries (shards of GoogleTest's own
# sharding) rather than one entry per case: every case still runs once and a failure names its
# case in the output, but a sanitizer program starts a few times instead of once per case, and
# its start-up (loading and relocating some 80 libraries, mapping the sanitizer's memory, the
# leak check at exit) cost as much as the cases themselves. `ctest -R <module>_tests` runs one
# program; one case runs with `tests/<module>_tests --gtest_filter=Suite.Case`.
option(GLIMMORA_TEST_SHARDS "Register each test program as shards instead of one ctest entry per case"
  ${glimmora_unity_default})
set(GLIMMORA_CASES_PER_SHARD 30 CACHE STRING "Cases per ctest entry when GLIMMORA_TEST_SHARDS is on")

# glimmora_add_tests(target): registers the cases of a GoogleTest program with ctest.
function(glimmora_add_tests target)
  if(NOT GLIMMORA_TEST_SHARDS)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
    return()
  endif()
  set(shards ${CMAKE_CURRENT_BINARY_DIR}/${target}_shards.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${target}> -DNAME=${target} -DOUT=${shards}
      -DPER_SHARD=${GLIMMORA_CASES_PER_SHARD} -DTIMEOUT=1500 -DLIST_TIMEOUT=60
      -P ${CMAKE_SOURCE_DIR}/cmake/test-shards.cmake
    BYPRODUCTS ${shards}
    VERBATIM)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include}
    "if(EXISTS [==[${shards}]==])\n  include([==[${shards}]==])\n"
    "else()\n  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# glimmora_unity(target [file ...]): turns unity builds on for the target (when enabled), the
# given files compiled on their own. Sources added to the target later compile on their own too.
function(glimmora_unity target)
  if(NOT GLIMMORA_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(all)
  foreach(s ${sources})
    get_filename_component(s ${s} ABSOLUTE BASE_DIR ${source_dir})
    if(s MATCHES "\\.(cpp|c)$")
      list(APPEND all ${s})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES all)
  set(merged ${all})
  if(ARGN)
    list(REMOVE_ITEM merged ${ARGN})
  endif()
  # Counted with the files left out, so that leaving one out moves no other.
  list(LENGTH all count)
  # A power of two, so the groups change only when a module doubles.
  set(groups 1)
  math(EXPR room "${GLIMMORA_UNITY_BATCH}")
  while(room LESS count)
    math(EXPR groups "${groups} * 2")
    math(EXPR room "${room} * 2")
  endwhile()
  foreach(s ${merged})
    file(RELATIVE_PATH key ${CMAKE_SOURCE_DIR} ${s})
    string(MD5 hash ${key})
    string(SUBSTRING ${hash} 0 6 hash)
    math(EXPR group "0x${hash} % ${groups}")
    set_source_files_properties(${s} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${target}_${group})
  endforeach()
  # GCC takes the merged files for headers and would warn of every test fixture in an anonymous
  # namespace, which is where a fixture of one file belongs.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  # A group that does not compile as one is compiled file by file (unity-compile.sh).
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP
    C_COMPILER_LAUNCHER "${CMAKE_SOURCE_DIR}/cmake/unity-compile.sh;${CMAKE_C_COMPILER_LAUNCHER}"
    CXX_COMPILER_LAUNCHER "${CMAKE_SOURCE_DIR}/cmake/unity-compile.sh;${CMAKE_CXX_COMPILER_LAUNCHER}")
endfunction()

# glimmora_module(NAME
#   [SOURCES_DIR dir ...]        folders whose *.cpp make the library (default: the module folder and its src/)
#   [PUBLIC_INCLUDE dir ...]     include folders exported to users (default: the module folder and its include/)
#   [PUBLIC_LINK lib ...]        libraries whose types the module's public headers use; its users get them too
#   [LINK lib ...]               libraries only the module's own sources use
#   [TEST_LINK lib ...]          extra libraries for the module's tests (which see what the sources see)
#   [NO_UNITY file ...])         sources and tests (relative to the module folder) compiled on their own
# Builds library NAME from the module's sources, and when <module>/tests/*.cpp exist,
# one GoogleTest executable NAME_tests registered with ctest (glimmora_add_tests).
function(glimmora_module name)
  cmake_parse_arguments(M "" "" "SOURCES_DIR;PUBLIC_INCLUDE;PUBLIC_LINK;LINK;TEST_LINK;NO_UNITY" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT M_SOURCES_DIR)
    set(M_SOURCES_DIR ${dir} ${dir}/src)
  endif()
  set(sources)
  foreach(d ${M_SOURCES_DIR})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.c)
    list(FILTER s EXCLUDE REGEX "/tests/")
    list(APPEND sources ${s})
  endforeach()
  if(NOT M_PUBLIC_INCLUDE)
    set(M_PUBLIC_INCLUDE ${dir})
    if(EXISTS ${dir}/include)
      list(APPEND M_PUBLIC_INCLUDE ${dir}/include)
    endif()
  endif()
  set(no_unity)
  foreach(f ${M_NO_UNITY})
    get_filename_component(f ${f} ABSOLUTE BASE_DIR ${dir})
    if(EXISTS ${f})
      list(APPEND no_unity ${f})
    else()
      message(WARNING "glimmora_module(${name}): NO_UNITY names ${f}, which is gone; drop it from the list")
    endif()
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    glimmora_unity(${name} ${no_unity})
    target_include_directories(${name} PUBLIC ${M_PUBLIC_INCLUDE})
    # A user of the module compiles against its public headers only, so only what those need is
    # passed on; the static library's own dependencies still reach every program's link.
    target_link_libraries(${name} PUBLIC ${M_PUBLIC_LINK} PRIVATE ${M_LINK})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${M_PUBLIC_INCLUDE})
    target_link_libraries(${name} INTERFACE ${M_PUBLIC_LINK} ${M_LINK})
  endif()

  if(GLIMMORA_TESTS)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
    if(tests)
      add_executable(${name}_tests ${tests} ${CMAKE_SOURCE_DIR}/testsupport/LeakSuppressions.cpp)
      glimmora_unity(${name}_tests ${no_unity})
      # The tests see what the module's sources see, links added after this call included.
      target_link_libraries(${name}_tests PRIVATE ${name} "$<TARGET_PROPERTY:${name},LINK_LIBRARIES>" testsupport ${M_TEST_LINK} GTest::gtest GTest::gmock GTest::gtest_main)
      target_compile_definitions(${name}_tests PRIVATE GLIMMORA_TEST_DATA="${dir}/tests/data")
      set_target_properties(${name}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
      glimmora_add_tests(${name}_tests)
    endif()
  endif()
endfunction()

# Stamps a program with the suite's version: the version block (as a Windows program carries it)
# in the ELF section ".glimmora.version", which GetFileVersionInfoW reads. The upgrader compares
# the installed viewer's stamp with the offered update, and the about box shows it.
function(glimmora_stamp_version target)
  set(block ${CMAKE_CURRENT_BINARY_DIR}/${target}.version)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND glimmora-version ${block} ${PROJECT_VERSION} Glimmora
    COMMAND ${CMAKE_OBJCOPY} --remove-section=.glimmora.version
            --add-section .glimmora.version=${block} $<TARGET_FILE:${target}>
    VERBATIM)
  add_dependencies(${target} glimmora-version)
  # Checked for types defined two ways (OdrCheck.cmake).
  set_property(TARGET ${target} PROPERTY GLIMMORA_PROGRAM ON)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/OdrCheck.cmake)
