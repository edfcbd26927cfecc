// The idle cycle's tooltip boxes over a test clock: when the mouseover box shows a shortened
// field's full text and when it goes, where it sits, what it shows over a table cell; when the
// slider box appears over a dragged fader and where.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestProduct.h"
#include "WidgetRig.h"
#include "editor/TrueTypeFont.h"
#include "framework/Elements.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CViewContainer.h"
#include "tables/nTable.h"
#include "tables/nTableRow.h"
#include "widgets/CNameTTText.h"
#include "widgets/LineFader.h"
#include "widgets/MouseoverTooltip.h"
#include "widgets/SliderTooltip.h"

namespace {

using qoredtest::kLevel;
using qoredtest::kSemitone;
using qoredtest::kSwitch;
using qoredtest::TestEditor;

TrueTypeFont* font(const char* name) {
    return const_cast<TrueTypeFont*>(getTrueTypeFont(name));
}

// The middle of a view, in frame coordinates.
CPoint centreOf(const CView* view) {
    const CRect& r = view->CView::getViewSize();
    CPoint p(r.left + r.width() / 2, r.top + r.height() / 2);
    view->localToFrame(p);
    return p;
}

// The text the editor shows for a tag.
std::string displayText(TestEditor& editor, std::int32_t tag) {
    char text[256] = {};
    editor.getParameterDisplayText(tag, text, sizeof text, 0, -1);
    return text;
}

// A name field of the test product's look.
CNameTTText* nameField(const CRect& r, TestEditor& editor, std::int32_t tag) {
    return new CNameTTText(r, &editor, tag, &editor, font("Montserrat-Bold"), 0, 14, 0xFF8BAFC6u,
                           false, 1.0, 0.1, 0x2E6288u, 0.0f, 0, false);
}

// The editor with both boxes as the layout places them (after everything else, at (0, 0) with
// no size). Every millisecond tick runs an idle cycle, as with the OpenGL frame.
class Tooltips : public testing::Test {
protected:
    template <typename MouseoverBox = MouseoverTooltip>
    void open(const std::function<void(TestEditor&, CFrame&)>& views) {
        ASSERT_TRUE(rig().open([&](TestEditor& ed, CFrame& f) {
            views(ed, f);
            mouseover = new MouseoverBox(CRect(0, 0, 0, 0), &ed, &ed, font("OpenSans-Regular"));
            slider = new SliderTooltip(CRect(0, 0, 0, 0), &ed, &ed, font("OpenSans-Regular"));
            f.addView(mouseover);
            f.addView(slider);
            ElementFactory::recordMouseoverTooltip(ed, mouseover);
            ElementFactory::recordSliderTooltip(ed, slider);
        }));
        editor().openGLMode = true;
        idleAfter(34);
        rig().picture();  // name fields learn whether their text fits
    }
    // A new editor on a new test product (the clock restarts).
    void reopenRig() {
        rigHolder.reset();
        rigHolder = std::make_unique<widgettest::WidgetRig>();
    }
    widgettest::WidgetRig& rig() { return *rigHolder; }
    TestEditor& editor() { return rig().editor(); }
    CFrame& frame() { return rig().frame(); }
    void idleAfter(std::uint64_t ms) {
        rig().product.clock.advance(ms);
        editor().doIdleStuff();
    }
    void moveTo(CPoint p) { frame().onMouseMoved(p, 0); }
    // The mouse rests on the view for `ms` milliseconds after the cycle that saw it arrive.
    void restOn(const CView* view, std::uint64_t ms = 1001) {
        moveTo(centreOf(view));
        idleAfter(1);
        idleAfter(ms);
    }
    void slidersSetting(const char* value) {
        rig().product.plug->settings().setString("Slider Tooltips", value);
        editor().applyUiPreferences();
    }

