/*
 * Dumps a voice's distribution rows as bare floats and copies such a dump back over the rows of a
 * loaded voice. The file carries no header or counts, so both functions must walk models, trees
 * and rows in the same order, and the reader takes the layout from the loaded voice.
 */
#include "raw_tables.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace tts::htsvoice {

bool writeRawTables(const tts::tools::HtsVoiceData& voice, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    for (const auto* model : {&voice.duration_pdfs, &voice.spectrum_pdfs, &voice.lf0_pdfs})
        for (const tts::tools::HtsMatrix& m : *model)
            for (const std::vector<float>& row : m)
                out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size() * 4));
    // A failed open leaves the stream in a failed state through all the writes, so it shows here
    // too.
    return static_cast<bool>(out);
}

namespace {

struct ModelRef {
    tts::hts::_HTS_Model* model;
    int columns;
};

}  // namespace

bool overlayRawTables(tts::hts::_HTS_ModelSet& ms, const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Catches a failed open; an empty file gets past this and is left to the size comparison.
    if (!in.eof() && in.fail()) {
        error = "cannot read " + path;
        return false;
    }
    if (ms.nstream < 2 || !ms.duration.model || !ms.stream) {
        error = "the voice has no duration model or streams";
        return false;
    }
    // Columns count the floats in a row: a mean and a variance per dimension, plus one more value
    // for log F0, so 3 when its vector_length is 1.
    const ModelRef models[] = {{ms.duration.model, 2 * ms.duration.model->vector_length},
                               {ms.stream[0].model, 2 * ms.stream[0].model->vector_length},
                               {ms.stream[1].model, 2 * ms.stream[1].model->vector_length + 1}};
    size_t needed = 0;
    for (const ModelRef& r : models)
        for (int t = 0; t < r.model->ntree; ++t)
            needed += static_cast<size_t>(r.model->npdf[t]) * static_cast<size_t>(r.columns) * 4;
    // Compared before the first copy, so a mismatch leaves the voice untouched.
    if (bytes.size() != needed) {
        error = path + " holds " + std::to_string(bytes.size()) + " bytes, the voice's tables " +
                std::to_string(needed);
        return false;
    }
    const char* p = bytes.data();
    // Copies into the rows the voice already owns; the size match makes p end exactly at the end
    // of the bytes.
    for (const ModelRef& r : models)
        for (int t = 0; t < r.model->ntree; ++t)
            for (int i = 0; i < r.model->npdf[t]; ++i, p += 4 * r.columns)
                std::memcpy(r.model->pdf[t][i], p, 4 * static_cast<size_t>(r.columns));
    return true;
}

}  // namespace tts::htsvoice
