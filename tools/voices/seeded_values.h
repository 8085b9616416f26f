// Deterministic pseudo-random values for the weights of the built-in voices: the same seed gives the
// same values on every platform (the generator's raw 32-bit output only, no library distribution).
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace tts::voices {

class SeededValues {
public:
    explicit SeededValues(uint32_t seed) : engine_(seed) {}

    // Uniform in [-scale, scale).
    float uniform(float scale) {
        const float unit = static_cast<float>(engine_() >> 8) * (1.0f / 16777216.0f);
        return scale * (2.0f * unit - 1.0f);
    }
    std::vector<float> uniform(size_t n, float scale) {
        std::vector<float> v(n);
        for (float& x : v) x = uniform(scale);
        return v;
    }

private:
    std::mt19937 engine_;
};

}  // namespace tts::voices
