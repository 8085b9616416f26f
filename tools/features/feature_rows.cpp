/*
 * Turns label files, duration files or plain text into the float rows of a voice's networks.
 * Labels come from parseLabels or textLabels; their number then tells parseDurations how many
 * lines to expect, and buildRows joins both into question rows and, with durations, acoustic rows.
 * The functions share no state: each clears its output first and reports failure as false with a
 * reason, when the output may be partly filled.
 */
#include "feature_rows.h"

#include "inference/deepmodel.h"
#include "wrapper/real_stages.h"

#include <cstdint>
#include <memory>
#include <sstream>

namespace tts::features {

namespace {

// Whitespace-separated fields of one line.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    // The fields are views into the caller's text, which must outlive them.
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t b = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Blanks at the end of a line leave an empty span here, which is not a field.
        if (i > b) out.push_back(line.substr(b, i - b));
    }
    return out;
}

// Lines without their "\n" or "\r\n".
std::vector<std::string_view> linesOf(std::string_view text) {
    // Empty lines are kept, so index + 1 is the line number for error messages. A final newline
    // adds no extra line: "a\n" gives one line, "a\n\nb" three.
    std::vector<std::string_view> out;
    size_t b = 0;
    while (b < text.size()) {
        size_t e = text.find('\n', b);
        if (e == std::string_view::npos) e = text.size();
        std::string_view line = text.substr(b, e - b);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        b = e + 1;
    }
    return out;
}

// Accepts tabs, printable ASCII and multi-byte sequences whose lead byte is followed by the right
// number of continuation bytes.
bool validText(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
            ++i;
            continue;
        }
        // The lead byte's high bits give the number of bytes that follow: 0xe4 gives 2. A stray
        // continuation byte such as 0x80 gives -1.
        const int extra = (c & 0xe0) == 0xc0 ? 1 : (c & 0xf0) == 0xe0 ? 2 : (c & 0xf8) == 0xf0 ? 3 : -1;
        // 0xc0 and 0xc1 could only start overlong forms, and leads above 0xf4 lie beyond U+10FFFF.
        // The length test keeps the loop below inside the string: with extra 2 at i = 1, three
        // bytes are too few.
        if (extra < 0 || c == 0xc0 || c == 0xc1 || c > 0xf4 || i + static_cast<size_t>(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0xc0) != 0x80) return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// A non-negative decimal integer that fits in 63 bits.
bool parseCount(std::string_view s, int64_t& v) {
    // Eighteen digits stay below 10^18, under the 63-bit limit of about 9.22 * 10^18, so the sum
    // below cannot overflow. Leading zeros count towards the eighteen.
    if (s.empty() || s.size() > 18) return false;
    v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    return true;
}

std::string lineError(size_t line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

}  // namespace

bool knownLanguage(char language) {
    return language == 'c' || language == 'e' || language == 'j' || language == 'k';
}

std::string frontFileName(char language) {
    switch (language) {
        case 'e': return "english.front";
        case 'j': return "japanese.front";
        case 'k': return "korean.front";
        // Takes 'c' and also any unknown letter, so callers check the language with knownLanguage
        // first.
        default: return "mandarin.front";
    }
}

bool parseLabels(std::string_view text, std::vector<std::string>& labels, std::string& error) {
    labels.clear();
    int64_t lastEnd = 0;
    const std::vector<std::string_view> lines = linesOf(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The whole line is checked before it is split, so times and labels are both covered.
        if (!validText(lines[i])) {
            error = lineError(i + 1, "control bytes or bytes that are not UTF-8");
            return false;
        }
        const std::vector<std::string_view> f = fieldsOf(lines[i]);
        if (f.empty()) continue;
        if (f.size() == 1) {
            labels.emplace_back(f[0]);
            continue;
        }
        int64_t start = 0, end = 0;
        if (f.size() != 3 || !parseCount(f[0], start) || !parseCount(f[1], end)) {
            error = lineError(i + 1, "neither a label nor \"start end label\"");
            return false;
        }
        // Gaps and zero-length labels pass. After "0 50 a", a start of 50 is accepted and 40 is
        // refused. Lines with a bare label leave lastEnd as it was.
        if (end < start || start < lastEnd) {
            error = lineError(i + 1, "times go backwards");
            return false;
        }
        lastEnd = end;
        labels.emplace_back(f[2]);
    }
    if (labels.empty()) {
        error = "no labels";
        return false;
    }
    return true;
}

