/*
 * Keeps the labels of a segment as a singly linked list that owns its nodes and names. Both
 * loaders need an initialised, empty list; they append through a tail pointer and then let
 * adjustTimes fill gaps between neighbouring times. Times are in frames, and a negative value
 * means unknown. The accessors by index walk from the head on each call.
 */
#include "htslib/hts_label.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "htslib/hts_file.h"
#include "htslib/hts_misc.h"

namespace tts::hts {

// Frees nothing, so it is meant for a fresh or already emptied label. It must run before use, as
// the default speech_speed of the struct is 0, not 1.
void HTS_Label_initialize(_HTS_Label* label) {
    label->head = nullptr;
    label->size = 0;
    label->frame_flag = false;
    label->speech_speed = 1.0f;
}

// Also resets the frame flag and speed, so settings made before a load are lost when that load
// fails and clears the list.
void HTS_Label_clear(_HTS_Label* label) {
    for (_HTS_LabelString* l = label->head; l;) {
        _HTS_LabelString* next = l->next;
        HTS_free(l->name);
        HTS_free(l);
        l = next;
    }
    HTS_Label_initialize(label);
}

namespace {

// The cast is required: isgraph is undefined for negative values, which bytes above 127 have where
// char is signed.
bool isGraphic(char c) { return std::isgraph(static_cast<unsigned char>(c)) != 0; }

// The node is linked only once its name is copied, so a failure leaves the list and its size as
// they were.
_HTS_LabelString* appendLabel(_HTS_Label* label, _HTS_LabelString**& tail, const char* name, float start,
                              float end) {
    _HTS_LabelString* l = HTS_calloc_n<_HTS_LabelString>(1);
    if (!l) return nullptr;
    l->name = HTS_strdup(name);
    if (!l->name) {
        HTS_free(l);
        return nullptr;
    }
    l->start = start;
    l->end = end;
    l->next = nullptr;
    *tail = l;
    tail = &l->next;
    ++label->size;
    return l;
}

// A known time fills the unknown one across a boundary: if A has no end and B starts at 40, A ends
// at 40, and the reverse. If both are unknown they stay -1.0; if both are known they are kept even
// when they differ. The first start is forced to 0.
void adjustTimes(_HTS_Label* label) {
    if (!label->head) return;
    label->head->start = 0.0f;
    for (_HTS_LabelString* l = label->head; l; l = l->next) {
        if (l->next) {
            if (l->end < 0.0f && l->next->start >= 0.0f)
                l->end = l->next->start;
            else if (l->end >= 0.0f && l->next->start < 0.0f)
                l->next->start = l->end;
        }
        if (l->start < 0.0f) l->start = -1.0f;
        if (l->end < 0.0f) l->end = -1.0f;
    }
}

}  // namespace

bool HTS_Label_load_from_string_list(_HTS_Label* label, int, int, const char* const* lines, int count) {
    if (label->head || label->size != 0) {
        HTS_error(1, "HTS_Label_load_from_string_list: label list is not initialized.\n");
        return false;
    }
    _HTS_LabelString** tail = &label->head;
    for (int i = 0; i < count; ++i) {
        // A null, empty or blank-led line ends the list without an error, so the result may hold
        // fewer than count labels, or none.
        if (!lines[i] || !isGraphic(lines[i][0])) break;
        if (!appendLabel(label, tail, lines[i], -1.0f, -1.0f)) {
            HTS_Label_clear(label);
            return false;
        }
    }
    adjustTimes(label);
    return true;
}

bool HTS_Label_load_from_string(_HTS_Label* label, int sampling_rate, int fperiod, const char* text) {
    if (label->head || label->size != 0) {
        HTS_error(1, "HTS_Label_load_from_fp: label list is not initialized.\n");
        return false;
    }
    if (!text) return false;
    // Frames per 100 ns unit. At 48000 Hz and 240 samples per frame this is 0.00002, so a time of
    // 1000000 (0.1 s) becomes frame 20. fperiod must not be 0.
    const double rate = static_cast<double>(sampling_rate) / (static_cast<double>(fperiod) * 1e7);
    char buf[HTS_MAXBUFLEN];
    int index = 0;
    _HTS_LabelString** tail = &label->head;
    while (HTS_get_token_from_string(text, &index, buf, sizeof buf)) {
        if (!isGraphic(buf[0])) break;
        const char* p = buf;
        if (*p == '+' || *p == '-') ++p;
        // A token that starts with a digit, after an optional sign, is taken as a start time, so
        // an untimed name must not begin that way.
        const bool timed = std::isdigit(static_cast<unsigned char>(*p)) != 0;
        float start = -1.0f, end = -1.0f;
        if (timed) {
            start = static_cast<float>(std::atof(buf) * rate);
            if (HTS_get_token_from_string(text, &index, buf, sizeof buf))
                end = static_cast<float>(std::atof(buf) * rate);
            // If the text ends after the times, the label gets an empty name rather than a
            // leftover time token.
            if (!HTS_get_token_from_string(text, &index, buf, sizeof buf)) buf[0] = '\0';
        }
        if (!appendLabel(label, tail, buf, start, end)) {
            HTS_Label_clear(label);
            return false;
        }
    }
    adjustTimes(label);
    return true;
}

// Values outside the range, and NaN, are ignored and the previous speed stays.
void HTS_Label_set_speech_speed(_HTS_Label* label, float f) {
    if (f > 0.0f && f <= 10.0f) label->speech_speed = f;
}
void HTS_Label_set_frame_specified_flag(_HTS_Label* label, bool flag) { label->frame_flag = flag; }
int HTS_Label_get_size(const _HTS_Label* label) { return label->size; }
bool HTS_Label_get_frame_specified_flag(const _HTS_Label* label) { return label->frame_flag; }
float HTS_Label_get_speech_speed(const _HTS_Label* label) { return label->speech_speed; }

namespace {
// Costs i steps, so a loop over all labels by index is quadratic. An index past the end yields
// null.
const _HTS_LabelString* at(const _HTS_Label* label, int i) {
    if (i < 0) return nullptr;
    const _HTS_LabelString* l = label->head;
    for (; l && i > 0; --i) l = l->next;
    return l;
}
}  // namespace

// The list keeps ownership of the returned name; it is gone after HTS_Label_clear.
const char* HTS_Label_get_string(const _HTS_Label* label, int i) {
    const _HTS_LabelString* l = at(label, i);
    return l ? l->name : nullptr;
}
// -1.0 can mean either that there is no such label or that its time is unknown.
float HTS_Label_get_start_frame(const _HTS_Label* label, int i) {
    const _HTS_LabelString* l = at(label, i);
    return l ? l->start : -1.0f;
}
float HTS_Label_get_end_frame(const _HTS_Label* label, int i) {
    const _HTS_LabelString* l = at(label, i);
    return l ? l->end : -1.0f;
}

}  // namespace tts::hts
