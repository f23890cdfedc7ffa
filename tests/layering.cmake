# Fails when a layer includes one above it: the engine knows nothing of the settings, the window
# or the start-up, and the window nothing of the start-up.
#   cmake -DSOURCE_DIR=<repo>/src -P layering.cmake
set(rules
  "engine|settings/|ui/|quillpress/"
  "ui|quillpress/")
set(failures "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(POP_FRONT parts layer)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(include IN LISTS includes)
      foreach(forbidden IN LISTS parts)
        if(include MATCHES "\"${forbidden}")
          file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
          string(APPEND failures "  ${name}: ${include}\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "Includes that point up a layer:\n${failures}")
endif()
