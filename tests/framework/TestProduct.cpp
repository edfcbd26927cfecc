/*
 * Builds a small product around the framework editor, with five parameters, a tag list, a MIDI map
 * and a fake host, for tests to drive by hand. TestProduct sets the clock first, then makes the
 * plug-in object and attaches it to the host, and creates the editor last; the plug-in object owns
 * that editor and deletes it. The editor passes its calls on to the base and records shown values
 * and restored snapshots on the way. Time moves only when a test advances the clock, and each idle
 * helper runs one editor cycle.
 */
#include "TestProduct.h"

#include "device/MIDIMap.h"
#include "platform/Resources.h"

const platform::ResourceTable& tobraceResources();

namespace qoredtest {

namespace {

// Numbered like the body of a C enum: a name without a number is one more than the name before it,
// so kTpLevel is 4. The GUI tags start again at 3500.
constexpr const char* kTagNameText =
    "kTpSemitone=0,kTpCoarse,kTpOctave,kTpSwitch,kTpLevel,"
    "kGUISetup=3500,kGUIMode,kGUIAbout,kGUISetupPage,kGUIPrefsChange,kGUIUIPrefsChange,"
    "kGUIResize,kGUIResizeY,kGUIUndo,kGUIRedo,kGUIMIDILearn,kGUIPresetPage,kGUIABMenu,"
    "kGUIABMenuAlt,kGUICopyTo,kGUIPresetMenu,kDefaultPresetFolderMenu,kGUIPresetPrev,"
    "kGUIPresetNext,kGUIPresetName,kGUISave,kGUILoad,kGUIDisableTooltips,kGUITooltips,"
    "kHideTooltips,kGUIFrame=3531";

}  // namespace

// Built at the first call and never freed, so pointers to it stay good until the process ends.
const ParamNameRegistry& testTagNames() {
    static ParamNameRegistry* names = [] {
        auto* registry = new ParamNameRegistry;  // kept for the process, as product tables are
        registry->load(kTagNameText);
        return registry;
    }();
    return *names;
}

// One map for all products of the process. A learn target set through one editor is seen by the
// others and stays until it is reset.
MIDIMap* testMidiMap() {
    static MIDIMap map(kTestKeyPath, kNumTestParams);
    return &map;
}

QorEdProduct testProductDescription() {
    QorEdProduct product;
    product.numParams = kNumTestParams;
    product.names = &testTagNames();
    product.midiMap = &testMidiMap;
    return product;
}

std::string_view rackDefaults() {
    const platform::ResourceView r = platform::findResource(tobraceResources(), "DEFAULTS", "json");
    return {reinterpret_cast<const char*>(r.data), r.size};
}

// ---- TestEditor
// ----------------------------------------------------------------------------------

void TestEditor::showParameterValue(std::int32_t tag, float value) {
    // The value is recorded before the base shows it. The lock covers only the record, so it is
    // not held while the base works on the controls.
    if (recordShows.load()) {
        std::lock_guard guard(shownLock);
        shown_.emplace_back(tag, value);
    }
    QorEd::showParameterValue(tag, value);
}

// Returns a copy made under the lock, so the caller can compare it while more values are being
// recorded.
std::vector<std::pair<std::int32_t, float>> TestEditor::shown() const {
    std::lock_guard guard(shownLock);
    return shown_;
}

void TestEditor::clearShown() {
    std::lock_guard guard(shownLock);
    shown_.clear();
}

void TestEditor::restoreSnapshot(bool isPresetEntry, bool redo) {
    restored.emplace_back(isPresetEntry, redo);
    QorEd::restoreSnapshot(isPresetEntry, redo);
}

void TestEditor::loadLayoutResource(const char* name) {
    if (!buildViews) {
        QorEd::loadLayoutResource(name);
        return;
    }
    // With a builder set, no layout resource is loaded. The two closing steps of the build still
    // run, even if there is no frame to fill.
    if (frame) buildViews(*this, *frame);
    afterBuild();
    finishBuild();
}

// ---- TestPlug
// ------------------------------------------------------------------------------------

TestParamTable::TestParamTable() {
    // name, unit, default, min, max, kind, normalised (filled in), group
    table = {{"Semitone", "", 12, 0, 24, kCurveInteger, 0, 0},
             {"Coarse", "", 0, -24, 24, kCurveIntegerSteps6, 0, 0},
             {"Octave", "", 0, -48, 48, kCurveIntegerSteps12, 0, 0},
             {"Switch", "Off/On", 0, 0, 1, kCurveTwoState, 0, 0},
             {"Level", "", 0.5f, 0, 1, kCurveLinear, 0, 0}};
}

// PlugBaseJSON is given a pointer into the table, so TestParamTable has to be constructed and
// filled before it.
TestPlug::TestPlug(std::string defaultStatePath)
    : PlugBaseJSON(testsupport::FakeHost::callback, kNumTestParams,
                   fourCharCode('Q', 'E', 'T', 'P'), table.data(), kNumTestParams),
      prefs(std::make_unique<QorGlobalPreferences>(kTestKeyPath)),
      defaultStatePath(std::move(defaultStatePath)) {
    prefs->initValues(rackDefaults());
}

TestPlug::~TestPlug() {
    // The editor goes first: its destructor still reaches this object.
    setEditor(nullptr);
}

bool TestPlug::getProductString(char* text, std::size_t size) {
    vstCopyText(text, size, "QorEdTest");
    return true;
}

void TestPlug::readPreferences() {
    // Counted before the hook runs, and the hook runs before the editor applies its settings, so a
    // test looks in at the start of the read.
    ++preferenceReads;
    if (onReadPreferences) onReadPreferences();
    if (QorEd* ed = qorEd()) ed->applyUiPreferences();
}

void TestPlug::onTimerTick() {
    PlugBaseJSON::onTimerTick();
    if (onTick) onTick();
}

JsonPtr TestPlug::makeStateJson(bool isPreset) {
    JsonPtr root = PlugBaseJSON::makeStateJson(isPreset);
    // The editor adds its part to the tree the base has made; without an editor or a tree the base
    // result goes back unchanged. parseState mirrors this when reading.
    if (QorEd* ed = qorEd(); ed && root) ed->writeUiState(root.get());
    return root;
}

JsonPtr TestPlug::parseState(std::string_view text, bool isPreset) {
    JsonPtr tree = PlugBaseJSON::parseState(text, isPreset);
    if (QorEd* ed = qorEd(); ed && tree) ed->readUiState(tree.get());
    return tree;
}

// Null while no editor is set, as during construction and after the destructor has removed it, so
// each caller tests the result.
QorEd* TestPlug::qorEd() const {
    return dynamic_cast<QorEd*>(getEditor());
}

// ---- TestProduct
// ---------------------------------------------------------------------------------

TestProduct::TestProduct(const std::function<void(TestProduct&)>& beforeEditor) {
    platform::setClockForTesting(&clock);
    plug = std::make_unique<TestPlug>(home.dir().file("defaults/QorEdTest.json"));
    host.attach(plug->getAeffect());
    if (beforeEditor) beforeEditor(*this);
    editor = new TestEditor(plug.get(), testProductDescription());
    // The editor base hands itself to the plug-in object; make sure it did (never twice: the
    // object deletes the editor it replaces).
    if (plug->getEditor() != editor) plug->setEditor(editor);
}

TestProduct::~TestProduct() {
    // Deletes the editor too, so the editor pointer is dead from here on. The test clock is taken
    // away only after both are gone.
    plug.reset();
    platform::setClockForTesting(nullptr);
}

bool TestProduct::openWith(std::function<void(TestEditor&, CFrame&)> views) {
    // The builder is kept, so later opens of this editor build the same views again.
    editor->buildViews = std::move(views);
    return editor->open(nullptr);
}

void TestProduct::idleCycle() {
    idleAfter(34);
}

void TestProduct::idleAfter(std::uint64_t ms) {
    // The clock moves first, so the cycle already sees the time as passed.
    clock.advance(ms);
    editor->idle();
}

}  // namespace qoredtest
