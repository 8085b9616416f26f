// The duration and acoustic networks of the neural model data behind the voice's network seam.
#include "wrapper/real_stages.h"

#include "inference/deepmodel.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tts {

namespace {

// The output width a duration network must have; readNeuralModels refuses a model with another.
constexpr int kDurationOutputs = 6;

// One network run on the model's own input tensor of that network, which holds `length` rows.
class ModelNetwork : public NeuralNetwork {
public:
    // Keeps references to the network and its input tensor, so the model that owns both has to
    // outlive this object.
    ModelNetwork(InferenceNet& net, DataDescriptor<float>& input, int inDim, int length)
        : net_(net), input_(input), inDim_(inDim), length_(length) {}

    void reset() override { net_.resetLayers(); }

    // Takes 1 to length_ rows of inDim_ floats, since the input storage has room for no more. The
    // shape is set on each call, so a short block works: 10 rows of width 400 give the shape {1,
    // 10, 400} and a copy of 16,000 bytes.
    const float* forward(const float* rows, int n) override {
        if (n < 1 || n > length_) throw std::length_error("network block larger than the model was built for");
        input_.data = input_.storage;
        input_.shape = {1, n, inDim_};
        std::memcpy(input_.storage, rows, sizeof(float) * static_cast<size_t>(n) * static_cast<size_t>(inDim_));
        return net_.run(&input_)->data;
    }

private:
    InferenceNet& net_;
    DataDescriptor<float>& input_;
    int inDim_;
    int length_;
};

class ModelNetworks : public NeuralModels {
public:
    ModelNetworks(std::unique_ptr<inference::DeepModel> model, int blockLength)
        : model_(std::move(model)),
          duration_(*model_->getDurNet(), model_->durInput, model_->durIndim, blockLength),
          acoustic_(*model_->getAcoNet(), model_->acoInput, model_->acoIndim, blockLength) {}

    NeuralNetwork& durationNet() override { return duration_; }
    NeuralNetwork& acousticNet() override { return acoustic_; }
    int acousticOutputDim() const override { return model_->getAcoOutdim(); }

    void stateDurations(float* out, std::vector<int>& durations, int n, float scale) override {
        model_->genDurRes(out, durations, n, nullptr, scale);
    }

    int acousticInput(const float* oneHot, int n, const std::vector<int>& durations,
                      std::vector<float>& rows) override {
        rows.clear();
        if (n < 1) return 0;
        // Five durations are needed per phone, so 3 phones need at least 15 entries; a shorter
        // vector would be read past its end.
        if (durations.size() < static_cast<size_t>(n) * 5) throw std::length_error("fewer state durations than phones");
        // The builder gets a copy, which keeps the caller's durations unchanged whatever it does
        // to them.
        std::vector<int> durs(durations);
        float* built = nullptr;
        int frames = 0;
        int count = n;
        // The row builder reads the one-hot rows only; it takes them as a plain pointer.
        model_->genSingleAcoIndata(built, frames, count, const_cast<float*>(oneHot), durs);
        // Takes over the array from the builder at once, so it is freed even if the assignment
        // below throws.
        std::unique_ptr<float[]> owned(built);
        if (frames > 0 && owned) {
            rows.assign(owned.get(), owned.get() + static_cast<size_t>(frames) * static_cast<size_t>(model_->acoIndim));
        }
        return frames;
    }

private:
    // Must stay declared before the two networks: they are initialised from it and hold references
    // into it, and members are destroyed in reverse order.
    std::unique_ptr<inference::DeepModel> model_;
    ModelNetwork duration_;
    ModelNetwork acoustic_;
};

}  // namespace

std::unique_ptr<NeuralModels> readNeuralModels(Cursor data, const NeuralModelShape& shape) {
    // The batch must be 1 because ModelNetwork always runs with a leading dimension of 1. A
    // duration input width of 400 requires an acoustic width of 411.
    if (shape.batch != 1 || shape.blockLength < 1 || shape.durationInputDim < 1 ||
        shape.acousticInputDim != shape.durationInputDim + 11) {
        return nullptr;
    }
    auto model = std::make_unique<inference::DeepModel>(shape.flag, shape.batch, shape.blockLength, data,
                                                        shape.durationInputDim, shape.acousticInputDim);
    // ok() comes first, so the duration network is not touched when the model failed to load.
    if (!model->ok() || model->getDurNet()->getOutDim() != kDurationOutputs) return nullptr;
    return std::make_unique<ModelNetworks>(std::move(model), shape.blockLength);
}

}  // namespace tts
