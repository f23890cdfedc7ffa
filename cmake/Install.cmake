# Where everything goes when installed, in one place. On Linux the usual places under the prefix;
# on Windows one folder, with the zip and the installer (WindowsPackage.cmake).
include(GNUInstallDirs)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsPackage.cmake)
  return()
endif()

install(TARGETS quillpress RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/quillpress.ent
  DESTINATION ${CMAKE_INSTALL_DATADIR}/quillpress)
install(FILES ${PROJECT_SOURCE_DIR}/src/ui/resources/icons/quillpress.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/data/example.orrinvale.quillpress.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/example.orrinvale.quillpress.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/data/quillpress.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# A Debian package: `cpack -G DEB` in the build folder. Its dependencies come from dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME quillpress)
# The version users see ("quillpress v1.1"), not the version record's four numbers.
string(REGEX REPLACE "^quillpress v" "" CPACK_PACKAGE_VERSION "${QUILLPRESS_VERSION_TEXT}")
set(CPACK_PACKAGE_VENDOR "${QUILLPRESS_COMPANY}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Text to HTML converter")
set(CPACK_PACKAGE_DESCRIPTION
    "Turns plain-text files into HTML 4.01 Strict documents, from a small window, the command line or the file manager.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${QUILLPRESS_HOME_URL}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLPRESS_COMPANY} <packages@orrinvale.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded as plugins, so the libraries' own list misses them: the SVG icons and the display
# connection.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-qpa-plugins")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
