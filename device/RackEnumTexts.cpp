// The rack's identifier texts. The device-parameter texts are written from the table's
// identifiers, the insert-effect texts from the algorithms' parameter counts; the control tags
// are listed here, a "#" standing for the part or layer number 1-16 of a run of 16 tags.

#include <string>

#include "core/ParamNameRegistry.h"
#include "device/RackParams.h"

namespace tobrace {
namespace {

// Control tags from kGUISetup (3500) to kGUISaveDefaultSound (3847); 3845 is not used.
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
    "kGUISaveDefaultPerf=3846",
    "kGUISaveDefaultSound",
};

// Appends one token: the name, with "=id" when it starts a text or follows a gap.
void appendToken(std::string& text, const std::string& name, std::int32_t id, bool explicitId) {
    // The comma goes in front of each token but the first, so a text neither starts nor ends with
    // one and pieces such as ",kNumParams" can be added behind it.
    if (!text.empty()) text += ',';
    text += name;
    // A token without a number takes the one after its predecessor, as in a C enum: after
    // "kGUISetup=3500", kGUIMode is 3501.
    if (explicitId) text += '=' + std::to_string(id);
}

std::string deviceParamText(std::int32_t first, std::int32_t last) {
    std::string text;
    // Both ends are included, and only the first id is written out. For ids 25 to 27 the text has
    // the form "a=25,b,c", so each id in the range must supply exactly one name, or all later
    // names slip by one.
    for (std::int32_t id = first; id <= last; ++id)
        appendToken(text, rackParamIdentifier(id), id, id == first);
    return text;
}

std::string controlTagText() {
    std::string text;
    // The order of the table is what gives the tags their numbers. Adding or removing an entry
    // moves each tag behind it, up to the next entry with its own "=id".
    for (const char* token : kControlTagTokens) {
        const std::string name = token;
        const std::size_t hash = name.find('#');
        if (hash == std::string::npos) {
            // Entries that carry "=id" already have it inside the name, so the id argument is an
            // unused 0.
            appendToken(text, name, 0, false);
            continue;
        }
        // A run takes 16 consecutive numbers before the next token starts, so all the Mute tags
        // precede the first Solo tag. The 65 entries ahead of "kPart#Mute" use 3500 to 3564, so
        // kPart1Mute is 3565 and kPart16Mute 3580; five such runs later kLayer1Name arrives at
        // 3645, the value in RackDumpIds.h.
        for (std::int32_t n = 1; n <= 16; ++n)
            appendToken(text, name.substr(0, hash) + std::to_string(n) + name.substr(hash + 1), 0,
                        false);
    }
    return text;
}

// "<prefix><a>Param<p>" for every parameter p of every algorithm a (both 1-based).
std::string insertFXText(const char* prefix, std::int32_t first) {
    // The numbering runs on from one algorithm to the next without a gap. If the first had 3
    // parameters, Param1 of the second would be first + 3, so changing one count moves the ids of
    // all later algorithms. Only the token that finds the text empty writes its id.
    std::string text;
    for (std::int32_t a = 0; a < kNumInsertFXAlgorithms; ++a)
        for (std::int32_t p = 0; p < kInsertFXParamCounts[static_cast<std::size_t>(a)]; ++p)
            appendToken(text, prefix + std::to_string(a + 1) + "Param" + std::to_string(p + 1),
                        first, text.empty());
    return text;
}

// Builds all the texts in its constructor and owns the strings, so pointers into them last as long
// as the object. The slots are filled by fixed index, 0 to 7, so the array must have at least
// eight.
struct RackEnumTexts {
    std::string texts[kNumRackEnumTexts];

    RackEnumTexts() {
        // The layer index counts from 0, so 6 is the seventh layer. With 112 parameters a layer
        // from 1281 on, layer 7 starts at 1281 + 6 * 112 = 1953 and layer 13 at 2625.
        const std::int32_t layers7 = kLayerParams.idOf(6, 0);
        const std::int32_t layers13 = kLayerParams.idOf(12, 0);
        // Texts 0 to 4 split the device parameters into adjoining ranges. Each ends one id before
        // the next begins, so that no id is left out or named twice.
        texts[0] = deviceParamText(0, kDrumKeyParams.first - 1);
        texts[1] = deviceParamText(kDrumKeyParams.first, kLayerParams.first - 1);
        texts[2] = deviceParamText(kLayerParams.first, layers7 - 1);
        texts[3] = deviceParamText(layers7, layers13 - 1);
        // This range ends at kNumParams - 1, so the added name without a number receives the value
        // kNumParams itself.
        texts[4] = deviceParamText(layers13, kNumParams - 1) + ",kNumParams";
        texts[5] = controlTagText();
        texts[6] = insertFXText("kIFXAlgo", kIFXAlgo1Param1);
        // kGUIKey0 has no number and therefore takes the id right after the last sound effect
        // parameter. The two names behind it do not follow on, so they state their values.
        texts[7] = insertFXText("kSIFXAlgo", kSIFXAlgo1Param1) +
                   ",kGUIKey0,kDrumKey1PatchName=" + std::to_string(kDrumKey1PatchName) +
                   ",kNumPrograms=" + std::to_string(kNumPrograms);
    }
};

const RackEnumTexts& rackEnumTexts() {
    // Built on the first call and kept for the rest of the run; the language makes this
    // initialization happen once even with several threads calling.
    static const RackEnumTexts texts;
    return texts;
}

}  // namespace

const char* rackEnumText(int index) {
    // An index out of range gives a null pointer, which a caller has to test for. Otherwise the
    // text belongs to the static object and must not be freed.
    if (index < 0 || index >= kNumRackEnumTexts) return nullptr;
    return rackEnumTexts().texts[index].c_str();
}

void registerRackParamNames() {
    // The bound is the same as in rackEnumText, so no null pointer reaches loadParamNames from
    // here.
    for (int i = 0; i < kNumRackEnumTexts; ++i) loadParamNames(rackEnumText(i));
}

}  // namespace tobrace
