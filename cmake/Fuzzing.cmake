# libFuzzer programs (fuzz/), built by clang with the sanitizers. Every library they reach gets
# the fuzzer's coverage instrumentation too, so this wants a build folder of its own.
option(VELTRISK_FUZZ "Build the libFuzzer programs in fuzz/ (clang only)" OFF)
if(VELTRISK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELTRISK_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++-14")
  endif()
  if(NOT VELTRISK_SANITIZE)
    message(FATAL_ERROR "VELTRISK_FUZZ runs under the sanitizers: add -DVELTRISK_SANITIZE=ON")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  enable_testing()
  add_subdirectory(${PROJECT_SOURCE_DIR}/fuzz ${PROJECT_BINARY_DIR}/fuzz)
endif()
