if(QV_WINDOWS)
  qv_test(system_helpers_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/test_support.cpp
      ${CMAKE_CURRENT_LIST_DIR}/processes_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/paths_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/desktop_user_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/secure_folder_test.cpp
    LIBS qv_system)
endif()

# Files in use schedule deletions for the restart: they run in a fresh copy of the prefix.
if(QV_WINDOWS)
  add_executable(files_in_use_tests ${CMAKE_CURRENT_LIST_DIR}/files_in_use_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/test_support.cpp)
  target_link_libraries(files_in_use_tests PRIVATE qv_system GTest::gmock GTest::gtest_main)
  target_include_directories(files_in_use_tests PRIVATE "${CMAKE_SOURCE_DIR}")
  add_test(NAME files_in_use_tests
           COMMAND "${CMAKE_CURRENT_LIST_DIR}/restart-test.sh" "${QV_WINEPREFIX}"
                   "${CMAKE_BINARY_DIR}/wineprefix-restart" "${CMAKE_SOURCE_DIR}/scripts/wine-run.sh"
                   $<TARGET_FILE:files_in_use_tests>)
  set_tests_properties(files_in_use_tests PROPERTIES FIXTURES_REQUIRED wine_prefix TIMEOUT 600)
endif()
