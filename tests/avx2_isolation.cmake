# Fails when a file compiled for AVX2 defines a symbol that the linker could take for the rest of
# the program. Such a file may define its entry functions (named "...Avx2") and what lives in the
# namespaces of the 32-byte blocks (blocks::avx2, breaks::avx2, scan::avx2) or takes them as
# template arguments; an inline function or template of any other name (of the standard library,
# say) compiled there could stand in for the copy that the other files call, and run AVX2
# instructions on a processor without them.
#   cmake -DNM=<nm> -DOBJECT_DIR=<build>/src -P avx2_isolation.cmake
file(GLOB_RECURSE objects "${OBJECT_DIR}/*_avx2.cpp.o" "${OBJECT_DIR}/*_avx2.cpp.obj")
if(NOT objects)
  message(FATAL_ERROR "no object compiled for AVX2 under ${OBJECT_DIR}")
endif()
set(failures "")
foreach(object IN LISTS objects)
  execute_process(COMMAND ${NM} -C --defined-only --extern-only ${object}
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${object}")
  endif()
  string(REPLACE "\n" ";" symbols "${symbols}")
  foreach(line IN LISTS symbols)
    # "<address> <type> <name>"
    if(NOT line MATCHES "^[0-9a-fA-F]* *[A-Za-z] (.*)$")
      continue()
    endif()
    set(name "${CMAKE_MATCH_1}")
    # (The type descriptions that sanitizers emit are data, the same whatever the code; so is the
    # pointer to the C++ runtime's exception personality that clang emits beside landing pads.)
    if(name MATCHES "::avx2::" OR name MATCHES "^[A-Za-z0-9_:]*Avx2\\(" OR
       name MATCHES "^__(asan|odr_asan|sancov|tsan)" OR name MATCHES "^typeinfo (name )?for " OR
       name STREQUAL "DW.ref.__gxx_personality_v0")
      continue()
    endif()
    string(APPEND failures "\n  ${object}: ${name}")
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "symbols compiled for AVX2 that other code may link to:${failures}")
endif()
