tts_add_gtest(jtalk_jpcommon_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/label_writer_test.cpp ${CMAKE_CURRENT_LIST_DIR}/push_word_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/make_label_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tables_test.cpp
  LIBS tts_jtalk)
tts_add_gtest(jtalk_road_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/road_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/written_forms_test.cpp LIBS tts_jtalk)
if(TARGET tts_htsvoice)
  tts_add_gtest(jtalk_corpus_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/corpus_test.cpp
    LIBS tts_jtalk tts_inference tts_prosody tts_htsvoice LABELS slow)
endif()
tts_add_gtest(jtalk_long_input_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/long_input_test.cpp LIBS tts_jtalk LABELS slow)
tts_add_fuzz(fuzz_jtalk_labels SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_jtalk_labels.cpp LIBS tts_jtalk)
tts_add_gtest(jtalk_threads_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/threads_test.cpp LIBS tts_jtalk LABELS threads)
