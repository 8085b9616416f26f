# The analyser's foundation: configuration, utilities, character categories, dictionaries, connection
# costs and the validation of dictionary image sets; and the tiny-dictionary fixture other suites reuse.
if(TTS_BUILD_TESTS OR TTS_FUZZ)
  add_library(krmecab_test_fixture STATIC ${CMAKE_CURRENT_LIST_DIR}/dict_fixture.cpp)
  target_compile_options(krmecab_test_fixture PRIVATE ${TTS_WARNINGS})
  target_include_directories(krmecab_test_fixture PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(krmecab_test_fixture PUBLIC tts_krmecab GTest::gtest)
endif()

tts_add_gtest(krmecab_foundation_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/param_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/utils_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/char_property_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/dictionary_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/connector_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/image_check_test.cpp
  LIBS tts_krmecab krmecab_test_fixture)
tts_add_gtest(krmecab_images_threads_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/images_threads_test.cpp
  LIBS tts_krmecab krmecab_test_fixture LABELS threads)

tts_add_fuzz(krmecab_image_set_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_set_fuzz.cpp LIBS tts_krmecab)
