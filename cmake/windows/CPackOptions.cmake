# Read by cpack for each generator: the zip unpacks into one folder of its own; the installer's
# files go straight into the folder the user chose.
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
