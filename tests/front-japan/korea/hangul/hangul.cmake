tts_add_gtest(krfront_hangul_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/hangul_test.cpp LIBS tts_korea)
tts_add_generator_check(krfront_hangul_generator tools/gen/korean/gen_hangul_jamo.py)
