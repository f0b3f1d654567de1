# Authenticode signing of the programs of the Windows build, and the stripping of the shipped
# ones before. A release build names its certificate with QV_SIGN_CERT and QV_SIGN_KEY (a key's
# password comes from the environment variable QV_SIGN_PASSWORD when the build runs, so it is in
# no cache and no log) and its RFC 3161 time-stamp server with QV_SIGN_TIMESTAMP_URL. Without
# them, test certificates made at build time sign the test build: "signer" signs the programs,
# "other" stands for somebody else, and "time-stamp" is a test time-stamp authority.
if(NOT QV_WINDOWS)
  return()
endif()

if(QV_SIGN_CERT AND NOT QV_SIGN_KEY)
  message(FATAL_ERROR "QV_SIGN_CERT needs QV_SIGN_KEY, the private key of the certificate")
endif()
# Without a time stamp a signature stops verifying when its certificate expires.
if(QV_SIGN_CERT AND NOT QV_SIGN_TIMESTAMP_URL)
  message(FATAL_ERROR "QV_SIGN_CERT needs QV_SIGN_TIMESTAMP_URL, the RFC 3161 time-stamp server of the signatures")
endif()
find_program(QV_OSSLSIGNCODE osslsigncode REQUIRED)
find_program(QV_OPENSSL openssl REQUIRED)

set(QV_TEST_CERTIFICATES "${CMAKE_BINARY_DIR}/test-certificates")
set(test_certificate_files)
foreach(name signer other time-stamp)
  list(APPEND test_certificate_files "${QV_TEST_CERTIFICATES}/${name}.pem" "${QV_TEST_CERTIFICATES}/${name}.key"
       "${QV_TEST_CERTIFICATES}/${name}-root.cer" "${QV_TEST_CERTIFICATES}/${name}-root.pem")
endforeach()
add_custom_command(OUTPUT ${test_certificate_files}
  COMMAND "${CMAKE_SOURCE_DIR}/scripts/make-test-certificate.sh" "${QV_TEST_CERTIFICATES}" signer
  COMMAND "${CMAKE_SOURCE_DIR}/scripts/make-test-certificate.sh" "${QV_TEST_CERTIFICATES}" other
  COMMAND "${CMAKE_SOURCE_DIR}/scripts/make-test-certificate.sh" "${QV_TEST_CERTIFICATES}" time-stamp time-stamping
  DEPENDS "${CMAKE_SOURCE_DIR}/scripts/make-test-certificate.sh" VERBATIM)
add_custom_target(qv_test_certificates DEPENDS ${test_certificate_files})

# qv_sign_command(<file> <output variable>): the command that signs a built file in place with
# the release certificate, or else the test build's "signer", and time-stamps it.
function(qv_sign_command file out)
  if(QV_SIGN_TIMESTAMP_URL)
    set(time_stamp --time-stamp-server "${QV_SIGN_TIMESTAMP_URL}")
  else()
    set(time_stamp --test-time-stamp "${QV_TEST_CERTIFICATES}/time-stamp.pem" "${QV_TEST_CERTIFICATES}/time-stamp.key")
  endif()
  if(QV_SIGN_CERT)
    set(${out} "${CMAKE_SOURCE_DIR}/scripts/sign-program.sh" ${time_stamp} "${QV_SIGN_CERT}" "${QV_SIGN_KEY}"
        "${file}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_SOURCE_DIR}/scripts/sign-program.sh" ${time_stamp} "${QV_TEST_CERTIFICATES}/signer.pem"
        "${QV_TEST_CERTIFICATES}/signer.key" "${file}" PARENT_SCOPE)
  endif()
endfunction()

# qv_sign(<target>): signs the target's program as the last step of its build.
function(qv_sign target)
  qv_sign_command($<TARGET_FILE:${target}> command)
  add_custom_command(TARGET ${target} POST_BUILD COMMAND ${command} VERBATIM)
  if(QV_SIGN_CERT)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${QV_SIGN_CERT}" "${QV_SIGN_KEY}")
  else()
    add_dependencies(${target} qv_test_certificates)
    # A new certificate signs again, which only a new link does.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${QV_TEST_CERTIFICATES}/signer.pem")
  endif()
endfunction()

# qv_strip(<target>): the program goes out without its debug information and symbol table. They
# stay beside it in <program>.debug, which the program names in its .gnu_debuglink section, so
# that a debugger reading a crash dump finds them.
function(qv_strip target)
  set(program $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "${program}" "${program}.debug"
    COMMAND "${CMAKE_OBJCOPY}" --strip-all "--add-gnu-debuglink=${program}.debug" "${program}"
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY ADDITIONAL_CLEAN_FILES "${program}.debug")
endfunction()

# qv_ship(<target>): a program that ships: stripped, then signed.
function(qv_ship target)
  qv_strip(${target})
  qv_sign(${target})
endfunction()
