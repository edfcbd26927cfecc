// The keyboard product's standalone program.

#include "keyboard/ParlunePlug.h"
#include "standalone/ProductDescription.h"

// Gives the shared program code the keyboard product's texts and a factory that registers these
// resources, unless some already are, before making the plug.
const platform::ResourceTable& parluneResources();

namespace standalone {

const ProductDescription& parluneProduct() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const ProductDescription description{
        .title = "Parlune",
        .windowClass = "PARLUNE",
        .programName = "Parlune-StandaloneMIDI",
        .settingsKey = "SOFTWARE\\Qorvane\\Parlune",
        .aboutTitle = "About Parlune",
        .aboutVersion = "Parlune Version 1.02",
        .aboutRights = "Copyright (C) Qorvane",
        .midiSetupTitle = "Parlune MIDI Setup",
        .createPlug = &makeProductPlug<parlune::Plug, &parluneResources>,
    };
    return description;
}

}  // namespace standalone
