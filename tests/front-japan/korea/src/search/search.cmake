# The analyser's search, output and entry: lattice construction, the lattice object, Viterbi, N-best,
# the writer's formats, model and tagger, the Korean entry and the Japanese calls, on tiny dictionaries
# compiled by the foundation's fixture.
set(_krsearch_dir ${CMAKE_CURRENT_LIST_DIR})
tts_add_gtest(krsearch_test
  SOURCES ${_krsearch_dir}/entry_test.cpp ${_krsearch_dir}/lookup_test.cpp
          ${_krsearch_dir}/writer_test.cpp
          ${_krsearch_dir}/lattice_test.cpp
          ${_krsearch_dir}/viterbi_test.cpp
          ${_krsearch_dir}/tagger_test.cpp
          ${_krsearch_dir}/mecab_api_test.cpp
          ${_krsearch_dir}/japanese_oracle_test.cpp
  LIBS tts_krmecab krmecab_test_fixture)
tts_add_gtest(krsearch_threads_test
  SOURCES ${_krsearch_dir}/threads_test.cpp
  LIBS tts_krmecab krmecab_test_fixture LABELS threads)

tts_add_fuzz(krsearch_entry_fuzz SOURCES ${_krsearch_dir}/entry_fuzz.cpp
  LIBS tts_krmecab krmecab_test_fixture)
tts_add_fuzz(krsearch_writer_fuzz SOURCES ${_krsearch_dir}/writer_fuzz.cpp
  LIBS tts_krmecab krmecab_test_fixture)
