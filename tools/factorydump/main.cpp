// Writes the placeholder factory dump "RAM001": the synthesizer's own factory data is not ours to
// ship, so the build makes a bank of default sounds and performances with plainly generic names,
// written by the product's own dump writers so that the bank store and the receiver read it like
// the real thing.
//
// Usage: factorydump <output .syx>

#include <cstdio>

#include "core/FileUtils.h"
#include "device/Banks.h"
#include "device/DummyPlug.h"
#include "device/RackBanks.h"
#include "device/RackParamIds.h"
#include "device/SysexCodec.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output .syx>\n", argv[0]);
        return 2;
    }
    using namespace tobrace;
    // The bank a device id starts with, filled from this dump.
    const int factoryBank = kBankProduct.factoryBanks[0].number;
    DummyPlug model;
    SysexBytes out;
    char name[32];
    for (int program = 0; program < Bank::kSoundSlots; ++program) {
        model.setParameterPlain(kSoundDumpBank, factoryBank, true);
        model.setParameterPlain(kSoundDumpProg, static_cast<float>(program), true);
        std::snprintf(name, sizeof name, "Sound %03d", program + 1);
        model.setNameValue(kSoundName, name);
        model.buildSoundDump(out);
    }
    model.setParameterPlain(kPerfDumpUseBankProg, 1, true);
    for (int program = 0; program < Bank::kPerformanceSlots; ++program) {
        model.setParameterPlain(kPerfDumpBank, factoryBank, true);
        model.setParameterPlain(kPerfDumpProg, static_cast<float>(program), true);
        std::snprintf(name, sizeof name, "Perf %02d", program + 1);
        model.setNameValue(kPerformanceName, name);
        model.buildPerformanceDump(out);
    }

    if (!writeFileReplacing(argv[1], out.data(), out.size())) {
        std::fprintf(stderr, "%s: cannot write the file\n", argv[1]);
        return 1;
    }
    return 0;
}
