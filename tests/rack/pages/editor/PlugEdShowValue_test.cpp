// The rack editor's value display: the layer count and the selected layer, the part and layer
// enable cells, the focus and link columns, the controller faders, the sound insert page, the
// keyboard keys, the remembered sound submenus, the save-default rows and the modulation range
// fields' typed entry.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "ShownValues.h"
#include "device/InsertFX.h"
#include "faces/iControlWrapper.h"
#include "kit/gui/COptionMenu.h"
#include "rack/RackParamIds.h"
#include "tables/DrumKitTable.h"
#include "tables/MIDIEnableTable.h"
#include "tables/TobraceTable.h"
#include "tables/nTableRow.h"
#include "widgets/CJSONMenu.h"
#include "widgets/CTTText.h"
#include "widgets/EnvelopeGraph.h"
#include "widgets/Keyboard.h"

namespace pagestest {
namespace {

using tobrace::PlugEd;
using Access = tobrace::PlugEdTestAccess;
using namespace tobrace;  // the rack's ids

class ShowValueTest : public RackEditorTest {
protected:
    void SetUp() override {
        RackEditorTest::SetUp();
        ASSERT_TRUE(open());
    }

    float valueOf(std::int32_t tag) const {
        CControl* control = firstControl(tag);
        EXPECT_NE(control, nullptr) << "no control of tag " << tag;
        return control ? control->getValue() : -1.0f;
    }

    float normalized(std::int32_t tag, float plain) { return plug->plainToNormalized(tag, plain); }

    // Shows the layer table's rows for `layers` layers (the idle lays them out).
    void setLayerCount(std::int32_t layers) {
        plug->setParameterPlain(kSoundNumLayers, static_cast<float>(layers), true);
        editor->focusLayerChanged.testAndSet();
        idleCycle();
    }

