// A voice loaded from voice data made by the writer, with its engine record.
#pragma once

#include <vector>

#include "htslib/hts_interface.h"
#include "writers/hts_voice_writer.h"

struct LoadedVoice {
    tts::hts::HTS_Global global;
    tts::hts::_HTS_ModelSet ms{};
    tts::hts::_HTS_Vocoder vocoder{};
    tts::hts::_HTS_Engine engine{};
    tts::hts::_HTS_Engine* enginePtr = &engine;
    std::vector<char> bytes;
    // Construction finishes even when loading fails, so a test has to check this before using the
    // voice.
    bool ok = false;

    explicit LoadedVoice(const tts::tools::HtsVoiceData& data) : bytes(tts::tools::writeHtsVoice(data)) {
        tts::hts::_HTS_Engine* none = nullptr;
        ok = tts::hts::init_hts(bytes.data(), bytes.size(), global, ms, none, vocoder);
        engine.global = &global;
        engine.ms = &ms;
        tts::hts::HTS_Engine_initialize(&engine, 0);
    }
    ~LoadedVoice() {
        // The engine refers to global and ms, so its segment data goes first, while both are still
        // intact.
        tts::hts::HTS_Engine_refresh(&engine);
        tts::hts::_HTS_Engine* none = nullptr;
        tts::hts::free_hts(global, ms, none, vocoder);
    }
    // The engine holds pointers to members of this very object; a copy would still point into the
    // source.
    LoadedVoice(const LoadedVoice&) = delete;
    LoadedVoice& operator=(const LoadedVoice&) = delete;
};
