# Shared settings, dependencies and helper functions of the tree.

if(WIN32)
  set(QV_WINDOWS ON)
  add_compile_definitions(UNICODE _UNICODE _WIN32_WINNT=0x0A00 WINVER=0x0A00 NTDDI_VERSION=0x0A000006
                          NOMINMAX WIN32_LEAN_AND_MEAN)
  add_link_options(-static -static-libgcc -static-libstdc++)
  # The shipped program is sized, not tuned: every function and datum in a section of its own so
  # the linker drops whatever nothing reaches, and -Os (the window's first frame and the payload
  # measured no slower for it; zlib's inflate is not ours to compile). g++ 12 emits
  # std::type_info::operator== out of line at -Os where it judges a call cold, which then
  # clashes with libstdc++'s own copy at the link: an inline limit for size of 3 lets it inline
  # the call, which grows the code by that much.
  add_compile_options(-ffunction-sections -fdata-sections
                      "$<$<CONFIG:Release,MinSizeRel>:-Os;--param=max-inline-insns-size=3>")
  add_link_options(-Wl,--gc-sections)
else()
  set(QV_WINDOWS OFF)
endif()

add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # libstdc++ 12 offers <expected> only when concepts report C++20's level, which clang 16
  # implements without announcing it.
  add_compile_options(-Wno-builtin-macro-redefined -Wno-macro-redefined -D__cpp_concepts=202002L)
endif()

if(QV_FUZZ)
  # Coverage for every library the fuzz targets link; the targets add the fuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(QV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(QV_WINDOWS)
  # Windows has no zlib1.dll: the static library goes into the program. Named outright, so that a
  # cache from an earlier configure that found the import library does not keep it.
  find_library(QV_ZLIB_STATIC NAMES libz.a REQUIRED NO_CACHE)
  set(ZLIB_LIBRARY "${QV_ZLIB_STATIC}")
  set(ZLIB_LIBRARY_RELEASE "${QV_ZLIB_STATIC}")
  set(ZLIB_LIBRARY_DEBUG "${QV_ZLIB_STATIC}")
endif()
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/signing.cmake)

# Header-only Debian packages live under /usr/include, which a cross build must not search
# as a whole: stage just their folders.
set(QV_STAGED_INCLUDE "${CMAKE_BINARY_DIR}/_staged/include")
file(MAKE_DIRECTORY "${QV_STAGED_INCLUDE}")
if(NOT EXISTS "${QV_STAGED_INCLUDE}/nlohmann")
  file(COPY /usr/include/nlohmann DESTINATION "${QV_STAGED_INCLUDE}")
endif()
if(NOT EXISTS "${QV_STAGED_INCLUDE}/stb")
  file(COPY /usr/include/stb DESTINATION "${QV_STAGED_INCLUDE}")
endif()
add_library(qv_nlohmann_json INTERFACE)
target_include_directories(qv_nlohmann_json SYSTEM INTERFACE "${QV_STAGED_INCLUDE}")
add_library(qv_stb INTERFACE)
target_include_directories(qv_stb SYSTEM INTERFACE "${QV_STAGED_INCLUDE}/stb")

if(BUILD_TESTING)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/_googletest" EXCLUDE_FROM_ALL SYSTEM)
  # GoogleTest's headers and the standard library's most used ones, parsed once for every test
  # program of the build instead of once for each of their sources.
  add_library(qv_test_headers OBJECT "${CMAKE_CURRENT_LIST_DIR}/test_headers.cpp")
  target_link_libraries(qv_test_headers PRIVATE GTest::gmock GTest::gtest)
  target_precompile_headers(qv_test_headers PRIVATE
    <gmock/gmock.h> <gtest/gtest.h> <algorithm> <chrono> <filesystem> <fstream> <functional> <map>
    <optional> <set> <sstream> <string> <string_view> <thread> <vector>)
endif()

# qv_test_program(<target>): a test program's sources start from the test build's parsed headers.
function(qv_test_program target)
  target_precompile_headers(${target} REUSE_FROM qv_test_headers)
