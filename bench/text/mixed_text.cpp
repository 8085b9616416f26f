/*
 * Builds a repeatable pseudo-random text by appending short pieces until their UTF-8 size reaches
 * the requested number of bytes. Half of the draws give a number pattern or an ASCII word, and the
 * other half a run of Han characters closed by punctuation or a space. One generator, created anew
 * in each call, supplies every choice, so adding, removing or reordering a draw changes all the
 * text after it.
 */
#include "mixed_text.h"

#include <cstdint>

namespace bench_text {

namespace {

class Lcg {
public:
    uint32_t next() {
        // The arithmetic wraps modulo 2^64. The low bits of such a generator repeat after short
        // periods, so only the top 31 bits are returned.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state_ >> 33);
    }
    // Gives 0 to n - 1; n must not be zero.
    uint32_t below(uint32_t n) { return next() % n; }

private:
    uint64_t state_ = 0x5eed;
};

// Digits are drawn independently, so leading zeros occur and a month or hour can be out of range.
std::wstring fullWidthNumber(Lcg& rng, int digits) {
    std::wstring s;
    for (int i = 0; i < digits; ++i) s += static_cast<wchar_t>(0xFF10 + rng.below(10));
    return s;
}

size_t utf8Size(const std::wstring& s) {
    size_t n = 0;
    for (wchar_t c : s) n += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    return n;
}

}  // namespace

std::wstring mixedText(size_t utf8Bytes) {
    static const wchar_t kHan[] = L"的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据处队南给色光门即保治北造百规热领七海口东导器压志世金增争济阶油思术极交受联什认六共权收证改清己美再采转更单风切打白教速花带安场身车例真务具万每目至达走积示议声报斗完类八离华名确才科张信马节话米整空元况今集温传土许步群广石记需段研界拉林律叫且究观越织装影算低持音众书布复容儿须际商非验连断深难近矿千周委素技备半办青省列习响约支般史感劳便团往酸历市克何除消构府称太准精值号率族维划选标写存候毛亲快效斯院查江型眼王按格养易置派层片始却专状育厂京识适属圆包火住调满县局照参红细引听该铁价严";
    static const wchar_t* kWords[] = {L"speech", L"TTS", L"SSML", L"Beijing", L"model", L"GPU", L"OK", L"email"};
    static const wchar_t* kPunct[] = {L"\uff0c", L"\u3002", L"\uff1f", L"\uff01", L"\u3001", L" "};
    // Leaves out the terminating NUL, so it can never be drawn into the text.
    const size_t hanCount = sizeof kHan / sizeof kHan[0] - 1;

    Lcg rng;
    std::wstring out;
    size_t bytes = 0;
    // The size is checked only between pieces, so the result can pass the request by part of one
    // piece. A request of zero gives an empty string.
    while (bytes < utf8Bytes) {
        std::wstring piece;
        switch (rng.below(10)) {
        case 0:
            piece = fullWidthNumber(rng, 4) + L"\u5e74" + fullWidthNumber(rng, 1) + L"\u6708" +
                    fullWidthNumber(rng, 2) + L"\u65e5";
            break;
        case 1:
            piece = fullWidthNumber(rng, 2) + L"\uff1a" + fullWidthNumber(rng, 2);
            break;
        case 2:
            piece = fullWidthNumber(rng, 1 + rng.below(3)) + L"\uff0e" + fullWidthNumber(rng, 1) + L"\uff05";
            break;
        case 3:
            piece = std::wstring(L" ") + kWords[rng.below(8)] + L" ";
            break;
        case 4:
            piece = fullWidthNumber(rng, 3) + L"\u516c\u91cc";
            break;
        default:
            // n is drawn once, before the loop, and gives 2 to 13 characters.
            for (uint32_t i = 0, n = 2 + rng.below(12); i < n; ++i) piece += kHan[rng.below(hanCount)];
            piece += kPunct[rng.below(6)];
            break;
        }
        bytes += utf8Size(piece);
        out += piece;
    }
    return out;
}

}  // namespace bench_text
