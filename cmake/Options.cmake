# Compiler settings shared by every target.
set(CMAKE_CXX_STANDARD 23)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()

option(VANTORRA_WERROR "Treat warnings as errors" OFF)
option(VANTORRA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VANTORRA_TESTS "Build the tests" ON)
option(VANTORRA_BENCH "Build the benchmarks" ON)
option(VANTORRA_FUZZ "Build the fuzz targets (scripts/fuzz)" OFF)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# Unity builds: each target compiles its sources in batches, so the heavy headers (Asio, Beast,
# GoogleTest) are parsed once per batch instead of once per file, and a cold build takes markedly
# less time. A source file's private names therefore must not clash with those of the other files
# of its batch (several targets clash when a whole target is one batch; the targets that do not
# are compiled as one, cmake/UnityBatches.cmake).
# -DCMAKE_UNITY_BUILD=OFF compiles file by file; a target whose sources compile slower together
# sets UNITY_BUILD OFF (sim/CMakeLists.txt).
set(CMAKE_UNITY_BUILD ON CACHE BOOL "Compile each target's sources in batches")
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8 CACHE STRING "Source files per unity batch")

# LLVM's linker, where present (scripts/packages.txt installs it): it links the test programs in
# about a quarter of the processor time GNU ld takes, and a build links some sixty of them.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VANTORRA_HAVE_LLD)
# One thread each: ninja already links several programs at once, one a core, and lld's own threads
# then cost half again the processor time of a link in coordinating themselves.
if(VANTORRA_HAVE_LLD)
  add_link_options(-fuse-ld=lld -Wl,--threads=1)
endif()

# The arithmetic of prices and chart scales is fixed to separate multiply and add.
add_compile_options(-ffp-contract=off -Wall -Wextra)
# File names the program reports (std::source_location, assert) are taken from the repository
# root. Without this a cached object of one clone would report the paths of another: the compiler
# cache matches batches by their preprocessed text, in which it makes those paths relative.
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
if(VANTORRA_WERROR)
  add_compile_options(-Werror)
endif()
if(CMAKE_UNITY_BUILD)
  # A batch includes its source files, so g++ takes a private type used by a class that a source
  # file defines for one from a header; each such class is still defined in one batch only.
  add_compile_options(-Wno-subobject-linkage)
endif()
if(VANTORRA_SANITIZE OR VANTORRA_FUZZ)
  # GCC 12 reports uninitialised variant storage that the sanitizers' instrumentation makes up;
  # the normal build keeps the warning.
  # GCC's "undefined" leaves out float-cast-overflow: a double too large for the integer it is
  # converted to (a row count from an infinite height) is undefined too.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -Wno-maybe-uninitialized)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
  # Programs at fixed addresses: an instrumented test program holds some two million pointers
  # that a position-independent one has relocated at every start, and ctest starts them hundreds
  # of times.
  add_link_options(-no-pie)
  # Every report ends the program, in the tests and the fuzz runs alike. "all": GCC's
  # -fno-sanitize-recover=undefined leaves float-cast-overflow out, whose reports would be
  # printed and passed over.
  add_compile_options(-fno-sanitize-recover=all)
endif()
if(VANTORRA_FUZZ)
  # Edge and comparison coverage for the fuzzing engine (fuzz/driver). One instrumented build
  # serves the sanitizer tests and the fuzz targets (scripts/test, scripts/fuzz): every program
  # that is not a fuzz target gets empty coverage hooks, which the fuzz targets' driver replaces.
  add_compile_options(-fsanitize-coverage=trace-pc,trace-cmp)
  add_library(vantorra_coverage_hooks STATIC ${PROJECT_SOURCE_DIR}/fuzz/driver/no_engine.cpp)
  link_libraries(vantorra_coverage_hooks)
endif()
# Boost.Asio's coroutine support and header-only pieces.
add_compile_definitions(BOOST_ASIO_NO_DEPRECATED BOOST_ASIO_HAS_CO_AWAIT)
include_directories(${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
