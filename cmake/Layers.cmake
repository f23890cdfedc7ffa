# Each layer's headers are found through an include root of its own that holds only that layer's
# folder (a link to src/<layer>), so a target's include path shows just the layers it links: the
# engine cannot even find a header of the settings. tests/layering.cmake checks the same rules on
# the sources.
#   quillpress_layer_includes(target layer)
function(quillpress_layer_includes target layer)
  set(root ${PROJECT_BINARY_DIR}/layers/${layer})
  if(NOT IS_SYMLINK ${root}/${layer})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer} ${root}/${layer} RESULT failed SYMBOLIC)
    if(failed)
      # Where links cannot be made, every layer is visible; the source check still holds.
      message(STATUS "No link for the ${layer} layer's include root (${failed}): src/ used")
      set(root ${PROJECT_SOURCE_DIR}/src)
    endif()
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
