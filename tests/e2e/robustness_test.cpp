// Through libttsengine.so, as a host links it: random UTF-8 and random SSML, a text of a megabyte, and
// damaged model files (acoustic containers, front models, Japanese and Korean dictionary containers)
// all come back normally: a protocol-conforming utterance, a non-zero check code or a null handle,
// never a crash.
#include "e2e_voice.h"

#include <gtest/gtest.h>
#include <zstd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Reads an utterance and checks the chunk protocol: full chunks, one shorter last chunk, then 0, and
// a total time that counts the samples delivered.
void expectWellFormedUtterance(void* h, const std::string& text, int capacity, const std::string& what) {
    const e2e::Utterance u = e2e::speak(h, text, capacity);
    ASSERT_FALSE(u.chunks.empty()) << what;
    EXPECT_EQ(u.chunks.back(), 0) << what;
    for (size_t i = 0; i + 2 < u.chunks.size(); ++i) ASSERT_EQ(u.chunks[i], capacity) << what << " chunk " << i;
    EXPECT_FLOAT_EQ(u.totalTime, static_cast<float>(u.samples.size() / 16000.0)) << what;
}

void appendUtf8(std::string& s, uint32_t c) {
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Characters from the ranges a host may pass: ASCII, the voice's own script (CJK, or kana and CJK, or
// Hangul), full-width forms, punctuation, digits, combining marks, emoji, surrogate code points, other
// scripts, and stray or cut bytes that are not UTF-8 at all.
enum class Script { Han, Japanese, Korean };

std::string randomText(std::mt19937& rng, size_t characters, Script script = Script::Han) {
    static const std::pair<uint32_t, uint32_t> ranges[] = {
        {0x20, 0x7E},       {0x4E00, 0x9FA5}, {0x3000, 0x303F}, {0xFF01, 0xFF5E}, {0x30, 0x39},
        {0x0300, 0x036F},   {0x1F600, 0x1F64F}, {0xD800, 0xDFFF}, {0x01, 0x1F},   {0x10000, 0x10FFFF},
        // Kana, half-width kana, Hangul syllables, Hangul jamo and compatibility jamo.
        {0x3041, 0x30FF},   {0xFF61, 0xFF9F}, {0xAC00, 0xD7A3}, {0x1100, 0x11FF}, {0x3131, 0x318E},
    };
    std::string s;
    for (size_t i = 0; i < characters; ++i) {
        const uint32_t r = rng() % 100;
        if (r < 3) {
            s += static_cast<char>(0x80 + rng() % 0x80);  // a lone continuation or lead byte
            continue;
        }
        if (r < 5 && script != Script::Han) {
            // A multi-byte character cut short, with the next character right behind it.
            std::string whole;
            appendUtf8(whole, script == Script::Korean ? 0xAC00 + rng() % 11172 : 0x3041 + rng() % 0xBF);
            s.append(whole, 0, 1 + rng() % (whole.size() - 1));
            continue;
        }
        size_t range = r < 30 ? 0 : r < 65 ? 1 : 2 + r % 8;
        if (script == Script::Japanese && r >= 30 && r < 55) range = 10 + r % 2;
        if (script == Script::Korean && r >= 30 && r < 65) range = r < 55 ? 12 : 13 + r % 2;
        const auto& [lo, hi] = ranges[range];
        appendUtf8(s, lo + rng() % (hi - lo + 1));
    }
    return s;
}

// Japanese or Korean words, numbers, English words and markup characters run together, with stray
// bytes, line breaks and cut characters between them.
std::string randomMixedText(std::mt19937& rng, Script script) {
    static const char* japanese[] = {"今日は", "良い天気", "です", "。", "、", "2024年3月5日", "東京", "ガッコウ",
                                     "ｶﾀｶﾅ", "ー", "っ", "１２３", "３．５", "？", "！", "「", "」", "〜"};
    static const char* korean[] = {"나는", "주스를", "좋아해요", ".", ",", "3개", "12,345원", "사과", "서울에서",
                                   "ㅋㅋ", "?", "!", "100%", "-2.5", "1,000,000,000,000", "0.001", "~"};
    static const char* shared[] = {"Google", "Apple", "iPhone", "NASA", "e-mail", "3.14", "<", ">", "&", "&amp;",
                                   "\"", "'", "<speak>", "</speak>", "<break time=\"300ms\"/>", "\n", "\r\n", "\t",
                                   "  ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "a", "x", "你好", "Ω", "é"};
    std::string s;
    const int pieces = 1 + static_cast<int>(rng() % 25);
    for (int i = 0; i < pieces; ++i) {
        const uint32_t r = rng() % 10;
        if (r < 5) {
            s += script == Script::Japanese ? japanese[rng() % std::size(japanese)] : korean[rng() % std::size(korean)];
        } else if (r < 8) {
            s += shared[rng() % std::size(shared)];
        } else {
            s += randomText(rng, 1 + rng() % 4, script);
        }
    }
    return s;
}

// Markup with the elements the SSML reader knows, attribute values good and bad, nesting that may not
// close, entities and comments.
std::string randomSsml(std::mt19937& rng) {
    static const char* opens[] = {
        "<speak>", "<speak version=\"1.0\" xml:lang=\"zh-CN\">", "<prosody rate=\"fast\">", "<prosody pitch=\"+20%\">",
        "<prosody volume=\"-6dB\" rate=\"0.5\">", "<say-as interpret-as=\"telephone\">", "<say-as interpret-as=\"date\">",
        "<say-as interpret-as=\"cardinal\">", "<phoneme alphabet=\"py\" ph=\"zhong4\">", "<phoneme ph=\"x\">",
        "<sub alias=\"世界卫生组织\">", "<s>", "<p>", "<w>", "<read-as>", "<voice name=\"x\">", "<emphasis>",
        "<unknown a=b>", "<", "<prosody rate=\"", "<say-as interpret-as=\"digits\" format=\"\">",
    };
    static const char* closes[] = {"</speak>", "</prosody>", "</say-as>", "</phoneme>", "</sub>", "</s>", "</p>",
                                   "</w>", "</read-as>", "</voice>", "</emphasis>", "</", ">"};
    static const char* singles[] = {"<break time=\"300ms\"/>", "<break strength=\"strong\"/>", "<break/>",
                                    "<break time=\"99999999s\"/>", "<break time=\"-5ms\"/>", "&amp;", "&lt;", "&#x4F60;",
                                    "&#99999999;", "&bogus;", "<!-- note -->", "<![CDATA[你好]]>", "<?xml version=\"1.0\"?>"};
    static const char* words[] = {"你好", "世界", "2024年3月5日", "13800138000", "3.14", "hello", "Dr. Smith", "¥100",
                                  "50%", "、", "。", "，", "world", "重庆", "银行", "-12.5", "9:30"};
    std::string s = rng() % 4 ? "<speak>" : "";
    const int pieces = 1 + static_cast<int>(rng() % 30);
    for (int i = 0; i < pieces; ++i) {
        switch (rng() % 5) {
            case 0: s += opens[rng() % std::size(opens)]; break;
            case 1: s += closes[rng() % std::size(closes)]; break;
            case 2: s += singles[rng() % std::size(singles)]; break;
            case 3: s += randomText(rng, 1 + rng() % 6); break;
            default: s += words[rng() % std::size(words)]; break;
        }
    }
    if (rng() % 4) s += "</speak>";
    return s;
}

TEST(Robustness, RandomTextAndRandomMarkupComeBackAsWellFormedUtterances) {
    std::mt19937 rng(20240305);
    testing::internal::CaptureStdout();  // progress lines
    for (const e2e::VoiceSentence& v : e2e::builtNeuralVoices()) {
        const Script script = v.voice == "japanese" ? Script::Japanese : v.voice == "korean" ? Script::Korean : Script::Han;
        void* h = e2e::openVoice(v.voice);
        ASSERT_NE(h, nullptr) << v.voice;
        for (int i = 0; i < 30; ++i) {
            // Mandarin and English voices read SSML; the Japanese and Korean front ends take the markup
            // characters as text.
            std::string text;
            if (script == Script::Han) {
                text = i % 2 ? randomSsml(rng) : randomText(rng, 1 + rng() % 80);
            } else {
                text = i % 2 ? randomMixedText(rng, script) : randomText(rng, 1 + rng() % 80, script);
            }
            SCOPED_TRACE(v.voice + " case " + std::to_string(i));
            const auto start = Clock::now();
            expectWellFormedUtterance(h, text, 4096, text);
            EXPECT_LT(secondsSince(start), 30.0) << text;
        }
        // The voice still speaks plain text normally afterwards.
        EXPECT_GT(e2e::samplesOf(h, v.text).size(), 16000u) << v.voice;
        finalize(h);
    }
    testing::internal::GetCapturedStdout();
}

// What a long text may cost before its first chunk: the seconds and the growth of the resident set.
struct LongTextBounds {
    double firstChunkSeconds;
    long grownBytes;
};
// Every voice analyses a long text piece by piece: the first chunk waits for the first pieces only (5
// to 25 ms on one core at any length, up to 0.3 s when the voice's first use builds its deferred
// tables) and the resident set grows by the text's copies, one piece's buffers and those tables (0 to
// 20 MB). The bounds leave room for a loaded machine and the sanitizers.
constexpr LongTextBounds kPieceByPiece{2.0, 256L << 20};

// A text of about `bytes` bytes from repeated sentences; the first chunk is read, the utterance is
// abandoned, and the voice speaks a short sentence normally afterwards.
void speakLongText(const char* voice, const std::string& sentence, size_t bytes, const std::string& after,
                   const LongTextBounds& bounds) {
    const std::string missing = e2e::missingVoice(voice);
    if (!missing.empty()) GTEST_SKIP() << missing;
    std::string text;
    text.reserve(bytes + sentence.size());
    while (text.size() < bytes) text += sentence;
    void* h = e2e::openVoice(voice);
    ASSERT_NE(h, nullptr) << voice;
    const long before = e2e::residentBytes();
    const auto start = Clock::now();
    std::vector<char> buf(32000);
    int len = static_cast<int>(buf.size());
    synthesis(h, text.c_str(), buf.data(), len);
    const double firstChunk = secondsSince(start);
    const long grown = e2e::residentBytes() - before;
    EXPECT_EQ(len, static_cast<int>(buf.size())) << voice;
    // Hours of speech: only what was read so far is rendered.
    EXPECT_GT(getTotalTime(h), 1.0f);
    for (int i = 0; i < 10; ++i) {
        len = static_cast<int>(buf.size());
        synthesis(h, "", buf.data(), len);
        EXPECT_EQ(len, static_cast<int>(buf.size()));
    }
    std::printf("%s: %zu bytes of text, first chunk after %.3f s, resident memory grew by %ld MB\n", voice,
                text.size(), firstChunk, grown >> 20);
    EXPECT_LT(firstChunk, bounds.firstChunkSeconds) << voice;
    EXPECT_LT(grown, bounds.grownBytes) << voice;
    EXPECT_GT(e2e::samplesOf(h, after).size(), 8000u) << voice;
    finalize(h);
}

TEST(Robustness, AMegabyteOfMandarinTextStartsSpeakingInBoundedTimeAndMemory) {
    speakLongText("mandarin", "我们一起去银行办事，长大以后想当校长。春眠不觉晓，处处闻啼鸟。", 1 << 20, "你好，世界。",
                  kPieceByPiece);
}

TEST(Robustness, AMegabyteOfEnglishTextStartsSpeakingInBoundedTimeAndMemory) {
    speakLongText("english", "The cat sat on the mat, and the dog ran away at 9:30 on May 5th. ", 1 << 20,
                  e2e::kEnglishSentence, kPieceByPiece);
}

TEST(Robustness, AMegabyteOfMixedMandarinTextStartsSpeakingInBoundedTimeAndMemory) {
    speakLongText("mandarin", "我们一起去银行办事，长大以后想当校长。今天是2024年3月5日，气温-2.5度。Hello world! ", 1 << 20,
                  "你好，世界。", kPieceByPiece);
}

// With numbers and English words among it.
TEST(Robustness, AMegabyteOfJapaneseTextStartsSpeakingInBoundedTimeAndMemory) {
    speakLongText("japanese", "今日は2024年3月5日です。Googleで調べた。明日は雨が降るでしょう。\n", 1 << 20,
                  e2e::kJapaneseSentence, kPieceByPiece);
}

TEST(Robustness, AMegabyteOfKoreanTextStartsSpeakingInBoundedTimeAndMemory) {
    speakLongText("korean", "나는 Apple 주스를 좋아해요. 사과 3개는 12,345원입니다.\n", 1 << 20, e2e::kKoreanSentence,
                  kPieceByPiece);
}

// A run without a mark is cut at character boundaries, a piece at most 4 KB.
TEST(Robustness, AMegabyteOfJapaneseWithoutAMarkStartsSpeakingInBoundedTimeAndMemory) {
    speakLongText("japanese", "あ", 1 << 20, e2e::kJapaneseSentence, kPieceByPiece);
}

// Opens with a damaged model and, when a voice opens all the same, speaks a short sentence with it.
// Returns whether the voice opened.
bool openAndSpeak(std::vector<char> front, std::vector<char> acoustic, const std::string& what,
                  const char* text = "你好，世界。Hello.") {
    void* h = addNewModel(front.empty() ? nullptr : front.data(), static_cast<long>(front.size()),
                          acoustic.empty() ? nullptr : acoustic.data(), static_cast<long>(acoustic.size()));
    if (!h) return false;
    std::vector<char> buf(4096);
    int len = static_cast<int>(buf.size());
    synthesis(h, text, buf.data(), len);
    for (int chunks = 0; len > 0 && chunks < 200; ++chunks) {
        EXPECT_LE(len, static_cast<int>(buf.size())) << what;
        len = static_cast<int>(buf.size());
        synthesis(h, "", buf.data(), len);
    }
    finalize(h);
    return true;
}

// The information block's end in a container: a 32-bit length, then the block.
size_t informationEnd(const std::vector<char>& c) {
    uint32_t n = 0;
    std::memcpy(&n, c.data(), 4);
    return 4 + n;
}

TEST(Robustness, TruncatedAcousticContainersFailTheCheckAndTheOpening) {
    testing::internal::CaptureStdout();
    for (const char* voice : {"mandarin", "english"}) {
        const e2e::VoiceFiles& f = e2e::voiceFiles(voice);
        const size_t size = f.acoustic.size(), info = informationEnd(f.acoustic);
        for (size_t cut : {size_t{0}, size_t{3}, size_t{4}, info - 1, info, info + 64, info + 128, info + 137,
                           size / 2, size - 4, size - 1}) {
            std::vector<char> part(f.acoustic.begin(), f.acoustic.begin() + static_cast<std::ptrdiff_t>(cut));
            EXPECT_NE(checkModelFile(part.empty() ? nullptr : part.data(), static_cast<long>(cut)), 0)
                << voice << " cut at " << cut;
            std::vector<char> front = f.front;
            void* h = addNewModel(front.data(), static_cast<long>(front.size()), part.empty() ? nullptr : part.data(),
                                  static_cast<long>(cut));
            EXPECT_EQ(h, nullptr) << voice << " cut at " << cut;
            if (h) finalize(h);
        }
    }
    testing::internal::GetCapturedStdout();
}

TEST(Robustness, BitFlipsInAcousticContainersAreCaughtByTheCheckOrSpeakSafely) {
    std::mt19937 rng(7);
    testing::internal::CaptureStdout();
    for (const char* voice : {"mandarin", "english"}) {
        const e2e::VoiceFiles& f = e2e::voiceFiles(voice);
        const size_t info = informationEnd(f.acoustic);
        for (int i = 0; i < 24; ++i) {
            std::vector<char> flipped = f.acoustic;
            // The first flips hit the header (length, information, checksum, type, language, lengths).
            const size_t at = i < 8 ? rng() % (info + 150) : rng() % flipped.size();
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << (rng() % 8)));
            const int code = checkModelFile(flipped.data(), static_cast<long>(flipped.size()));
            // Only the information block lies outside the checksum; a flip there may leave valid text.
            if (at >= info) {
                EXPECT_NE(code, 0) << voice << " byte " << at;
            }
            openAndSpeak(f.front, flipped, std::string(voice) + " byte " + std::to_string(at));
        }
    }
    testing::internal::GetCapturedStdout();
}

