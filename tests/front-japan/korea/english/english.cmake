tts_add_gtest(krgru_english_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/english_words_test.cpp LIBS tts_korea)
