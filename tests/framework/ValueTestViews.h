#pragma once
// Views and a member peer for the tests of the framework editor's value handling, idle cycle and
// MIDI learn.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestProduct.h"
#include "core/QorGlobalPreferences.h"
#include "device/MIDIMap.h"
#include "faces/iControl.h"
#include "faces/nCanMIDILearn.h"
#include "framework/QorEd.h"
#include "kit/gui/COnOffButton.h"
#include "kit/gui/CView.h"

namespace qoredtest {

using Build = std::function<void(TestEditor&, CFrame&)>;

// Opens the editor with the views `build` adds, runs the first cycle (the full refresh) and
// forgets what it showed.
template <class Product>
void openWith(Product& product, Build build) {
    product.editor->buildViews = std::move(build);
    ASSERT_TRUE(product.editor->open(nullptr));
    product.idleCycle();
    product.editor->clearShown();
}

// A button of a device parameter that shows the learn highlight.
class LearnButton : public COnOffButton, public nCanMIDILearn {
public:
    LearnButton(const CRect& size, CControlListener* listener, std::int32_t tag)
        : COnOffButton(size, listener, tag, nullptr) {}
};

// A view that is no kit control but carries a tag (the editor reaches it through a wrapper) and
// shows the learn highlight.
class LearnLabel : public CView, public iControl, public nCanMIDILearn {
public:
    LearnLabel(const CRect& size, std::int32_t tagOfLabel) : CView(size) { tag = tagOfLabel; }
};

// Reaches the framework editor's members that the test editor does not publish.
struct QorEdPeer : QorEd {
    static std::atomic<float>& wheel(QorEd& e) { return e.*(&QorEdPeer::wheelSensitivity); }
    static std::vector<nCanMIDILearn*>& learning(QorEd& e) {
        return e.*(&QorEdPeer::learnControls);
    }
    static PrefControlListener& preferenceListenerOf(QorEd& e) {
        return e.*(&QorEdPeer::preferenceListener);
    }
    static std::int32_t mode(QorEd& e) { return e.*(&QorEdPeer::learnMenuMode); }
    static std::int32_t lastMenuTag(QorEd& e) { return e.*(&QorEdPeer::menuTag); }
    static void chooseLearnEntry(QorEd& e, float entry) {
        (e.*(&QorEdPeer::midiLearnMenuChosen))(entry);
    }
    static std::int32_t preferenceIndexOf(const QorEd& e, std::int32_t tag) {
        return (e.*(&QorEdPeer::preferenceIndex))(tag);
    }
    // The preference cache as the UI settings size it (one entry per setting, once); nothing when
    // it is sized already.
    static void sizePreferenceCache(QorEd& e, std::int32_t count) {
        if ((e.*(&QorEdPeer::preferenceCount)).load() > 0 || count <= 0) return;
        const auto n = static_cast<std::size_t>(count);
        e.*(&QorEdPeer::preferenceCache) = std::make_unique<std::atomic<float>[]>(n);
        e.*(&QorEdPeer::preferenceDirty) =
            std::make_unique<std::atomic<std::uint32_t>[]>((n + 31) / 32);
        (e.*(&QorEdPeer::preferenceCount)).store(count, std::memory_order_release);
    }
    static bool preferenceDirtyBit(QorEd& e, std::int32_t n) {
        if (n < 0 || n >= (e.*(&QorEdPeer::preferenceCount)).load()) return false;
        const auto word = (e.*(&QorEdPeer::preferenceDirty))[std::size_t(n) / 32].load();
        return (word >> (std::uint32_t(n) % 32)) & 1u;
    }
    static float preferenceCached(QorEd& e, std::int32_t n) {
        return (e.*(&QorEdPeer::preferenceCache))[std::size_t(n)].load();
    }
};

// A settings schema with one setting of each data type, a setting without a value and the
// help-bar switch, for what the rack's schema lacks.
inline constexpr const char* kSchemaKeyPath = "SOFTWARE\\Qorvane\\QorEdSchemaTest";
inline constexpr const char* kSchemaText = R"({
  "Count": {"value": 100, "datatype": 0, "values": [1, 5000], "unit": "ms"},
  "Steps": {"value": 3, "datatype": 0, "values": [0, 10]},
  "Gain": {"value": 1.5, "datatype": 1, "values": [-12.0, 12.0], "unit": "dB", "precision": 2},
  "Ratio": {"value": 2.0, "datatype": 1, "values": [1.0, 8.0], "law": 1},
  "Mode": {"value": "Auto", "datatype": 2, "values": ["Off", "On", "Auto"]},
  "Pairs": {"value": [1, 2], "datatype": 3},
  "Unset": {"datatype": 0, "values": [0, 9]},
  "mouseover help": {"value": "On", "datatype": 2, "values": ["Off", "On"]}
})";

// The test product's plug-in object over that schema.
class SchemaPlug : public TestPlug {
public:
    explicit SchemaPlug(std::string defaultStatePath)
        : TestPlug(std::move(defaultStatePath)), schemaPrefs(kSchemaKeyPath) {
        schemaPrefs.initValues(kSchemaText);
    }
    // The editor goes while the store it reads still exists.
    ~SchemaPlug() override { setEditor(nullptr); }
    GlobalPreferences* getGlobalPreferences() override { return &schemaPrefs; }
    QorGlobalPreferences schemaPrefs;
};

// A test editor that records what the help bar asks for.
class HelpBarEditor : public TestEditor {
public:
    using TestEditor::TestEditor;
    void getTooltipText(std::int32_t tag, std::int32_t tag2) override {
        tooltipRequests.emplace_back(tag, tag2);
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> tooltipRequests;
};

// The test product over the schema above; `description` says what the editor knows of it.
struct SchemaProduct {
    explicit SchemaProduct(QorEdProduct description = testProductDescription()) {
        platform::setClockForTesting(&clock);
        plug = std::make_unique<SchemaPlug>(home.dir().file("defaults/Schema.json"));
        host.attach(plug->getAeffect());
        editor = new HelpBarEditor(plug.get(), description);
        if (plug->getEditor() != editor) plug->setEditor(editor);
    }
    ~SchemaProduct() {
        plug.reset();
        platform::setClockForTesting(nullptr);
    }
    SchemaProduct(const SchemaProduct&) = delete;
    SchemaProduct& operator=(const SchemaProduct&) = delete;

    void idleCycle() {
        clock.advance(34);
        editor->idle();
    }

    testsupport::IsolatedHome home;
    testsupport::FakeHost host;
    platform::TestClock clock{1000000};
    std::unique_ptr<SchemaPlug> plug;
    HelpBarEditor* editor = nullptr;  // owned by plug
};

// The test product's map is the process's: tests leave it with no controller mapped and no learn
// armed (the cleared table is saved in the test's own home).
inline void resetTestMidiMap() {
    for (std::int32_t id = 0; id < kNumTestParams; ++id) testMidiMap()->unlearn(id);
    testMidiMap()->setLearnTarget(-1);
}

// The position of a setting in a store's schema (-1 when it has none).
inline std::int32_t settingPosition(const GlobalPreferences& prefs, const char* name) {
    for (std::int32_t n = 0; n < prefs.getNumSettings(); ++n)
        if (const char* s = prefs.getSettingName(n); s && std::string(s) == name) return n;
    return -1;
}

}  // namespace qoredtest
