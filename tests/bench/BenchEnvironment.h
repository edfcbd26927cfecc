#pragma once
// What the rack's benchmarks share: a host callback that answers only the version, and a
// temporary home with the product's resources and preferences for as long as a benchmark runs,
// so no user settings or banks are touched.

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/QorGlobalPreferences.h"
#include "kit/vst2/AEffect.h"
#include "platform/Resources.h"

const platform::ResourceTable& tobraceResources();

namespace benchsupport {

inline VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

class BenchEnvironment {
public:
    // name goes into the temporary folder's name; midiApi, when given, is the MIDI backend the
    // product's ports use.
    explicit BenchEnvironment(const char* name, const char* midiApi = nullptr) {
        std::string pattern = std::string("/tmp/qv-") + name + "-XXXXXX";
        if (mkdtemp(pattern.data())) home_ = pattern;
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
        if (midiApi) setenv("QORVANE_MIDI_API", midiApi, 1);
        platform::setModuleResources(&tobraceResources());
        QorGlobalPreferences::instance(QorGlobalPreferences::kTobraceKeyPath).load();
    }
    ~BenchEnvironment() {
        platform::setModuleResources(nullptr);
        std::error_code ignored;
        if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
    }
    BenchEnvironment(const BenchEnvironment&) = delete;
    BenchEnvironment& operator=(const BenchEnvironment&) = delete;
    bool ok() const { return !home_.empty(); }

private:
    std::string home_;
};

}  // namespace benchsupport
