// The keyboard's settings as the model reads them, and its user folders.

#include "core/QorGlobalPreferences.h"
#include "keyboard/ParlunePlug.h"

namespace parlune {
namespace {

// The keyboard model each "Model" text stands for, as the byte the SysEx header carries.
struct ModelText {
    const char* text;
    std::int32_t byte;
};
constexpr ModelText kModels[] = {{"Vexa61", 1}, {"Vexa76", 2}, {"Tavik76", 4}};

}  // namespace

// Setting                stored as                                              schema default
// "Sysex Throttle"       throttle interval in ms                                100
// "VST Gestures"         host edit notifications muted unless missing or "On"   "On"
// "Sync Editor Dumps"    true for "On"                                          "On"
// "Param Linking"        linkingUiOnly: true when missing or "UI Only"          "UI Only"
// "Use Handshake"        true for "On"                                          "Off"
// "Model"                model byte 1/2/4; another text keeps the byte          "Vexa76"
// "Layer Param CC Chan"  true for "Layer Num"                                   "Ignore"
// "Chan Data"            keepChannel: true for "Keep Chan"                      "Use Kbd Chan"
// Texts are compared without regard to case.
void Plug::readPreferences() {
    if (!prefs) return;
    const GlobalPreferences& store = *prefs;
    readCommonPreferences();
    linkingUiOnly = !store.getString("Param Linking") || store.isText("Param Linking", "UI Only");
    for (const ModelText& model : kModels)
        if (store.isText("Model", model.text)) modelByte = model.byte;
    readChannelPreferences();
}

void Plug::setupPresetFolders() {
    setupDataFolders(folderLayout());
}

}  // namespace parlune
