// The rack editor's central handler turning control edits into device values: the mute, solo
// and link switches, part, layer and drum-key edits with what moves along with them, insert
// effects, the performance controllers and keys, the System parameters.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "device/InsertFX.h"
#include "editor/TrueTypeFont.h"
#include "faces/CTagUpdate.h"
#include "kit/gui/CFrame.h"
#include "rack/RackParamIds.h"
#include "rack/RackParams.h"
#include "tables/DrumKitTable.h"

namespace pagestest {
namespace {

using Access = tobrace::PlugEdTestAccess;
using namespace tobrace;  // the rack's ids

// Drum key row r (0-based) of a key-1 id.
constexpr std::int32_t keyRow(std::int32_t row, std::int32_t key1Id) {
    return key1Id + 6 * row;
}
constexpr std::int32_t kPerfBlock = kIFXAlgo1Param1;
constexpr std::int32_t kSoundBlock = kSIFXAlgo1Param1;

// What a case checks after the edit.
struct Check {
    enum Kind {
        kNormalised,  // the stored normalised value
        kPlain,       // the stored plain value
        kPlainOf,     // the normalised value that plain `value` of the id stands for
        kController,  // the last value the model sent for a controller tag
        kLinked,      // the id's link flag (value 0 or 1)
        kNoLinks,     // no link flag is set anywhere
        kNote,        // the MIDI the host gets: note `id` on (value 1) or off (0)
        kLinkMarks,   // whether the link marks are to be redrawn (value 0 or 1)
        kShown,       // the id's value waits in the editor's cache to be shown again
    };
    Kind kind;
    std::int32_t id;
    float value;
};

// Settings and selections before the edit, and what it does.
struct Setup {
    const char* linking = "UI Only";
    std::vector<std::int32_t> linked = {};
    std::vector<std::pair<std::int32_t, float>> start = {};  // normalised values
    std::vector<std::pair<std::int32_t, float>> startPlain = {};
    std::int32_t focusPart = -1;
    std::int32_t focusLayer = -1;
    std::vector<std::int32_t> kitRows = {};       // selected rows of the drum-kit table
    bool gesture = false;                         // the edit comes inside the control's drag
    std::vector<std::int32_t> linkedInDrag = {};  // linked after the drag began
    std::vector<Check> expect = {};
    std::vector<std::int32_t> automated = {};  // every id the host heard an automation of
    bool anyAutomation = false;                // the model automates more: leave it unchecked
};

struct Case {
    const char* name;
    std::int32_t tag;
    float value;
    Setup s;
};

TrueTypeFont* tableFont() {
    return const_cast<TrueTypeFont*>(getTrueTypeFont("Montserrat-Bold"));
}

class EditorEditsTest : public RackEditorTest {
protected:
    void SetUp() override {
        RackEditorTest::SetUp();
        ASSERT_TRUE(open());
        kit = Access::drumKitTable(*editor);
        if (!kit) {
            // A layout without the kit page: the table the element builder would make.
            CFrame* frame = editor->getFrame();
            kit = new DrumKitTable(CRect(0, 0, 400, 300), frame, kGUIPerfEditKitTable, editor,
                                   editor, tableFont(), 0, 0, plug.get());
            frame->addView(kit);
            Access::drumKitTableRef(*editor) = kit;
            kit->setRowCount(64);
        }
    }

    void setLinking(const char* setting) {
        preferences().setString("Param Linking", setting);
        plug->readPreferences();
    }

    // Every id the host was told an automated value of, in order.
    std::vector<std::int32_t> automatedIds() const {
        std::vector<std::int32_t> ids;
        for (const testsupport::HostCall& call : host.calls())
            if (call.opcode == audioMasterAutomate) ids.push_back(call.index);
        return ids;
    }

    // The note messages the plug hands the host at its next process call: (status, note).
    std::vector<std::pair<int, int>> processedNotes() {
        host.takeProcessedEvents();
        plug->processReplacing(nullptr, nullptr, 0);
        std::vector<std::pair<int, int>> notes;
        for (const testsupport::RecordedEvent& e : host.takeProcessedEvents())
            if (e.type == kVstMidiType && (e.bytes[0] & 0xE0) == 0x80)
                notes.emplace_back(e.bytes[0] & 0xF0, e.bytes[1]);
        return notes;
    }

