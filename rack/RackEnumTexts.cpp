// The rack's identifier texts. The device-parameter texts are written from the table's
// identifiers, the insert-effect texts from the algorithms' parameter counts; the control tags
// are listed here, a "#" standing for the part or layer number 1-16 of a run of 16 tags.

#include <string>

#include "core/ParamNameRegistry.h"
#include "device/EnumTextSupport.h"
#include "rack/RackParams.h"

namespace tobrace {
namespace {

// Control tags from kGUISetup (3500) to kGUISaveDefaultPerf (3846). kGUISaveDefaultSound takes
// 3845: at 3847 it would share its number with the first insert-effect parameter, and a press on
// the button would set that parameter.
// Each token is registered as it stands ("=id" included) or, with "#", 16 times.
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
    "kGUIPerformance",
    "kGUISound",
    "kGUISystem",
    "kGUIPerfPage",
    "kGUISelectedPart",
    "kGUIFXParamsPage",
    "kGUIFrame",
    "kGUIPartTableContainer",
    "kGUIPartTable",
    "kGUIPartEditTableContainer",
    "kGUIPartEditTable",
    "kGUIPerfEditKitTableContainer",
    "kGUIPerfEditKitTable",
    "kGUILayerTableContainer",
    "kGUILayerTable",
    "kGUIFocusPartParamMenu",
    "kFocusPartParamMenu",
    "kPartParamMenu",
    "kPartParamCopyMenu",
    "kPartParamCopySingleMenu",
    "kPartParamLinkMenu",
    "kLayerParamMenu",
    "kLayerParamCopyMenu",
    "kLayerParamCopySingleMenu",
    "kLayerParamLinkMenu",
    "kGUIPartParamMainSectionMenu",
    "kGUIPartParamPitchSectionMenu",
    "kGUIPartParamFiltLFOSectionMenu",
    "kGUIPartParamControlSectionMenu",
    "kGUIPartParamEnvSectionMenu",
    "kGUIPartParamMIDISectionMenu",
    "kPartSectionParamMenu",
    "kPartSectionParamLinkMenu",
    "kPartSectionParamUnlinkMenu",
    "kGUIPartEditPageMenu",
    "kPartEditPageMenu",
    "kPartEditPageCopyMenu",
    "kPartEditPageCopySingleMenu",
    "kPartEditPageLinkMenu",
    "kPartEditPageUnlinkMenu",
    "kPart#Mute",
    "kPart#Solo",
    "kPart#PatchName",
    "kPart#LinkGrp",
    "kPart#ParamLink",
    "kLayer#Name",
    "kLayer#LinkGrp",
    "kLayer#ParamLink",
    "kLayer#Mute",
    "kLayer#Solo",
    "kLayer#Waveform",
    "kPartEnvPage",
    "kPartEnvParamPage",
    "kLayerLFONoisePage",
    "kLayerEnvPage",
    "kLayerModPage",
    "kLayerEnvParamPage",
    "kFocusPartParam",
    "kPerformanceName",
    "kSoundName",
    "kDrumKitName",
    "kBuildInsertFXModDestMenu",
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
    "kGUIRequestPerformance",
    "kGUISendPerformance",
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
    "kGUILoadPerformance",
    "kGUISavePerformance",
    "kGUILoadDrumKit",
    "kGUISaveDrumKit",
    "kGUILoadSound",
    "kGUISaveSound",
    "kGUILoadIFX",
    "kGUISaveIFX",
    "kGUILoadSIFX",
    "kGUISaveSIFX",
    "kGUILinkIFX",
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
    "kGUIBankTableContainer",
    "kGUIPerfTableContainer",
    "kGUISoundTableContainer",
    "kGUIBankTable",
    "kGUIPerfTable",
    "kGUISoundTable",
    "kBankTableInsertMenu",
    "kSelectedBank",
    "kGUILayerCount",
    "kPerfTableMenu",
    "kSoundTableMenu",
    "kDrumKitTableRightClickMenu",
    "kBankMgrBankName",
    "kBankMgrPerfName",
    "kBankMgrSoundName",
    "kBankMgrSoundCat",
    "kBankMgrSoundLayers",
    "kBankMgrSoundHasFX",
    "kBankMgrSoundIsDrumKit",
    "kGUISendAllBanks",
    "kGUIRequestAllBanks",
    "kGUISendAllPerfs",
    "kGUIRequestAllPerfs",
    "kGUISendAllSounds",
    "kGUIRequestAllSounds",
    "kGUISendBank",
    "kGUIRequestBank",
    "kGUISaveBank",
    "kGUILoadBank",
    "kRemoveBank",
    "kDumpInProgress",
    "kGUISaveDefaultSound",
    "kGUISaveDefaultPerf",
};

// Keeps the finished texts in one object, so that a single static instance builds them together
// and keeps their characters alive.
struct RackEnumTexts {
    std::string texts[kNumRackEnumTexts];

