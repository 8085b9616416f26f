// Assembly of the frame streams of one segment (from the generated tracks, or from stored phrase
// templates where one matches) and the call of the waveform generator.
#include "htslib/hts_gstream.h"

#include <cmath>
#include <cstring>
#include <string>

#include "htslib/hts_engine_data.h"
#include "htslib/hts_label.h"
#include "htslib/hts_misc.h"
#include "htslib/hts_pstream.h"
#include "htslib/hts_sstream.h"

namespace tts::hts {

// Sets the pointers to null without freeing them, so it is for a fresh set; one that owns buffers
// has to go through HTS_GStreamSet_clear.
void HTS_GStreamSet_initialize(_HTS_GStreamSet* gss) {
    gss->total_nsample = 0;
    gss->total_frame = 0;
    gss->nstream = 0;
    gss->gstream = nullptr;
    gss->excitation = nullptr;
    gss->speech = nullptr;
    gss->speech16 = nullptr;
}

// Needs nstream and total_frame as they were at allocation, since they give the number of matrices
// and their rows. Ends in the initial state, so the set can be filled again.
void HTS_GStreamSet_clear(_HTS_GStreamSet* gss) {
    if (gss->gstream) {
        for (int i = 0; i < gss->nstream; ++i) HTS_free_matrix(gss->gstream[i].par, gss->total_frame);
        HTS_free(gss->gstream);
    }
    HTS_free(gss->excitation);
    HTS_free(gss->speech);
    HTS_free(gss->speech16);
    HTS_GStreamSet_initialize(gss);
}

bool HTS_GStreamSet_allocate(_HTS_GStreamSet* gss, int nstream, const int* static_length, int total_frame,
                             int fperiod) {
    // The samples lie between frames, so T frames give T - 1 periods: 101 frames of 80 samples
    // make 8000. The product is formed in 64 bits so that the limit is tested before the value is
    // narrowed to 32.
    const long long samples = total_frame > 1 ? static_cast<long long>(fperiod) * (total_frame - 1) : 0;
    if (samples > kMaxSegmentSamples || total_frame < 0) {
        HTS_error(1, "HTS_GStreamSet_create: %d frames are too many for one segment.\n", total_frame);
        return false;
    }
    // These counts are set before the buffers are allocated because the clean-up on failure relies
    // on them.
    gss->nstream = nstream;
    gss->total_frame = total_frame;
    gss->total_nsample = static_cast<int32_t>(samples);
    gss->gstream = HTS_calloc_n<_HTS_GStream>(nstream);
    if (!gss->gstream) {
        HTS_GStreamSet_clear(gss);
        return false;
    }
    for (int i = 0; i < nstream; ++i) {
        gss->gstream[i].static_length = static_length[i];
        gss->gstream[i].par = HTS_alloc_matrix(total_frame, static_length[i]);
        if (!gss->gstream[i].par) {
            HTS_GStreamSet_clear(gss);
            return false;
        }
    }
    gss->excitation = HTS_calloc_n<float>(gss->total_nsample);
    gss->speech = HTS_calloc_n<float>(gss->total_nsample);
    gss->speech16 = HTS_calloc_n<int16_t>(gss->total_nsample);
    if (!gss->excitation || !gss->speech || !gss->speech16) {
        HTS_GStreamSet_clear(gss);
        return false;
    }
    return true;
}

// Copies the generated frames of labels a to b, both included, into rows from row0 on, and returns
// the row after them. An empty range, b = a - 1, copies nothing and returns row0. Streams 0 and 1
// are filled here.
int copyPstreamData(_HTS_GStreamSet* gss, _HTS_PStreamSet* pss, _HTS_SStreamSet* sss, int S, HTS_Global& global,
                    int row0, int a, int b) {
    const float threshold = global.msd_threshold.size() > 1 ? global.msd_threshold[1] : 0.5f;
    // F0 is the first frame of label a. V is the number of voiced frames before it, needed because
    // the lf0 rows are indexed by voiced frame: after 30 frames of which 12 were voiced, the next
    // voiced frame reads row 12.
    int F0 = 0, V = 0;
    for (int s = 0; s < a * S; ++s) {
        const int d = HTS_SStreamSet_get_duration(sss, s);
        F0 += d;
        if (!HTS_SStreamSet_is_msd(sss, 1) || HTS_SStreamSet_get_msd(sss, 1, s) > threshold) V += d;
    }
    int F = 0;
    for (int s = a * S; s < (b + 1) * S; ++s) F += HTS_SStreamSet_get_duration(sss, s);
    const int sl0 = gss->gstream[0].static_length;
    const int voicedRows = pss->pstream[1].length;
    for (int t = F0; t < F0 + F; ++t) {
        const int r = row0 + (t - F0);
        if (r < 0 || r >= gss->total_frame || t >= pss->total_frame) break;
        const bool voiced = !HTS_PStreamSet_is_msd(pss, 1) || HTS_PStreamSet_get_msd_flag(pss, 1, t);
        // V moves on with voiced frames alone; an unvoiced frame, or one past the stored rows,
        // gets the unvoiced marker.
        if (voiced && V < voicedRows)
            gss->gstream[1].par[r][0] = HTS_PStreamSet_get_parameter(pss, 1, V++, 0);
        else
            gss->gstream[1].par[r][0] = kUnvoicedLf0;
        for (int j = 0; j < sl0; ++j) gss->gstream[0].par[r][j] = HTS_PStreamSet_get_parameter(pss, 0, t, j);
    }
    return row0 + F;
}

// Reads one column of a row-major table at the fractional row x, with count at least 1. At x =
// 2.25, rows of 5.0 and 5.2 give 5.05. A whole x, or one past the last row, returns the lower row
// as it is.
float getLinearResampleVal(float x, int column, const float* data, float /*step*/, int stride, int count) {
    int lo = static_cast<int>(std::floor(x));
    if (lo > count - 1) lo = count - 1;
    if (lo < 0) lo = 0;
    const int hi = static_cast<int>(std::ceil(x));
    const float vlo = data[static_cast<size_t>(lo) * stride + column];
    if (hi >= count || hi == lo) return vlo;
    const float vhi = data[static_cast<size_t>(hi) * stride + column];
    // A stride of 1 is how lf0 is passed. Values below -10000 mark unvoiced frames, and blending
    // one with a real pitch would give a meaningless number, so the other neighbour is taken
    // whole.
    if (stride == 1) {
        if (vlo < -10000.0f) return vhi;
        if (vhi < -10000.0f) return vlo;
    }
    return vlo * (static_cast<float>(hi) - x) + vhi * (x - static_cast<float>(lo));
}

// Stretches or squeezes template frames first to last, both included, into rows output rows from
// row0 on, and returns the row after them. An empty template or output part returns row0
// unchanged.
int copyPstreamDataReplace(_HTS_GStreamSet* gss, int row0, HTS_Global& global, int first, int last, int rows) {
    const int n_tpl = last - first + 1;
    if (n_tpl < 1 || rows < 1) return row0;
    const int sl0 = gss->gstream[0].static_length;
    // Flatten the template's spectrum rows of this part for the interpolator.
    std::vector<float> spectrum(static_cast<size_t>(n_tpl) * sl0);
    for (int f = 0; f < n_tpl; ++f) {
        const std::vector<float>& row = global.template_spectrum[first + f];
        // A template row shorter than the stream's vector is filled up with zeros.
        for (int j = 0; j < sl0; ++j) spectrum[static_cast<size_t>(f) * sl0 + j] = j < (int)row.size() ? row[j] : 0.0f;
    }
    // 10 template frames over 8 rows give a step of 1.25, so the last row reads position 8.75,
    // between frames 8 and 9. x stays below n_tpl.
    const float step = static_cast<float>(n_tpl) / static_cast<float>(rows);
    for (int i = 0; i < rows; ++i) {
        const int r = row0 + i;
        if (r >= gss->total_frame) break;
        const float x = static_cast<float>(i) * step;
        gss->gstream[1].par[r][0] = getLinearResampleVal(x, 0, global.template_lf0.data() + first, step, 1, n_tpl);
        for (int j = 0; j < sl0; ++j)
            gss->gstream[0].par[r][j] = getLinearResampleVal(x, j, spectrum.data(), step, sl0, n_tpl);
    }
    return row0 + rows;
}

// Finds the labels a template part covers, counted from the front or from the end, and returns
// their total frames. The label range is appended to start and end, so one call per part in order
// makes the index in these vectors the part number.
int getFrameNumFromPhoneNum(_HTS_SStreamSet* sss, int S, SynSeg& /*seg*/, std::vector<int>& rank, int label_count,
                            std::vector<int>& start, std::vector<int>& end, int from_end) {
    const int L = S > 0 ? HTS_SStreamSet_get_total_state(sss) / S : 0;
    auto labelFrames = [&](int i) {
        int f = 0;
        for (int s = i * S; s < (i + 1) * S; ++s) f += HTS_SStreamSet_get_duration(sss, s);
        return f;
    };
    int frames = 0;
    if (!from_end) {
        for (int i = 0; i < L; ++i) {
            frames += labelFrames(i);
            // With ranks 0, 0, 1, 2 and label_count 2, the walk from the front stops at i = 2 and
            // covers labels 0 to 2. The walk from the end stops at j = 2, where 2 - 1 + 1 = 2, and
            // covers labels 2 and 3.
            if (rank[i] == label_count - 1) {
                start.push_back(0);
                end.push_back(i);
                return frames;
            }
        }
    } else {
        for (int j = L - 1; j >= 0; --j) {
            frames += labelFrames(j);
            if (rank[L - 1] - rank[j] + 1 == label_count) {
                start.push_back(j);
                end.push_back(L - 1);
                return frames;
            }
        }
    }
    return -1;  // the part cannot be located: the template does not apply
}

namespace {

bool isPauseLabel(const char* s) { return std::strncmp(s, "-pau+", 5) == 0 || std::strncmp(s, "-sil+", 5) == 0; }

// Key text of a segment: for every non-pause label the phone between its first '-' and first '+' and
// the character after the '+' ('i' adds nothing, '6' adds '2').
std::string templateKey(_HTS_Label* label, std::vector<int>& rank) {
    std::string key;
    int count = 0;
    for (int i = 0; i < HTS_Label_get_size(label); ++i) {
        const char* s = HTS_Label_get_string(label, i);
        // The rank is the number of non-pause labels before this one, so a pause shares its rank
        // with the next sounding label. It is stored before the pause test to keep one entry per
        // label.
        rank.push_back(count);
        if (isPauseLabel(s)) continue;
        ++count;
        const char* minus = std::strchr(s, '-');
        const char* plus = std::strchr(s, '+');
        if (minus && plus && plus > minus) {
            key.append(minus + 1, plus);
            const char c = plus[1];
            if (c == '6')
                key += '2';
            else if (c != 'i' && c != '\0')
                key += c;
        }
    }
    return key;
}

// Returns the text of part p inside the template pool, or null if its range leaves the pool or
// does not end in a NUL. The check of the last byte lets callers treat the result as a C string.
// text_size counts that NUL.
const char* templateText(const HTS_Global& g, const SynSeg& seg, size_t p) {
    if (p >= seg.text_offset.size() || p >= seg.text_size.size()) return nullptr;
    const int off = seg.text_offset[p];
    const int size = seg.text_size[p];
    if (off < 0 || size < 1 || static_cast<size_t>(off) + size > g.template_text.size()) return nullptr;
    if (g.template_text[off + size - 1] != '\0') return nullptr;
    return g.template_text.data() + off;
}

// last_frame is inclusive, so it must be a valid index in both the lf0 and the spectrum table.
bool partFramesValid(const HTS_Global& g, const SynSeg& seg, size_t p) {
    if (p >= seg.first_frame.size() || p >= seg.last_frame.size() || p >= seg.label_count.size()) return false;
    const int a = seg.first_frame[p], b = seg.last_frame[p];
    return a >= 0 && b >= a && static_cast<size_t>(b) < g.template_lf0.size() &&
           static_cast<size_t>(b) < g.template_spectrum.size();
}

size_t lastOccurrence(const std::string& k, const char* t) {
    return k.rfind(t);
}

// Type 0 compares the whole key, type 2 its beginning, type 3 its end, and type 1 the beginning
// with part 0 and the end with part 1.
bool templateMatches(const HTS_Global& g, const SynSeg& seg, const std::string& K) {
    const char* t0 = templateText(g, seg, 0);
    if (!t0 || !partFramesValid(g, seg, 0)) return false;
    const size_t n0 = static_cast<size_t>(seg.text_size[0]);
    switch (seg.type) {
        case 0:
            return K.size() == n0 - 1 && K == t0;
        case 1: {
            const char* t1 = templateText(g, seg, 1);
            if (!t1 || !partFramesValid(g, seg, 1)) return false;
            if (K.compare(0, std::strlen(t0), t0) != 0 || K.size() == n0) return false;
            const size_t q = lastOccurrence(K, t1);
            // The size includes the NUL, hence the - 1. The last occurrence has to be the one
            // tested: in "abab" the text "ab" is found at 2, and 2 + 3 - 1 = 4 is the key's
            // length, while the first occurrence would fail.
            return q != std::string::npos && q + seg.text_size[1] - 1 == K.size();
        }
        case 2:
            return K.compare(0, std::strlen(t0), t0) == 0 && K.size() != n0;
        case 3: {
            const size_t q = lastOccurrence(K, t0);
            return q != std::string::npos && q + n0 - 1 == K.size();
        }
        default:
            return false;
    }
}

// Lowers coefficient 0, the gain term, over five rows around r, the first row of the later part,
// to soften the join. Rows outside the segment are skipped. On a natural-log gain, the middle drop
// of 2 cuts the amplitude to about 0.14.
void junction(_HTS_GStreamSet* gss, int r) {
    static const float kDrop[5] = {0.5f, 1.0f, 2.0f, 1.0f, 0.5f};
    for (int d = -2; d <= 2; ++d) {
        const int row = r + d;
        if (row >= 0 && row < gss->total_frame) gss->gstream[0].par[row][0] -= kDrop[d + 2];
    }
}

struct TemplatePlan {
    // Points into global.templates; null means that the generated tracks are used throughout.
    const SynSeg* seg = nullptr;
    int n_out[2] = {0, 0};
    int n_mod[2] = {0, 0};
    std::vector<int> start, end;
};

}  // namespace

// Picks a template, fixes the frame count, allocates the set, fills streams 0 and 1 and then runs
// the waveform generator. The frame count has to come first because it sizes the buffers. Returns
// 1 on success and 0 when a check or an allocation fails; the set must be initialised or cleared
// beforehand.
int HTS_GStreamSet_create(_HTS_GStreamSet* gss, _HTS_PStreamSet* pss, _HTS_SStreamSet* sss, _HTS_Label* label,
                          int S, HTS_Global& global, int size, _HTS_Vocoder& vocoder) {
    std::vector<int> rank;
    const std::string K = templateKey(label, rank);
    TemplatePlan plan;
    int total_frame = HTS_PStreamSet_get_total_frame(pss);
    // The first template that matches and can be located wins, so the order of the list is a
    // priority. A new plan is built for each candidate, so label ranges from a rejected one do not
    // stay behind.
    for (SynSeg& seg : global.templates) {
        if (!templateMatches(global, seg, K)) continue;
        TemplatePlan p;
        p.seg = &seg;
        bool located = true;
        const int parts = seg.type == 1 ? 2 : 1;
        int frames = HTS_PStreamSet_get_total_frame(pss);
        for (int part = 0; part < parts; ++part) {
            const int n_tpl = seg.last_frame[part] - seg.first_frame[part] + 1;
            int n_mod;
            if (seg.type == 0) {
                n_mod = HTS_SStreamSet_get_total_frame(sss);
            } else {
                const bool tail = seg.type == 3 || (seg.type == 1 && part == 1);
                n_mod = getFrameNumFromPhoneNum(sss, S, seg, rank, seg.label_count[part], p.start, p.end, tail);
            }
            if (n_mod < 0) {
                located = false;
                break;
            }
            p.n_mod[part] = n_mod;
            // The part gets the mean of the template's and the model's length, rounded up: 40 and
            // 31 frames give 36. The total then changes by 36 - 31 = 5 frames.
            p.n_out[part] = (n_tpl + n_mod + 1) / 2;
            frames += p.n_out[part] - n_mod;
        }
        if (!located) continue;
        total_frame = seg.type == 0 ? p.n_out[0] : frames;
        plan = p;
        break;
    }

    // A set still in use is refused without being cleared, so its data stays intact.
    if (gss->gstream || gss->speech16) {
        HTS_error(1, "HTS_GStreamSet_create: HTS_GStreamSet is not initialized.\n");
        return 0;
    }
    const int nstream = HTS_PStreamSet_get_nstream(pss);
    if (nstream != 2 && nstream != 3) {
        HTS_error(1, "HTS_GStreamSet_create: The number of streams should be 2 or 3.\n");
        HTS_GStreamSet_clear(gss);
        return 0;
    }
    if (HTS_PStreamSet_get_static_length(pss, 1) != 1) {
        HTS_error(1, "HTS_GStreamSet_create: The size of lf0 static vector should be 1.\n");
        HTS_GStreamSet_clear(gss);
        return 0;
    }
    int lengths[3];
    for (int i = 0; i < nstream; ++i) lengths[i] = HTS_PStreamSet_get_static_length(pss, i);
    if (total_frame < 0) total_frame = 0;
    if (!HTS_GStreamSet_allocate(gss, nstream, lengths, total_frame, global.fperiod)) return 0;

    const int L = S > 0 ? HTS_SStreamSet_get_total_state(sss) / S : 0;
    if (!plan.seg) {
        copyPstreamData(gss, pss, sss, S, global, 0, 0, L - 1);
    } else {
        const SynSeg& seg = *plan.seg;
        switch (seg.type) {
            case 0:
                copyPstreamDataReplace(gss, 0, global, seg.first_frame[0], seg.last_frame[0], plan.n_out[0]);
                break;
            case 2: {
                const int r = copyPstreamDataReplace(gss, 0, global, seg.first_frame[0], seg.last_frame[0],
                                                     plan.n_out[0]);
                const int next = copyPstreamData(gss, pss, sss, S, global, r, plan.end[0] + 1, L - 1);
                // Without generated frames after the template there is no join to soften.
                if (next > r) junction(gss, r);
                break;
            }
            case 3: {
                // The model fills the labels before the matched end; if there are none, r is 0 and
                // the template starts at the first row.
                const int r = copyPstreamData(gss, pss, sss, S, global, 0, 0, plan.start[0] - 1);
                copyPstreamDataReplace(gss, r, global, seg.first_frame[0], seg.last_frame[0], plan.n_out[0]);
                junction(gss, r);
                break;
            }
            case 1: {
                const int r1 = copyPstreamDataReplace(gss, 0, global, seg.first_frame[0], seg.last_frame[0],
                                                      plan.n_out[0]);
                // The generated tracks fill the labels between the two parts. If none lie between,
                // r2 equals r1 and both drops fall on the same rows and add up.
                const int r2 = copyPstreamData(gss, pss, sss, S, global, r1, plan.end[0] + 1, plan.start[1] - 1);
                copyPstreamDataReplace(gss, r2, global, seg.first_frame[1], seg.last_frame[1], plan.n_out[1]);
                junction(gss, r1);
                junction(gss, r2);
                break;
            }
            default:
                break;
        }
    }
    HTS_Vocoder_synthesize_sen_psola(gss, global, size, vocoder);
    return 1;
}

int HTS_GStreamSet_get_total_nsample(const _HTS_GStreamSet* gss) { return gss->total_nsample; }
int HTS_GStreamSet_get_total_frame(const _HTS_GStreamSet* gss) { return gss->total_frame; }
// The accessors from here on do not check indices or null buffers, so they need a set that was
// created successfully and not yet cleared.
int HTS_GStreamSet_get_static_length(const _HTS_GStreamSet* gss, int s) { return gss->gstream[s].static_length; }
float HTS_GStreamSet_get_parameter(const _HTS_GStreamSet* gss, int s, int frame, int i) {
    return gss->gstream[s].par[frame][i];
}
int16_t HTS_GStreamSet_get_speech(const _HTS_GStreamSet* gss, int i) { return gss->speech16[i]; }

}  // namespace tts::hts
