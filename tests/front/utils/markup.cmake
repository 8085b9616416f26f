# XML, SSML, tries and the shared front-end records.
tts_add_gtest(xml_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/xml_node_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xml_parser_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xml_document_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ssml_document_test.cpp
  LIBS tts_text)
tts_add_gtest(darts_image_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/darts_image_test.cpp
  LIBS tts_text tts_writers)
tts_add_gtest(ssml_utils_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ssml_utils_test.cpp
  LIBS tts_text)
tts_add_fuzz(xml_parser_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/xml_parser_fuzz.cpp LIBS tts_text)
tts_add_fuzz(trie_image_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/trie_image_fuzz.cpp LIBS tts_text)
# The front model writer's trie placement, read back through the readers.
tts_add_gtest(trie_alignment_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/trie_alignment_test.cpp
  LIBS tts_text tts_g2p tts_tn tts_writers)
