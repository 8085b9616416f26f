// ttsengine: the exported functions of the text-to-speech library (libttsengine.so).
//
// A handle (void*) is one voice, opened by addNewModel and closed by finalize. Functions are exported
// under their C++ names; build the host with a C++17 compiler of the same standard library.
//
// Ownership: buffers passed in (model buffers, text, output buffers) stay the caller's and are not
// kept: every loader copies what it needs, so a model buffer may be released as soon as addNewModel
// returns. Strings and vectors returned are copies the caller owns.
//
// Threads: no function takes a lock. A handle must be used by one thread at a time; different handles
// may be used from different threads at once. addNewModel returns only after the voice's loader
// threads have been joined; synthesis runs on the caller's thread.
//
// Failures: no function throws or ends the process. A voice that cannot be opened comes back as a null
// handle; other failures are the values documented per function. Every function taking a handle
// accepts a null handle and then does nothing (returning 0, 0.0, an empty string, or the value named
// below).
//
// Lengths that cross this interface are byte counts. Samples are mono, signed 16-bit, in the host's
// byte order, 16000 Hz for neural voices (HMM voices use their voice data's rate).
#pragma once

#include <string>
#include <vector>

// Only the declarations below are exported from libttsengine.so; everything else is hidden.
#define TTSENGINE_API __attribute__((visibility("default")))

// Log level. The library writes its progress lines to standard error, with colour codes only when
// standard error is a terminal; at 4 or more it adds its verbose lines, and a negative value silences
// both. Starts at 0; the library never writes it.
extern TTSENGINE_API int sg_log_level;

// ---- Acoustic model containers ----

// Validates the acoustic model container buffer[0, length) and test-builds its voice (without a front
// model; the loader threads are joined before it returns). Needs no handle and may run on any thread.
// The buffer is not changed. Returns:
//   0  good;
//   1  bad information block: length, missing "version" member, or a version outside [1.0, 2.0);
//   2  fewer than 128 bytes after the information block, or a checksum mismatch (a progress line
//      "hash check failed <index> <stored> <computed>" names the first differing byte);
//   10 payload missing, shorter than 2 bytes, or not of its stored length;
//   3  unknown model type;
//   4  unknown language code;
//   5  the container is well formed but its voice cannot be built from it: the model data cannot be
//      read, or a stage the voice needs is not available in this build.
TTSENGINE_API int checkModelFile(char* buffer, long length);

// The container's information block (JSON text). When the buffer is too short for its own length field
// or that length is negative or too large, the empty information
// {"name":"","id":"","version":"","description":""}.
TTSENGINE_API std::string getModelFileInformation(char* buffer, long length);

// ---- Opening and closing a voice ----

// Opens a voice from a front model file and an acoustic model container file. Null when a file cannot
// be opened or read whole (a progress line names it) or when the buffer form below fails. The files are
// read during the call (the front model file mapped read-only, so that its pages come from the page
// cache), the voice copies what it keeps, and nothing of the files is kept after returning; a front
// model file must not be shortened by another process while the call runs.
TTSENGINE_API void* addNewModel(char const* frontPath, char const* acousticPath);

// Opens a voice from a front model buffer (may be null: a voice without a text front end) and an
// acoustic model container buffer. Run checkModelFile first: this form does not verify the checksum.
// Null when the container is too short for its own header, its model type is unknown, or the voice
// cannot be loaded (a progress line says why). Both buffers stay the caller's. Loading runs the front
// end and the acoustic model on two threads that are joined before the call returns; any thread may
// open a voice, and the handle may then be used from any one thread at a time.
TTSENGINE_API void* addNewModel(char* front, long frontLength, char* acoustic, long acousticLength);

// Stops the voice's threads, releases everything it holds and destroys it; the handle is invalid
// afterwards. Must not run while another thread uses the same handle.
TTSENGINE_API void finalize(void* handle);

// ---- Synthesis ----

// Chunked synthesis. Call with UTF-8 text and `len` set to the capacity of `out` in bytes: the whole
// text is analysed, an utterance starts and its first chunk is written. Then call with empty (or null)
// text and `len` again set to the capacity for each next chunk. `len` returns the bytes written: a full
// buffer while more samples follow, less than the capacity for the last chunk, then 0, which ends the
// utterance. An odd capacity is used as its even part; a capacity below 2 writes nothing and returns 0
// without advancing the utterance. A text with nothing to speak gives one silent sample (2 bytes), then
// 0. A call with text abandons any utterance not read to its end. Settings changed between calls take
// effect at the next call with text. On an internal failure `len` is 0. Runs on the caller's thread
// (a neural voice's vocoder workers help inside the call); `out` is written only within the capacity.
TTSENGINE_API void synthesis(void* handle, char const* text, char* out, int& len);

