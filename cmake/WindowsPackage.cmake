# Windows: everything in the program's own folder (Program Files\quillpress, the user's own
# programs folder, or wherever the zip is unpacked), where the program looks for its entity list.
#   cpack -G ZIP    quillpress-<version>-win64.zip, the portable copy
#   cpack -G NSIS   quillpress-<version>-win64.exe, the installer (makensis from Debian's nsis)
install(TARGETS quillpress RUNTIME DESTINATION .)
if(TARGET quillpress_console)
  # The console program beside the window program.
  install(TARGETS quillpress_console RUNTIME DESTINATION .)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/quillpress.ent DESTINATION .)

# The version users see ("quillpress v1.1"), not the version record's four numbers.
string(REGEX REPLACE "^quillpress v" "" CPACK_PACKAGE_VERSION "${QUILLPRESS_VERSION_TEXT}")

# The texts for the user, with the CR LF line ends Notepad expects.
set(windows_texts ${PROJECT_BINARY_DIR}/windows-package)
configure_file(${PROJECT_SOURCE_DIR}/data/windows/README.txt.in ${windows_texts}/README.txt
  @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/data/windows/LICENSE.txt ${windows_texts}/LICENSE.txt
  @ONLY NEWLINE_STYLE CRLF)
install(FILES ${windows_texts}/README.txt ${windows_texts}/LICENSE.txt DESTINATION .)

set(CPACK_PACKAGE_NAME quillpress)
set(CPACK_PACKAGE_VENDOR "${QUILLPRESS_COMPANY}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${QUILLPRESS_HOME_URL}")
set(CPACK_PACKAGE_FILE_NAME quillpress-${CPACK_PACKAGE_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY quillpress)
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/windows/CPackOptions.cmake)

# The installer: its own script template (cmake/windows/NSIS.template.in), given the facts of the
# version record, the icon and the texts.
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/windows)
set(CPACK_QUILLPRESS_FILE_VERSION "${PROJECT_VERSION}")
set(CPACK_QUILLPRESS_ICON "${PROJECT_SOURCE_DIR}/src/quillpress/quillpress.ico")
include(CPack)
