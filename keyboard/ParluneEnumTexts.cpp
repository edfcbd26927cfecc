// The keyboard's identifier texts. The device-parameter texts are written from the table's
// identifiers, the insert-effect texts from the algorithms' parameter counts; the control tags
// are listed here, a "#" standing for the layer number 1-16 of a run of 16 tags.

#include <string>

#include "core/ParamNameRegistry.h"
#include "keyboard/ParluneParams.h"

namespace parlune {
namespace {

// Control tags from kGUISetup (3500) to kGUISaveDefaultKit (3727). Each token is registered as
// it stands ("=id" included) or, with "#", 16 times. kGUISaveDefaultSound takes 3726, which no
// other tag uses, so that 3728 stays the kit block's first parameter alone.
constexpr const char* kControlTagTokens[] = {
    "kGUISetup=3500",
    "kGUIMode",
    "kGUIAbout",
    "kGUISetupPage",
    "kGUIPrefsChange",
    "kGUIUIPrefsChange",
    "kGUIResize",
    "kGUIResizeY",
    "kGUIUndo",
    "kGUIRedo",
    "kGUIMIDILearn",
    "kGUIPresetPage",
    "kGUIABMenu",
    "kGUIABMenuAlt",
    "kGUICopyTo",
    "kGUIPresetMenu",
    "kDefaultPresetFolderMenu",
    "kGUIPresetPrev",
    "kGUIPresetNext",
    "kGUIPresetName",
    "kGUISave",
    "kGUILoad",
    "kGUIDisableTooltips",
    "kGUITooltips",
    "kHideTooltips",
    "kGUIDrumKit",
    "kGUISound",
    "kGUISystem",
    "kGUIDrumKitPage",
    "kGUIFrame",
    "kGUIDrumKitTableContainer",
    "kGUIDrumKitTable",
    "kGUILayerTableContainer",
    "kGUILayerTable",
    "kLayerParamMenu",
    "kLayerParamCopyMenu",
    "kLayerParamCopySingleMenu",
    "kLayerParamLinkMenu",
    "kLayer#Name",
    "kLayer#LinkGrp",
    "kLayer#ParamLink",
    "kLayer#Mute",
    "kLayer#Solo",
    "kLayer#Waveform",
    "kLayerLFONoisePage",
    "kLayerEnvPage",
    "kLayerModPage",
    "kLayerEnvParamPage",
    "kSoundName",
    "kDrumKitName",
    "kBuildKitInsertFXModDestMenu",
    "kBuildSoundInsertFXModDestMenu",
    "kGUISelectedLayer",
    "kGUILayerSelectMenu",
    "kFocusLayerParam",
    "kGUIFocusLayerParamMenu",
    "kFocusLayerParamMenu",
    "kGUILayerParamWaveformSectionMenu",
    "kGUILayerParamPitchSectionMenu",
    "kGUILayerParamFilterSectionMenu",
    "kGUILayerParamControlSectionMenu",
    "kGUILayerParamLFOSectionMenu",
    "kGUILayerParamModSectionMenu",
    "kGUILayerParamEnvSectionMenu",
    "kGUILayerParamOutputSectionMenu",
    "kLayerSectionParamMenu",
    "kLayerSectionParamLinkMenu",
    "kLayerSectionParamUnlinkMenu",
    "kGUILayerMenu",
    "kLayerMenu",
    "kLayerCopyMenu",
    "kLayerCopySingleMenu",
    "kLayerLinkMenu",
    "kLayerUnlinkMenu",
    "kWaveformMenu",
    "kSoundMenu",
    "kSoundDrumKeyMenu",
    "kSysexThrottle",
    "kGUIRequestDrumKit",
    "kGUISendDrumKit",
    "kGUIRequestSound",
    "kGUISendSound",
    "kGUIRequestCurrentSound",
    "kGUIRequestSystem",
    "kGUISendSystem",
    "kGUILoadSystem",
    "kGUISaveSystem",
    "kGUIKitRequestMenu",
    "kKitRequestMenu",
    "kKitRequestSubMenu",
    "kGUILoadDrumKit",
    "kGUISaveDrumKit",
    "kGUILoadSound",
    "kGUISaveSound",
    "kGUILoadKIFX",
    "kGUISaveKIFX",
    "kGUILoadSIFX",
    "kGUISaveSIFX",
    "kGUIShowKeyboard",
    "kGUIKeyboard",
    "kGUINoteOn",
    "kGUINoteOff",
    "kPitchBend",
    "kModWheel",
    "kCtrl1",
    "kCtrl2",
    "kCtrl3",
    "kCtrl4",
    "kGUIFLSSoundTableContainer",
    "kGUIRAMSoundTableContainer",
    "kGUIFLSSoundTable",
    "kGUIRAMSoundTable",
    "kGUIFLSLayerCount",
    "kGUIRAMLayerCount",
    "kFLSSoundTableMenu",
    "kRAMSoundTableMenu",
    "kDrumKitTableRightClickMenu",
    "kBankMgrFLSSoundName",
    "kBankMgrFLSSoundCat",
    "kBankMgrFLSSoundLayers",
    "kBankMgrFLSSoundHasFX",
    "kBankMgrFLSSoundIsDrumKit",
    "kGUILoadFLSBank",
    "kGUISaveFLSBank",
    "kBankMgrRAMSoundName",
    "kBankMgrRAMSoundCat",
    "kBankMgrRAMSoundLayers",
    "kBankMgrRAMSoundHasFX",
    "kBankMgrRAMSoundIsDrumKit",
    "kGUILoadRAMBank",
    "kGUISaveRAMBank",
    "kGUISendAllFLSSounds",
    "kGUIRequestAllFLSSounds",
    "kGUISendAllRAMSounds",
    "kGUIRequestAllRAMSounds",
    "kDumpInProgress",
    "kGUISaveDefaultSound",
    "kGUISaveDefaultKit=3727",
};

// Appends one token: the name, with "=id" when it starts a text.
void appendToken(std::string& text, const std::string& name, std::int32_t id, bool explicitId) {
    // The comma goes in front of every token but the first. A text therefore never ends in a
    // comma, and the constructor below can add more tokens with a leading one.
    if (!text.empty()) text += ',';
    text += name;
    // Only the token that starts a run carries its id; the bare ones after it count up by one.
    // Adding, removing or moving a token in the middle of a run shifts the ids of those behind it.
    if (explicitId) text += '=' + std::to_string(id);
}

// Both ends are included and must lie in 0..kNumParams-1. Outside that range
// parluneParamIdentifier returns null, from which no std::string may be built. The first call also
// builds the parameter table if nothing has used it yet.
std::string deviceParamText(std::int32_t first, std::int32_t last) {
    std::string text;
    for (std::int32_t id = first; id <= last; ++id)
        appendToken(text, parluneParamIdentifier(id), id, id == first);
    return text;
}

std::string controlTagText() {
    std::string text;
    for (const char* token : kControlTagTokens) {
        const std::string name = token;
        const std::size_t hash = name.find('#');
        if (hash == std::string::npos) {
            // The id argument is ignored here, because a control tag that needs an explicit id has
            // "=id" in its own token.
            appendToken(text, name, 0, false);
            continue;
        }
        // The 16 names are written one after another, so a "#" token takes 16 consecutive ids.
        // With 38 plain tokens from 3500 on, "kLayer#Name" becomes 3538-3553; four more such runs
        // follow, and "kLayer#Waveform" lands on 3618-3633. Only the first "#" of a token is
        // replaced.
        for (std::int32_t n = 1; n <= kNumLayers; ++n)
            appendToken(text, name.substr(0, hash) + std::to_string(n) + name.substr(hash + 1), 0,
                        false);
    }
    return text;
}

// "<prefix><a>Param<p>" for every parameter p of every algorithm a (both 1-based).
std::string insertFXText(const char* prefix, std::int32_t first) {
    std::string text;
    // Algorithms vary in their parameter count, and the names are written without gaps, so the ids
    // run straight through the block: the kit's text starts with "kKIFXAlgo1Param1=3728" and its
    // last name gets 4528. text.empty() is true for the very first name only, which is why that
    // one alone shows the id.
    for (std::int32_t a = 0; a < kNumInsertFXAlgorithms; ++a)
        for (std::int32_t p = 0; p < kInsertFXParamCounts[static_cast<std::size_t>(a)]; ++p)
            appendToken(text, prefix + std::to_string(a + 1) + "Param" + std::to_string(p + 1),
                        first, text.empty());
    return text;
}

// Holds the seven texts ready-made. The index of a text is also its place in the registration
// order, so the device parameters have to stay in 0 to 3, in ascending id order.
struct ParluneEnumTexts {
    std::string texts[kNumParluneEnumTexts];