    bool anyLinkSet() const {
        for (std::int32_t id = 0; id < kNumParams; ++id)
            if (plug->isParamLinked(id)) return true;
        for (std::int32_t id = kLayer1Waveform; id <= kLayer16Waveform; ++id)
            if (plug->isParamLinked(id)) return true;
        return false;
    }

    void run(const Case& c) {
        SCOPED_TRACE(c.name);
        setLinking(c.s.linking);
        // The start values go in before the links, which would carry them along.
        plug->clearAllLinks();
        for (const auto& [id, v] : c.s.start) plug->setParameter(id, v);
        for (const auto& [id, v] : c.s.startPlain)
            plug->setParameter(id, plug->plainToNormalized(id, v));
        for (std::int32_t id : c.s.linked) plug->setParamLinked(id, true);
        editor->focusPartParam = c.s.focusPart;
        editor->focusLayerParam = c.s.focusLayer;
        kit->selectRow(-1);
        for (std::int32_t row : c.s.kitRows) kit->setRowSelected(row, true);
        // Whatever a gesture does not fill stays stale.
        editor->gestureStartValues.fill(0.0f);
        processedNotes();
        idleCycle();  // what the setup put in the value cache is shown
        plug->stateModified.store(0);
        editor->linkDisplayChanged.testAndClear();
        host.clear();

        CTagUpdate control(c.tag, c.value);
        if (c.s.gesture) editor->beginEdit(c.tag);
        for (std::int32_t id : c.s.linkedInDrag) plug->setParamLinked(id, true);
        editor->valueChanged(&control);
        if (c.s.gesture) editor->endEdit(c.tag);

        EXPECT_EQ(plug->stateModified.load(), 1);
        if (!c.s.anyAutomation) {
            std::vector<std::int32_t> automated = automatedIds();
            std::sort(automated.begin(), automated.end());
            std::vector<std::int32_t> expected = c.s.automated;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(automated, expected);
        }

        const auto notes = processedNotes();
        for (const Check& check : c.s.expect) {
            SCOPED_TRACE(check.id);
            switch (check.kind) {
                case Check::kNormalised:
                    EXPECT_NEAR(plug->getParameter(check.id), check.value, 0.01f);
                    break;
                case Check::kPlain:
                    EXPECT_FLOAT_EQ(plug->getParameterPlain(check.id), check.value);
                    break;
                case Check::kPlainOf:
                    EXPECT_FLOAT_EQ(plug->getParameter(check.id),
                                    plug->plainToNormalized(check.id, check.value));
                    break;
                case Check::kController:
                    EXPECT_EQ(plug->lastControllerValue(check.id),
                              static_cast<std::int32_t>(check.value));
                    break;
                case Check::kLinked:
                    EXPECT_EQ(plug->isParamLinked(check.id), check.value != 0.0f);
                    break;
                case Check::kNoLinks:
                    EXPECT_FALSE(anyLinkSet());
                    break;
                case Check::kLinkMarks:
                    EXPECT_EQ(editor->linkDisplayChanged.isSet(), check.value != 0.0f);
                    break;
                case Check::kShown:
                    EXPECT_TRUE(editor->isValueDirty(check.id));
                    break;
                case Check::kNote: {
                    const std::pair<int, int> note{check.value != 0.0f ? 0x90 : 0x80, check.id};
                    EXPECT_NE(std::find(notes.begin(), notes.end(), note), notes.end());
                    break;
                }
            }
        }
    }

