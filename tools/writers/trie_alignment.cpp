/*
 * Works out zero padding that puts the tries inside neighbouring blocks on 8-byte offsets. The
 * offset functions walk a block's length fields to find where its trie units start, and the pad
 * functions add zeros and correct the length field that covers them. alignTries combines both from
 * front to back, because padding one block moves everything behind it.
 */
#include "writers/trie_alignment.h"

#include <cstdint>

namespace tts::tools {
namespace {

// Reads little-endian fields of a block being laid out; any read past its end fails the walk.
class Walk {
public:
    explicit Walk(std::string_view bytes) : bytes_(bytes) {}
    bool u32(uint32_t& v) {
        // at_ never passes the end, so the subtraction cannot wrap. A failure sticks: all later
        // reads and skips fail as well.
        if (!ok_ || bytes_.size() - at_ < 4) return fail();
        v = 0;
        for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[at_ + i])) << (8 * i);
        at_ += 4;
        return true;
    }
    // Takes 64 bits so that a size computed from header fields is compared whole before it is
    // narrowed to size_t.
    bool skip(uint64_t n) {
        if (!ok_ || n > bytes_.size() - at_) return fail();
        at_ += static_cast<size_t>(n);
        return true;
    }
    size_t at() const { return at_; }
    bool ok() const { return ok_; }

private:
    bool fail() {
        ok_ = false;
        return false;
    }
    std::string_view bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

void putU32(std::string& s, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

}  // namespace

// Offset 13 needs 3 bytes; the outer modulo turns the 8 of an aligned offset such as 16 into 0.
size_t paddingTo8(size_t offset) { return (8 - offset % 8) % 8; }

std::optional<CwsTrieOffsets> cwsTrieOffsets(std::string_view block) {
    Walk w(block);
    uint32_t length = 0, rows = 0, width = 0, classes = 0, hidden = 0;
    // The leading length must cover exactly the rest of the block. A block under 4 bytes fails the
    // read first, so the subtraction is not reached.
    if (!w.u32(length) || length != block.size() - 4) return std::nullopt;
    if (!w.u32(rows) || !w.u32(width) || static_cast<int32_t>(width) < 0) return std::nullopt;
    const uint64_t C = width;
    // The results of these skips can be ignored, since a failed one makes the next u32 fail.
    w.skip(uint64_t{rows} * C);
    w.skip(8 * C);  // scale and offset
    if (!w.u32(classes) || !w.u32(hidden) || static_cast<int32_t>(classes) < 0 || static_cast<int32_t>(hidden) < 0)
        return std::nullopt;
    const uint64_t D = classes, H = hidden;
    // The output layer sees both directions, hence 2 * H inputs per class: H = 2 and D = 4 take 4
    // * (16 + 4) = 80 bytes.
    w.skip(4 * (2 * H * D + D));                // output weights and bias
    w.skip(2 * 4 * (3 * H * (C + H) + 3 * H));  // forward and backward cells
    uint32_t vocabBytes = 0, lexiconBytes = 0;
    if (!w.u32(vocabBytes)) return std::nullopt;
    const size_t vocabUnits = w.at();
    if (!w.skip(vocabBytes) || !w.u32(lexiconBytes) || !w.skip(lexiconBytes)) return std::nullopt;
    return CwsTrieOffsets{vocabUnits, vocabBytes % 8 == 0};
}

std::optional<G2pTrieOffsets> g2pTrieOffsets(std::string_view block) {
    Walk w(block);
    uint32_t skipped = 0, charBytes = 0, charCodes = 0, wordBytes = 0;
    if (!w.u32(skipped) || !w.u32(charBytes)) return std::nullopt;
    const size_t charUnits = w.at();
    // The character units are followed by a count and that many 2-byte codes, then by the length
    // of the word dictionary.
    if (!w.skip(charBytes) || !w.u32(charCodes) || static_cast<int32_t>(charCodes) < 0 || !w.skip(2 * uint64_t{charCodes}))
        return std::nullopt;
    if (!w.u32(wordBytes)) return std::nullopt;
    const size_t wordUnits = w.at();
    if (!w.skip(wordBytes)) return std::nullopt;
    return G2pTrieOffsets{charUnits, wordUnits};
}

std::optional<std::string> padLengthBlock(std::string_view block, size_t pad) {
    Walk w(block);
    uint32_t length = 0;
    // Besides checking the stored length, refuses a pad that would overflow the 32-bit field.
    if (!w.u32(length) || length != block.size() - 4 || pad > UINT32_MAX - length) return std::nullopt;
    std::string out(block);
    out.append(pad, '\0');
    putU32(out, 0, static_cast<uint32_t>(length + pad));
    return out;
}

std::optional<std::string> padCharDictionary(std::string_view block, size_t pad) {
    // The walk proves that charBytes lies within the block, so the reads and the insert position
    // below are valid.
    if (pad > 7 || !g2pTrieOffsets(block)) return std::nullopt;
    Walk w(block);
    uint32_t skipped = 0, charBytes = 0;
    w.u32(skipped);
    w.u32(charBytes);
    std::string out(block);
    // Inserting at the end of the character units leaves their start at offset 8 in place and
    // moves only what follows, including the word dictionary.
    out.insert(8 + charBytes, pad, '\0');
    putU32(out, 4, static_cast<uint32_t>(charBytes + pad));
    return out;
}

AlignedBlocks alignTries(size_t start, std::string_view t2s, size_t between, std::string_view segmentation,
                         size_t beforePronunciation, std::string_view pronunciation) {
    AlignedBlocks out{std::string(t2s), std::string(segmentation), std::string(pronunciation)};
    // The conversion block's own trie lies behind the version record and cannot move; the room after
    // its table moves the segmenter's two tries.
    if (const auto cws = cwsTrieOffsets(segmentation)) {
        // If the vocabulary units would start at offset 1003, the table gets 5 zeros and they
        // start at 1008.
        const size_t pad = paddingTo8(start + t2s.size() + between + cws->vocabUnits);
        // When padding is refused, the block stays as it was passed in.
        if (auto padded = padLengthBlock(t2s, pad)) out.t2s = std::move(*padded);
    }
    // The room after the segmenter's entries moves the pronunciation block's character dictionary,
    // and that dictionary's trailing part its word dictionary.
    const size_t segStart = start + out.t2s.size() + between;
    if (const auto g2p = g2pTrieOffsets(pronunciation)) {
        // Computed from the unpadded segmenter size, since this pad is what gets appended to it.
        const size_t pad = paddingTo8(segStart + segmentation.size() + beforePronunciation + g2p->charUnits);
        if (auto padded = padLengthBlock(segmentation, pad)) out.segmentation = std::move(*padded);
        const size_t pronStart = segStart + out.segmentation.size() + beforePronunciation;
        // Must come after the segmenter's padding is settled, because that shifts the word
        // dictionary too. The zeros go in behind the character units, so their alignment from the
        // previous step is kept.
        if (auto padded = padCharDictionary(pronunciation, paddingTo8(pronStart + g2p->wordUnits)))
            out.pronunciation = std::move(*padded);
    }
    return out;
}

}  // namespace tts::tools
