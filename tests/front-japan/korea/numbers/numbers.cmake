tts_add_gtest(krgru_numbers_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/number_reading_test.cpp ${CMAKE_CURRENT_LIST_DIR}/token_step_test.cpp
  LIBS tts_korea)
tts_add_generator_check(krgru_number_cases_generator tools/gen/korean/gen_number_cases.py)
tts_add_fuzz(fuzz_krgru_token_step SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_token_step.cpp LIBS tts_korea tts_writers)
