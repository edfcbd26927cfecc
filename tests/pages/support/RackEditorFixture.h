#pragma once
// The rack's plug-in object with its real editor, opened offscreen on the product's layout
// ("ui" among the rack's resources): private settings, home and documents folders, scripted MIDI
// ports, a host, and a test clock for the editor's idle cycle. Every rack editor test builds on
// it; tests that need no window just leave it closed.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "device/Plug.h"
#include "editor/CDIB.h"
#include "kit/gui/CControl.h"
#include "pages/PlugEd.h"
#include "platform/Clock.h"
#include "support/ProductPlugTest.h"

const platform::ResourceTable& tobraceResources();

namespace pagestest {

inline constexpr plugtest::ProductTestTraits kRackEditorProduct{
    "Tobrace", QorGlobalPreferences::kTobraceKeyPath, &tobraceResources, &tobrace::midiMap};

// The id of a part-1 or layer-1 parameter in part or layer `index` (0-15) ...
constexpr std::int32_t partId(std::int32_t index, std::int32_t part1Id) {
    return part1Id + 50 * index;
}
constexpr std::int32_t layerId(std::int32_t index, std::int32_t layer1Id) {
    return layer1Id + 112 * index;
}
// ... and in part or layer number `n` (1-16).
constexpr std::int32_t part(std::int32_t n, std::int32_t part1Id) {
    return partId(n - 1, part1Id);
}
constexpr std::int32_t layer(std::int32_t n, std::int32_t layer1Id) {
    return layerId(n - 1, layer1Id);
}

// Hands `dump` to the plug as the host's SysEx event (any thread, as the host's process call).
void hostSysexEvent(tobrace::Plug& plug, SysexBytes& dump);

// The view as T; fails the test (and answers null) when it is another class or none.
template <typename T>
T* as(CView* view) {
    T* typed = dynamic_cast<T*>(view);
    EXPECT_NE(typed, nullptr);
    return typed;
}

class RackEditorTest : public plugtest::ProductPlugTest<kRackEditorProduct> {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs once the settings and folders exist, before the plug-in object and its editor are
    // made (settings their construction reads).
    virtual void beforeEditor() {}

    // The product's settings store.
    static QorGlobalPreferences& preferences() { return productPreferences(); }

    // Opens the editor without a parent window (an offscreen frame) and runs one idle cycle, so
    // the full refresh has laid the pages out. False when the layout did not build.
    bool open();
    // One idle cycle a frame period later (34 ms passes the idle's rate limit).
    void idleCycle();

    // The first control registered for the tag (null: none), and the same as T.
    CControl* firstControl(std::int32_t tag) const;
    template <typename T>
    T* firstControlAs(std::int32_t tag) const {
        return as<T>(firstControl(tag));
    }
    // The tag of the control under a frame point (-1: none), as the editor finds it.
    std::int32_t tagAt(int x, int y);

    // The frame drawn as it stands, written to $QV_LOG_DIR (else the temporary folder) as
    // `fileName`; answers the picture.
    std::unique_ptr<CDIB> picture(const std::string& fileName);

    platform::TestClock clock{1000000};
    std::unique_ptr<tobrace::Plug> plug;
    tobrace::PlugEd* editor = nullptr;  // owned by plug
};

}  // namespace pagestest
