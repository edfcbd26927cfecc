// Writes a placeholder factory dump: the synthesizers' own factory data is not ours to ship, so
// the build makes a bank of default objects with plainly generic names, written by the product's
// own dump writers so that the bank store and the receiver read it like the real thing.
//
//   rack ("RAM001"): 128 sounds "Sound 001" ... and 32 performances "Perf 01" ...
//   keyboard ("FLS001"): 128 sounds "Sound 001" ..., then drum kits "Kit 121" ... "Kit 128" in
//   the bank's last eight programs (a stored kit replaces the sound of its slot)
//
// Usage: factorydump [--product tobrace|parlune] <output .syx>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/FileUtils.h"
#include "device/Banks.h"
#include "device/DeviceEditor.h"
#include "device/SysexCodec.h"
#include "keyboard/ParluneBanks.h"
#include "keyboard/ParluneEditorFactory.h"
#include "keyboard/ParluneParamIds.h"
#include "keyboard/ParlunePlug.h"
#include "keyboard/ParluneSysex.h"
#include "rack/DummyPlug.h"
#include "rack/PlugEditorFactory.h"
#include "rack/RackBanks.h"
#include "rack/RackParamIds.h"

// A scratch model never asks for an editor; the models' libraries still name the factories.
std::unique_ptr<DeviceEditor> parlune::createPlugEditor(parlune::Plug&, platform::MidiIn*,
                                                        platform::MidiOut*) {
    return nullptr;
}
std::unique_ptr<DeviceEditor> tobrace::createPlugEditor(tobrace::Plug&, platform::MidiIn*,
                                                        platform::MidiOut*) {
    return nullptr;
}

namespace {

SysexBytes rackFactoryDump() {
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
    return out;
}

constexpr int kKeyboardFactoryKits = 8;

SysexBytes keyboardFactoryDump() {
    using namespace parlune;
    const int factoryBank = kBankProduct.factoryBanks[0].number;
    const int slots = kBankProduct.soundSlots;
    DummyPlug model;
    SysexBytes out;
    char name[32];
    for (int program = 0; program < slots; ++program) {
        model.setParameterPlain(kSoundDumpBank, static_cast<float>(factoryBank), true);
        model.setParameterPlain(kSoundDumpProg, static_cast<float>(program), true);
        std::snprintf(name, sizeof name, "Sound %03d", program + 1);
        model.setNameValue(kSoundName, name);
        model.buildSoundDump(out);
    }
    model.setParameterPlain(kDrumKitDumpUseBankProg, kStoredKitTarget, true);
    for (int program = slots - kKeyboardFactoryKits; program < slots; ++program) {
        model.setParameterPlain(kDrumKitDumpBank, static_cast<float>(factoryBank), true);
        model.setParameterPlain(kDrumKitDumpProg, static_cast<float>(program), true);
        std::snprintf(name, sizeof name, "Kit %03d", program + 1);
        model.setNameValue(kDrumKitName, name);
        model.buildDrumKitDump(out);
    }
    return out;
}

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s [--product tobrace|parlune] <output .syx>\n", program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string_view product = "tobrace";
    const char* output = nullptr;
    if (argc == 2) {
        output = argv[1];
    } else if (argc == 4 && std::strcmp(argv[1], "--product") == 0) {
        product = argv[2];
        output = argv[3];
    } else {
        return usage(argv[0]);
    }

    SysexBytes out;
    if (product == "tobrace")
        out = rackFactoryDump();
    else if (product == "parlune")
        out = keyboardFactoryDump();
    else
        return usage(argv[0]);

    if (!writeFileReplacing(output, out.data(), out.size())) {
        std::fprintf(stderr, "%s: cannot write the file\n", output);
        return 1;
    }
    return 0;
}
