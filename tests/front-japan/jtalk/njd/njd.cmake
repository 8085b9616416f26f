tts_add_gtest(njd_word_list_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/word_list_test.cpp LIBS tts_jtalk)
tts_add_gtest(njd_pronunciation_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/pronunciation_test.cpp LIBS tts_jtalk)
tts_add_gtest(njd_digit_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/digit_test.cpp LIBS tts_jtalk)
