# The Korean dictionary's generator check: regenerates the committed sources and compares.
tts_add_generator_check(krdata_korean_dic_sources tools/gen/korean_dic/gen_korean_dic.py)

# The analyser command and its oracle: our analyser against Debian's mecab on the same dictionaries.
function(krdata_add_morph_test name)
  tts_add_gtest(${name} SOURCES ${ARGN} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/morph_runner.cpp
    LIBS tts_morph TIMEOUT 1200)
  if(TARGET ${name})
    target_compile_definitions(${name} PRIVATE TTS_KOREAN_DIC_DIR="${TTS_KOREAN_DIC_DIR}")
    if(TARGET korean_dic)
      add_dependencies(${name} korean_dic)
    endif()
  endif()
endfunction()
if(TARGET tts_morph)
  krdata_add_morph_test(krdata_oracle_test ${CMAKE_CURRENT_LIST_DIR}/oracle_test.cpp)
  krdata_add_morph_test(krdata_morph_command_test ${CMAKE_CURRENT_LIST_DIR}/morph_command_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/penalty_test.cpp)
endif()
