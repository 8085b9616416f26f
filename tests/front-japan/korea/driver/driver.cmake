tts_add_gtest(krfront_driver_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/driver_test.cpp LIBS tts_korea)

# The whole front end on the compiled Korean dictionary (dic/korean of the build, target korean_dic),
# the hand-set break predictor weights and the English front end.
tts_add_gtest(krfront_corpus_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/corpus_test.cpp
  LIBS tts_korea tts_writers tts_inference tts_prosody)
if(TARGET krfront_corpus_test)
  target_compile_definitions(krfront_corpus_test PRIVATE KRFRONT_KOREAN_DIC="${TTS_KOREAN_DIC_DIR}")
  if(TARGET korean_dic)
    add_dependencies(krfront_corpus_test korean_dic)
  endif()
endif()

# Random UTF-8 through the whole front end on a tiny dictionary (the analyser tests' fixture).
tts_add_fuzz(krfront_korean_parse_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/korean_parse_fuzz.cpp
  LIBS tts_korea tts_writers krmecab_test_fixture)
if(TARGET krfront_korean_parse_fuzz)
  target_include_directories(krfront_korean_parse_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/tools)
endif()

tts_add_gtest(krfront_driver_threads_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/threads_test.cpp
  LIBS tts_korea tts_writers krmecab_test_fixture LABELS threads)
if(TARGET krfront_driver_threads_test)
  target_include_directories(krfront_driver_threads_test PRIVATE ${PROJECT_SOURCE_DIR}/tools)
endif()