    // Texts 0-4 cover the device parameters in consecutive id runs, 5 the control tags, 6 and 7
    // the two insert-effect sides. The run ends are inclusive, hence the - 1 on the upper bounds;
    // without it the first id of the next run would appear in two texts.
    RackEnumTexts() {
        // idOf counts layers from 0, so index 6 is layer 7. With 112 parameters a layer from id
        // 1281, the cuts fall at 1281 + 6 * 112 = 1953 and 1281 + 12 * 112 = 2625, which gives
        // texts 2 and 3 six layers each.
        const std::int32_t layers7 = kLayerParams.idOf(6, 0);
        const std::int32_t layers13 = kLayerParams.idOf(12, 0);
        texts[0] = enumTextOfIds(0, kDrumKeyParams.first - 1, rackParamIdentifier);
        // Runs from 825 to 1280: the drum keys, the performance effects and the eight sound
        // parameters before the layers.
        texts[1] = enumTextOfIds(kDrumKeyParams.first, kLayerParams.first - 1, rackParamIdentifier);
        texts[2] = enumTextOfIds(kLayerParams.first, layers7 - 1, rackParamIdentifier);
        texts[3] = enumTextOfIds(layers7, layers13 - 1, rackParamIdentifier);
        // Holds layers 13-16, then the sound effects and dump selection up to 3125. kNumParams is
        // appended without a number and so takes the next one, 3126.
        texts[4] = enumTextOfIds(layers13, kNumParams - 1, rackParamIdentifier) + ",kNumParams";
        // The tags count up from 3500 in token order. 65 single tokens, 11 tokens with a # for 16
        // tags each and 106 more single ones make 347 ids, so the last is 3500 + 346 = 3846. A
        // token added or moved shifts the ids after it, and one extra tag would reach 3847, where
        // the insert-effect ids begin.
        texts[5] = enumTextOfTokens(kControlTagTokens, 16);
        texts[6] = insertFXEnumText("kIFXAlgo", kIFXAlgo1Param1);
        // kGUIKey0 has no number and continues from the last sound-effect parameter, so it must
        // directly follow that text. The other two state their ids and do not depend on its
        // length.
        texts[7] = insertFXEnumText("kSIFXAlgo", kSIFXAlgo1Param1) +
                   ",kGUIKey0,kDrumKey1PatchName=" + std::to_string(kDrumKey1PatchName) +
                   ",kNumPrograms=" + std::to_string(kNumPrograms);
    }
};

// Builds the texts on the first call; concurrent first callers wait for that one construction.
// Building asks rackParamIdentifier for names, which creates the parameter table if needed, so
// callers have no set-up order to follow.
const RackEnumTexts& rackEnumTexts() {
    static const RackEnumTexts texts;
    return texts;
}

}  // namespace

// Returns null for a negative index or one at or past kNumRackEnumTexts. The pointer refers to a
// string of the static object, so callers must not free it.
const char* rackEnumText(int index) {
    if (index < 0 || index >= kNumRackEnumTexts) return nullptr;
    return rackEnumTexts().texts[index].c_str();
}

// Feeds the texts to the name registry in index order, device parameters first. The loop stays
// inside the valid indexes, so rackEnumText returns no null here.
void registerRackParamNames() {
    for (int i = 0; i < kNumRackEnumTexts; ++i) loadParamNames(rackEnumText(i));
}

}  // namespace tobrace
