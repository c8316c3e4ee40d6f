# Build-time settings shared by every target: warnings, ccache, mold, unity
# builds and precompiled headers. Targets are declared with folira_library(),
# which globs the target's folders so that adding a file never edits a shared
# CMakeLists, and gives each target its own include directories and test
# executable.

set(FOLIRA_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

find_program(FOLIRA_CCACHE ccache)
if(FOLIRA_CCACHE)
  # Precompiled headers are built uncached (see the launcher for why).
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_SOURCE_DIR}/cmake/compile-launcher ${FOLIRA_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_SOURCE_DIR}/cmake/compile-launcher ${FOLIRA_CCACHE})
endif()

find_program(FOLIRA_MOLD mold)
if(FOLIRA_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# Paths in objects and debug info are relative to the source tree, so a clone
# in another folder produces the same objects and hits the same cache entries.
add_compile_options(
  -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
  -ffile-prefix-map=${CMAKE_BINARY_DIR}/=build/)
if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  # Line tables are enough for backtraces; full debug info doubles link time.
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1")
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1")
endif()

# A ThreadSanitizer build (scripts/test --tsan) lives in its own build folder.
option(FOLIRA_TSAN "Build with ThreadSanitizer" OFF)
if(FOLIRA_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

set(CMAKE_UNITY_BUILD ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)

include(GoogleTest)

# Every target precompiles the standard library and the platform core.
set(FOLIRA_PCH_HEADERS
  <algorithm> <atomic> <chrono> <cstdint> <functional> <map> <memory> <mutex>
  <optional> <set> <string> <string_view> <unordered_map> <variant> <vector>
  ${CMAKE_SOURCE_DIR}/platform/core/OsObject.h
  ${CMAKE_SOURCE_DIR}/platform/core/OsValue.h
  ${CMAKE_SOURCE_DIR}/platform/core/OsError.h
  ${CMAKE_SOURCE_DIR}/platform/core/OsResult.h)
set(FOLIRA_TEST_PCH_HEADERS ${FOLIRA_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)

# folira_library(NAME <target> DIRS <folders...> [DEPS <targets...>] [PRIVATE_DEPS <...>] [TEST_DEPS <...>])
# Every folder below DIRS that holds headers becomes a public include
# directory; sources in folders named "tests" go to <target>_tests.
function(folira_library)
  cmake_parse_arguments(FL "" "NAME" "DIRS;DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  set(sources)
  set(test_sources)
  set(include_dirs)
  foreach(dir ${FL_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
    foreach(f ${found})
      if(f MATCHES "/tests/")
        list(APPEND test_sources ${f})
      elseif(f MATCHES "/main\\.cpp$" OR f MATCHES "/probe/")
        # A program's entry point (and a tool's own sources) are added by the
        # program's own target.
      else()
        list(APPEND sources ${f})
      endif()
    endforeach()
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    foreach(h ${headers})
      if(NOT h MATCHES "/tests/")
        get_filename_component(hdir ${h} DIRECTORY)
        list(APPEND include_dirs ${hdir})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES include_dirs)
  if(NOT sources)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${FL_NAME}_empty.cpp)
    file(WRITE ${stub} "// ${FL_NAME} has no sources yet\n")
    list(APPEND sources ${stub})
  endif()
  add_library(${FL_NAME} STATIC ${sources})
  target_include_directories(${FL_NAME} PUBLIC ${include_dirs})
  target_compile_options(${FL_NAME} PRIVATE ${FOLIRA_WARNINGS})
  target_link_libraries(${FL_NAME} PUBLIC ${FL_DEPS} PRIVATE ${FL_PRIVATE_DEPS})
  target_precompile_headers(${FL_NAME} PRIVATE ${FOLIRA_PCH_HEADERS})
  if(test_sources)
    add_executable(${FL_NAME}_tests ${test_sources})
    target_compile_options(${FL_NAME}_tests PRIVATE ${FOLIRA_WARNINGS})
    target_link_libraries(${FL_NAME}_tests PRIVATE ${FL_NAME} folira_testing ${FL_TEST_DEPS})
    target_precompile_headers(${FL_NAME}_tests PRIVATE ${FOLIRA_TEST_PCH_HEADERS})
    gtest_discover_tests(${FL_NAME}_tests DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "FOLIRA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  endif()
endfunction()
