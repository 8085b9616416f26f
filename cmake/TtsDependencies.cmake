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

# tts_link_serial_openblas(TARGET RESULT): links Debian's single-threaded OpenBLAS archive
# (libopenblas-serial-dev) into TARGET, the BLAS symbols the stages call pulled from it first, with the
# claim and release of its work buffers under a lock of the library's own (src/wrapper/blas_buffer_lock.cpp:
# that build hands one buffer to two threads multiplying at the same time). RESULT is true when the
# archive was found.
find_library(TTS_OPENBLAS_SERIAL_ARCHIVE libopenblas.a
  PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/openblas-serial NO_DEFAULT_PATH)
set(TTS_BLAS_SYMBOLS cblas_saxpy cblas_sdot cblas_sgemm cblas_sscal openblas_set_num_threads)
function(tts_link_serial_openblas target result)
  if(NOT TTS_OPENBLAS_SERIAL_ARCHIVE)
    set(${result} FALSE PARENT_SCOPE)
    return()
  endif()
  foreach(symbol IN LISTS TTS_BLAS_SYMBOLS)
    target_link_options(${target} PRIVATE "LINKER:--undefined=${symbol}")
  endforeach()
  target_link_options(${target} PRIVATE "LINKER:--as-needed" "LINKER:--wrap=blas_memory_alloc"
    "LINKER:--wrap=blas_memory_free")
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/wrapper/blas_buffer_lock.cpp)
  target_link_libraries(${target} PRIVATE ${TTS_OPENBLAS_SERIAL_ARCHIVE})
  set(${result} TRUE PARENT_SCOPE)
endfunction()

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
