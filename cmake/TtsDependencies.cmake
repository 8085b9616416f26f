# Third-party libraries, all from Debian packages (scripts/setup.sh installs them).
find_package(Threads REQUIRED)
find_package(OpenMP REQUIRED COMPONENTS CXX)
find_package(PkgConfig REQUIRED)

# OpenBLAS through its CBLAS interface.
find_path(OPENBLAS_INCLUDE_DIR cblas.h PATH_SUFFIXES openblas openblas-pthread REQUIRED)
find_library(OPENBLAS_LIBRARY NAMES openblas REQUIRED)
add_library(tts_dep_openblas INTERFACE)
target_include_directories(tts_dep_openblas SYSTEM INTERFACE ${OPENBLAS_INCLUDE_DIR})
target_link_libraries(tts_dep_openblas INTERFACE ${OPENBLAS_LIBRARY})

# Eigen 3 (header only).
find_package(Eigen3 3.3 REQUIRED NO_MODULE)

# Darts (header only). Included as a system header: its 'register' keywords are rejected by clang in C++17.
find_path(DARTS_INCLUDE_DIR darts.h REQUIRED)
add_library(tts_dep_darts INTERFACE)
target_include_directories(tts_dep_darts SYSTEM INTERFACE ${DARTS_INCLUDE_DIR})

# zstd.
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)

# KISS FFT (float real transforms) unless FFTW is chosen.
if(TTS_USE_FFTW)
  pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
else()
  find_package(kissfft CONFIG REQUIRED COMPONENTS SHARED float)
endif()

if(TTS_BUILD_TESTS OR TTS_FUZZ)
  find_package(GTest REQUIRED)
endif()
if(TTS_BUILD_BENCH AND NOT TTS_FUZZ)
  find_package(benchmark REQUIRED)
endif()
find_program(TTS_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
