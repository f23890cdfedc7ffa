# Fails when a layer includes one it may not use. The start-up (quillpress) uses the window (ui);
# the window uses platform, engine and settings; those three use only base; base uses nothing of
# ours. The window's toolkit-free files (directly in src/ui) include neither front end nor any
# toolkit or system header: only the C++ standard library and the layers below. The start-up
# includes no front end and no Qt header: on Linux it reaches the window through the module it
# loads (ui/application.h), so that a conversion with nothing to show never loads Qt.
#   cmake -DSOURCE_DIR=<repo>/src -P layering.cmake
#
# One rule per layer: "folder|glob depth|what it may not include, comma-separated". Quoted includes are checked
# against the layer folders; "<system>" also refuses every angle include that is not a header of
# the C++ standard library (a lower-case name without an extension); "<Qt>" refuses Qt's headers.
set(rules
  "base|recurse|settings/,engine/,platform/,ui/,quillpress/"
  "settings|recurse|engine/,platform/,ui/,quillpress/"
  "engine|recurse|settings/,platform/,ui/,quillpress/"
  "platform|recurse|settings/,engine/,ui/,quillpress/"
  "ui|recurse|quillpress/"
  "ui|top|quillpress/,ui/qt/,ui/win32/,<system>"
  "quillpress|recurse|ui/qt/,ui/win32/,<Qt>")
set(failures "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  string(REPLACE "," ";" parts "${parts}")
  list(GET parts 0 layer)
  list(GET parts 1 depth)
  list(SUBLIST parts 2 -1 forbidden)
  if(depth STREQUAL "recurse")
    file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  else()
    file(GLOB files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  endif()
  if(NOT files)
    message(FATAL_ERROR "No sources in ${SOURCE_DIR}/${layer}: the check would pass on nothing")
  endif()
  foreach(file IN LISTS files)
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(include IN LISTS includes)
      foreach(rule_part IN LISTS forbidden)
        if(rule_part STREQUAL "<system>")
          if(include MATCHES "<" AND NOT include MATCHES "<[a-z_]+>")
            string(APPEND failures "  ${name}: ${include} (not the C++ standard library)\n")
          endif()
        elseif(rule_part STREQUAL "<Qt>")
          if(include MATCHES "<Q[A-Za-z]*(/|>)")
            string(APPEND failures "  ${name}: ${include} (Qt)\n")
          endif()
        elseif(include MATCHES "\"${rule_part}")
          string(APPEND failures "  ${name}: ${include}\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "Includes across the layering:\n${failures}")
endif()
