# Strings, encodings, files, streams and regular expressions of the text foundation.
tts_add_gtest(strings_test
  SOURCES str_encoding_test.cpp str_wide_test.cpp tiny_utf8_test.cpp util_strings_test.cpp
          edit_distance_test.cpp
  LIBS tts_text)
