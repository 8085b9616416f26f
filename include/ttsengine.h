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

// Log level: the library prints progress lines on standard output always, and verbose lines as well
// when the host sets this to 4 or more. Starts at 0; the library never writes it.
extern int sg_log_level;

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
int checkModelFile(char* buffer, long length);

// The container's information block (JSON text). When the buffer is too short for its own length field
// or that length is negative or too large, the empty information
// {"name":"","id":"","version":"","description":""}.
std::string getModelFileInformation(char* buffer, long length);

// ---- Opening and closing a voice ----

// Opens a voice from a front model file and an acoustic model container file. Null when a file cannot
// be opened or read whole (a progress line names it) or when the buffer form below fails. The files are
// read into memory, the voice copies what it keeps, and the memory is released before returning.
void* addNewModel(char const* frontPath, char const* acousticPath);

// Opens a voice from a front model buffer (may be null: a voice without a text front end) and an
// acoustic model container buffer. Run checkModelFile first: this form does not verify the checksum.
// Null when the container is too short for its own header, its model type is unknown, or the voice
// cannot be loaded (a progress line says why). Both buffers stay the caller's. Loading runs the front
// end and the acoustic model on two threads that are joined before the call returns; any thread may
// open a voice, and the handle may then be used from any one thread at a time.
void* addNewModel(char* front, long frontLength, char* acoustic, long acousticLength);

// Stops the voice's threads, releases everything it holds and destroys it; the handle is invalid
// afterwards. Must not run while another thread uses the same handle.
void finalize(void* handle);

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
void synthesis(void* handle, char const* text, char* out, int& len);

// As synthesis, then (neural voices) replaces `times` with per-unit durations in seconds for the labels
// whose durations became known during this call, sharing `units` units over the utterance; when no new
// labels became known, `times` is left as it was. HMM voices never touch `times`.
void synthesis_align(void* handle, char const* text, char* out, int& len, int units, std::vector<float>& times);

// The current utterance's length in seconds as known so far (final at the latest after the last chunk):
// its sample count divided by 16000.
float getTotalTime(void* handle);

// ---- Information ----

// A copy of the voice's information block.
std::string getInformation(void* handle);
// "20190221"; needs no voice.
std::string getKernelVersion();

// ---- Settings ----
// Each setter returns the setting after the call; a value outside the range (bounds included, NaN
// outside) changes nothing.

// Speed 0.7 to 1.3. A neural voice applies a new speed at the next call with text and reports the
// previous one until then; an HMM voice takes it for every later segment but keeps reporting 1.0.
float getSpeed(void* handle);
float setSpeed(void* handle, float speed);
// Volume 0.0 to 2.0 (neural voices).
float getVolume(void* handle);
float setVolume(void* handle, float volume);
// Reverberation volume: any value, stored and reported only.
float getReverbVolume(void* handle);
float setReverbVolume(void* handle, float volume);
// Pitch step -5 to 5 (neural voices: factor 1 + step / 5 x 0.3).
int getMulPitch(void* handle);
int setMulPitch(void* handle, int step);
// Pitch offset -50.0 to 50.0: stored and reported only.
float getAddPitch(void* handle);
float setAddPitch(void* handle, float offset);

// ---- User dictionary (voices of languages c and e and HMM voices; no effect on others) ----

// Empties the user dictionary. Always 0.
int clearUserDict(void* handle);
// Adds one line of words (a word, or a word and its attribute). Always 1.
int addWord(void* handle, char* line);
// Builds the dictionary from the words added and switches it on. Always 1.
int buildDict(void* handle);

// ---- Echo and debugging ----

// Adds an echo tap: delay in seconds and linear gain, each within 0.0 to 1.0 (otherwise ignored). The
// gains of all taps are scaled to unit Euclidean norm.
void addEcho(void* handle, float delay, float gain);
// Back to the single direct tap.
void resetEcho(void* handle);
// Neural voice: appends the vocoder's trace lines to the file (closing the previous one); 1 on success,
// -1 when the file cannot be opened (then no debug file). HMM voice: 1, no effect. Null handle: -1.
int setDebugFile(void* handle, char const* path);
// Stores the trace directory with "/" appended.
void setTraceDir(void* handle, std::string dir);
