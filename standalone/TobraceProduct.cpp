// The rack product's standalone program.

#include "device/Plug.h"
#include "platform/Resources.h"
#include "standalone/ProductDescription.h"
#include "standalone/StandaloneMIDI.h"

const platform::ResourceTable& tobraceResources();

namespace standalone {

namespace {

AudioEffectX* makeTobracePlug(audioMasterCallback hostCallback) {
    // The plug finds its layouts, lists and defaults among the module's resources.
    if (!platform::moduleResources()) platform::setModuleResources(&tobraceResources());
    try {
        return new tobrace::Plug(hostCallback);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

const ProductDescription& tobraceProduct() {
    static const ProductDescription description{
        .title = "Tobrace",
        .windowClass = "TOBRACE",
        .programName = "Tobrace-StandaloneMIDI",
        .settingsKey = "SOFTWARE\\Qorvane\\Tobrace",
        .aboutTitle = "About Tobrace",
        .aboutVersion = "Tobrace Version 1.02",
        .aboutRights = "Copyright (C) Qorvane",
        .midiSetupTitle = "Tobrace MIDI Setup",
        .createPlug = &makeTobracePlug,
    };
    return description;
}

}  // namespace standalone