    std::unique_ptr<widgettest::WidgetRig> rigHolder = std::make_unique<widgettest::WidgetRig>();
    MouseoverTooltip* mouseover = nullptr;
    SliderTooltip* slider = nullptr;
};

TEST_F(Tooltips, AShortenedFieldShowsItsFullTextAfterTheMouseRestedMoreThanASecond) {
    CNameTTText* cut = nullptr;
    CNameTTText* fits = nullptr;
    open([&](TestEditor& ed, CFrame& f) {
        cut = nameField(CRect(20, 300, 30, 316), ed, kSwitch);
        fits = nameField(CRect(60, 300, 200, 316), ed, kSemitone);
        f.addView(cut);
        f.addView(fits);
    });
    ASSERT_TRUE(cut->isShortened());
    ASSERT_FALSE(fits->isShortened());

    const CPoint at = centreOf(cut);
    moveTo(at);
    idleAfter(1);  // the mouse arrives: its time starts
    idleAfter(1000);
    EXPECT_FALSE(mouseover->isVisible()) << "1000 ms is not more than 1000 ms";
    idleAfter(1);
    ASSERT_TRUE(mouseover->isVisible());
    EXPECT_EQ(mouseover->getShownTag(), kSwitch);
    EXPECT_EQ(std::string(mouseover->getText()), displayText(editor(), kSwitch));
    // It stands on the mouse.
    EXPECT_FLOAT_EQ(mouseover->getViewSize().bottom, at.y);

    // A field whose text fits hides it, and resting there shows nothing.
    restOn(fits, 3000);
    EXPECT_FALSE(mouseover->isVisible());
    EXPECT_EQ(mouseover->getShownTag(), -1);
}

TEST_F(Tooltips, TheBoxKeepsTheFirstFieldsTextUntilTheMouseLeavesTheFields) {
    CNameTTText* first = nullptr;
    CNameTTText* second = nullptr;
    open([&](TestEditor& ed, CFrame& f) {
        first = nameField(CRect(20, 300, 30, 316), ed, kSwitch);
        second = nameField(CRect(40, 300, 50, 316), ed, kLevel);
        f.addView(first);
        f.addView(second);
    });
    ASSERT_TRUE(first->isShortened() && second->isShortened());
    restOn(first);
    ASSERT_TRUE(mouseover->isVisible());
    const std::string firstText = mouseover->getText();

    restOn(second, 3000);
    EXPECT_TRUE(mouseover->isVisible());
    EXPECT_EQ(mouseover->getShownTag(), kSwitch);
    EXPECT_EQ(std::string(mouseover->getText()), firstText);

    moveTo(CPoint(600, 600));  // nothing there
    idleAfter(1);
    EXPECT_FALSE(mouseover->isVisible());
    EXPECT_EQ(mouseover->getShownTag(), -1);
    // Back on the second field, its own text shows after its own rest.
    restOn(second);
    EXPECT_EQ(mouseover->getShownTag(), kLevel);
}

TEST_F(Tooltips, APressHidesTheBoxAtTheNextCycle) {
    CNameTTText* cut = nullptr;
    open([&](TestEditor& ed, CFrame& f) {
        cut = nameField(CRect(20, 300, 30, 316), ed, kSwitch);
        f.addView(cut);
    });
    restOn(cut);
    ASSERT_TRUE(mouseover->isVisible());
    CPoint at = centreOf(cut);
    frame().onMouseDown(at, kLButton);
    idleAfter(1);
    EXPECT_FALSE(mouseover->isVisible());
    EXPECT_EQ(mouseover->getShownTag(), -1);
    idleAfter(3000);
    EXPECT_FALSE(mouseover->isVisible()) << "not while the press lasts";
    frame().onMouseUp(at, 0);
}

TEST_F(Tooltips, AOneLineBoxIsAsWideAsItsTextAndStaysInsideTheFrame) {
    CNameTTText* cut = nullptr;
    open([&](TestEditor& ed, CFrame& f) {
        // A setting's text: "Use Kbd Chan", wider than the 34 pixels left of the mouse.
        cut = nameField(CRect(1145, 300, 1155, 316), ed, kPreferenceTagBase + 7);
        f.addView(cut);
    });
    ASSERT_EQ(frame().getViewSize().right, 1184);
    moveTo(CPoint(1150, 308));
    idleAfter(1);
    idleAfter(1001);
    ASSERT_TRUE(mouseover->isVisible());
    rig().picture();  // the box fits itself to its text when it draws
    ASSERT_EQ(mouseover->getLines().size(), 1u);
    float w = 0;
    measureText(font("OpenSans-Regular"), 14.0f, mouseover->getLines()[0].c_str(), &w, nullptr);
    const CRect& box = mouseover->getViewSize();
    EXPECT_FLOAT_EQ(box.width(), w + 8.0f);
    EXPECT_FLOAT_EQ(box.right, 1184.0f);
    EXPECT_FLOAT_EQ(box.bottom, 308.0f);
    EXPECT_FLOAT_EQ(box.height(), 14.0f + 8.0f);
}

// Records, at each value it takes, the active row of the table.
class RowProbeTooltip : public MouseoverTooltip {
public:
    using MouseoverTooltip::MouseoverTooltip;
    void setValue(float value) override {
        activeRows.push_back(table ? table->getActiveRow() : -2);
        MouseoverTooltip::setValue(value);
    }
    static inline nTable* table = nullptr;
    std::vector<std::int32_t> activeRows;
};

TEST_F(Tooltips, ATableCellsBoxTakesItsValueForTheCellsRow) {
    nTable* table = nullptr;
    open<RowProbeTooltip>([&](TestEditor& ed, CFrame& f) {
        table = new nTable(CRect(10, 20, 310, 220), &f, 77, &ed, &ed, font("Montserrat-Bold"), 8,
                           false, 24.0f, 2.0f, 1);
        table->setContentMargins(8, 2, 8, 2);
        f.addView(table);
    });
    RowProbeTooltip::table = table;
    table->addNameTextColumn(0, 0, 10, kSwitch, false, 0xFF8BAFC6u, 0, false);
    table->setRowCount(4);
    table->invalidateRows(false, true);
    rig().picture();
    auto* cell = dynamic_cast<CNameTTText*>(table->getRowObject(2)->getCells().at(0));
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->isShortened());

