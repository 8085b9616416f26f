# Build helpers shared by every component: warnings, sanitizers, tests, fuzz targets, benchmarks.

set(TTS_WARNINGS -Wall -Wextra)

set(TTS_SANITIZE_FLAGS "")
if(TTS_SANITIZE)
  string(REPLACE ";" "," _tts_san "${TTS_SANITIZE}")
  set(TTS_SANITIZE_FLAGS -fsanitize=${_tts_san} -fno-omit-frame-pointer)
  if(_tts_san MATCHES "undefined")
    list(APPEND TTS_SANITIZE_FLAGS -fno-sanitize-recover=all)
  endif()
  add_compile_options(${TTS_SANITIZE_FLAGS})
  add_link_options(${TTS_SANITIZE_FLAGS})
endif()

# tts_add_component(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...] [INCLUDE_DIRS ...])
# One static library per component. Every component includes from the src/ root
# (#include "common/cursor.h"); INCLUDE_DIRS adds more.
function(tts_add_component name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS;INCLUDE_DIRS" ${ARGN})
  if(NOT A_SOURCES)
    # A component whose sources are still to come: its users already see its headers and dependencies.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${A_INCLUDE_DIRS})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${TTS_WARNINGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${A_INCLUDE_DIRS})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# tts_add_gtest(NAME SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s])
# A GoogleTest executable registered with CTest. LABELS: threads (run again under ThreadSanitizer),
# e2e, slow. Tests run from their own binary directory; TTS_TEST_DATA_DIR names tests/ in the source tree.
function(tts_add_gtest name)
  if(NOT TTS_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${TTS_WARNINGS})
  target_compile_definitions(${name} PRIVATE TTS_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
  set(_labels ${A_LABELS})
  if(NOT _labels)
    set(_labels unit)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${_labels}" TIMEOUT ${A_TIMEOUT})
endfunction()

# tts_reads_built_voices(TARGET): TARGET reads the built voices (TTS_VOICES_DIR, voices/ of the build
# directory) and is built after them and after the Japanese and Korean front models, where the build makes
# them. Nothing when TARGET is not built.
function(tts_reads_built_voices target)
  if(NOT TARGET ${target})
    return()
  endif()
  target_compile_definitions(${target} PRIVATE TTS_VOICES_DIR="${TTS_VOICES_DIR}")
  foreach(dep builtin_voices japanese_front korean_front)
    if(TARGET ${dep})
      add_dependencies(${target} ${dep})
    endif()
  endforeach()
endfunction()

# tts_add_fuzz(NAME SOURCES ... [LIBS ...])
# A libFuzzer target, built only with -DTTS_FUZZ=ON under clang, into fuzz/ of the build directory;
# .ci/run runs every executable there for a bounded time, seeded from tests/fuzz/corpus/NAME when present.
if(TTS_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
function(tts_add_fuzz name)
  if(NOT TTS_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${TTS_WARNINGS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  set_property(GLOBAL APPEND PROPERTY TTS_FUZZ_TARGETS ${name})
endfunction()

# tts_add_bench(NAME SOURCES ... [LIBS ...])
function(tts_add_bench name)
  if(NOT TTS_BUILD_BENCH OR TTS_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${TTS_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark Threads::Threads)
endfunction()

# tts_embed_text(TARGET VAR FILE) compiles a UTF-8 data file into a generated source that defines
#   extern const char VAR[]; extern const unsigned long VAR_size;  (NUL-terminated)
function(tts_embed_text target var file)
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/embed_${var}.cpp)
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${_out} -DVAR=${var} -P ${PROJECT_SOURCE_DIR}/cmake/TtsEmbed.cmake
    DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/TtsEmbed.cmake
    COMMENT "Embedding ${file}")
  target_sources(${target} PRIVATE ${_out})
endfunction()

# tts_add_generator_check(NAME SCRIPT): runs "python3 SCRIPT --check", which regenerates a committed
# table from its installed source and compares; exit code 77 means the source is not installed (skipped).
function(tts_add_generator_check name script)
  if(NOT TTS_BUILD_TESTS OR NOT TTS_PYTHON3)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${TTS_PYTHON3} ${PROJECT_SOURCE_DIR}/${script} --check)
  set_tests_properties(${name} PROPERTIES LABELS "unit;generator" SKIP_RETURN_CODE 77 TIMEOUT 300)
endfunction()
