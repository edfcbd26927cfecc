// The keyboard's identifier texts. The device-parameter texts are written from the table's
// identifiers, the insert-effect texts from the algorithms' parameter counts; the control tags
// are listed here, a "#" standing for the layer number 1-16 of a run of 16 tags.

#include <string>

#include "core/ParamNameRegistry.h"
#include "device/EnumTextSupport.h"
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

struct ParluneEnumTexts {
    std::string texts[kNumParluneEnumTexts];

    ParluneEnumTexts() {
        const std::int32_t layers7 = kLayerParams.idOf(6, 0);
        const std::int32_t layers13 = kLayerParams.idOf(12, 0);
        texts[0] = enumTextOfIds(0, kLayerParams.first - 1, parluneParamIdentifier);
        texts[1] = enumTextOfIds(kLayerParams.first, layers7 - 1, parluneParamIdentifier);
        texts[2] = enumTextOfIds(layers7, layers13 - 1, parluneParamIdentifier);
        texts[3] = enumTextOfIds(layers13, kNumParams - 1, parluneParamIdentifier) + ",kNumParams";
        texts[4] = enumTextOfTokens(kControlTagTokens, kNumLayers);
        texts[5] = insertFXEnumText("kKIFXAlgo", kKIFXAlgo1Param1);
        texts[6] = insertFXEnumText("kSIFXAlgo", kSIFXAlgo1Param1) +
                   ",kGUIKey0,kDrumKey1PatchName=" + std::to_string(kDrumKey1PatchName) +
                   ",kNumPrograms=" + std::to_string(kNumPrograms);
    }
};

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
    static ParamNameRegistry registry;
    return registry;
}

void registerParluneParamNames() {
    for (int i = 0; i < kNumParluneEnumTexts; ++i) parluneParamNames().load(parluneEnumText(i));
}

}  // namespace parlune
