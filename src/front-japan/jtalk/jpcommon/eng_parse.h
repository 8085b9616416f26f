// English text inside Japanese text, through the English front end.
#pragma once

// The English phone-info records of `text` (respelled first), in a malloc'ed array of *count malloc'ed
// records; the caller frees every record and the array. Null with a count of 0 when there is no English
// voice, no text or no phone.
char** eng_parse(const char* text, int* count);
