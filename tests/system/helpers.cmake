if(QV_WINDOWS)
  qv_test(system_helpers_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/test_support.cpp
      ${CMAKE_CURRENT_LIST_DIR}/processes_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/paths_test.cpp
    LIBS qv_system)
endif()
