# Dictionary containers, the Japanese analysis driver and the Japanese/Korean facade.
tts_add_gtest(jtalk_container_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/container_test.cpp
  LIBS tts_jtalk tts_writers PkgConfig::ZSTD)
tts_add_gtest(jtalk_text_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_test.cpp LIBS tts_jtalk)
# The suites on tiny compiled dictionaries use the analyser tests' fixture (krmecab_test_fixture).
tts_add_gtest(jtalk_facade_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/facade_test.cpp
  LIBS tts_frontjk tts_writers krmecab_test_fixture)
tts_add_gtest(jtalk_facade_threads_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/facade_threads_test.cpp
  LIBS tts_frontjk tts_writers krmecab_test_fixture LABELS threads)
tts_add_gtest(jtalk_against_mecab_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/against_mecab_test.cpp
  LIBS tts_jtalk tts_writers TIMEOUT 900)
tts_add_gtest(jtalk_images_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/images_test.cpp
  LIBS tts_jtalk tts_writers krmecab_test_fixture)
tts_add_gtest(jtalk_long_text_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/long_text_test.cpp
  LIBS tts_jtalk tts_writers krmecab_test_fixture)

# The built voices' front containers recompressed without their content size (skips without them).
tts_add_gtest(jtalk_sizeless_voice_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/sizeless_voice_test.cpp
  LIBS tts_frontjk tts_writers PkgConfig::ZSTD LABELS e2e)
tts_reads_built_voices(jtalk_sizeless_voice_test)

tts_add_fuzz(jtalk_container_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/container_fuzz.cpp
  LIBS tts_jtalk PkgConfig::ZSTD)
tts_add_fuzz(jtalk_text_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_fuzz.cpp LIBS tts_frontjk)
if(TARGET jtalk_text_fuzz)
  target_compile_definitions(jtalk_text_fuzz PRIVATE TTS_VOICES_DIR="${TTS_VOICES_DIR}")
  if(TARGET japanese_front)
    add_dependencies(jtalk_text_fuzz japanese_front)
  endif()
endif()
if(TTS_BUILD_TESTS)
  tts_add_gtest(jtalk_tools_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tools_test.cpp
    LIBS tts_jtalk tts_writers PkgConfig::ZSTD)
  target_compile_definitions(jtalk_tools_test PRIVATE
    TTS_DICTCONTAINER="$<TARGET_FILE:ttsengine-dictcontainer>" TTS_LABELS="$<TARGET_FILE:ttsengine-labels>"
    TTS_VOICES_DIR="${TTS_VOICES_DIR}")
  add_dependencies(jtalk_tools_test ttsengine-dictcontainer ttsengine-labels)
endif()
