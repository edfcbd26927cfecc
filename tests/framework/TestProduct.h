#pragma once
// A small product for the framework editor's tests and benchmarks: a plug-in object on the JSON
// state layer with one parameter of each kind the editor treats apart, tag names of its own
// (the framework tags and kGUIFrame among them), the rack's settings schema in a store below a
// temporary home, a temporary default-state file, a settings hook that ends in the editor's UI
// settings, and a state document that carries the editor's window state.
//
// TestProduct bundles everything a test needs: the temporary home (made first, so the stores
// read and write there), a host, the plug-in object that owns its TestEditor, and a test clock
// for the idle cycle.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ParamNameRegistry.h"
#include "core/PlugBaseJSON.h"
#include "core/QorGlobalPreferences.h"
#include "framework/QorEd.h"
#include "platform/Clock.h"
#include "support/FakeHost.h"
#include "support/TestEnvironment.h"

class MIDIMap;

namespace qoredtest {

// Semitone: integer 0..24 (kind 4), default 12. Coarse: -24..24 in steps of 6 (kind 5).
// Octave: -48..48 in steps of 12 (kind 7). Switch: two-state Off/On, default Off.
// Level: linear 0..1, default 0.5.
enum : VstInt32 { kSemitone, kCoarse, kOctave, kSwitch, kLevel, kNumTestParams };

// The product's kGUIFrame (the rack's number).
inline constexpr std::int32_t kTestGUIFrame = 3531;

// The settings key of the test product (its settings, its MIDI map).
inline constexpr const char* kTestKeyPath = "SOFTWARE\\Qorvane\\QorEdTest";

// The product's tag names: its parameters, then the framework tags.
const ParamNameRegistry& testTagNames();
// The product's MIDI map (parameters 0..kNumTestParams-1), created on first use, never loaded.
MIDIMap* testMidiMap();
// What the framework editor is told of the product.
QorEdProduct testProductDescription();
// The rack's settings schema text.
std::string_view rackDefaults();

// The framework editor with a few recording seams; every override also does what QorEd does.
class TestEditor : public QorEd {
public:
    TestEditor(PlugBase* plug, const QorEdProduct& product) : QorEd(plug, product) {}

    // Shown values in the order they were shown (while recordShows is set).
    void showParameterValue(std::int32_t tag, float value) override;
    std::vector<std::pair<std::int32_t, float>> shown() const;
    void clearShown();
    std::atomic<bool> recordShows{true};

    // Calls of restoreSnapshot (isPresetEntry, redo).
    void restoreSnapshot(bool isPresetEntry, bool redo) override;
    std::vector<std::pair<bool, bool>> restored;

    // When set, stands in for the layout resource: open's build adds these views to the frame,
    // then runs afterBuild and finishBuild as a built layout does. Unset: the layout resource.
    std::function<void(TestEditor&, CFrame&)> buildViews;
    void loadLayoutResource(const char* name) override;

    using QorEd::abSlotMask;
    using QorEd::appliedUiMode;
    using QorEd::applyingState;
    using QorEd::closed;
    using QorEd::contextMenu;
    using QorEd::currentPresetIndex;
    using QorEd::currentPresetMenu;
    using QorEd::editInProgress;
    using QorEd::flushValueCache;
    using QorEd::freeHeight;
    using QorEd::freeWidth;
    using QorEd::helpBarShown;
    using QorEd::hideMouseDirty;
    using QorEd::layoutDirty;
    using QorEd::learnArmedTag;
    using QorEd::openGLMode;
    using QorEd::presetMenu;
    using QorEd::presetMenuDirty;
    using QorEd::programNameDirty;
    using QorEd::redoSnapshots;
    using QorEd::setupShown;
    using QorEd::sizeDirty;
    using QorEd::tooltipStartTick;
    using QorEd::uiMode;
    using QorEd::undoSnapshots;
    using QorEd::userZoom;
    using QorEd::wheelDirty;
    using VGEditor::controls;
    using VGEditor::rect;

private:
    mutable std::mutex shownLock;
    std::vector<std::pair<std::int32_t, float>> shown_;
};

class TestPlug;

// Holds the parameter table the plug-in object writes its normalised defaults into; a base of
// the plug-in object so that the table exists before it.
struct TestParamTable {
    TestParamTable();
    std::vector<ParamInfo> table;
};

class TestPlug : private TestParamTable, public PlugBaseJSON {
public:
    // `defaultStatePath`: the default-state file (in a temporary folder).
    explicit TestPlug(std::string defaultStatePath);
    ~TestPlug() override;

    void processBody(float**, float**, VstInt32, float) override {}
    void processDoubleBody(double**, double**, VstInt32, double) override {}
    bool getProductString(char* text, std::size_t size) override;

    const ParamNameRegistry& paramNames() const override { return testTagNames(); }
    GlobalPreferences* getGlobalPreferences() override { return prefs.get(); }
    const char* getDefaultStatePath() override { return defaultStatePath.c_str(); }
    // Counts the reads, then hands the UI settings to the editor.
    void readPreferences() override;

    // The editor's window state goes last into the document and is read last from it.
    JsonPtr makeStateJson(bool isPreset) override;
    JsonPtr parseState(std::string_view text, bool isPreset) override;

    QorEd* qorEd() const;
    QorGlobalPreferences& settings() { return *prefs; }
    std::atomic<int> preferenceReads{0};
    // Runs at the start of every settings read.
    std::function<void()> onReadPreferences;
    // Runs in every model tick.
    void onTimerTick() override;
    std::function<void()> onTick;

    using PlugBaseJSON::allocateABSlots;

private:
    std::unique_ptr<QorGlobalPreferences> prefs;
    std::string defaultStatePath;
};

class TestProduct {
public:
    // `beforeEditor` runs once the home, host and plug-in object exist, before the editor is
    // made (settings its construction reads).
    explicit TestProduct(const std::function<void(TestProduct&)>& beforeEditor = {});
    ~TestProduct();
    TestProduct(const TestProduct&) = delete;
    TestProduct& operator=(const TestProduct&) = delete;

    // Opens the editor without a parent window (an offscreen frame).
    bool open() { return editor->open(nullptr); }
    // Opens it with these views standing in for the layout (see TestEditor::buildViews).
    bool openWith(std::function<void(TestEditor&, CFrame&)> views);
    // One idle cycle a frame period later (34 ms: 30 cycles a second pass the rate limit).
    void idleCycle();
    // Advances the clock by `ms` and runs one idle cycle.
    void idleAfter(std::uint64_t ms);

    testsupport::IsolatedHome home;
    testsupport::FakeHost host;
    platform::TestClock clock{1000000};
    std::unique_ptr<TestPlug> plug;
    TestEditor* editor = nullptr;  // owned by plug
};

}  // namespace qoredtest
