# How KORVEX is installed and packaged, in one place: the install rules of
# both programs and their files (the console adds its man page and
# completion in console/CMakeLists.txt), and the Debian package CPack makes
# from them:
#   cmake --install build --prefix /usr/local    (or DESTDIR=... for a staged tree)
#   cd build && cpack -G DEB                     -> korvex_<version>_amd64.deb
# SETUP is the distribution's own installer (target "dist") and stays out.
include(GNUInstallDirs)

install(TARGETS KORVEXW korvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# KORVEXW finds its help in share/korvex beside its bin folder; the settings
# file there is a sample to copy to ~/.config/korvex/.
install(FILES ${PROJECT_SOURCE_DIR}/resources/korvexw/KORVEXW.HLP ${PROJECT_SOURCE_DIR}/resources/korvexw/KORVEXW.INI
        DESTINATION ${CMAKE_INSTALL_DATADIR}/korvex)
install(FILES ${KVW_DESKTOP_ENTRY} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KVW_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${KVW_ICON_THEME_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

set(CPACK_PACKAGE_NAME korvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The KORVEX project")
set(CPACK_PACKAGE_CONTACT "KORVEX maintainers <korvex@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "search and replace in many text files at once")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The first line of the description is the summary above.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "KORVEX visits every file that matches a path with a wildcard pattern, in
one folder or the whole tree below it, lists every line that holds the
search string, and replaces the string or deletes the lines on request,
asking about each change or not, for real or in a test mode.
.
The package holds KORVEXW, the desktop program, and korvex, the same
engine for terminals and scripts.")
include(CPack)
