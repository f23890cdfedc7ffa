# Where everything goes when installed, in one place. On Linux the usual places under the prefix;
# on Windows one folder, with the zip and the installer (WindowsPackage.cmake).
include(GNUInstallDirs)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsPackage.cmake)
  return()
endif()

install(TARGETS quillpress RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET quillpress_qt)
  # The window's module, private to the program, where it looks for it (src/quillpress).
  install(TARGETS quillpress_qt LIBRARY DESTINATION ${QUILLPRESS_MODULE_DIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/quillpress.ent
  DESTINATION ${CMAKE_INSTALL_DATADIR}/quillpress)
set(icon_svg ${PROJECT_SOURCE_DIR}/src/ui/resources/icons/quillpress.svg)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The icon at the sizes menus and panels ask for, drawn from the SVG at build time.
find_program(QUILLPRESS_RSVG_CONVERT rsvg-convert)
if(QUILLPRESS_RSVG_CONVERT)
  set(icon_pngs)
  foreach(size 16 24 32 48 64 128 256)
    set(png ${PROJECT_BINARY_DIR}/icons/${size}x${size}/quillpress.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${QUILLPRESS_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${icon_svg}
      DEPENDS ${icon_svg}
      VERBATIM)
    list(APPEND icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(quillpress_icons ALL DEPENDS ${icon_pngs})
else()
  message(STATUS "rsvg-convert (librsvg2-bin) not found: only the scalable icon is installed")
endif()
install(FILES ${PROJECT_SOURCE_DIR}/data/example.orrinvale.quillpress.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/example.orrinvale.quillpress.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The man page and the changelog compressed as Debian wants them (gzip -9n: no name, no time, so
# the same bytes every build), and the copyright file.
set(compressed ${PROJECT_BINARY_DIR}/compressed)
add_custom_command(
  OUTPUT ${compressed}/quillpress.1.gz ${compressed}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed}
  COMMAND sh -c "gzip -9n -c \"$1\" >\"$2\"" sh ${PROJECT_SOURCE_DIR}/data/quillpress.1
          ${compressed}/quillpress.1.gz
  COMMAND sh -c "gzip -9n -c \"$1\" >\"$2\"" sh ${PROJECT_SOURCE_DIR}/data/debian/changelog
          ${compressed}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/data/quillpress.1 ${PROJECT_SOURCE_DIR}/data/debian/changelog
  VERBATIM)
add_custom_target(quillpress_compressed_docs ALL
  DEPENDS ${compressed}/quillpress.1.gz ${compressed}/changelog.gz)
install(FILES ${compressed}/quillpress.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${compressed}/changelog.gz ${PROJECT_SOURCE_DIR}/data/debian/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A Debian package: `cpack -G DEB` in the build folder. Its dependencies come from dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME quillpress)
# The version users see ("quillpress v1.1"), not the version record's four numbers.
string(REGEX REPLACE "^quillpress v" "" CPACK_PACKAGE_VERSION "${QUILLPRESS_VERSION_TEXT}")
set(CPACK_PACKAGE_VENDOR "${QUILLPRESS_COMPANY}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Text to HTML converter")
# The extended description in lines of at most 80 characters, as Debian's tools show it.
set(CPACK_PACKAGE_DESCRIPTION
    "Turns plain-text files into HTML 4.01 Strict documents, from a small window,\nthe command line or the file manager's right-click menu.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${QUILLPRESS_HOME_URL}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${QUILLPRESS_PACKAGE_PREFIX})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLPRESS_COMPANY} <packages@orrinvale.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded as plugins, so the libraries' own list misses them: the SVG icons and the display
# connection.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-qpa-plugins")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
