# The SETUP distribution: a folder that holds SETUP, its SETUP.INI and every
# file an installed KORVEX needs, text files compressed as the old
# distribution disks had them (README.TX_). Made on request:
#   cmake --build build --target dist      -> build/dist/
# Start build/dist/SETUP to install from it.
set(KVW_DIST_DIR ${PROJECT_BINARY_DIR}/dist)
# Where SETUP proposes to install: a DOS path (C: is the host's "/").
set(KVW_DIST_DIRECTORY "C:\\TMP\\KORVEX" CACHE STRING "the installation directory SETUP proposes")

add_custom_target(dist
  COMMAND ${CMAKE_COMMAND}
    -DOUT=${KVW_DIST_DIR}
    -DDIRECTORY=${KVW_DIST_DIRECTORY}
    -DSETUP=$<TARGET_FILE:SETUP>
    -DKORVEXW=$<TARGET_FILE:KORVEXW>
    -DKORVEX=$<TARGET_FILE:korvex>
    -DLZCOMPRESS=$<TARGET_FILE:lzcompress>
    -DSTRIP=${CMAKE_STRIP}
    -DTEXTS=${PROJECT_SOURCE_DIR}/resources/korvexw/KORVEXW.HLP|${PROJECT_SOURCE_DIR}/resources/korvexw/KORVEXW.INI|${PROJECT_SOURCE_DIR}/setup/sample/README.TXT
    -P ${PROJECT_SOURCE_DIR}/cmake/make_distribution.cmake
  COMMENT "Making the SETUP distribution in ${KVW_DIST_DIR}"
  VERBATIM)
add_dependencies(dist SETUP KORVEXW korvex lzcompress)
