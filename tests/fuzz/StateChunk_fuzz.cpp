// Feeds arbitrary bytes as a state chunk (plain text or "ZIP " envelope), in the preset and the
// bank form, to a product, then writes its state back. Built once per product: the small product
// below exercises the plug-in base alone; with QV_STATECHUNK_PARLUNE the keyboard's scratch model
// takes the same bytes through its own state members (links, names, waves, kept bytes, the
// insert-effect blocks).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "FuzzCheck.h"
#include "core/ParamNameRegistry.h"
#include "core/PlugBaseJSON.h"

#ifdef QV_STATECHUNK_PARLUNE
#include "device/DeviceEditor.h"
#include "keyboard/ParluneEditorFactory.h"
#include "keyboard/ParlunePlug.h"
#endif

namespace {

using fuzztest::check;

#ifdef QV_STATECHUNK_PARLUNE

// The scratch model opens no editor, ports, settings or files.
using Product = parlune::DummyPlug;
constexpr VstInt32 kCheckedParams = parlune::kNumParams;

Product& product() {
    static Product instance;
    return instance;
}

#else

constexpr const char* kNames =
    "kFzLevel=0,kFzTranspose,kFzSwitch,kFzCutoff,kFzCoarse,kFzTag=3500,kFzOther";

// The product: the kinds the products use (linear, integer, two-state), two programs, two
// A/B snapshots and extra per-program values.
class FuzzPlug : public PlugBaseJSON {
public:
    static constexpr VstInt32 kParams = 5;

    FuzzPlug()
        : PlugBaseJSON(nullptr, kParams, fourCharCode('Q', 'F', 'Z', 'Z'), table, kParams + 3, 2) {
        allocateABSlots(2);
    }
    void processBody(float**, float**, VstInt32, float) override {}
    void processDoubleBody(double**, double**, VstInt32, double) override {}

private:
    // name, unit, default, min, max, kind, normalised (filled in), group
    static inline ParamInfo table[kParams] = {
        {"Level", "", 0, 0, 1, kCurveLinear, 0, 0},
        {"Transpose", "semitones", 0, -50, 49, kCurveInteger, 0, 0},
        {"Switch", "Off/On", 1, 0, 1, kCurveTwoState, 0, 0},
        {"Cutoff", "Hz", 1000, 20, 20000, kCurveLinear, 0, 0},
        {"Coarse", "", 3, 0, 127, kCurveInteger, 0, 0},
    };
};

using Product = FuzzPlug;
constexpr VstInt32 kCheckedParams = FuzzPlug::kParams;

Product& product() {
    static Product& plug = []() -> Product& {
        loadParamNames(kNames);
        static Product instance;
        return instance;
    }();
    return plug;
}

#endif

}  // namespace

#ifdef QV_STATECHUNK_PARLUNE
// A scratch model never asks for an editor; the model library still names the factory.
std::unique_ptr<DeviceEditor> parlune::createPlugEditor(parlune::Plug&, platform::MidiIn*,
                                                        platform::MidiOut*) {
    return nullptr;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<VstInt32>::max())) return 0;
    Product& plug = product();
    // An exact-size copy, so that any read past `size` is a heap overflow the sanitizer sees.
    auto copy = std::make_unique<std::uint8_t[]>(size ? size : 1);
    if (size) std::memcpy(copy.get(), data, size);
    const auto length = static_cast<VstInt32>(size);
    for (const bool isPreset : {true, false}) {
        check(plug.setChunk(copy.get(), length, isPreset) == length);
        // Whatever was loaded went through the programs: every value is a normalised one.
        for (VstInt32 i = 0; i < kCheckedParams; ++i) {
            const float value = plug.getParameter(i);
            check(value >= 0.0f && value <= 1.0f);
        }
    }
    for (const VstInt32 level : {0, 9}) {
        plug.setCompressionLevel(level);
        void* chunk = nullptr;
        check(plug.getChunk(&chunk, false) > 0 && chunk != nullptr);
    }
    return 0;
}