endfunction()

if(QV_WINDOWS AND BUILD_TESTING)
  # Every Windows test runs in the build folder's own Wine prefix, made once by this fixture.
  set(QV_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
  add_test(NAME wine_prefix COMMAND "${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh" "${QV_WINEPREFIX}")
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 300)
  add_test(NAME wine_prefix_keeps_home COMMAND "${CMAKE_SOURCE_DIR}/tests/scripts/wine_prefix_test.sh" "${QV_WINEPREFIX}")
  set_tests_properties(wine_prefix_keeps_home PROPERTIES FIXTURES_REQUIRED wine_prefix TIMEOUT 60)
  # The tests that share the prefix keep its wineserver running (wine-run.sh); it goes at the end.
  add_test(NAME wine_prefix_stop COMMAND sh -c "WINEPREFIX='${QV_WINEPREFIX}' wineserver -k 2>/dev/null; true")
  set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine_prefix TIMEOUT 60)
  add_test(NAME wine_prefix_shared_unchanged
           COMMAND "${CMAKE_SOURCE_DIR}/tests/scripts/wine_prefix_shared_test.sh" "${QV_WINEPREFIX}")
  set_tests_properties(wine_prefix_shared_unchanged PROPERTIES FIXTURES_CLEANUP wine_prefix TIMEOUT 60)
endif()

# qv_test_cases(<variable> <sources...>)
# The GoogleTest cases ("Suite.Case") that the sources define with TEST or TEST_F, read from
# the sources themselves: a cross-built test program cannot be asked at configure time. Each
# program's `<name>.cases` test holds the list against what the program itself lists.
function(qv_test_cases variable)
  set(cases)
  set(space "[ \t\r\n]*")
  set(word "[A-Za-z0-9_]+")
  foreach(source IN LISTS ARGN)
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
    file(READ "${source}" text)
    string(REGEX MATCHALL "(^|[^A-Za-z0-9_])TEST(_F)?${space}\\(${space}${word}${space},${space}${word}${space}\\)"
           found "${text}")
    foreach(match IN LISTS found)
      string(REGEX REPLACE ".*\\(${space}(${word})${space},${space}(${word})${space}\\)" "\\1.\\2" case "${match}")
      if(NOT case MATCHES "(^|\\.)DISABLED_")
        list(APPEND cases "${case}")
      endif()
    endforeach()
  endforeach()
  set(${variable} "${cases}" PARENT_SCOPE)
endfunction()

# qv_case_tests(<program> <name> <cases> <command...>)
# One CTest test per case, `<name>.<Suite>.<Case>`, running the command with the case's filter,
# and `<program>.cases`, which fails when the program's own list differs from <cases>.
function(qv_case_tests program name cases)
  foreach(case IN LISTS cases)
    add_test(NAME ${name}.${case} COMMAND ${ARGN} --gtest_filter=${case})
    # A filter that matches nothing runs nothing and would pass.
    set_tests_properties(${name}.${case} PROPERTIES FAIL_REGULAR_EXPRESSION "\\[==========\\] 0 tests from")
  endforeach()
  if(NOT program STREQUAL name)
    return()
  endif()
  list(JOIN cases " " listed)
  add_test(NAME ${name}.cases COMMAND "${CMAKE_SOURCE_DIR}/scripts/check-test-cases.sh" "${listed}"
           "${CMAKE_SOURCE_DIR}/scripts/wine-run.sh" $<TARGET_FILE:${program}>)
  set_tests_properties(${name}.cases PROPERTIES FIXTURES_REQUIRED wine_prefix TIMEOUT 120
                       ENVIRONMENT "QV_DEFAULT_WINEPREFIX=${QV_WINEPREFIX}")
endfunction()