// As synthesis, then (neural voices) replaces `times` with per-unit durations in seconds for the labels
// whose durations became known during this call, sharing `units` units over the utterance; when no new
// labels became known, `times` is left as it was. HMM voices never touch `times`.
TTSENGINE_API void synthesis_align(void* handle, char const* text, char* out, int& len, int units, std::vector<float>& times);

// The current utterance's length in seconds as known so far (final at the latest after the last chunk):
// its sample count divided by 16000.
TTSENGINE_API float getTotalTime(void* handle);

// ---- Information ----

// A copy of the voice's information block.
TTSENGINE_API std::string getInformation(void* handle);
// "20190221"; needs no voice.
TTSENGINE_API std::string getKernelVersion();

// ---- Settings ----
// Each getter returns the voice's setting field and each setter returns that field after the call; a
// value outside the range (bounds included, NaN outside) changes nothing. Settings are read at the
// next call with text. What each setting does on each voice kind:
//
//   setting            neural voice                         HMM voice
//   speed              speaking speed                       speaking speed (state durations / speed)
//   volume             loudness factor                      none (the voice data's volume applies)
//   pitch step         pitch factor 1 + step / 5 x 0.3      none
//   reverb volume      none: stored and reported only       none: stored and reported only
//   pitch offset       none: stored and reported only       none: stored and reported only
//
// A setter with no effect still stores its value and reports it.

// Speed 0.7 to 1.3. The speed field is the speed in force, not the one asked for: a neural voice keeps
// a new speed pending and moves it into the field at the next call with text, so setSpeed and getSpeed
// report the previous speed until then (setSpeed(v, 1.2) on a fresh voice returns 1.0, and getSpeed
// returns 1.2 after the next call with text). An HMM voice keeps its speed outside the field: it speaks
// every later segment at the new speed, while setSpeed and getSpeed keep reporting 1.0.
TTSENGINE_API float getSpeed(void* handle);
TTSENGINE_API float setSpeed(void* handle, float speed);
// Volume 0.0 to 2.0 (default 2.0). Neural voices only: an HMM voice's samples do not change.
TTSENGINE_API float getVolume(void* handle);
TTSENGINE_API float setVolume(void* handle, float volume);
// Reverberation volume: any value, stored and reported only (no effect on any voice).
TTSENGINE_API float getReverbVolume(void* handle);
TTSENGINE_API float setReverbVolume(void* handle, float volume);
// Pitch step -5 to 5 (neural voices: factor 1 + step / 5 x 0.3; no effect on HMM voices).
TTSENGINE_API int getMulPitch(void* handle);
TTSENGINE_API int setMulPitch(void* handle, int step);
// Pitch offset -50.0 to 50.0: stored and reported only (no effect on any voice).
TTSENGINE_API float getAddPitch(void* handle);
TTSENGINE_API float setAddPitch(void* handle, float offset);

// ---- User dictionary (voices of languages c and e and HMM voices; no effect on others) ----

// Empties the user dictionary. Always 0.
TTSENGINE_API int clearUserDict(void* handle);
// Adds one line of words (a word, or a word and its attribute). Always 1.
TTSENGINE_API int addWord(void* handle, char* line);
// Builds the dictionary from the words added and switches it on. Always 1.
TTSENGINE_API int buildDict(void* handle);

// ---- Echo and debugging ----

// Adds an echo tap: delay in seconds and linear gain, each within 0.0 to 1.0 (otherwise ignored). The
// gains of all taps are scaled to unit Euclidean norm.
TTSENGINE_API void addEcho(void* handle, float delay, float gain);
// Back to the single direct tap.
TTSENGINE_API void resetEcho(void* handle);
// Neural voice: appends the vocoder's trace lines to the file (closing the previous one); 1 on success,
// -1 when the file cannot be opened (then no debug file). HMM voice: 1, no effect. Null handle: -1.
TTSENGINE_API int setDebugFile(void* handle, char const* path);
// Stores the trace directory with "/" appended.
TTSENGINE_API void setTraceDir(void* handle, std::string dir);
