tts_add_gtest(njd_word_list_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/word_list_test.cpp LIBS tts_jtalk)
tts_add_gtest(njd_pronunciation_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/pronunciation_test.cpp LIBS tts_jtalk)
tts_add_gtest(njd_digit_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/digit_test.cpp LIBS tts_jtalk)
tts_add_fuzz(fuzz_njd_features SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_njd_features.cpp LIBS tts_jtalk)
tts_add_fuzz(fuzz_njd_load SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_njd_load.cpp LIBS tts_jtalk)
tts_add_gtest(njd_long_input_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/long_input_test.cpp LIBS tts_jtalk)
tts_add_gtest(njd_dictionary_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dictionary_test.cpp
  LIBS tts_jtalk tts_writers PkgConfig::ZSTD)
target_include_directories(njd_dictionary_test PRIVATE ${PROJECT_SOURCE_DIR}/tools)