# qv_test(<name> SOURCES <files...> LIBS <targets...> [WINDOW] [FRESH_PREFIX] [ENV <VAR=value...>]
#         [CASES <Suite.Case...>])
# One GoogleTest program, run by CTest (under Wine in the Windows build). WINDOW runs it under
# Xvfb; FRESH_PREFIX runs each of its cases as a test of its own in a fresh copy of the Wine
# prefix, for tests that change the machine (registry, services, installed files): no case
# sees what another left. CASES names them where the sources cannot (the cases of a table,
# "Table/Suite.Case/Row"); `<name>.cases` holds the names against the program's own list.
function(qv_test name)
  cmake_parse_arguments(arg "WINDOW;FRESH_PREFIX" "" "SOURCES;LIBS;ENV;CASES" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  qv_test_program(${name})
  set(command ${name})
  if(arg_WINDOW)
    set(command "${CMAKE_SOURCE_DIR}/scripts/with-xvfb.sh" "${CMAKE_SOURCE_DIR}/scripts/wine-run.sh"
                $<TARGET_FILE:${name}>)
  endif()
  set(env ${arg_ENV})
  set(tests ${name})
  if(QV_WINDOWS AND (arg_FRESH_PREFIX OR arg_WINDOW))
    list(APPEND env "QV_DEFAULT_WINEPREFIX=${QV_WINEPREFIX}")
    # Wine takes the display when the prefix's first process starts: a window test needs a
    # prefix of its own, started under its Xvfb.
    list(APPEND env "QV_FRESH_PREFIX=1")
    if(NOT arg_WINDOW)
      set(command "${CMAKE_SOURCE_DIR}/scripts/wine-run.sh" $<TARGET_FILE:${name}>)
    endif()
    if(arg_CASES)
      set(cases ${arg_CASES})
    else()
      qv_test_cases(cases ${arg_SOURCES})
    endif()
    qv_case_tests(${name} "${name}" "${cases}" ${command})
    list(TRANSFORM cases PREPEND "${name}." OUTPUT_VARIABLE tests)
    set_target_properties(${name} PROPERTIES QV_CASES "${cases}" QV_COMMAND "${command}" QV_ENV "${env}")
  else()
    add_test(NAME ${name} COMMAND ${command})
    if(QV_WINDOWS)
      list(APPEND env "QV_DEFAULT_WINEPREFIX=${QV_WINEPREFIX}")
    endif()
  endif()
  foreach(test IN LISTS tests)
    if(QV_WINDOWS)
      set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED wine_prefix)
    endif()
    set_tests_properties(${test} PROPERTIES TIMEOUT 600 ENVIRONMENT "${env}")
  endforeach()
endfunction()

# qv_test_again(<program> <name> ENV <VAR=value...>)
# The cases of the FRESH_PREFIX or WINDOW test program <program> once more, as
# `<name>.<Suite>.<Case>`, with these environment values in place of the program's own (the
# same scenarios with another setup program, say).
function(qv_test_again program name)
  cmake_parse_arguments(arg "" "" "ENV" ${ARGN})
  get_target_property(cases ${program} QV_CASES)
  get_target_property(command ${program} QV_COMMAND)
  get_target_property(env ${program} QV_ENV)
  foreach(value IN LISTS arg_ENV)
    string(REGEX REPLACE "=.*" "" variable "${value}")
    list(FILTER env EXCLUDE REGEX "^${variable}=")
  endforeach()
  list(APPEND env ${arg_ENV})
  qv_case_tests(${program} ${name} "${cases}" ${command})
  foreach(case IN LISTS cases)
    set_tests_properties(${name}.${case} PROPERTIES FIXTURES_REQUIRED wine_prefix TIMEOUT 600 ENVIRONMENT "${env}")
  endforeach()
endfunction()

# qv_library(<name> SOURCES <files...> [LIBS <targets...>])
function(qv_library name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${arg_LIBS})
endfunction()

# qv_payload_program(<target> <path in the install folder>)
# Packs a stand-in program's build into the payload in place of its placeholder.
function(qv_payload_program target path)
  set_property(GLOBAL APPEND PROPERTY QV_PAYLOAD_PROGRAMS "${path}=$<TARGET_FILE:${target}>")
  set_property(GLOBAL APPEND PROPERTY QV_PAYLOAD_TARGETS ${target})
endfunction()