    restOn(cell);
    ASSERT_TRUE(mouseover->isVisible());
    EXPECT_EQ(mouseover->getShownTag(), kSwitch);
    EXPECT_EQ(static_cast<RowProbeTooltip*>(mouseover)->activeRows, std::vector<std::int32_t>{2});
    EXPECT_EQ(table->getActiveRow(), -1);
    RowProbeTooltip::table = nullptr;
}

TEST_F(Tooltips, ADraggedHorizontalFaderGetsTheValueBoxAboveIt) {
    struct Case {
        const char* what;
        std::int32_t style;
        const char* setting;
        CPoint parentAt;  // where the fader's parent lies in the frame
        bool shown;
    };
    const Case cases[] = {
        {"horizontal", kHorizontal | kLeft, "On", CPoint(0, 0), true},
        {"inside a placed parent", kHorizontal | kLeft, "On", CPoint(100, 200), true},
        {"vertical", kVertical | kBottom, "On", CPoint(0, 0), false},
        {"setting off", kHorizontal | kLeft, "Off", CPoint(0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineFader* fader = nullptr;
        reopenRig();
        open([&](TestEditor& ed, CFrame& f) {
            auto* parent = new CViewContainer(
                CRect(c.parentAt.x, c.parentAt.y, c.parentAt.x + 400, c.parentAt.y + 300), &f);
            fader = new LineFader(CRect(30, 100, 230, 112), &ed, kLevel, nullptr, c.style);
            parent->addView(fader);
            f.addView(parent);
        });
        slidersSetting(c.setting);
        CPoint at = centreOf(fader);
        moveTo(at);
        frame().onMouseDown(at, kLButton);
        idleAfter(1);
        ASSERT_EQ(slider->isVisible(), c.shown);
        if (c.shown) {
            EXPECT_EQ(slider->getTag(), kLevel);
            EXPECT_EQ(slider->getViewSize(), CRect(c.parentAt.x + 30, c.parentAt.y + 73,
                                                   c.parentAt.x + 230, c.parentAt.y + 95));
            // The box follows the drag.
            CPoint further(at.x + 50, at.y);
            frame().onMouseMoved(further, kLButton);
            idleAfter(1);
            EXPECT_EQ(std::string(slider->getText()), displayText(editor(), kLevel));
        }
        frame().onMouseUp(at, 0);
        idleAfter(1);
        EXPECT_FALSE(slider->isVisible());
        EXPECT_EQ(slider->getTag(), -1);
    }
}

}  // namespace

namespace {

TEST_F(Tooltips, AFaderDeletedWhileItIsDraggedHidesTheBox) {
    // A table rebuilding its rows deletes the faders of its cells, possibly mid-drag.
    CViewContainer* parent = nullptr;
    LineFader* fader = nullptr;
    open([&](TestEditor& ed, CFrame& f) {
        parent = new CViewContainer(CRect(0, 0, 400, 300), &f);
        fader = new LineFader(CRect(30, 100, 230, 112), &ed, kLevel, nullptr, kHorizontal | kLeft);
        parent->addView(fader);
        f.addView(parent);
    });
    slidersSetting("On");
    CPoint at = centreOf(fader);
    moveTo(at);
    frame().onMouseDown(at, kLButton);
    idleAfter(1);
    ASSERT_TRUE(slider->isVisible());
    parent->removeView(fader, true);
    idleAfter(1);
    EXPECT_FALSE(slider->isVisible());
    EXPECT_EQ(slider->getTag(), -1);
    frame().onMouseUp(at, 0);
}

}  // namespace
