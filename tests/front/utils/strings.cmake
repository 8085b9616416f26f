# Strings, encodings, files, streams and regular expressions of the text foundation.
tts_add_gtest(strings_test
  SOURCES str_encoding_test.cpp str_wide_test.cpp tiny_utf8_test.cpp util_strings_test.cpp
          edit_distance_test.cpp
  LIBS tts_text)
tts_add_gtest(textfile_test SOURCES textfile_test.cpp charstream_test.cpp LIBS tts_text)
tts_add_gtest(regexp_test SOURCES regexp_test.cpp LIBS tts_text)
tts_add_fuzz(regexp_fuzz SOURCES regexp_fuzz.cpp LIBS tts_text)
tts_add_fuzz(encoding_fuzz SOURCES encoding_fuzz.cpp LIBS tts_text)
tts_add_gtest(text_threads_test SOURCES text_threads_test.cpp LIBS tts_text LABELS threads)
