// Writes the placeholder factory dump "RAM001": the synthesizer's own factory data is not ours to
// ship, so the build makes a bank of default sounds and performances with plainly generic names,
// written by the product's own dump writers so that the bank store and the receiver read it like
// the real thing.
//
// Usage: factorydump <output .syx>

#include "device/DummyPlug.h"
#include "device/RackParamIds.h"
#include "device/SysexCodec.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kFactoryBank = 1;
constexpr int kSounds = 128;
constexpr int kPerformances = 32;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output .syx>\n", argv[0]);
        return 2;
    }
    using namespace tobrace;
    DummyPlug model;
    SysexBytes out;
    char name[32];
    for (int program = 0; program < kSounds; ++program) {
        model.setParameterPlain(kSoundDumpBank, kFactoryBank, true);
        model.setParameterPlain(kSoundDumpProg, static_cast<float>(program), true);
        std::snprintf(name, sizeof name, "Sound %03d", program + 1);
        model.setNameValue(kSoundName, name);
        model.buildSoundDump(out);
    }
    model.setParameterPlain(kPerfDumpUseBankProg, 1, true);
    for (int program = 0; program < kPerformances; ++program) {
        model.setParameterPlain(kPerfDumpBank, kFactoryBank, true);
        model.setParameterPlain(kPerfDumpProg, static_cast<float>(program), true);
        std::snprintf(name, sizeof name, "Perf %02d", program + 1);
        model.setNameValue(kPerformanceName, name);
        model.buildPerformanceDump(out);
    }

    const std::string path = argv[1];
    const std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        std::perror(temp.c_str());
        return 1;
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (std::fclose(f) != 0 || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
