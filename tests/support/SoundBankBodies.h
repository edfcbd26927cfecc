#pragma once
// Records of a sound-bank file as the program's own dump writers make them, for the tests and
// fuzz targets of the sound-bank import.

#include <string>

#include "rack/DummyPlug.h"
#include "rack/RackParamIds.h"
#include "tests/support/DumpMessageBody.h"

namespace testsupport {

struct SoundBankBodies {
    SysexBytes pad, kit, lead;
};

// The record bodies (each led by its length, as a sound-bank file holds them) of a sound named
// "<prefix> PAD", a drum kit "<prefix> KIT" and a sound "<prefix> LEAD". The kit is one of its
// own slot (bank 11, program 4): the edit kit's name is fixed.
inline SoundBankBodies soundBankBodies(const std::string& prefix) {
    using namespace tobrace;
    DummyPlug source;
    SysexBytes pad, kit, lead;
    source.setNameValue(kSoundName, (prefix + " PAD").c_str());
    source.buildSoundDump(pad);
    source.setParameterPlain(kDrumKitDumpUseBankProg, 1, false);
    source.setParameterPlain(kDrumKitDumpBank, 11, false);
    source.setParameterPlain(kDrumKitDumpProg, 4, false);
    source.setNameValue(kDrumKitName, (prefix + " KIT").c_str());
    source.buildDrumKitDump(kit);
    source.setNameValue(kSoundName, (prefix + " LEAD").c_str());
    source.buildSoundDump(lead);
    return {bodyOfDump(pad), bodyOfDump(kit), bodyOfDump(lead)};
}

}  // namespace testsupport
