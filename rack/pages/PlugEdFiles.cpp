// The rack's dump buttons, .syx files and kit request menu: its tags and objects for the shared
// commands (PageEditorFiles.cpp), and what its model does for them.

#include <cstdint>

#include "rack/Plug.h"
#include "rack/RackParamIds.h"
#include "rack/RackSysex.h"
#include "rack/pages/PlugEd.h"

namespace tobrace {

namespace {

// Each row ties a load tag and a save tag to one dump object. Drum kits and sounds point at the
// same lastSoundFolder, and both insert-effect rows at the same lastFxPresetFolder, so a folder
// remembered through one row is seen by the other. The last two ids exclude each other: a row with
// a name id has -1 for the effect algorithm, and the reverse.
constexpr PageProfile::ObjectFile kObjectFiles[] = {
    {kGUILoadPerformance, kGUISavePerformance, PageProfile::DumpObject::Performance,
     kObjectPerformance, &lastPerformanceFolder, kPerformanceName, -1},
    {kGUILoadDrumKit, kGUISaveDrumKit, PageProfile::DumpObject::DrumKit, kObjectDrumKit,
     &lastSoundFolder, kDrumKitName, -1},
    {kGUILoadSound, kGUISaveSound, PageProfile::DumpObject::Sound, kObjectSound, &lastSoundFolder,
     kSoundName, -1},
    {kGUILoadIFX, kGUISaveIFX, PageProfile::DumpObject::PerformanceInsertFX, kObjectPerformance,
     &lastFxPresetFolder, -1, kFXInsertFXAlgo},
    {kGUILoadSIFX, kGUISaveSIFX, PageProfile::DumpObject::SoundInsertFX, kObjectSound,
     &lastFxPresetFolder, -1, kSFXInsertFXAlgo},
};

// The flag is false on the request tags and true on the send tags, the same sense as the send
// argument of transferDump. Insert effects have no row, as transferDump does nothing for them.
constexpr PageProfile::DumpTransferTag kDumpTransfers[] = {
    {kGUIRequestPerformance, PageProfile::DumpObject::Performance, false},
    {kGUISendPerformance, PageProfile::DumpObject::Performance, true},
    {kGUIRequestDrumKit, PageProfile::DumpObject::DrumKit, false},
    {kGUISendDrumKit, PageProfile::DumpObject::DrumKit, true},
    {kGUIRequestSound, PageProfile::DumpObject::Sound, false},
    {kGUISendSound, PageProfile::DumpObject::Sound, true},
    {kGUIRequestSystem, PageProfile::DumpObject::System, false},
    {kGUISendSystem, PageProfile::DumpObject::System, true},
};

}  // namespace

// The span views a constant array of static storage, so a caller may keep it.
std::span<const PageProfile::ObjectFile> PlugEd::objectFileTable() {
    return kObjectFiles;
}

std::span<const PageProfile::DumpTransferTag> PlugEd::dumpTransferTable() {
    return kDumpTransfers;
}

bool PlugEd::fileCommand(CControl* control, std::int32_t tag, float value) {
    return dumpFileCommand(control, tag, value);
}

// Without a plug-in object the dump is refused with false; otherwise the model's own answer is
// returned.
bool PlugEd::receiveDump(const std::uint8_t* bytes, std::size_t size, int kind, Bank* target,
                         int program) {
    return rackPlug && rackPlug->receiveSysex(bytes, size, kind, target, program);
}

// With no plug-in object, out stays exactly as the caller passed it.
void PlugEd::buildDump(DumpObject object, Bytes& out) {
    if (!rackPlug) return;
    switch (object) {
        case DumpObject::System:
            buildSystemDump(out, rackPlug->sysexHeader(), *rackPlug);
            break;
        case DumpObject::Performance:
            rackPlug->buildPerformanceDump(out);
            // The links message goes into the same buffer after the dump it belongs to, and only
            // when savesLinks() allows it.
            if (savesLinks()) rackPlug->buildPerformanceLinksMessage(out);
            break;
        case DumpObject::DrumKit:
            rackPlug->buildDrumKitDump(out);
            break;
        case DumpObject::Sound:
            rackPlug->buildSoundDump(out);
            if (savesLinks()) rackPlug->buildSoundLinksMessage(out);
            break;
        case DumpObject::PerformanceInsertFX:
            rackPlug->buildPerformanceInsertFXMessages(out);
            break;
        case DumpObject::SoundInsertFX:
            rackPlug->buildSoundInsertFXMessages(out);
            break;
        // The rack builds nothing for this object and leaves out as it was; kObjectFiles has no
        // row for it either.
        case DumpObject::DrumKitInsertFX:
            break;
    }
}

void PlugEd::transferDump(DumpObject object, bool send) {
    if (!rackPlug) return;
    switch (object) {
        case DumpObject::System:
            send ? rackPlug->queueSystemDumpSend() : rackPlug->requestSystemDump();
            break;
        case DumpObject::Performance:
            send ? rackPlug->queuePerformanceDumpSend() : rackPlug->requestPerformanceDump();
            break;
        case DumpObject::DrumKit:
            send ? rackPlug->queueDrumKitDumpSend() : rackPlug->requestDrumKitDump();
            break;
        case DumpObject::Sound:
            send ? rackPlug->queueSoundDumpSend() : rackPlug->requestSoundDump();
            break;
        // The insert-effect objects end here: they can be built for files but are neither
        // requested nor sent.
        default:
            break;
    }
}

}  // namespace tobrace
