// The layout's preset menu in the idle cycle: found by its tag and drawn transparent, and the
// program's name handed to it when a product editor asks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestProduct.h"
#include "core/FrameworkTags.h"
#include "kit/gui/CFrame.h"
#include "widgets/CPresetSubMenu.h"

namespace qoredtest {
namespace {

// A preset menu that keeps the names it was asked to show.
class NamingMenu : public CPresetSubMenu {
public:
    using CPresetSubMenu::CPresetSubMenu;
    void setText(const char* text) override { shown.emplace_back(text ? text : ""); }
    std::vector<std::string> shown;
};

TEST(PresetMenuIdle, TheMenuIsFoundTransparentAndShowsTheProgramNameWhenAsked) {
    TestProduct product;
    NamingMenu* menu = nullptr;
    ASSERT_TRUE(product.openWith([&](TestEditor& editor, CFrame& frame) {
        menu = new NamingMenu(CRect(10, 10, 200, 30), &editor, kGUIPresetMenu);
        frame.addView(menu);
    }));
    product.idleCycle();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->getTransparency());
    EXPECT_TRUE(menu->shown.empty()) << "no name is shown before a product editor asks";

    product.plug->setProgramName("Warm Pad");
    menu->setValue(3.0f);
    product.editor->programNameDirty = true;
    product.idleCycle();
    EXPECT_EQ(menu->shown, std::vector<std::string>{"Warm Pad"});
    EXPECT_EQ(menu->getValue(), -1.0f);
    EXPECT_FALSE(product.editor->programNameDirty);

    // Asked once, shown once.
    product.idleCycle();
    EXPECT_EQ(menu->shown.size(), 1u);
}

TEST(PresetMenuIdle, WithoutAPresetMenuTheRequestIsDropped) {
    TestProduct product;
    ASSERT_TRUE(product.openWith([](TestEditor&, CFrame&) {}));
    product.editor->programNameDirty = true;
    product.idleCycle();
    EXPECT_FALSE(product.editor->programNameDirty);
}

}  // namespace
}  // namespace qoredtest
