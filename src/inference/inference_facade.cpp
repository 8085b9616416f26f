/*
 * Turns ready-made labels into acoustic frames by joining a question set to a two-network model.
 * Both init forms drop the old model, load the questions of the language into questions_, build
 * model_ with input widths taken from the question count, and end in finishInit, which keeps the
 * model only if everything loaded. inference then writes one float row per label, passes pointers
 * to those rows to the model and collects its results group by group. An init has to succeed
 * first, because a null model_ is the one sign that the facade is not ready.
 */
#include "inference/inference_facade.h"

#include <algorithm>

#include "common/log.h"
#include "common/cursor.h"
#include "inference/question_sets.h"

namespace inference {

namespace {

constexpr size_t kChecksumBytes = 128;
// Added to the question count to get the acoustic input width: 1286 questions give 1297 columns.
constexpr int kAcousticExtra = 11;

}  // namespace

Inference::Inference() : questions_(std::make_unique<Questions>()) {}

Inference::~Inference() = default;

// Also serves callers that built no model: a null model_ takes the first branch, so the facade
// ends up with an empty question set and returns false. If the questions fail to initialise, the
// model is dropped too, so that inference cannot run without them.
bool Inference::finishInit(int q) {
    if (!model_ || !model_->ok()) {
        TTS_LOG("the networks of the batch model cannot be read");
        model_.reset();
        questions_ = std::make_unique<Questions>();
        return false;
    }
    questions_->count = q;
    if (!questions_->init()) {
        model_.reset();
        return false;
    }
    return true;
}

bool Inference::init(int flag, int batch, int length, const char* container, int len) {
    // A batch of zero or less is stored as 0, which inference takes as no limit on the group size.
    batch_ = batch > 0 ? batch : 0;
    counts_.reserve(static_cast<size_t>(batch_));
    rowPointers_.reserve(static_cast<size_t>(batch_));
    // Dropped before anything is parsed, so that an early return leaves no model instead of the
    // previous one.
    model_.reset();

    // A negative len becomes an empty range instead of wrapping to a huge size_t. The fields below
    // must be read in this order, as each read moves the cursor on.
    tts::Cursor cur(container, len > 0 ? static_cast<size_t>(len) : 0);
    const uint32_t infoLength = cur.u32();
    const std::string information(cur.bytes(infoLength));
    cur.skip(kChecksumBytes);
    cur.u64();  // payload length
    cur.u8();   // model type
    const char language = static_cast<char>(cur.u8());
    cur.u32();  // the field before the networks
    if (!cur.ok()) {
        TTS_LOG("batch model container too short");
        return false;
    }
    if (language == 'r') return false;  // the Russian set has no container form
    const int q = fillFacadeQuestions(language, *questions_);
    if (q <= 0) return false;
    model_ = std::make_unique<DeepModel>(flag, batch, length, cur.here(), static_cast<long>(cur.remaining()), q,
                                         q + kAcousticExtra);
    return finishInit(q);
}

bool Inference::init(int flag, int batch, int length, const char* durDir, const char* acoDir, char language) {
    batch_ = batch > 0 ? batch : 0;
    counts_.reserve(static_cast<size_t>(batch_));
    rowPointers_.reserve(static_cast<size_t>(batch_));
    model_.reset();
    const int q = fillFacadeQuestions(language, *questions_);
    if (q <= 0) return false;
    // With a directory missing, model_ is still null, so finishInit resets the questions and
    // returns false.
    if (!durDir || !acoDir) return finishInit(q);
    model_ = std::make_unique<DeepModel>(flag, batch, length, durDir, acoDir, q, q + kAcousticExtra);
    return finishInit(q);
}

bool Inference::inference(std::vector<std::vector<std::string>>& labels, std::vector<std::vector<float>>& out,
                          float speed, std::vector<std::vector<front::Xlab>>* xlabs) {
    if (!model_) {
        TTS_LOG("batch inference without a model");
        return false;
    }
    // These checks come before out is cleared, so a refused call leaves the caller's output as it
    // was. Fewer records than labels are accepted; 5 records for 4 labels are not.
    if (xlabs) {
        if (xlabs->size() != labels.size()) {
            TTS_LOG("batch inference: %zu lists of context records for %zu utterances", xlabs->size(), labels.size());
            return false;
        }
        for (size_t u = 0; u < labels.size(); ++u) {
            if ((*xlabs)[u].size() <= labels[u].size()) continue;
            TTS_LOG("batch inference: utterance %zu has %zu context records for %zu labels", u, (*xlabs)[u].size(),
                    labels[u].size());
            return false;
        }
    }
    const size_t q = static_cast<size_t>(questions_->rowSize());
    // The model's tensors hold at most its batch of utterances: larger calls run group by group.
    const size_t group = batch_ > 0 ? static_cast<size_t>(batch_) : std::max<size_t>(labels.size(), 1);
    out.clear();
    out.reserve(labels.size());
    size_t first = 0;
    // With a batch of 4, 10 utterances run as groups of 4, 4 and 2. The body runs once even for an
    // empty call, with n = 0.
    do {
        const size_t n = std::min(group, labels.size() - first);
        counts_.clear();
        rows_.resize(n);
        rowPointers_.resize(n);
        for (size_t k = 0; k < n; ++k) {
            const std::vector<std::string>& utterance = labels[first + k];
            // The extra float keeps data() pointing at real storage for an utterance without
            // labels; 3 labels of 1286 questions take 3859 floats. The fill also clears what an
            // earlier group left in the row.
            rows_[k].assign(utterance.size() * q + 1, 0.0f);
            float* row = rows_[k].data();
            questions_->genOneHotLabel(labels[first + k], row);
            rowPointers_[k] = row;
            counts_.push_back(static_cast<int>(utterance.size()));
        }
        // A call that fits the batch passes the caller's records on; a group takes a copy of its own.
        ContextRecords groupRecords;
        ContextRecords* records = xlabs;
        if (xlabs && n != labels.size()) {
            groupRecords.assign(xlabs->begin() + static_cast<long>(first), xlabs->begin() + static_cast<long>(first + n));
            records = &groupRecords;
        }
        float** rows = rowPointers_.data();
        std::vector<std::vector<float>> results;
        model_->doInference(rows, counts_, results, speed, nullptr, nullptr, records);
        for (auto& r : results) out.push_back(std::move(r));
        first += n;
    } while (first < labels.size());
    // Destroying the inner vectors frees their float blocks, so the pointers into them are dropped
    // as well.
    rows_.clear();
    rowPointers_.clear();
    return true;
}

bool Inference::setTraceDir(const char* dir) {
    if (!model_ || !dir) return false;
    model_->setTraceDir(dir);
    return true;
}

}  // namespace inference
