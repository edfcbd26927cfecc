// The framework editor over the test product: construction, open, close and idle, the value
// cache, the full refresh and the view-lock discipline.

#include <gtest/gtest.h>

#include "TestProduct.h"
#include "device/MIDIMap.h"
#include "editor/EditorGlobals.h"

namespace qoredtest {
namespace {

TEST(QorEdTestProduct, TheEditorKnowsTheProductsFrameTagAndSettings) {
    TestProduct product;
    EXPECT_EQ(product.editor->guiFrameTag(), kTestGUIFrame);
    EXPECT_EQ(product.editor->preferences(), &product.plug->settings());
    EXPECT_EQ(product.editor->midiMap(), testMidiMap());
    EXPECT_EQ(product.plug->getEditor(), product.editor);
    EXPECT_EQ(product.plug->settings().getIntValue("Sysex Throttle"), 100);
}

}  // namespace
}  // namespace qoredtest
