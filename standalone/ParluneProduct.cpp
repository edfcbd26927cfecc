// The keyboard product's standalone program.

#include "keyboard/ParlunePlug.h"
#include "platform/Resources.h"
#include "standalone/ProductDescription.h"
#include "standalone/StandaloneMIDI.h"

const platform::ResourceTable& parluneResources();

namespace standalone {

namespace {

AudioEffectX* makeParlunePlug(audioMasterCallback hostCallback) {
    // The plug finds its layouts, lists and defaults among the module's resources.
    if (!platform::moduleResources()) platform::setModuleResources(&parluneResources());
    try {
        return new parlune::Plug(hostCallback);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

const ProductDescription& parluneProduct() {
    static const ProductDescription description{
        .title = "Parlune",
        .windowClass = "PARLUNE",
        .programName = "Parlune-StandaloneMIDI",
        .settingsKey = "SOFTWARE\\Qorvane\\Parlune",
        .aboutTitle = "About Parlune",
        .aboutVersion = "Parlune Version 1.02",
        .aboutRights = "Copyright (C) Qorvane",
        .midiSetupTitle = "Parlune MIDI Setup",
        .createPlug = &makeParlunePlug,
    };
    return description;
}

}  // namespace standalone
