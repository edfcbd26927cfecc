// The keyboard's dump buttons, .syx files and kit request menu: its tags and objects for the
// shared commands (pages/PageEditorFiles.cpp), and what its model does for them.

#include <algorithm>
#include <cstdint>

#include "keyboard/ParluneParamIds.h"
#include "keyboard/ParlunePlug.h"
#include "keyboard/pages/PlugEd.h"

namespace parlune {

namespace {

using Object = PageProfile::DumpObject;

// Drum kits and sounds share a folder, and so do both insert effects; each insert effect is
// saved only while its algorithm is 0 or more.
constexpr PageProfile::ObjectFile kObjectFiles[] = {
    {kGUILoadDrumKit, kGUISaveDrumKit, Object::DrumKit, kObjectDrumKit, &lastSoundFolder,
     kDrumKitName, -1},
    {kGUILoadSound, kGUISaveSound, Object::Sound, kObjectSound, &lastSoundFolder, kSoundName, -1},
    {kGUILoadKIFX, kGUISaveKIFX, Object::DrumKitInsertFX, kObjectDrumKit, &lastFxPresetFolder, -1,
     kKFXInsertFXAlgo},
    {kGUILoadSIFX, kGUISaveSIFX, Object::SoundInsertFX, kObjectSound, &lastFxPresetFolder, -1,
     kSFXInsertFXAlgo},
};

// The last field is the direction: false for the request button, true for the send button. The
// insert effects have no rows because transferDump has no case for them. A tag added here must
// also go into kFileCommandTags, or fileCommand turns it away before the shared code sees it.
constexpr PageProfile::DumpTransferTag kDumpTransfers[] = {
    {kGUIRequestDrumKit, Object::DrumKit, false}, {kGUISendDrumKit, Object::DrumKit, true},
    {kGUIRequestSound, Object::Sound, false},     {kGUISendSound, Object::Sound, true},
    {kGUIRequestSystem, Object::System, false},   {kGUISendSystem, Object::System, true},
};

// Every tag fileCommand answers.
constexpr std::int32_t kFileCommandTags[] = {
    kGUIRequestDrumKit, kGUISendDrumKit, kGUIRequestSound, kGUISendSound,      kGUIRequestSystem,
    kGUISendSystem,     kGUILoadSystem,  kGUISaveSystem,   kGUIKitRequestMenu, kKitRequestMenu,
    kKitRequestSubMenu, kGUILoadDrumKit, kGUISaveDrumKit,  kGUILoadSound,      kGUISaveSound,
    kGUILoadKIFX,       kGUISaveKIFX,    kGUILoadSIFX,     kGUISaveSIFX,
};

}  // namespace

std::span<const PageProfile::ObjectFile> PlugEd::objectFileTable() {
    return kObjectFiles;
}

std::span<const PageProfile::DumpTransferTag> PlugEd::dumpTransferTable() {
    return kDumpTransfers;
}

std::span<const std::int32_t> PlugEd::fileCommandTags() {
    return kFileCommandTags;
}

bool PlugEd::fileCommand(CControl* control, std::int32_t tag, float value) {
    // The list is searched linearly because, unlike the page and copy tag tables, it is not kept
    // sorted; a binary search here would miss tags.
    if (std::find(std::begin(kFileCommandTags), std::end(kFileCommandTags), tag) ==
        std::end(kFileCommandTags))
        return false;
    // The shared handler's result is passed on as it is, so a false from it makes runCommand go on
    // to the bank and sound menu commands.
    return dumpFileCommand(control, tag, value);
}

// With no model the dump counts as not received, and the target is left alone.
bool PlugEd::receiveDump(const std::uint8_t* bytes, std::size_t size, int kind, Bank* target,
                         int program) {
    return keyboardPlug && keyboardPlug->receiveSysex(bytes, size, kind, target, program);
}

void PlugEd::buildDump(DumpObject object, Bytes& out) {
    // With no model the buffer stays as the caller passed it, so the caller can't take a return as
    // proof that a dump was built.
    if (!keyboardPlug) return;
    switch (object) {
        case DumpObject::System:
            keyboardPlug->buildSystemDump(out);
            break;
        case DumpObject::DrumKit:
            keyboardPlug->buildDrumKitDump(out);
            break;
        case DumpObject::Sound:
            keyboardPlug->buildSoundDump(out);
            // The links message goes into the same buffer after the sound dump, and only while
            // savesLinks() holds.
            if (savesLinks()) keyboardPlug->buildSoundLinksMessage(out);
            break;
        case DumpObject::DrumKitInsertFX:
            keyboardPlug->buildDrumKitInsertFXMessages(out);
            break;
        case DumpObject::SoundInsertFX:
            keyboardPlug->buildSoundInsertFXMessages(out);
            break;
        // The keyboard has no performances, so these leave the buffer untouched. They are listed
        // instead of using a default, which lets a compiler warn when a new object has no case.
        case DumpObject::Performance:
        case DumpObject::PerformanceInsertFX:
            break;
    }
}

void PlugEd::transferDump(DumpObject object, bool send) {
    if (!keyboardPlug) return;
    switch (object) {
        case DumpObject::System:
            // Sends go through the model's queue calls, while requests use its request calls.
            send ? keyboardPlug->queueSystemDumpSend() : keyboardPlug->requestSystemDump();
            break;
        case DumpObject::DrumKit:
            send ? keyboardPlug->queueDrumKitDumpSend() : keyboardPlug->requestDrumKitDump();
            break;
        case DumpObject::Sound:
            send ? keyboardPlug->queueSoundDumpSend() : keyboardPlug->requestSoundDump();
            break;
        // Insert effects and performances end here, so nothing is sent or requested for them.
        default:
            break;
    }
}

}  // namespace parlune
