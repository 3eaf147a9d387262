# Every target of the project builds with the same strict warnings, as errors.
add_library(kestrune_options INTERFACE)
target_compile_features(kestrune_options INTERFACE cxx_std_20)
if(MSVC)
  target_compile_options(kestrune_options INTERFACE /W4 /WX)
else()
  target_compile_options(kestrune_options INTERFACE
    -Wall -Wextra -Wpedantic -Werror
    -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
    -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough)
  # GCC 12 at -O3 reports an overlapping copy inside std::string's own
  # operator+ where there is none (GCC bug 105329), in tests that only build
  # strings; the check means nothing there, so that one compiler goes without.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(kestrune_options INTERFACE -Wno-restrict)
  endif()
endif()
if(KESTRUNE_SANITIZE)
  target_compile_options(kestrune_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(kestrune_options INTERFACE -fsanitize=address,undefined)
endif()
