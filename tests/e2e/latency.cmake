# Thread count, latency and long-text tests through libttsengine.so on the built-in voices.
tts_add_gtest(e2e_thread_count_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/thread_count_test.cpp LIBS ttsengine
  LABELS e2e threads)
target_compile_definitions(e2e_thread_count_test PRIVATE TTS_VOICES_DIR="${TTS_VOICES_DIR}")
add_dependencies(e2e_thread_count_test builtin_voices)

tts_add_gtest(e2e_malformed_ssml_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/malformed_ssml_test.cpp ${PROJECT_SOURCE_DIR}/src/wrapper/default_stages.cpp
  LIBS tts_engine tts_stages
  LABELS e2e threads)
target_compile_definitions(e2e_malformed_ssml_test PRIVATE TTS_VOICES_DIR="${TTS_VOICES_DIR}")
add_dependencies(e2e_malformed_ssml_test builtin_voices)

tts_add_gtest(e2e_deferred_classifier_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/deferred_classifier_test.cpp
  LIBS tts_g2p tts_writers LABELS threads)

# A text spoken piece by piece against the same text analysed whole, on the built-in voices.
tts_add_gtest(e2e_text_pieces_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_pieces_test.cpp ${PROJECT_SOURCE_DIR}/src/wrapper/default_stages.cpp
  LIBS tts_engine tts_stages
  LABELS e2e threads)
target_compile_definitions(e2e_text_pieces_test PRIVATE TTS_VOICES_DIR="${TTS_VOICES_DIR}")
add_dependencies(e2e_text_pieces_test builtin_voices)
if(TARGET english_hmm_voice)
  add_dependencies(e2e_text_pieces_test english_hmm_voice)
endif()

# Corpus texts cut into pieces keep the labels of the whole text (front end only, no threads).
tts_add_gtest(e2e_text_pieces_labels_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_pieces_labels_test.cpp
  LIBS tts_engine tts_stages PkgConfig::ZSTD
  LABELS e2e)
target_compile_definitions(e2e_text_pieces_labels_test PRIVATE TTS_VOICES_DIR="${TTS_VOICES_DIR}"
  TTS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(e2e_text_pieces_labels_test builtin_voices)

# Japanese and Korean corpus texts cut into pieces against the same texts analysed whole.
tts_add_gtest(e2e_jk_text_pieces_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/jk_text_pieces_test.cpp
  LIBS tts_engine tts_stages
  LABELS e2e TIMEOUT 600)
target_compile_definitions(e2e_jk_text_pieces_test PRIVATE TTS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
tts_reads_built_voices(e2e_jk_text_pieces_test)
