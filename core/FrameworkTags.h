#pragma once
// The control tags of the editor framework's own controls. Both products use the same numbers;
// the products' tags follow from 3525 on.

#include <cstdint>

enum FrameworkTag : std::int32_t {
    kGUISetup = 3500,
    kGUIMode = 3501,
    kGUIAbout = 3502,
    kGUISetupPage = 3503,
    kGUIPrefsChange = 3504,
    kGUIUIPrefsChange = 3505,
    kGUIResize = 3506,
    kGUIResizeY = 3507,
    kGUIUndo = 3508,
    kGUIRedo = 3509,
    kGUIMIDILearn = 3510,
    kGUIPresetPage = 3511,
    kGUIABMenu = 3512,
    kGUIABMenuAlt = 3513,
    kGUICopyTo = 3514,
    kGUIPresetMenu = 3515,
    kDefaultPresetFolderMenu = 3516,
    kGUIPresetPrev = 3517,
    kGUIPresetNext = 3518,
    kGUIPresetName = 3519,
    kGUISave = 3520,
    kGUILoad = 3521,
    kGUIDisableTooltips = 3522,
    kGUITooltips = 3523,
    kHideTooltips = 3524,
};