bool parseDurations(std::string_view text, size_t expected, std::vector<int>& durations, std::string& error) {
    durations.clear();
    int64_t total = 0;
    const std::vector<std::string_view> lines = linesOf(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string_view> f = fieldsOf(lines[i]);
        if (f.empty()) continue;
        if (f.size() != static_cast<size_t>(kStates)) {
            error = lineError(i + 1, "not five state durations");
            return false;
        }
        for (const std::string_view s : f) {
            int64_t v = 0;
            // The bound is checked before the value is narrowed to int.
            if (!parseCount(s, v) || v > inference::kMaxStateFrames) {
                error = lineError(i + 1, "a state duration that is not a whole number of frames from 0 to " +
                                             std::to_string(inference::kMaxStateFrames));
                return false;
            }
            durations.push_back(static_cast<int>(v));
            total += v;
        }
    }
    // Each accepted line added exactly five values, so the division in the message is exact: 10
    // values for 3 labels read as "2 lines of durations for 3 labels".
    if (durations.size() != expected * kStates) {
        error = std::to_string(durations.size() / kStates) + " lines of durations for " + std::to_string(expected) +
                " labels";
        return false;
    }
    // Single states may last 0 frames, but not all of them together.
    if (total == 0) {
        error = "the durations leave no frame";
        return false;
    }
    return true;
}

bool textLabels(char language, std::string_view model, const std::string& text, std::vector<std::string>& labels,
                std::string& error) {
    labels.clear();
    // Japanese and Korean share one kind of front end, which is also told the language.
    const bool jk = language == 'j' || language == 'k';
    std::unique_ptr<FrontEnd> front =
        makeFrontEnd(jk ? FrontEndKind::JapaneseKorean : FrontEndKind::Mandarin, Cursor(model), language);
    if (!front) {
        error = "the front model cannot be read";
        return false;
    }
    front->analyze(text, language, labels);
    if (labels.empty()) {
        error = "the text gives no labels";
        return false;
    }
    return true;
}

bool buildRows(char language, const std::vector<std::string>& labels, const std::vector<int>* durations, Rows& rows,
               std::string& error) {
    // Starting from an empty Rows keeps nothing of an earlier call.
    rows = Rows();
    std::unique_ptr<QuestionSet> set = makeQuestionSet(language);
    if (!set || !set->compile()) {
        error = "the question set cannot be compiled";
        return false;
    }
    const int q = set->count();
    const size_t n = labels.size();
    rows.questions = q;
    // One row of q floats per label, sized before oneHot gets the bare pointer.
    rows.duration.assign(n * static_cast<size_t>(q), 0.0f);
    set->oneHot(labels, rows.duration.data());
    // Without durations this is already success, with frames 0 and no acoustic rows.
    if (!durations) return true;
    // The builder is given only the label count n, so the five durations per label must be ensured
    // here.
    if (durations->size() != n * kStates) {
        error = "state durations do not match the labels";
        return false;
    }
    // Working on a copy leaves the caller's durations unchanged.
    std::vector<int> durs(*durations);
    float* built = nullptr;
    int frames = 0;
    inference::genSingleAcoIndata(kStates, q + kPositionColumns, q, built, static_cast<int>(n), rows.duration.data(),
                                  durs, frames);
    // The array that the builder hands back belongs to this function; taking it over before the
    // check frees it on every return.
    const std::unique_ptr<float[]> owned(built);
    if (frames <= 0 || !owned) {
        error = "the durations leave no frame";
        return false;
    }
    rows.frames = frames;
    // Copied out before the array is freed. With q = 100 and 20 frames that is 20 * 111 = 2220
    // floats; the casts make the product a size_t, not an int.
    rows.acoustic.assign(owned.get(), owned.get() + static_cast<size_t>(frames) * static_cast<size_t>(q + kPositionColumns));
    return true;
}

}  // namespace tts::features
