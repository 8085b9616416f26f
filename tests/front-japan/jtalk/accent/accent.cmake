tts_add_gtest(jtalk_accent_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/accent_phrase_test.cpp ${CMAKE_CURRENT_LIST_DIR}/accent_type_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/unvoiced_vowel_test.cpp
  LIBS tts_jtalk)
