// Context records from the driver's ta through the batch facade: Mandarin requests with SSML rate and
// break settings give the frames of golden/facade_records.txt (made when the facade took the records'
// three texts apart, before it took ta's records), in one batch and group by group; lists that do not
// match the labels are refused. TTS_UPDATE_GOLDEN=1 rewrites the file after a deliberate change; review
// the difference before committing it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../interface/sample_front_model.h"
#include "facade_fixture.h"
#include "front/interface/interface.h"
#include "inference/inference_facade.h"

namespace {

// Rates reach every phone of their element; a break time reaches the records of pauses: the leading
// silence (a break at the start, whose length the first-phone rule then sets anyway) and the pauses of
// English words; on another phone (the last of an English word) it changes nothing.
const char* const kRequests[] = {
    "<speak><prosody rate=\"1.5\">我们一起去银行</prosody>办事。</speak>",
    "<speak><break time=\"0.5s\"/>我们一起去银行办事。</speak>",
    "<speak>他们都在学习English，<break time=\"0.2s\"/>觉得很快乐。</speak>",
    "<speak><prosody rate=\"0.5\">他不会说英语hello world<break time=\"300ms\"/>但是很好学。</prosody></speak>",
    "<speak><break strength=\"medium\"/>一年有12个月，一月最冷。</speak>",
    "我们一起去银行办事。",
};

std::string goldenPath() { return std::string(TTS_TEST_DATA_DIR) + "/front/prosody/golden/facade_records.txt"; }

// One line per utterance: its float count, then every float.
std::string written(const std::vector<std::vector<float>>& out) {
    std::string s;
    char num[32];
    for (const auto& u : out) {
        s += std::to_string(u.size());
        for (float v : u) {
            std::snprintf(num, sizeof num, " %.9g", v);
            s += num;
        }
        s += "\n";
    }
    return s;
}

class FacadeRecords : public testing::Test {
protected:
    void SetUp() override {
        ta_ = std::make_unique<text_analyzer>(front_.data(), static_cast<long>(front_.size()), nullptr);
        ASSERT_TRUE(ta_->ok());
        // Ten frames per phone, so that rates and breaks show in the frame counts.
        const std::vector<char> acoustic = facade_fixture::container('c', 1286, 10.0f);
        ASSERT_TRUE(facade_.init(0, 2, 4096, acoustic.data(), static_cast<int>(acoustic.size())));
        for (const char* request : kRequests) {
            std::string text = request;
            std::vector<core_type::fragment> fragments;
            front::Alignment alignment;
            labels_.emplace_back();
            records_.emplace_back();
            ta_->ta(text, 0, fragments, labels_.back(), 'c', alignment, &records_.back());
            ASSERT_EQ(records_.back().size(), labels_.back().size()) << request;
        }
    }

    const std::vector<char> front_ = sample_model::frontModel();
    std::unique_ptr<text_analyzer> ta_;
    inference::Inference facade_;
    std::vector<std::vector<std::string>> labels_;
    std::vector<std::vector<front::Xlab>> records_;
};

TEST_F(FacadeRecords, RecordsOfTaGiveTheGoldenFrames) {
    std::vector<std::vector<float>> out, plain;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(facade_.inference(labels_, out, 1.0f, &records_));
    ASSERT_TRUE(facade_.inference(labels_, plain, 1.0f, nullptr));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(out.size(), labels_.size());
    // The rates and the English pause's break time change the frames; the leading silence's break,
    // "medium" and a plain request do not.
    const bool changed[] = {true, false, true, true, false, false};
    for (size_t u = 0; u < out.size(); ++u) EXPECT_EQ(out[u] != plain[u], changed[u]) << kRequests[u];

    // All utterances in one batch give the same frames as group by group.
    const std::vector<char> acoustic = facade_fixture::container('c', 1286, 10.0f);
    inference::Inference whole;
    ASSERT_TRUE(whole.init(0, 8, 4096, acoustic.data(), static_cast<int>(acoustic.size())));
    std::vector<std::vector<float>> once;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(whole.inference(labels_, once, 1.0f, &records_));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(once, out);

    const std::string got = written(out);
    if (std::getenv("TTS_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(goldenPath(), std::ios::binary) << got;
        return;
    }
    std::ifstream in(goldenPath(), std::ios::binary);
    ASSERT_TRUE(in) << goldenPath();
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(got, want.str());
}

// A list per utterance, each with at most as many records as its utterance has labels; anything else
// is refused with one line and changes nothing.
TEST_F(FacadeRecords, ListsThatDoNotMatchTheLabelsAreRefused) {
    struct Case {
        const char* name;
        std::vector<std::vector<front::Xlab>> records;
        bool accepted;
    };
    std::vector<Case> cases;
    cases.push_back({"one list too few", records_, false});
    cases.back().records.pop_back();
    cases.push_back({"one list too many", records_, false});
    cases.back().records.push_back(records_.back());
    cases.push_back({"no lists", {}, false});
    cases.push_back({"a record more than labels", records_, false});
    cases.back().records[2].push_back(front::Xlab("sil"));
    cases.push_back({"fewer records than labels", records_, true});
    cases.back().records[0].resize(3);
    cases.push_back({"no records for an utterance", records_, true});
    cases.back().records[3].clear();
    for (Case& c : cases) {
        std::vector<std::vector<float>> out = {{42.0f}};
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool ok = facade_.inference(labels_, out, 1.0f, &c.records);
        testing::internal::GetCapturedStdout();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(out.size(), labels_.size()) << c.name;
            continue;
        }
        EXPECT_EQ(out, (std::vector<std::vector<float>>{{42.0f}})) << c.name;
        EXPECT_NE(log.find("context records"), std::string::npos) << c.name << ": " << log;
    }
}

}  // namespace
