# Question matching and the compiled-in question sets.
tts_add_gtest(questions_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/questions_matching.cpp
    ${CMAKE_CURRENT_LIST_DIR}/questions_automaton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/questions_sets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/questions_regen.cpp
  LIBS tts_inference)
if(TARGET questions_test)
  target_compile_definitions(questions_test PRIVATE QUESTIONS_PYTHON3="${TTS_PYTHON3}"
    TTS_QUESTIONS_GENERATOR="${PROJECT_SOURCE_DIR}/tools/gen/questions/gen_questions.py")
endif()
tts_add_gtest(questions_threads_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/questions_threads.cpp
  LIBS tts_inference LABELS threads)
# The committed sources are what the generator writes today.
tts_add_generator_check(gen_questions tools/gen/questions/gen_questions.py)
tts_add_fuzz(questions_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/questions_fuzz.cpp LIBS tts_inference)
