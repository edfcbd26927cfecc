// The rack product's standalone program.

#include "rack/Plug.h"
#include "standalone/ProductDescription.h"

const platform::ResourceTable& tobraceResources();

namespace standalone {

// The description is built on the first call and every call returns that same object, so the
// reference outlives a host made from it and destroyed before static destruction, as
// StandaloneMIDI needs for the reference it keeps.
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
        .createPlug = &makeProductPlug<tobrace::Plug, &tobraceResources>,
    };
    return description;
}

}  // namespace standalone
