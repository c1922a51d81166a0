# The hardening a Debian package is expected to carry, for every target:
# a strong stack protector with stack-clash protection, control-flow
# protection where the processor has it, position-independent executables,
# full RELRO with immediate binding, and format-string checks.
# _FORTIFY_SOURCE needs the optimiser and conflicts with the sanitizers' own
# interceptors, so it is on only in optimised builds without a sanitizer (not
# in build-asan, whose flags name -fsanitize, nor in the fuzzing build).
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckCXXCompilerFlag)
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "ORV_HAS${flag}" result)
  check_cxx_compiler_flag(${flag} ${result})
  if(${result})
    add_compile_options(${flag})
  endif()
endforeach()
add_link_options(-Wl,-z,relro -Wl,-z,now)
if(NOT ORV_FUZZ AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()
