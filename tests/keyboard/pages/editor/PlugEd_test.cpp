// The keyboard editor's construction and closing, and what it shares with the rack's.

#include <gtest/gtest.h>

#include <string>

#include "KeyboardEditorFixture.h"
#include "tables/TableProduct.h"

namespace pagestest {
namespace {

using namespace parlune;

TEST_F(KeyboardEditorTest, TheModelsEditorIsTheKeyboardEditorWithTheKeyboardsProfile) {
    EXPECT_EQ(plug->getEditor(), static_cast<AEffEditor*>(editor));
    EXPECT_EQ(editor->getKeyboardPlug(), plug.get());
    const PageProfile& profile = editor->getPageProfile();
    EXPECT_STREQ(profile.productName, "Parlune");
    EXPECT_EQ(profile.numParams, 2308);
    EXPECT_EQ(profile.layers.id(2, 1), 467 + 2 * 112);  // layer 3's enable
    EXPECT_EQ(profile.drumKeys.id(63, 5), 415);         // key 64's FX bus
    EXPECT_EQ(profile.layerWaveform1, kLayer1Waveform);
    EXPECT_EQ(editor->tableProduct().drumKeyFirstParam, kDrumKey1Bank);
    // Start values of the pages, selections and options.
    EXPECT_EQ(editor->focusLayerParam, -1);
    EXPECT_TRUE(editor->autoSelectFocusParam);
    EXPECT_FALSE(editor->autoSelectModPage);
    EXPECT_EQ(editor->copiedDrumKey, -1.0f);
    EXPECT_EQ(editor->selectedLayer(), 0);
}

TEST_F(KeyboardEditorTest, TheKeyboardsLayoutTagsResolveInTheKeyboardsNumbering) {
    // The layout's symbolic tags are the keyboard's, not the rack's.
    EXPECT_EQ(editor->tagForName("kGUIDrumKit"), kGUIDrumKit);
    EXPECT_EQ(editor->tagForName("kLayer1Waveform"), kLayer1Waveform);
}

TEST_F(KeyboardEditorTest, ClosingAnEditorThatWasNeverOpenedIsSafe) {
    editor->close();
    editor->close();
    SUCCEED();
}

}  // namespace
}  // namespace pagestest
