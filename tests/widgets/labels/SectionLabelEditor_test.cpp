// The section label inside the framework editor: a click is one host edit gesture around the
// value change, and clicks the label does not take reach no host.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetRig.h"
#include "editor/TrueTypeFont.h"
#include "widgets/nSectionLabel.h"

namespace {

using widgettest::RecordingListener;
using widgettest::WidgetRig;

TEST(SectionLabelInEditor, AClickIsOneGestureAroundTheValueAndOtherButtonsNone) {
    WidgetRig rig;
    RecordingListener listener;
    nSectionLabel* label = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
        label = new nSectionLabel(CRect(10, 10, 210, 34), &listener, qoredtest::kSwitch, 1,
                                  "SECTION", getTrueTypeFont("Montserrat-Bold"), 0x202830);
        frame.addView(label);
    }));
    const std::string n = std::to_string(qoredtest::kSwitch);
    rig.clearHost();
    CPoint where(50, 20);
    label->onMouseDown(where, kRButton);
    EXPECT_TRUE(rig.gestures().empty());
    EXPECT_TRUE(listener.changes.empty());
    label->onMouseDown(where, kLButton);
    EXPECT_EQ(rig.gestures(), (std::vector<std::string>{"beginEdit " + n, "endEdit " + n}));
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].value, 1.0f);
    EXPECT_EQ(label->getValue(), 1.0f);
}

}  // namespace