    ParluneEnumTexts() {
        // idOf counts layers and columns from 0, so layer 7 is index 6: 466 + 6 * 112 = 1138.
        // Layer 13 likewise starts at 466 + 12 * 112 = 1810. The first four texts thus cover
        // 0-465, 466-1137, 1138-1809 and 1810-2307.
        const std::int32_t layers7 = kLayerParams.idOf(6, 0);
        const std::int32_t layers13 = kLayerParams.idOf(12, 0);
        texts[0] = deviceParamText(0, kLayerParams.first - 1);
        texts[1] = deviceParamText(kLayerParams.first, layers7 - 1);
        texts[2] = deviceParamText(layers7, layers13 - 1);
        // kNumParams follows the last parameter without an id of its own and so gets 2308.
        texts[3] = deviceParamText(layers13, kNumParams - 1) + ",kNumParams";
        texts[4] = controlTagText();
        texts[5] = insertFXText("kKIFXAlgo", kKIFXAlgo1Param1);
        // kGUIKey0 stands bare because it directly follows the sound block, 5329 + 1 = 5330. The
        // two names after it do not continue the count and need their ids written out.
        texts[6] = insertFXText("kSIFXAlgo", kSIFXAlgo1Param1) +
                   ",kGUIKey0,kDrumKey1PatchName=" + std::to_string(kDrumKey1PatchName) +
                   ",kNumPrograms=" + std::to_string(kNumPrograms);
    }
};

// The texts are built on the first call and never change afterwards, so the pointers
// parluneEnumText hands out stay good until the program's statics are destroyed.
const ParluneEnumTexts& parluneEnumTexts() {
    static const ParluneEnumTexts texts;
    return texts;
}

}  // namespace

const char* parluneEnumText(int index) {
    if (index < 0 || index >= kNumParluneEnumTexts) return nullptr;
    return parluneEnumTexts().texts[index].c_str();
}

ParamNameRegistry& parluneParamNames() {
    // A function's static is created on first use, so registering does not depend on the order in
    // which other statics are set up.
    static ParamNameRegistry registry;
    return registry;
}

void registerParluneParamNames() {
    // The loop stays inside the valid indexes, so load is never given null here.
    for (int i = 0; i < kNumParluneEnumTexts; ++i) parluneParamNames().load(parluneEnumText(i));
}

}  // namespace parlune
