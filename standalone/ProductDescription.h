#pragma once
// What tells one standalone program from the other: its texts and the plug-in object it runs.
// The program code is shared; each product passes its own description.

#include <string_view>

#include "kit/vst2/AEffect.h"
#include "platform/Resources.h"

class AudioEffectX;

namespace standalone {

// Makes the product's plug-in object bound to the host callback; null when it cannot be made.
// The caller drives it through its record and ends it with effClose (which deletes it).
using PlugFactory = AudioEffectX* (*)(audioMasterCallback hostCallback);

struct ProductDescription {
    std::string_view title;        // main window title and product name: "Tobrace"
    std::string_view windowClass;  // the window's class: "TOBRACE"
    std::string_view programName;  // the executable's name: "Tobrace-StandaloneMIDI"
    // The product's key in the settings store under the current user ("defaultPorts" lives here).
    std::string_view settingsKey;
    std::string_view aboutTitle;      // "About Tobrace"
    std::string_view aboutVersion;    // "Tobrace Version 1.02"
    std::string_view aboutRights;     // "Copyright (C) Qorvane"
    std::string_view midiSetupTitle;  // "Tobrace MIDI Setup"
    PlugFactory createPlug = nullptr;
};

// The factory of a product whose plug is a PlugT and whose embedded resources `resources` gives:
// the module's resources are registered first (the plug finds its layouts, lists and defaults
// there); null when the plug cannot be made.
template <class PlugT, const platform::ResourceTable& (*resources)()>
AudioEffectX* makeProductPlug(audioMasterCallback hostCallback) {
    if (!platform::moduleResources()) platform::setModuleResources(&resources());
    try {
        return new PlugT(hostCallback);
    } catch (...) {
        return nullptr;
    }
}

// The rack product's program.
const ProductDescription& tobraceProduct();
// The keyboard product's program.
const ProductDescription& parluneProduct();

}  // namespace standalone
