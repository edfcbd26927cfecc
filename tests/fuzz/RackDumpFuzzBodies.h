#pragma once
// The models whose dumps the rack dump fuzz targets patch (the odd form of DumpFuzzInput.h), and
// the bodies the dump writers make of a model. The seed writer starts from the same models, so its
// patch seeds name offsets into the very bodies the targets patch.

#include <cstdint>

#include "rack/RackDrumKitDump.h"
#include "rack/RackPerformanceDump.h"
#include "rack/RackSoundDump.h"
#include "tests/rack/RackDumpTestModel.h"

namespace rack_dump_fuzz {

using namespace rack_dump_test;

// Three layers and an algorithm whose slot order leaves a slot empty.
inline EffectTestModel soundFuzzModel() {
    EffectTestModel m = rackModel(1234);
    m.plain[kSoundNumLayers] = 3;
    m.plain[kSFXInsertFXAlgo] = kTestGatedReverb;
    return m;
}

inline EffectTestModel performanceFuzzModel() {
    EffectTestModel m = rackModel(4321);
    m.plain[kFXInsertFXAlgo] = kTestEightVoiceChorus;
    return m;
}

// A stored kit whose key 1 plays through the insert effect of control part 1 (bank 10, program 0).
inline void routeThroughInsertEffect(EffectTestModel& model) {
    model.plain[kDrumKitDumpUseBankProg] = 1;
    model.plain[kDrumKitDumpBank] = 2;
    model.plain[kFXInsertCtrlPart] = 1;
    model.plain[kPart1Bank] = 10;
    model.plain[kPart1Prog] = 0;
    model.plain[kDrumKey1FXBus] = 0;
    model.plain[kDrumKey1Bank] = 0;
    model.plain[kDrumKey1Prog] = 0;
}

// Its dump carries an "IFX1" chunk behind "DRM1".
inline EffectTestModel drumKitFuzzModel() {
    EffectTestModel m = rackModel(99);
    routeThroughInsertEffect(m);
    m.plain[kFXInsertFXAlgo] = kTestGuitarAmp;
    return m;
}

// The body of the dump the writer makes of `source`; empty when the message does not parse.
inline SysexBytes soundBody(const DumpValueSource& source, const InsertFXParameterMapping& fx,
                            const PreservedDumpBytes& kept = {}) {
    SysexBytes msg;
    buildSoundDump(msg, {}, source, fx, kept);
    return bodyOfDump(msg);
}

inline SysexBytes performanceBody(const DumpValueSource& source, const InsertFXParameterMapping& fx,
                                  const PreservedDumpBytes& kept = {}) {
    SysexBytes msg;
    buildPerformanceDump(msg, {}, source, fx, kept);
    return bodyOfDump(msg);
}

inline SysexBytes drumKitBody(const DumpValueSource& source, const InsertFXParameterMapping& fx) {
    SysexBytes msg;
    buildDrumKitDump(msg, {}, source, fx);
    return bodyOfDump(msg);
}

}  // namespace rack_dump_fuzz