TEST(Robustness, DamagedFrontModelsGiveANullHandleOrAWorkingVoice) {
    std::mt19937 rng(11);
    const e2e::VoiceFiles& f = e2e::voiceFiles("mandarin");
    testing::internal::CaptureStdout();
    const size_t size = f.front.size();
    for (size_t cut : {size_t{1}, size_t{4}, size_t{16}, size_t{1000}, size / 3, size / 2, size - 1}) {
        std::vector<char> part(f.front.begin(), f.front.begin() + static_cast<std::ptrdiff_t>(cut));
        void* h = addNewModel(part.data(), static_cast<long>(cut), const_cast<char*>(f.acoustic.data()),
                              static_cast<long>(f.acoustic.size()));
        EXPECT_EQ(h, nullptr) << "front model cut at " << cut;
        if (h) finalize(h);
    }
    for (int i = 0; i < 12; ++i) {
        std::vector<char> flipped = f.front;
        // Half the flips hit the container's head: its version and the first block lengths.
        const size_t at = i % 2 ? rng() % 64 : rng() % size;
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << (rng() % 8)));
        openAndSpeak(flipped, f.acoustic, "front byte " + std::to_string(at));
    }
    testing::internal::GetCapturedStdout();
}

// A dictionary container's decompressed content: the part lengths (little-endian 32-bit), then the
// parts back to back.
std::string decompressed(const std::vector<char>& frame) {
    const unsigned long long size = ZSTD_getFrameContentSize(frame.data(), frame.size());
    if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN) return {};
    std::string content(size, '\0');
    const size_t n = ZSTD_decompress(content.data(), content.size(), frame.data(), frame.size());
    if (ZSTD_isError(n) || n != size) return {};
    return content;
}

