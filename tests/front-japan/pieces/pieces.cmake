# Where Japanese and Korean texts are cut into pieces.
tts_add_gtest(jk_text_cutting_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cutter_test.cpp LIBS tts_frontjk)
tts_add_fuzz(jk_text_pieces_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/pieces_fuzz.cpp LIBS tts_frontjk)
