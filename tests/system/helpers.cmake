if(QV_WINDOWS)
  qv_test(system_helpers_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/test_support.cpp
      ${CMAKE_CURRENT_LIST_DIR}/processes_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/paths_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/secure_folder_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/signer_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/held_folder_test.cpp
    LIBS qv_system)
  # Signed as the setup is: the signature cases read the program's own.
  qv_sign(system_helpers_tests)
  # The desktop shell starts Wine's explorer, which outlives the test: a prefix of its own.
  qv_test(desktop_user_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_support.cpp ${CMAKE_CURRENT_LIST_DIR}/desktop_user_test.cpp
    LIBS qv_system FRESH_PREFIX)
endif()

# Tests that change the machine (deletions scheduled for the restart, the service's folder, the
# setup log) run each case in a fresh copy of the prefix, with a simulated restart between two
# phases.
function(qv_fresh_prefix_test name)
  add_executable(${name} ${ARGN} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/test_support.cpp)
  target_link_libraries(${name} PRIVATE qv_system GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  qv_test_cases(cases ${ARGN})
  qv_case_tests(${name} ${name} "${cases}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/restart-test.sh" "${QV_WINEPREFIX}"
                "${CMAKE_BINARY_DIR}/wineprefix-${name}" "${CMAKE_SOURCE_DIR}/scripts/wine-run.sh"
                $<TARGET_FILE:${name}>)
  foreach(case IN LISTS cases)
    set_tests_properties(${name}.${case} PROPERTIES FIXTURES_REQUIRED wine_prefix TIMEOUT 600)
  endforeach()
endfunction()

if(QV_WINDOWS)
  qv_fresh_prefix_test(files_in_use_tests ${CMAKE_CURRENT_LIST_DIR}/files_in_use_test.cpp)
  qv_fresh_prefix_test(service_folder_tests ${CMAKE_CURRENT_LIST_DIR}/service_folder_test.cpp)
endif()