std::vector<char> compressed(std::string_view content) {
    std::vector<char> frame(ZSTD_compressBound(content.size()));
    const size_t n = ZSTD_compress(frame.data(), frame.size(), content.data(), content.size(), 1);
    frame.resize(ZSTD_isError(n) ? 0 : n);
    return frame;
}

uint32_t partLength(const std::string& content, size_t part) {
    uint32_t n = 0;
    std::memcpy(&n, content.data() + 4 * part, 4);
    return n;
}

// The Japanese container (four parts) and the Korean one (five, the last the break predictor's
// weights): every tested truncation gives a null handle; a flipped bit in the compressed bytes, and in
// the header or a part of the decompressed content compressed again, gives a null handle or a voice
// that speaks to a bounded end. A Korean container whose fifth part is short gives a null handle.
TEST(Robustness, DamagedDictionaryContainersGiveANullHandleOrASafeVoice) {
    std::mt19937 rng(28);
    const std::vector<e2e::VoiceSentence> voices = e2e::builtNeuralVoices(false, false);
    if (voices.empty()) GTEST_SKIP() << "neither the Japanese nor the Korean voice was built";
    for (const e2e::VoiceSentence& v : voices) {
        SCOPED_TRACE(v.voice);
        const e2e::VoiceFiles& f = e2e::voiceFiles(v.voice);
        const size_t parts = v.voice == "korean" ? 5 : 4;
        const std::string content = decompressed(f.front);
        ASSERT_GT(content.size(), 4 * parts) << "the built front model is one zstd frame with its size";
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const size_t size = f.front.size();
        for (size_t cut : {size_t{1}, size_t{4}, size_t{13}, size_t{1000}, size / 3, size / 2, size - 4, size - 1}) {
            std::vector<char> part(f.front.begin(), f.front.begin() + static_cast<std::ptrdiff_t>(cut));
            void* h = addNewModel(part.data(), static_cast<long>(cut), const_cast<char*>(f.acoustic.data()),
                                  static_cast<long>(f.acoustic.size()));
            EXPECT_EQ(h, nullptr) << "container cut at " << cut;
            if (h) finalize(h);
        }
        int opened = 0;
        for (int i = 0; i < 6; ++i) {
            std::vector<char> flipped = f.front;
            const size_t at = i % 2 ? rng() % 64 : rng() % size;  // the frame's head, or anywhere
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << (rng() % 8)));
            opened += openAndSpeak(flipped, f.acoustic, "compressed byte " + std::to_string(at), v.text.c_str());
        }
        // Content offsets of the parts.
        std::vector<size_t> start{4 * parts};
        for (size_t p = 0; p < parts; ++p) start.push_back(start.back() + partLength(content, p));
        ASSERT_LE(start.back(), content.size());
        for (int i = 0; i < 12; ++i) {
            std::string damaged = content;
            size_t at;
            if (i < 3) {
                at = rng() % (4 * parts);  // a part length
            } else {
                // A part's head (the dictionaries' headers and first entries), or anywhere in it.
                const size_t p = static_cast<size_t>(i) % parts, length = start[p + 1] - start[p];
                at = start[p] + (i % 3 ? rng() % std::min<size_t>(length, 4096) : rng() % length);
            }
            damaged[at] = static_cast<char>(damaged[at] ^ (1 << (rng() % 8)));
            opened += openAndSpeak(compressed(damaged), f.acoustic, "content byte " + std::to_string(at), v.text.c_str());
        }
        if (parts == 5) {
            // The break predictor's part four bytes short, with the length to match.
            std::string shortModel = content.substr(0, start[4] + partLength(content, 4) - 4);
            const uint32_t n = partLength(content, 4) - 4;
            std::memcpy(shortModel.data() + 16, &n, 4);
            std::vector<char> front = compressed(shortModel);
            void* h = addNewModel(front.data(), static_cast<long>(front.size()), const_cast<char*>(f.acoustic.data()),
                                  static_cast<long>(f.acoustic.size()));
            EXPECT_EQ(h, nullptr) << "a short break predictor part";
            if (h) finalize(h);
        }
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        std::printf("%s: %d of 18 damaged containers opened and spoke\n", v.voice.c_str(), opened);
        // The undamaged content compressed again opens: the damage, not the recompression, failed them.
        EXPECT_TRUE(openAndSpeak(compressed(content), f.acoustic, "recompressed", v.text.c_str()));
    }
}

}  // namespace
