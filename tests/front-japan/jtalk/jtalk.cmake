# Dictionary containers, the Japanese analysis driver and the Japanese/Korean facade.
tts_add_gtest(jtalk_text_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_test.cpp LIBS tts_jtalk)