    DrumKitTable* kit = nullptr;
};

TEST_F(EditorEditsTest, ControlEditsSetTheirParametersAndWhatIsLinkedToThem) {
    using C = Check;
    // The parameter kinds the cases rely on.
    ASSERT_EQ(plug->getParameterKind(kPart1GlideMode), kCurveInteger);
    ASSERT_TRUE(linksRelatively(kPart1Vol));
    ASSERT_TRUE(linksRelatively(kLayer1Vol));
    ASSERT_FALSE(linksRelatively(kLayer1KeyGroup));
    ASSERT_EQ(getInsertFXDisplayCode(9, 4), 14);  // a two-state kind
    ASSERT_EQ(getInsertFXDisplayCode(0, 4), 35);  // a value kind
    const std::int32_t perfButton = insertFXParamId(kPerfBlock, 9, 4);
    const std::int32_t perfValue = insertFXParamId(kPerfBlock, 0, 4);
    const std::int32_t soundButton = insertFXParamId(kSoundBlock, 9, 4);
    const std::int32_t soundValue = insertFXParamId(kSoundBlock, 0, 4);

    const std::int32_t p1Vol = part(1, kPart1Vol), p2Vol = part(2, kPart1Vol),
                       p5Vol = part(5, kPart1Vol);
    const std::int32_t p1Glide = part(1, kPart1GlideMode), p3Glide = part(3, kPart1GlideMode);
    const std::int32_t fxBusRow2 = keyRow(2, kDrumKey1FXBus), fxBusRow7 = keyRow(7, kDrumKey1FXBus),
                       fxBusRow4 = keyRow(4, kDrumKey1FXBus);
    const std::int32_t volRow2 = keyRow(2, kDrumKey1Vol), volRow7 = keyRow(7, kDrumKey1Vol);

    const Case cases[] = {
        // Mute and solo set the enable switch: 2 muted, 3 solo, 1 on again.
        {"solo part 3",
         kPart1Solo + 2,
         1.0f,
         {.expect = {{C::kPlain, part(3, kPart1Enable), 3}}, .automated = {part(3, kPart1Enable)}}},
        {"solo part 3 released",
         kPart1Solo + 2,
         0.0f,
         {.expect = {{C::kPlain, part(3, kPart1Enable), 1}}, .automated = {part(3, kPart1Enable)}}},
        {"mute part 16",
         kPart16Mute,
         1.0f,
         {.expect = {{C::kPlain, part(16, kPart1Enable), 2}},
          .automated = {part(16, kPart1Enable)}}},
        {"unmute part 1",
         kPart1Mute,
         0.0f,
         {.startPlain = {{part(1, kPart1Enable), 2}},
          .expect = {{C::kPlain, part(1, kPart1Enable), 1}},
          .automated = {part(1, kPart1Enable)}}},
        {"mute layer 2",
         kLayer1Mute + 1,
         1.0f,
         {.expect = {{C::kPlain, layer(2, kLayer1Enable), 2}},
          .automated = {layer(2, kLayer1Enable)}}},
        {"solo layer 16",
         kLayer16Solo,
         1.0f,
         {.expect = {{C::kPlain, layer(16, kLayer1Enable), 3}},
          .automated = {layer(16, kLayer1Enable)}}},
        {"layer 16 solo released",
         kLayer16Solo,
         0.0f,
         {.expect = {{C::kPlain, layer(16, kLayer1Enable), 1}},
          .automated = {layer(16, kLayer1Enable)}}},
        // The enable column of the part table: on or off, never spread.
        {"part 4 enabled",
         part(4, kPart1Enable),
         1.0f,
         {.linked = {part(4, kPart1Enable), part(5, kPart1Enable)},
          .startPlain = {{part(5, kPart1Enable), 2}},
          .expect = {{C::kPlain, part(4, kPart1Enable), 1}, {C::kPlain, part(5, kPart1Enable), 2}},
          .automated = {part(4, kPart1Enable)}}},
        {"part 4 disabled",
         part(4, kPart1Enable),
         0.0f,
         {.expect = {{C::kPlain, part(4, kPart1Enable), 0}}, .automated = {part(4, kPart1Enable)}}},

        // Linked volume of parts 1, 2 and 5: relative from the drag's start values.
        {"linked volume dragged, UI Only",
         p2Vol,
         0.6f,
         {.linked = {p1Vol, p2Vol, p5Vol},
          .start = {{p1Vol, 0.4f}, {p2Vol, 0.4f}, {p5Vol, 0.9f}},
          .gesture = true,
          .expect = {{C::kNormalised, p1Vol, 0.6f},
                     {C::kNormalised, p2Vol, 0.6f},
                     {C::kNormalised, p5Vol, 1.0f}},
          .automated = {p1Vol, p2Vol, p5Vol}}},
        {"linked volume from a menu, UI Only",
         p2Vol,
         0.6f,
         {.linked = {p1Vol, p2Vol, p5Vol},
          .start = {{p1Vol, 0.3f}, {p2Vol, 0.4f}, {p5Vol, 0.5f}},
          .expect = {{C::kNormalised, p1Vol, 0.5f},
                     {C::kNormalised, p2Vol, 0.6f},
                     {C::kNormalised, p5Vol, 0.7f}},
          .automated = {p1Vol, p2Vol, p5Vol}}},
        {"linked volume, part 5 linked during the drag",
         p2Vol,
         0.6f,
         {.linked = {p1Vol, p2Vol},
          .start = {{p1Vol, 0.3f}, {p2Vol, 0.4f}, {p5Vol, 0.5f}},
          .gesture = true,
          .linkedInDrag = {p5Vol},
          .expect = {{C::kNormalised, p1Vol, 0.5f}, {C::kNormalised, p5Vol, 0.7f}},
          .automated = {p1Vol, p2Vol, p5Vol}}},
        {"linked volume, UI+Automate: the model spreads, the host hears part 2",
         p2Vol,
         0.6f,
         {.linking = "UI+Automate",
          .linked = {p1Vol, p2Vol, p5Vol},
          .start = {{p1Vol, 0.4f}, {p2Vol, 0.4f}, {p5Vol, 0.9f}},
          .gesture = true,
          .expect = {{C::kNormalised, p1Vol, 0.6f},
                     {C::kNormalised, p2Vol, 0.6f},
                     {C::kNormalised, p5Vol, 0.6f}},
          .automated = {p2Vol}}},
        {"unlinked volume",
         p2Vol,
         0.6f,
         {.linked = {p1Vol, p5Vol},
          .start = {{p1Vol, 0.4f}, {p2Vol, 0.4f}, {p5Vol, 0.9f}},
          .expect = {{C::kNormalised, p1Vol, 0.4f}, {C::kNormalised, p5Vol, 0.9f}},
          .automated = {p2Vol}}},
        // An integer menu column: plain values, the same plain value for each linked part.
        {"linked glide mode",
         p1Glide,
         1.0f,
         {.linked = {p1Glide, p3Glide},
          .startPlain = {{p1Glide, 0}, {p3Glide, 0}},
          .expect = {{C::kPlain, p1Glide, 1}, {C::kPlain, p3Glide, 1}},
          .automated = {p1Glide, p3Glide}}},

        // Layers: every linked layer exactly once, whatever the sound's layer count.
        {"linked key group",
         layer(2, kLayer1KeyGroup),
         0.5f,
         {.linked = {layer(1, kLayer1KeyGroup), layer(2, kLayer1KeyGroup),
                     layer(9, kLayer1KeyGroup)},
          .startPlain = {{kSoundNumLayers, 2}},
          .expect = {{C::kNormalised, layer(1, kLayer1KeyGroup), 0.5f},
                     {C::kNormalised, layer(9, kLayer1KeyGroup), 0.5f}},
          .automated = {layer(1, kLayer1KeyGroup), layer(2, kLayer1KeyGroup),
                        layer(9, kLayer1KeyGroup)}}},
        {"linked layer volume from a menu",
         layer(1, kLayer1Vol),
         0.4f,
         {.linked = {layer(1, kLayer1Vol), layer(16, kLayer1Vol)},
          .start = {{layer(1, kLayer1Vol), 0.2f}, {layer(16, kLayer1Vol), 0.5f}},
          .expect = {{C::kNormalised, layer(1, kLayer1Vol), 0.4f},
                     {C::kNormalised, layer(16, kLayer1Vol), 0.7f}},
          .automated = {layer(1, kLayer1Vol), layer(16, kLayer1Vol)}}},
        {"linked layer volume dragged",
         layer(3, kLayer1Vol),
         0.4f,
         {.linked = {layer(1, kLayer1Vol), layer(3, kLayer1Vol)},
          .start = {{layer(1, kLayer1Vol), 0.9f}, {layer(3, kLayer1Vol), 0.2f}},
          .gesture = true,
          .expect = {{C::kNormalised, layer(1, kLayer1Vol), 1.0f}},
          .automated = {layer(1, kLayer1Vol), layer(3, kLayer1Vol)}}},
        {"linked filter mode",
         layer(4, kLayer1FilterMode),
         2.0f,
         {.linked = {layer(1, kLayer1FilterMode), layer(4, kLayer1FilterMode)},
          .startPlain = {{layer(1, kLayer1FilterMode), 0}, {layer(4, kLayer1FilterMode), 0}},
          .expect = {{C::kPlain, layer(1, kLayer1FilterMode), 2},
                     {C::kPlain, layer(4, kLayer1FilterMode), 2}},
          .automated = {layer(1, kLayer1FilterMode), layer(4, kLayer1FilterMode)}}},
        {"layer count from its menu index",
         kSoundNumLayers,
         3.0f,
         {.expect = {{C::kPlain, kSoundNumLayers, 4}}, .automated = {kSoundNumLayers}}},

        // Performance controllers: the centre of the travel is the centre value.
        {"pitch bend down",
         kPitchBend,
         0.0f,
         {.expect = {{C::kController, kPitchBend, -8192}}, .automated = {kPitchBend}}},
        {"pitch bend centre",
         kPitchBend,
         0.5f,
         {.expect = {{C::kController, kPitchBend, 0}}, .automated = {kPitchBend}}},
        {"pitch bend up",
         kPitchBend,
         1.0f,
         {.expect = {{C::kController, kPitchBend, 8191}}, .automated = {kPitchBend}}},
        {"mod wheel middle",
         kModWheel,
         0.5f,
         {.expect = {{C::kController, kModWheel, 64}}, .automated = {kModWheel}}},
        {"mod wheel top",
         kModWheel,
         1.0f,
         {.expect = {{C::kController, kModWheel, 127}}, .automated = {kModWheel}}},
        {"control 4 three quarters",
         kCtrl4,
         0.75f,
         {.expect = {{C::kController, kCtrl4, 95}}, .automated = {kCtrl4}}},
        {"on-screen key down", kGUIKey0 + 60, 1.0f, {.expect = {{C::kNote, 60, 1}}}},
        {"on-screen key up", kGUIKey0 + 127, 0.0f, {.expect = {{C::kNote, 127, 0}}}},

        // Drum keys: the selected rows follow the edited key.
        {"FX bus of selected rows 2 and 7",
         fxBusRow2,
         2.0f,
         {.startPlain = {{fxBusRow2, 0}, {fxBusRow7, 0}, {fxBusRow4, 0}},
          .kitRows = {2, 7},
          .expect = {{C::kPlain, fxBusRow2, 2},
                     {C::kPlain, fxBusRow7, 2},
                     {C::kPlain, fxBusRow4, 0}},
          .automated = {fxBusRow2, fxBusRow7}}},
        {"FX bus of an unselected row",
         fxBusRow4,
         2.0f,
         {.startPlain = {{fxBusRow2, 0}, {fxBusRow7, 0}, {fxBusRow4, 0}},
          .kitRows = {2, 7},
          .expect = {{C::kPlain, fxBusRow2, 0},
                     {C::kPlain, fxBusRow7, 0},
                     {C::kPlain, fxBusRow4, 0},
                     {C::kShown, fxBusRow4, 0}}}},
        {"volume of selected rows from a menu",
         volRow2,
         0.3f,
         {.start = {{volRow2, 0.2f}, {volRow7, 0.5f}},
          .kitRows = {2, 7},
          .expect = {{C::kNormalised, volRow2, 0.3f}, {C::kNormalised, volRow7, 0.6f}},
          .automated = {volRow2, volRow7}}},
        {"volume of selected rows dragged",
         volRow7,
         0.1f,
         {.start = {{volRow2, 0.5f}, {volRow7, 0.3f}},
          .kitRows = {2, 7},
          .gesture = true,
          .expect = {{C::kNormalised, volRow2, 0.3f}, {C::kNormalised, volRow7, 0.1f}},
          .automated = {volRow2, volRow7}}},

        {"volume dragged on a row outside the selection",
         keyRow(4, kDrumKey1Vol),
         0.3f,
         {.start = {{volRow2, 0.5f}, {volRow7, 0.3f}, {keyRow(4, kDrumKey1Vol), 0.2f}},
          .kitRows = {2, 7},
          .gesture = true,
          .expect = {{C::kNormalised, volRow2, 0.6f}, {C::kNormalised, volRow7, 0.4f}},
          .automated = {volRow2, volRow7, keyRow(4, kDrumKey1Vol)}}},

        // Link switches act on the focus column; without one they touch no link.
        {"part 4 link without focus",
         kPart1ParamLink + 3,
         1.0f,
         {.expect = {{C::kNoLinks, 0, 0}, {C::kLinkMarks, 0, 0}},
          .automated = {kPart1ParamLink + 3}}},
        {"part 4 link of the pan focus",
         kPart1ParamLink + 3,
         1.0f,
         {.focusPart = kPart1Pan,
          .expect = {{C::kLinked, part(4, kPart1Pan), 1}, {C::kLinked, part(1, kPart1Pan), 0}}}},
        {"part 4 unlinked",
         kPart1ParamLink + 3,
         0.0f,
         {.linked = {part(4, kPart1Pan)},
          .focusPart = kPart1Pan,
          .expect = {{C::kLinked, part(4, kPart1Pan), 0}}}},
        {"layer 5 link of the volume focus",
         kLayer1ParamLink + 4,
         1.0f,
         {.focusLayer = kLayer1Vol, .expect = {{C::kLinked, layer(5, kLayer1Vol), 1}}}},
        {"layer 3 waveform linked",
         kLayer1ParamLink + 2,
         1.0f,
         {.focusLayer = kLayer1Waveform,
          .expect = {{C::kLinked, kLayer1Waveform + 2, 1}, {C::kLinkMarks, 0, 1}}}},
        {"layer 3 waveform unlinked",
         kLayer1ParamLink + 2,
         0.0f,
         {.linked = {kLayer1Waveform + 2},
          .focusLayer = kLayer1Waveform,
          .expect = {{C::kLinked, kLayer1Waveform + 2, 0}}}},

        // Insert effects: button and menu kinds carry plain values, the others normalised.
        {"performance insert button",
         perfButton,
         1.0f,
         {.expect = {{C::kPlainOf, perfButton, 1}}, .automated = {perfButton}}},
        // (Algorithm 0 runs: its parameter reaches the device's slot too.)
        {"performance insert value",
         perfValue,
         0.25f,
         {.startPlain = {{kFXInsertFXAlgo, 0}},
          .expect = {{C::kNormalised, perfValue, 0.25f}},
          .automated = {perfValue, kFXInsertFXParam5}}},
        {"sound insert button",
         soundButton,
         1.0f,
         {.expect = {{C::kPlainOf, soundButton, 1}}, .automated = {soundButton}}},
        {"sound insert value",
         soundValue,
         0.75f,
         {.expect = {{C::kNormalised, soundValue, 0.75f}}, .automated = {soundValue}}},
        {"sound insert algorithm none",
         kSFXInsertFXAlgo,
         0.0f,
         {.expect = {{C::kPlain, kSFXInsertFXAlgo, -1}}, .automated = {kSFXInsertFXAlgo}}},
        {"sound insert algorithm 3",
         kSFXInsertFXAlgo,
         3.0f,
         {.expect = {{C::kPlain, kSFXInsertFXAlgo, 2}}, .anyAutomation = true}},

        // A table's selection report carries no parameter: nothing reaches the host.
        {"a tag of no parameter", -1, 3.0f, {}},

        // Set as delivered.
        {"effect return",
         kFXReverbReturn,
         0.25f,
         {.expect = {{C::kNormalised, kFXReverbReturn, 0.25f}}, .automated = {kFXReverbReturn}}},
        {"sound reverb amount",
         kSFXReverbAmt,
         0.75f,
         {.expect = {{C::kNormalised, kSFXReverbAmt, 0.75f}}, .automated = {kSFXReverbAmt}}},
        {"sound dump program",
         kSoundDumpProg,
         0.5f,
         {.expect = {{C::kNormalised, kSoundDumpProg, 0.5f}}, .automated = {kSoundDumpProg}}},
        // The channel menu's entry is the channel's plain value (entry 16: STAK).
        {"keyboard channel",
         kKeyboardChan,
         4.0f,
         {.expect = {{C::kPlainOf, kKeyboardChan, 4.0f}}, .automated = {kKeyboardChan}}},
    };
    for (const Case& c : cases) run(c);
}

TEST_F(EditorEditsTest, SystemParametersTakePlainValuesFromMenusAndNormalisedOnesOtherwise) {
    // Menus and switches (0, 1, 3, 5-9) deliver plain values; the rest of 0-13 normalised ones.
    const std::int32_t plainIds[] = {kSysPBDownRange,  kSysPBUpRange,    kSysPitchTable,
                                     kSysClockSource,  kSysAuditionMode, kSysWakeUpMode,
                                     kSysWriteProtect, kSysStakChan};
    for (std::int32_t id = 0; id <= kSysCtrl4; ++id) {
        const bool plain =
            std::find(std::begin(plainIds), std::end(plainIds), id) != std::end(plainIds);
        if (plain)
            run({"plain System parameter",
                 id,
                 1.0f,
                 {.expect = {{Check::kPlainOf, id, 1}}, .automated = {id}}});
        else
            run({"normalised System parameter",
                 id,
                 0.5f,
                 {.expect = {{Check::kNormalised, id, 0.5f}}, .automated = {id}}});
    }
}

}  // namespace
}  // namespace pagestest
