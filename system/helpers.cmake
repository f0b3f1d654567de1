# The system helpers: processes and tokens, paths and volumes, files in use, secure folders,
# acting as the signed-in user.
if(QV_WINDOWS)
  qv_library(qv_system
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/com.cpp
      ${CMAKE_CURRENT_LIST_DIR}/desktop_user.cpp
      ${CMAKE_CURRENT_LIST_DIR}/devices.cpp
      ${CMAKE_CURRENT_LIST_DIR}/files_in_use.cpp
      ${CMAKE_CURRENT_LIST_DIR}/held_folder.cpp
      ${CMAKE_CURRENT_LIST_DIR}/paths.cpp
      ${CMAKE_CURRENT_LIST_DIR}/processes.cpp
      ${CMAKE_CURRENT_LIST_DIR}/profiles.cpp
      ${CMAKE_CURRENT_LIST_DIR}/secure_folder.cpp
      ${CMAKE_CURRENT_LIST_DIR}/security_report.cpp
      ${CMAKE_CURRENT_LIST_DIR}/security.cpp
      ${CMAKE_CURRENT_LIST_DIR}/signer.cpp
      ${CMAKE_CURRENT_LIST_DIR}/volumes.cpp
    LIBS qv_common qv_registry qv_log advapi32 kernel32 shell32 ole32 oleaut32 uuid user32)
endif()
