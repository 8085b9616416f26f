# First chunk and peak RSS at any text length, through libttsengine.so (a plain program: one child
# process per case, so that each peak RSS is its own).
if(TARGET builtin_voices AND TTS_BUILD_BENCH AND NOT TTS_FUZZ)
  add_executable(long_text_bench ${CMAKE_CURRENT_LIST_DIR}/long_text_bench.cpp)
  target_compile_options(long_text_bench PRIVATE ${TTS_WARNINGS})
  target_link_libraries(long_text_bench PRIVATE ttsengine)
  target_compile_definitions(long_text_bench PRIVATE TTS_VOICES_DIR="${TTS_VOICES_DIR}")
  add_dependencies(long_text_bench builtin_voices)
endif()
