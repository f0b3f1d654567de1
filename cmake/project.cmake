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
endif()

if(QV_WINDOWS AND BUILD_TESTING)
  # Every Windows test runs in the build folder's own Wine prefix, made once by this fixture.
  set(QV_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
  add_test(NAME wine_prefix COMMAND "${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh" "${QV_WINEPREFIX}")
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 300)
endif()

# qv_test(<name> SOURCES <files...> LIBS <targets...> [WINDOW] [FRESH_PREFIX] [ENV <VAR=value...>])
# One GoogleTest program, run by CTest (under Wine in the Windows build). WINDOW runs it under
# Xvfb; FRESH_PREFIX gives it a copy of the Wine prefix of its own, for tests that change the
# machine (registry, services, installed files).
function(qv_test name)
  cmake_parse_arguments(arg "WINDOW;FRESH_PREFIX" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  if(arg_WINDOW)
    add_test(NAME ${name} COMMAND "${CMAKE_SOURCE_DIR}/scripts/with-xvfb.sh"
             "${CMAKE_SOURCE_DIR}/scripts/wine-run.sh" $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set(env ${arg_ENV})
  if(QV_WINDOWS)
    list(APPEND env "QV_DEFAULT_WINEPREFIX=${QV_WINEPREFIX}")
    # Wine takes the display when the prefix's first process starts: a window test needs a
    # prefix of its own, started under its Xvfb.
    if(arg_FRESH_PREFIX OR arg_WINDOW)
      list(APPEND env "QV_FRESH_PREFIX=1")
    endif()
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_prefix)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 ENVIRONMENT "${env}")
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
