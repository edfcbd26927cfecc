// The keyboard editor's value display (the shared display over the keyboard's profile): the
// layer count and the selected layer, the algorithm menus' "OFF" entry and the modulation range
// fields, the link column under a focus, the drum keys' name cells and remembered submenus,
// the controller faders, the insert-effect block and the setup page's Save rows.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "KeyboardEditorFixture.h"
#include "PlugEdAccess.h"
#include "ShownValues.h"
#include "device/InsertFX.h"
#include "kit/gui/COptionMenu.h"
#include "tables/DrumKitTable.h"
#include "tables/TobraceTable.h"
#include "widgets/CJSONMenu.h"
#include "widgets/CTTText.h"
#include "widgets/Keyboard.h"

namespace pagestest {
namespace {

using namespace parlune;
using Access = PlugEdTestAccess;

class KeyboardShowValue : public KeyboardEditorTest {
protected:
    void SetUp() override {
        KeyboardEditorTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(open());
    }

    // The values every control of the tag shows (at least one control expected).
    std::vector<float> shown(std::int32_t tag) {
        std::vector<float> values;
        for (std::int32_t i = editor->findNextControlIndex(tag, -1); i >= 0;
             i = editor->findNextControlIndex(tag, i))
            values.push_back(editor->getControl(i)->getValue());
        EXPECT_FALSE(values.empty()) << "no control of tag " << tag;
        return values;
    }
    void expectShown(std::int32_t tag, float value) {
        for (float v : shown(tag)) EXPECT_FLOAT_EQ(v, value) << "tag " << tag;
    }
    // Every control of the tag set to `value` as it stands (a stale display).
    void showStale(std::int32_t tag, float value) {
        for (std::int32_t i = editor->findNextControlIndex(tag, -1); i >= 0;
             i = editor->findNextControlIndex(tag, i))
            editor->getControl(i)->setValue(value);
    }
    float normalized(std::int32_t tag, float plain) { return plug->plainToNormalized(tag, plain); }
    void showPlain(std::int32_t tag, float plain) {
        editor->showParameterValue(tag, normalized(tag, plain));
    }
    void setLayerCount(std::int32_t layers) {
        plug->setParameterPlain(kSoundNumLayers, static_cast<float>(layers), true);
        editor->focusLayerChanged.testAndSet();
        idleCycle();
    }
};

// The LAYERS menu lists 1-16 and the layer menu the layers: both show indexes. A count falling
// below the selected layer selects the last layer left.
TEST_F(KeyboardShowValue, AFallingLayerCountSelectsTheLastLayerLeft) {
    expectFallingLayerCounts(*editor, *plug, kSoundNumLayers, kGUISelectedLayer);
}

TEST_F(KeyboardShowValue, AlgorithmMenusShowOffForNoAlgorithmAndTheRangeFieldsAgain) {
    struct Case {
        std::int32_t tag;
        float plain;
        float entry;
    };
    const Case cases[] = {{kKFXInsertFXAlgo, -1.0f, 0.0f},
                          {kKFXInsertFXAlgo, 0.0f, 1.0f},
                          {kKFXInsertFXAlgo, 39.0f, 40.0f},
                          {kSFXInsertFXAlgo, -1.0f, 0.0f},
                          {kSFXInsertFXAlgo, 12.0f, 13.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " " << c.plain);
        plug->setParameterPlain(c.tag, c.plain, true);
        showPlain(c.tag, c.plain);
        expectShown(c.tag, c.entry);
    }

    // A kit without an insert effect: the range fields and the destination show the model's
    // values again, their typed-entry mode as it was.
    plug->setParameterPlain(kKFXInsertFXAlgo, -1.0f, true);
    for (std::int32_t field : {kKFXModDestMin, kKFXModDestMax, kKFXModDest})
        showStale(field, -5.0f);
    const std::vector<CTTText*> texts = parameterTextsOf(*editor, kKFXModDestMin);
    for (CTTText* text : texts) text->setNumberSplit(true);
    showPlain(kKFXInsertFXAlgo, -1.0f);
    for (std::int32_t field : {kKFXModDestMin, kKFXModDestMax, kKFXModDest})
        for (float v : shown(field)) EXPECT_NE(v, -5.0f) << field;
    for (CTTText* text : texts) EXPECT_TRUE(text->getNumberSplit());

    // A destination change shows the range fields but not the destination again.
    for (std::int32_t field : {kKFXModDestMin, kKFXModDest}) showStale(field, -5.0f);
    editor->showParameterValue(kKFXModDest, plug->getParameter(kKFXModDest));
    for (float v : shown(kKFXModDestMin)) EXPECT_NE(v, -5.0f);
}

// The range fields take typed numbers exactly when the destination's row is a plain value row
// (the row-kind flags the insert section builder records).
TEST_F(KeyboardShowValue, TheRangeFieldsTakeNumbersForAPlainValueDestination) {
    const std::vector<CTTText*> texts = parameterTextsOf(*editor, kKFXModDestMin);
    if (texts.empty()) GTEST_SKIP() << "the layout's range fields are no parameter texts";
    const std::int32_t algorithm = 3;
    const std::int32_t start = insertFXAlgorithmStart(algorithm);
    editor->insertFXRowKinds.assign(kInsertFXBlockSize, false);
    editor->insertFXRowKinds[static_cast<std::size_t>(start + 2)] = true;
    plug->setParameterPlain(kKFXInsertFXAlgo, static_cast<float>(algorithm), true);
    struct Case {
        std::int32_t dest;
        bool numeric;
    };
    for (const Case& c : {Case{2, true}, Case{1, false}, Case{2, true}, Case{99, false}}) {
        SCOPED_TRACE(c.dest);
        plug->setParameterPlain(kKFXModDest, static_cast<float>(c.dest), true);
        editor->showParameterValue(kKFXModDest, plug->getParameter(kKFXModDest));
        for (std::int32_t field : {kKFXModDestMin, kKFXModDestMax})
            for (CTTText* text : parameterTextsOf(*editor, field))
                EXPECT_EQ(text->getNumberSplit(), c.numeric) << field;
    }
}

// With the focus on layer 1's volume, row 3's link cell shows whether layer 3's volume (701)
// is linked, read from the model whatever the value, and its focus cell shows 701's value.
TEST_F(KeyboardShowValue, TheLinkColumnShowsTheFocusParameterOfEachLayer) {
    setLayerCount(8);
    nTable* layers = Access::layerTable(*editor);
    ASSERT_NE(layers, nullptr);
    struct Case {
        std::int32_t focus;
        std::int32_t linkedId;
    };
    for (const Case& c : {Case{kLayer1Vol, keyboardLayerId(2, kLayer1Vol)},
                          Case{kLayer1Waveform, kLayer1Waveform + 2}}) {
        SCOPED_TRACE(c.focus);
        ASSERT_EQ(keyboardLayerId(2, kLayer1Vol), 701);
        editor->focusLayerParam = c.focus;
        editor->focusLayerChanged.testAndSet();
        idleCycle();
        const std::int32_t tag = kLayer1ParamLink + 2;
        plug->setParamLinked(c.linkedId, true);
        editor->showParameterValue(tag, 0.0f);
        EXPECT_EQ(cellValue(layers, 2, tag), 1.0f);
        plug->setParamLinked(c.linkedId, false);
        editor->showParameterValue(tag, 1.0f);
        EXPECT_EQ(cellValue(layers, 2, tag), 0.0f);
    }
    // The focus column's cell of row 3 follows layer 3's volume.
    editor->focusLayerParam = kLayer1Vol;
    editor->focusLayerChanged.testAndSet();
    idleCycle();
    editor->showParameterValue(701, 0.375f);
    const std::vector<float> values = cellValues(layers, 2, 701);
    ASSERT_FALSE(values.empty());
    for (float v : values) EXPECT_FLOAT_EQ(v, 0.375f);
}

// A key's bank or program change has its sound name looked up again (the name cell set to 0);
// a bank change remembers the bank's submenu of the drum-key sound menu (the flash bank is
// bank 1, the RAM bank 2).
TEST_F(KeyboardShowValue, ADrumKeyBankChangeClearsItsNameCellAndFollowsTheBank) {
    DrumKitTable* kit = Access::drumKitTable(*editor);
    CJSONMenu* menu = Access::soundDrumKeyMenu(*editor);
    ASSERT_TRUE(kit && menu);
    Access::drumKeySubMenusRestored(*editor) = true;
    COptionMenu* flash = menu->getEntry(0)->getSubmenu();
    COptionMenu* ram = menu->getEntry(1)->getSubmenu();
    ASSERT_TRUE(flash && ram);
    const std::int32_t nameTag = kDrumKey1PatchName + 4;
    ASSERT_EQ(nameTag, 6004);
    struct Case {
        const char* name;
        std::int32_t tag;
        float plain;
        bool nameCleared;
        COptionMenu* remembered;
    };
    const Case cases[] = {
        {"key 5 bank 2", kDrumKey1Bank + 6 * 4, 2.0f, true, ram},
        {"key 5 bank 1", kDrumKey1Bank + 6 * 4, 1.0f, true, flash},
        {"key 5 program", kDrumKey1Bank + 6 * 4 + 1, 7.0f, true, flash},
        {"key 5 bank 77", kDrumKey1Bank + 6 * 4, 77.0f, true, nullptr},
        {"key 5 volume", kDrumKey1Bank + 6 * 4 + 2, 50.0f, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit->setCellValue(4, nameTag, 1.0f);
        showPlain(c.tag, c.plain);
        EXPECT_EQ(cellValue(kit, 4, nameTag), c.nameCleared ? 0.0f : 1.0f);
        EXPECT_EQ(Access::lastSoundDrumKeySubMenu(*editor)[4], c.remembered);
    }
    // The FX bus cell is a menu: it shows the plain value.
    const std::int32_t fxBus = kDrumKey1Bank + 6 * 4 + 5;
    showPlain(fxBus, 2.0f);
    EXPECT_EQ(cellValue(kit, 4, fxBus), 2.0f);
}

TEST_F(KeyboardShowValue, ThePitchBendAndControllerFadersShowTheirPositions) {
    struct Case {
        std::int32_t tag;
        float value;  // a bend value or a controller value
        float position;
    };
    const Case cases[] = {
        {kPitchBend, 0.0f, 0.5f}, {kPitchBend, -8192.0f, 0.0f}, {kPitchBend, 8191.0f, 1.0f},
        {kModWheel, 64.0f, 0.5f}, {kModWheel, 127.0f, 1.0f},    {kCtrl4, 32.0f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " " << c.value);
        editor->showParameterValue(c.tag, c.value);
        expectShown(c.tag, c.position);
    }
}

// A key value lights the on-screen key of its note; a layer's name change shows the selected
// layer again (its name display follows).
TEST_F(KeyboardShowValue, KeysLightAndANameChangeShowsTheSelectedLayerAgain) {
    Keyboard* keys = Access::keyboard(*editor);
    ASSERT_NE(keys, nullptr);
    ASSERT_NE(keys->keyForNote(60), nullptr);
    editor->showParameterValue(kGUIKey0 + 60, 1.0f);
    EXPECT_TRUE(keys->keyForNote(60)->isLit());
    EXPECT_FALSE(keys->keyForNote(61)->isLit());
    editor->showParameterValue(kGUIKey0 + 60, 0.0f);
    EXPECT_FALSE(keys->keyForNote(60)->isLit());

    editor->setSelectedLayer(2);
    showStale(kGUISelectedLayer, 9.0f);
    editor->showParameterValue(kLayer1Name + 5, 0.0f);
    expectShown(kGUISelectedLayer, 2.0f);
}

// The first tag of the kit's insert block is an algorithm parameter like any other: a menu row
// shows its plain value, a value row its own; the Save Default Sound button has a tag of its own.
TEST_F(KeyboardShowValue, TheInsertBlocksShowChoicesPlainAndValuesAsTheyCome) {
    const auto choiceKind = [](std::int32_t kind) {
        for (std::int32_t k : {14, 18, 19, 20, 21, 23, 24, 27, 28, 29, 33})
            if (kind == k) return true;
        return false;
    };
    ASSERT_NE(kKIFXAlgo1Param1, kGUISaveDefaultSound);
    for (std::int32_t first : {kKIFXAlgo1Param1, kSIFXAlgo1Param1}) {
        for (std::int32_t n : {0, 1, 2, 3}) {
            const std::int32_t tag = first + n;  // algorithm 0's parameters
            SCOPED_TRACE(tag);
            if (!firstControl(tag)) continue;
            const bool choice = choiceKind(getInsertFXDisplayCode(0, n));
            const float value = normalized(tag, 1.0f);
            editor->showParameterValue(tag, value);
            expectShown(tag, choice ? 1.0f : value);
        }
    }
}

TEST_F(KeyboardShowValue, BothSaveRowsLightOnceSaved) {
    struct Row {
        std::int32_t tag;
        CControl* button;
    };
    const Row rows[] = {{kGUISaveDefaultKit, Access::saveDefaultKitButton(*editor)},
                        {kGUISaveDefaultSound, Access::saveDefaultSoundButton(*editor)}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tag);
        ASSERT_NE(r.button, nullptr);
        auto* row = dynamic_cast<CViewContainer*>(r.button->getParentView());
        ASSERT_NE(row, nullptr);
        editor->showParameterValue(r.tag, 1.0f);
        EXPECT_EQ(r.button->getValue(), 1.0f);
        EXPECT_FALSE(row->getTransparency());
        EXPECT_EQ(row->getBackgroundColor(), CColor(0x16, 0x2e, 0x40, 0xff));
        editor->showParameterValue(r.tag, 0.0f);
        EXPECT_EQ(r.button->getValue(), 0.0f);
        EXPECT_EQ(row->getBackgroundColor(), CColor(0x14, 0x14, 0x14, 0xff));
    }
}

// Values through the model reach the layer table at the next idle: an enable of 0.5 lights the
// row's enable and mute cells.
TEST_F(KeyboardShowValue, CachedEnableValuesLightTheLayerRowAtTheNextIdle) {
    setLayerCount(8);
    nTable* layers = Access::layerTable(*editor);
    ASSERT_NE(layers, nullptr);
    const std::int32_t enable = keyboardLayerId(5, kLayer1Enable);
    plug->setParameterAutomated(enable, 0.5f);
    idleCycle();
    EXPECT_EQ(cellValue(layers, 5, enable), 1.0f);
    EXPECT_EQ(cellValue(layers, 5, kLayer1Mute + 5), 1.0f);
    EXPECT_EQ(cellValue(layers, 5, kLayer1Solo + 5), 0.0f);
}

}  // namespace
}  // namespace pagestest