    std::vector<CTTText*> parameterTexts(std::int32_t tag) const {
        return parameterTextsOf(*editor, tag);
    }
};

TEST_F(ShowValueTest, AFallingLayerCountKeepsTheSelectedLayerBelowIt) {
    expectFallingLayerCounts(*editor, *plug, kSoundNumLayers, kGUISelectedLayer);
}

TEST_F(ShowValueTest, TheSelectedLayerSelectsItsRowWithoutAnEcho) {
    setLayerCount(8);
    TobraceTable* layers = Access::layerTable(*editor);
    ASSERT_NE(layers, nullptr);
    editor->setSelectedLayer(4);
    editor->showParameterValue(kGUISelectedLayer, 4.0f);
    EXPECT_TRUE(layers->isRowSelected(4));
    EXPECT_EQ(layers->countSelectedRows(), 1);
    // The table told the editor, whose value comes back at the next idle; shown again, the
    // row is selected already and nothing goes round once more.
    idleCycle();
    EXPECT_TRUE(layers->isRowSelected(4));
    EXPECT_FALSE(editor->isValueDirty(kGUISelectedLayer));
    EXPECT_EQ(editor->selectedLayer(), 4);
}

TEST_F(ShowValueTest, EnableValuesLightTheEnableMuteAndSoloCells) {
    setLayerCount(8);
    struct Table {
        const char* name;
        nTable* table;
        std::int32_t row;
        std::int32_t enableTag;
        std::int32_t muteTag;
        std::int32_t soloTag;
    };
    const Table tables[] = {
        {"part 4", Access::partTable(*editor), 3, part(4, kPart1Enable), kPart1Mute + 3,
         kPart1Solo + 3},
        {"layer 6", Access::layerTable(*editor), 5, layer(6, kLayer1Enable), kLayer1Mute + 5,
         kLayer1Solo + 5},
    };
    struct Case {
        float value;  // enable values 0-3
        float enable, mute, solo;
    };
    const Case cases[] = {
        {0.0f, 0, 0, 0},  {0.25f, 1, 0, 0}, {0.5f, 1, 1, 0},  // muted: not soloed
        {0.75f, 1, 0, 1}, {0.0f, 0, 0, 0},                    // and back off
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(t.name);
        ASSERT_NE(t.table, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.value);
            editor->showParameterValue(t.enableTag, c.value);
            EXPECT_EQ(cellValue(t.table, t.row, t.enableTag), c.enable);
            EXPECT_EQ(cellValue(t.table, t.row, t.muteTag), c.mute);
            EXPECT_EQ(cellValue(t.table, t.row, t.soloTag), c.solo);
        }
    }
}

TEST_F(ShowValueTest, TheFocusColumnsFollowTheirParameter) {
    struct Case {
        const char* name;
        std::int32_t focus;  // part-1 id
        std::int32_t tag;
        float plain;  // what the cells show
        bool menu;    // a menu column shows the plain value, others the normalised
    };
    const Case cases[] = {
        {"volume of part 3", kPart1Vol, part(3, kPart1Vol), 90.0f, false},
        {"fine tune of part 3", kPart1FineTune, part(3, kPart1FineTune), 10.0f, false},
        {"glide mode of part 3 (a menu)", kPart1GlideMode, part(3, kPart1GlideMode), 2.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->focusPartParam = c.focus;
        editor->focusPartChanged.testAndSet();
        idleCycle();
        const float value = normalized(c.tag, c.plain);
        ASSERT_NE(value, plug->getParameter(c.tag));  // the cells cannot already show it

        editor->showParameterValue(c.tag, value);

        const float shown = c.menu ? c.plain : value;
        for (nTable* table : {static_cast<nTable*>(Access::partTable(*editor)),
                              static_cast<nTable*>(Access::partEditTable(*editor))}) {
            const std::vector<float> values = cellValues(table, 2, c.tag);
            ASSERT_FALSE(values.empty());
            for (float v : values) EXPECT_FLOAT_EQ(v, shown);
        }
    }
}

TEST_F(ShowValueTest, TheLinkColumnsShowTheLinkOfTheFocusParameterOfEachRow) {
    setLayerCount(8);
    TobraceTable* layers = Access::layerTable(*editor);
    TobraceTable* parts = Access::partTable(*editor);
    ASSERT_TRUE(layers && parts);
    struct Case {
        const char* name;
        bool partSide;
        std::int32_t focus;
        std::int32_t row;
        std::int32_t linkedId;  // linked before the display; nothing else of the row is
    };
    const Case cases[] = {
        {"waveform focus, layer 5", false, kLayer1Waveform, 4, kLayer1Waveform + 4},
        {"layer volume focus, layer 5", false, kLayer1Vol, 4, layer(5, kLayer1Vol)},
        {"part pan focus, part 7", true, kPart1Pan, 6, part(7, kPart1Pan)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (c.partSide ? editor->focusPartParam : editor->focusLayerParam) = c.focus;
        (c.partSide ? editor->focusPartChanged : editor->focusLayerChanged).testAndSet();
        idleCycle();
        nTable* table = c.partSide ? static_cast<nTable*>(parts) : static_cast<nTable*>(layers);
        const std::int32_t tag = (c.partSide ? kPart1ParamLink : kLayer1ParamLink) + c.row;

        plug->setParamLinked(c.linkedId, true);
        editor->showParameterValue(tag, 0.0f);
        EXPECT_EQ(cellValue(table, c.row, tag), 1.0f);

        plug->setParamLinked(c.linkedId, false);
        editor->showParameterValue(tag, 1.0f);  // the cell reads the model, not the value
        EXPECT_EQ(cellValue(table, c.row, tag), 0.0f);
    }
}

TEST_F(ShowValueTest, ControllerValuesMoveTheirFaders) {
    struct Case {
        std::int32_t tag;
        float value;  // a bend value or a controller value
        float shown;
    };
    const Case cases[] = {
        {kPitchBend, -8192.0f, 0.0f},
        {kPitchBend, 0.0f, 0.5f},
        {kPitchBend, 8191.0f, 1.0f},
        {kPitchBend, 4096.0f, 4096 * 0.5f / 8191 + 0.5f},
        {kPitchBend, 100000.0f, 1.0f},   // out of range: the ends
        {kPitchBend, -100000.0f, 0.5f},  // below any bend: the centre, as before any bend
        {kPitchBend, std::numeric_limits<float>::quiet_NaN(), 0.5f},
        {kModWheel, 0.0f, 0.0f},
        {kModWheel, 64.0f, 0.5f},
        {kModWheel, 127.0f, 1.0f},
        {kCtrl2, 32.0f, 0.25f},
        {kCtrl4, 1000.0f, 1.0f},
        {kCtrl4, -3.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " " << c.value);
        editor->showParameterValue(c.tag, c.value);
        EXPECT_FLOAT_EQ(valueOf(c.tag), c.shown);
    }
}

TEST_F(ShowValueTest, TheSoundInsertMenuShowsOffForNoAlgorithm) {
    struct Case {
        float plain;
        float shown;  // the entry: OFF, then the 40 algorithms
    };
    const Case cases[] = {{-1.0f, 0.0f}, {0.0f, 1.0f}, {39.0f, 40.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        editor->showParameterValue(kSFXInsertFXAlgo, normalized(kSFXInsertFXAlgo, c.plain));
        for (std::int32_t i = editor->findNextControlIndex(kSFXInsertFXAlgo, -1); i >= 0;
             i = editor->findNextControlIndex(kSFXInsertFXAlgo, i))
            EXPECT_EQ(editor->getControl(i)->getValue(), c.shown);
    }
}

TEST_F(ShowValueTest, KeyValuesLightTheKeysOfTheirNotes) {
    Keyboard* keyboard = Access::keyboard(*editor);
    ASSERT_NE(keyboard, nullptr);
    Key* middleC = keyboard->keyForNote(60);
    ASSERT_NE(middleC, nullptr);
    editor->showParameterValue(kGUIKey0 + 60, 1.0f);
    EXPECT_TRUE(middleC->isLit());
    EXPECT_FALSE(keyboard->keyForNote(61)->isLit());
    editor->showParameterValue(kGUIKey0 + 60, 0.0f);
    EXPECT_FALSE(middleC->isLit());
    // Notes the keyboard has no key for change nothing.
    editor->showParameterValue(kGUIKey0 + 5, 1.0f);
    editor->showParameterValue(kGUIKey0 + 127, 1.0f);
}

TEST_F(ShowValueTest, ABankChangeRemembersThatBanksSoundSubmenu) {
    CJSONMenu* menu = Access::soundMenu(*editor);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(Access::soundSubMenusRestored(*editor));
    // The first factory bank of the menu and its number.
    COptionMenu* bankMenu = nullptr;
    std::int32_t bank = -1;
    for (std::int32_t i = 0; i < menu->getNbEntries() && !bankMenu; ++i) {
        const CMenuItem* entry = menu->getEntry(i);
        const std::string title = entry ? entry->getTitle() : "";
        const auto digit = title.find_first_of("0123456789");
        if (!entry->getSubmenu() || digit == std::string::npos) continue;
        bankMenu = entry->getSubmenu();
        bank = std::stoi(title.substr(digit));
    }
    ASSERT_NE(bankMenu, nullptr);
    COptionMenu* const neighbour = Access::lastSoundSubMenu(*editor)[7];

    struct Case {
        std::int32_t bank;
        COptionMenu* remembered;
    };
    const Case cases[] = {{bank, bankMenu}, {77, nullptr}, {bank, bankMenu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bank);
        editor->showParameterValue(part(9, kPart1Bank),
                                   normalized(part(9, kPart1Bank), static_cast<float>(c.bank)));
        EXPECT_EQ(Access::lastSoundSubMenu(*editor)[8], c.remembered);
    }
    // A program change leaves the remembered submenu.
    editor->showParameterValue(part(9, kPart1Prog), 0.5f);
    EXPECT_EQ(Access::lastSoundSubMenu(*editor)[8], bankMenu);
    EXPECT_EQ(Access::lastSoundSubMenu(*editor)[7], neighbour);  // only part 9's changed
}

TEST_F(ShowValueTest, DrumKeyValuesReachTheKitTable) {
    DrumKitTable* kit = Access::drumKitTable(*editor);
    ASSERT_NE(kit, nullptr);
    const std::int32_t key = 10;
    const std::int32_t fxBus = kDrumKey1FXBus + 6 * key;
    const std::int32_t volume = kDrumKey1Vol + 6 * key;
    // The FX bus cell is a menu: it shows the plain value.
    editor->showParameterValue(fxBus, normalized(fxBus, 3.0f));
    EXPECT_EQ(cellValue(kit, key, fxBus), 3.0f);
    editor->showParameterValue(volume, 0.25f);
    EXPECT_EQ(cellValue(kit, key, volume), 0.25f);
}

TEST_F(ShowValueTest, TheSaveDefaultRowsLightOnceSaved) {
    editor->setParameter(kGUISetup, 1.0f);
    idleCycle();
    idleCycle();
    for (std::int32_t tag : {kGUISaveDefaultPerf, kGUISaveDefaultSound}) {
        SCOPED_TRACE(tag);
        CControl* button = tag == kGUISaveDefaultPerf ? Access::saveDefaultPerfButton(*editor)
                                                      : Access::saveDefaultSoundButton(*editor);
        ASSERT_NE(button, nullptr);
        auto* row = dynamic_cast<CViewContainer*>(button->getParentView());
        ASSERT_NE(row, nullptr);

        editor->showParameterValue(tag, 1.0f);
        EXPECT_EQ(button->getValue(), 1.0f);
        EXPECT_FALSE(row->getTransparency());
        EXPECT_EQ(row->getBackgroundColor(), CColor(0x16, 0x2e, 0x40, 0xff));

        editor->showParameterValue(tag, 0.0f);
        EXPECT_EQ(button->getValue(), 0.0f);
        EXPECT_EQ(row->getBackgroundColor(), CColor(0x14, 0x14, 0x14, 0xff));
    }
}

TEST_F(ShowValueTest, SectionValuesReachTheMidiEnableTablesAndWakeTheEnvelopeGraphs) {
    // Part 3's pitch-bend receive switch: row 3 of its table.
    MIDIEnableTable* midi = Access::midiEnableTables(*editor)[2];
    ASSERT_NE(midi, nullptr);
    const std::int32_t receive = part(3, kPart1ProgRcv + 3);
    for (float value : {1.0f, 0.0f}) {
        editor->showParameterValue(receive, value);
        EXPECT_EQ(cellValue(midi, 3, receive), value);
    }

    // Each time or level parameter wakes its own graph and no other.
    auto& partGraphs = Access::partEnvGraphs(*editor);
    auto& layerGraphs = Access::layerEnvGraphs(*editor);
    std::vector<EnvelopeGraph*> graphs;
    for (std::int32_t p = 0; p < PlugEd::kParts; ++p)
        for (auto& side : partGraphs) graphs.push_back(side[static_cast<std::size_t>(p)]);
    for (auto& layerSet : layerGraphs)
        graphs.insert(graphs.end(), layerSet.begin(), layerSet.end());
    for (EnvelopeGraph* graph : graphs) ASSERT_NE(graph, nullptr);

    struct Case {
        const char* name;
        std::int32_t tag;
        EnvelopeGraph* woken;  // null: none
    };
    const Case cases[] = {
        {"part 6 amplifier attack", part(6, kPart1AEnvAtk), partGraphs[0][5]},
        {"part 6 filter release", part(6, kPart1FEnvRel), partGraphs[1][5]},
        {"part 6 volume", part(6, kPart1Vol), nullptr},
        {"layer 3 envelope 1 attack time", layer(3, kLayer1Env1AtkTime), layerGraphs[2][0]},
        {"layer 3 envelope 2 decay 1 level", layer(3, kLayer1Env1AtkTime + 15 + 3),
         layerGraphs[2][1]},
        {"layer 3 envelope 3 release", layer(3, kLayer1Env1AtkTime + 30 + 8), layerGraphs[2][2]},
        // The envelope's velocity and mode columns move no breakpoint.
        {"layer 3 envelope 1 level velocity", layer(3, kLayer1Env1AtkTime + 9), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (EnvelopeGraph* graph : graphs) graph->refreshPositions.testAndClear();
        editor->showParameterValue(c.tag, 0.4f);
        for (EnvelopeGraph* graph : graphs)
            EXPECT_EQ(graph->refreshPositions.isSet(), graph == c.woken);
    }
}

TEST_F(ShowValueTest, InsertEffectButtonsAndMenusShowPlainValuesOtherRowsTheirOwn) {
    // The first menu row and the first value row of each side's block (a menu's plain value
    // differs from its normalised one; a button's 1 does not).
    const auto choiceKind = [](std::int32_t kind) {
        for (std::int32_t k : {18, 19, 20, 21, 27})
            if (kind == k) return true;
        return false;
    };
    const auto valueKind = [](std::int32_t kind) {
        for (std::int32_t k : {14, 18, 19, 20, 21, 23, 24, 27, 28, 29, 33})
            if (kind == k) return false;
        return true;
    };
    for (std::int32_t first : {kIFXAlgo1Param1, kSIFXAlgo1Param1}) {
        SCOPED_TRACE(first);
        std::int32_t choiceTag = -1;
        std::int32_t valueTag = -1;
        for (std::int32_t a = 0; a < kNumInsertFXAlgorithms; ++a) {
            for (std::int32_t n = 0; n < getInsertFXParamCount(a); ++n) {
                const std::int32_t tag = first + insertFXAlgorithmStart(a) + n;
                const std::int32_t kind = getInsertFXDisplayCode(a, n);
                if (choiceTag < 0 && choiceKind(kind) && firstControl(tag)) choiceTag = tag;
                if (valueTag < 0 && valueKind(kind) && firstControl(tag)) valueTag = tag;
            }
        }
        ASSERT_GE(choiceTag, 0);
        ASSERT_GE(valueTag, 0);
        editor->showParameterValue(choiceTag, normalized(choiceTag, 2.0f));
        EXPECT_EQ(valueOf(choiceTag), 2.0f);
        editor->showParameterValue(valueTag, 0.375f);
        EXPECT_EQ(valueOf(valueTag), 0.375f);
    }
}

// The modulation range fields take numbers as typed text exactly when the destination is a
// parameter shown as a plain value (not a button, menu or grey text).
TEST_F(ShowValueTest, TheModRangeFieldsTakeNumbersForAPlainValueDestination) {
    ASSERT_GE(editor->insertFXRowKinds.size(), static_cast<std::size_t>(kInsertFXBlockSize));
    const auto plainValueKind = [](std::int32_t algorithm, std::int32_t n) {
        switch (getInsertFXDisplayCode(algorithm, n)) {
            case 14:
            case 23:
            case 24:
            case 28:
            case 29:
            case 33:  // buttons
            case 18:
            case 19:
            case 20:
            case 21:
            case 27:  // menus
            case 8:
            case 13:
            case 15:
            case 30:
            case 34:  // grey texts
                return false;
            default:
                return true;
        }
    };
    // One destination of each kind: the first plain-value one and the first other one.
    struct Destination {
        std::int32_t algorithm = -1;
        std::int32_t n = -1;
    };
    Destination plainDestination, otherDestination;
    for (std::int32_t a = 0; a < kNumInsertFXAlgorithms; ++a) {
        for (std::int32_t n = 0; n < getInsertFXParamCount(a); ++n) {
            Destination& slot = plainValueKind(a, n) ? plainDestination : otherDestination;
            if (slot.algorithm < 0) slot = {a, n};
        }
    }
    ASSERT_GE(plainDestination.algorithm, 0);
    ASSERT_GE(otherDestination.algorithm, 0);

    struct Side {
        const char* name;
        std::int32_t algorithmTag, destTag, minTag, maxTag;
    };
    const Side sides[] = {
        {"performance", kFXInsertFXAlgo, kFXModDest, kFXModDestMin, kFXModDestMax},
        {"sound", kSFXInsertFXAlgo, kSFXModDest, kSFXModDestMin, kSFXModDestMax},
    };
    struct Case {
        const char* name;
        Destination destination;
        bool changeAlgorithm;  // shown after the algorithm, else after the destination
        bool numeric;
    };
    const Case cases[] = {
        {"plain value, after the destination", plainDestination, false, true},
        {"other kind, after the destination", otherDestination, false, false},
        {"plain value, after the algorithm", plainDestination, true, true},
        {"other kind, after the algorithm", otherDestination, true, false},
        // Past the algorithm's parameters there is no destination: no numbers.
        {"past the parameters", {9, 10}, false, false},
    };
    for (const Side& s : sides) {
        SCOPED_TRACE(s.name);
        ASSERT_FALSE(parameterTexts(s.minTag).empty());
        ASSERT_FALSE(parameterTexts(s.maxTag).empty());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            plug->setParameterPlain(s.algorithmTag, static_cast<float>(c.destination.algorithm),
                                    true);
            plug->setParameterPlain(s.destTag, static_cast<float>(c.destination.n), true);
            // The fields start in the other mode.
            for (std::int32_t field : {s.minTag, s.maxTag})
                for (CTTText* text : parameterTexts(field)) text->setNumberSplit(!c.numeric);

            const std::int32_t tag = c.changeAlgorithm ? s.algorithmTag : s.destTag;
            editor->showParameterValue(tag, plug->getParameter(tag));

            for (std::int32_t field : {s.minTag, s.maxTag})
                for (CTTText* text : parameterTexts(field))
                    EXPECT_EQ(text->getNumberSplit(), c.numeric) << field;
        }
        // Another tag leaves the fields as they are.
        for (CTTText* text : parameterTexts(s.minTag)) text->setNumberSplit(true);
        editor->showParameterValue(s.minTag, 0.3f);
        for (CTTText* text : parameterTexts(s.minTag)) EXPECT_TRUE(text->getNumberSplit());
    }
    // The sound without an algorithm leaves its fields' entry as it was.
    plug->setParameterPlain(kSFXInsertFXAlgo, -1.0f, true);
    for (CTTText* text : parameterTexts(kSFXModDestMin)) text->setNumberSplit(false);
    editor->showParameterValue(kSFXInsertFXAlgo, plug->getParameter(kSFXInsertFXAlgo));
    for (CTTText* text : parameterTexts(kSFXModDestMin)) EXPECT_FALSE(text->getNumberSplit());
}

// Values that arrive through the value cache take the same way at the next idle.
TEST_F(ShowValueTest, CachedValuesAreShownAtTheNextIdle) {
    const std::int32_t tag = part(5, kPart1Enable);
    plug->setParameterAutomated(tag, 0.75f);
    idleCycle();
    TobraceTable* parts = Access::partTable(*editor);
    EXPECT_EQ(cellValue(parts, 4, kPart1Solo + 4), 1.0f);
    EXPECT_EQ(cellValue(parts, 4, kPart1Mute + 4), 0.0f);
}

}  // namespace
}  // namespace pagestest
