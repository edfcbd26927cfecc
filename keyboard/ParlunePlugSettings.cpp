// The keyboard's settings as the model reads them, and its user folders.

#include <cmath>

#include "core/QorGlobalPreferences.h"
#include "device/DeviceEditor.h"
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

    if (const JsonPtr throttle = store.findValueItem("Sysex Throttle");
        throttle && cJSON_IsNumber(throttle.get()) && std::isfinite(throttle->valuedouble) &&
        throttle->valuedouble >= 0.0)
        throttleMs = throttle->valuedouble;

    gesturesOff = store.getString("VST Gestures") && !store.isText("VST Gestures", "On");
    syncEditorDumps = store.isText("Sync Editor Dumps", "On");
    linkingUiOnly = !store.getString("Param Linking") || store.isText("Param Linking", "UI Only");
    useHandshake = store.isText("Use Handshake", "On");
    for (const ModelText& model : kModels)
        if (store.isText("Model", model.text)) modelByte = model.byte;

    // Once the MIDI channel picks the layer, two controllers on one layer column would drive the
    // same parameters: only the lowest keeps it.
    const bool layerNum = store.isText("Layer Param CC Chan", "Layer Num");
    if (!layerParamCCChannelLayerNum.exchange(layerNum) && layerNum)
        unlearnDuplicateColumnControllers(kLayerParams);

    keepChannel = store.isText("Chan Data", "Keep Chan");

    applySenderSettings();
    if (plugEd) plugEd->applyUiPreferences();
}

void Plug::setupPresetFolders() {
    if (!prefs) return;
    folders = setupProductFolders(*prefs, folderLayout(), productionFolderRoots(kVendorName));
}

}  // namespace parlune
