# The hardening a distribution expects of a program on Linux: fortified C library calls (they
# need optimisation, so only in optimised builds), a stack protector, a position-independent
# executable, and the relocations read-only and bound at start-up. Sanitizer and fuzzing builds
# bring their own instrumentation and are left alone.
if(WIN32 OR MSVC OR QUILLPRESS_SANITIZE OR QUILLPRESS_FUZZ)
  return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong
                    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
add_link_options(-Wl,-z,relro -Wl,-z,now)
