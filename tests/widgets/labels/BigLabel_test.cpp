// The big self-fitting label: the size that fits, the shortened text, the alternative text, the
// click report and the entry of a new text.

#include <gtest/gtest.h>

#include <string>

#include "LabelFixture.h"
#include "WidgetRig.h"
#include "kit/gui/CFrame.h"
#include "widgets/CBigLabel.h"

namespace {

using labeltest::inkIn;
using labeltest::inkRows;
using labeltest::LabelFixture;
using widgettest::RecordingListener;

using BigLabelTest = LabelFixture;

// Checks the big label through its public state and through the ink it leaves in a drawn picture.
// Expected widths are measured with the same font the label gets, so the cases hold whatever the
// font's metrics are. Text flows from setText through fitting and shortening to a drawn slot, and
// the later tests send clicks, a typed entry and a copy through that same state.
float widthAt(const TrueTypeFont* font, float size, const std::string& text) {
    float w = 0.0f;
    measureText(font, size, text.c_str(), &w, nullptr);
    return w;
}

TEST_F(BigLabelTest, TheLargestSizeThatFitsFrom30DownTo20ElseShortenedAt20) {
    auto* f = const_cast<TrueTypeFont*>(font_);
    const std::string word = "TOBRACE";
    const std::string line = "A RATHER LONG PATCH NAME THAT CANNOT FIT";
    struct Case {
        const char* name;
        std::string text;
        float width;
        int size;
        bool shortened;
    };
    // Each width comes from the text's own measure at the wanted size. Half a unit of slack keeps
    // rounding from pushing the text down a size, while the case at 20 has no slack and so shows
    // that an exact fit counts as fitting. Half the width needed at 20 leaves shortening as the
    // only way out.
    const Case cases[] = {
        {"fits at 30", word, widthAt(f, 30, word) + 0.5f, 30, false},
        {"fits at 25", word, widthAt(f, 25, word) + 0.5f, 25, false},
        {"fits exactly at 20", word, widthAt(f, 20, word), 20, false},
        {"fits nowhere", line, widthAt(f, 20, line) / 2, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBigLabel label(CRect(0, 0, c.width, 60), nullptr, 1, nullptr, f);
        label.setText(c.text.c_str());
        EXPECT_EQ(label.getBigText(), c.text);
        EXPECT_EQ(label.getFittedSize(), c.size);
        EXPECT_EQ(!label.getShortenedText().empty(), c.shortened);
        if (!c.shortened) continue;
        const std::string& s = label.getShortenedText();
        const std::string ellipsis = "\xE2\x80\xA6";
        // At least one byte must be left before the three-byte UTF-8 ellipsis; this also keeps the
        // subtractions below from wrapping around.
        ASSERT_GT(s.size(), ellipsis.size());
        EXPECT_EQ(s.substr(s.size() - ellipsis.size()), ellipsis);
        const std::string kept = s.substr(0, s.size() - ellipsis.size());
        // What is kept must be an unchanged start of the full text.
        EXPECT_EQ(line.substr(0, kept.size()), kept);
        // The longest such text that fits: one more character does not.
        EXPECT_LE(widthAt(f, 20, s), c.width);
        // The line is plain ASCII, so one more byte is one more character.
        EXPECT_GT(widthAt(f, 20, line.substr(0, kept.size() + 1) + ellipsis), c.width);
    }
}

TEST_F(BigLabelTest, DrawsCentredInGreyAndTheAlternativeTextWhileTheValueIsNotZero) {
    auto* f = const_cast<TrueTypeFont*>(font_);
    CBigLabel label(CRect(0, 0, 300, 60), nullptr, 1, nullptr, f);
    label.setText("MAIN");
    auto p = drawn(label);
    EXPECT_EQ(labeltest::rgb(*p, 0, 0), 0u);
    const auto cols = labeltest::inkColumns(*p, 0, 60);
    // The middle of the inked columns should lie at half of the 300 width; three pixels are
    // allowed for the side bearings of the outer letters.
    EXPECT_NEAR((cols.first + cols.last) / 2.0f, 150.0f, 3.0f);
    const int mainInk = inkIn(*p, 0, 0, 300, 60);
    // Drawing fills only the slot of the text being shown, so the alternative's slot stays null
    // until a draw with a nonzero value.
    EXPECT_NE(label.getSlot(false), nullptr);
    EXPECT_EQ(label.getSlot(true), nullptr);

    label.setAlternativeText("OTHER TEXT");
    label.setValue(1);
    p = drawn(label);
    EXPECT_NE(label.getSlot(true), nullptr);
    EXPECT_GT(inkIn(*p, 0, 0, 300, 60), mainInk);  // the longer text
    EXPECT_EQ(label.getBigText(), "MAIN");         // a value is no display text

    // The value is still 1 here: an empty alternative falls back to the main text, giving exactly
    // the same amount of ink as before.
    label.setAlternativeText("");
    EXPECT_EQ(inkIn(*drawn(label), 0, 0, 300, 60), mainInk);
}

TEST_F(BigLabelTest, AClickReportsTheClickTagOnlyWhenNotEditableAndATagIsSet) {
    auto* f = const_cast<TrueTypeFont*>(font_);
    struct Case {
        std::int32_t clickTag;
        std::int32_t buttons;
        CMouseEventResult result;
        bool reported;
    };
    // The cases are a plain click with a tag, the same click with tag 0, which is still handled
    // but reports nothing, and a click with a modifier, which the label leaves unhandled despite
    // its tag.
    for (const Case& c :
         {Case{3502, kLButton, kMouseDownEventHandledButDontNeedMovedOrUpEvents, true},
          Case{0, kLButton, kMouseDownEventHandledButDontNeedMovedOrUpEvents, false},
          Case{3502, kLButton | kApple, kMouseEventNotImplemented, false}}) {
        RecordingListener listener;
        CBigLabel label(CRect(0, 0, 100, 40), &listener, 1, nullptr, f, false, c.clickTag);
        CPoint where(10, 10);
        EXPECT_EQ(label.onMouseDown(where, c.buttons), c.result);
        ASSERT_EQ(listener.changes.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            // The report carries the click tag, not the label's own tag 1, and the value stays 0.
            EXPECT_EQ(listener.changes[0].tag, 3502);
            EXPECT_EQ(listener.changes[0].value, 0.0f);
        }
        CPoint w(10, 10);
        // The wheel is taken as handled but must not change the value, since a nonzero value would
        // switch the text shown.
        EXPECT_TRUE(label.onWheel(w, 1.0f, 0));
        EXPECT_EQ(label.getValue(), 0.0f);
    }
}

TEST_F(BigLabelTest, AnEditableLabelTakesATypedTextOnADoubleClick) {
    auto* f = const_cast<TrueTypeFont*>(font_);
    CFrame frame(CRect(0, 0, 300, 100), nullptr, nullptr);
    auto* label = new CBigLabel(CRect(0, 0, 300, 60), nullptr, 1, nullptr, f, true, 0);
    frame.addView(label);
    label->setText("OLD NAME");
    CPoint where(50, 20);
    label->onMouseDown(where, kLButton);  // a single click opens nothing
    EXPECT_FALSE(label->isEntryFieldOpen());
    label->onMouseDown(where, kLButton | kDoubleClick);
    ASSERT_TRUE(label->isEntryFieldOpen());
    EXPECT_EQ(label->getEntryField()->getText(), "OLD NAME");
    // With the old name selected, the insert replaces it instead of adding to it.
    label->getEntryField()->selectAll();
    label->getEntryField()->insert("A NEW NAME THAT IS FAR TOO LONG FOR THE LABEL");
    label->entryFieldAction(EntryFieldAction::Commit);
    EXPECT_FALSE(label->isEntryFieldOpen());
    EXPECT_EQ(label->getBigText(), "A NEW NAME THAT IS FAR TOO LONG FOR THE LABEL");
    // Committing runs the new text through the same fitting as setText: it is too wide for 300
    // even at 20, so it ends up shortened while the full text is kept.
    EXPECT_EQ(label->getFittedSize(), 20);
    EXPECT_FALSE(label->getShortenedText().empty());

    // Escape keeps the text.
    label->onMouseDown(where, kLButton | kDoubleClick);
    ASSERT_TRUE(label->isEntryFieldOpen());
    // The typed text is in the field only, so cancelling must leave the label's text as it was.
    label->getEntryField()->insert("X");
    label->entryFieldAction(EntryFieldAction::Cancel);
    EXPECT_EQ(label->getBigText(), "A NEW NAME THAT IS FAR TOO LONG FOR THE LABEL");
}

TEST_F(BigLabelTest, TheCopyHasAllThreeTextsAndItsOwnSlots) {
    auto* f = const_cast<TrueTypeFont*>(font_);
    CBigLabel label(CRect(0, 0, 80, 60), nullptr, 1, nullptr, f, true, 9);
    label.setText("A LONG LONG LONG TEXT");
    label.setAlternativeText("ALT");
    // Drawn first, so that the original has a filled slot when it is copied and the null slot
    // below shows that the copy did not take it over.
    drawn(label);
    // The caller owns what newCopy returns.
    std::unique_ptr<CBigLabel> copy(static_cast<CBigLabel*>(label.newCopy()));
    EXPECT_EQ(copy->getBigText(), label.getBigText());
    EXPECT_EQ(copy->getShortenedText(), label.getShortenedText());
    EXPECT_EQ(copy->getAlternativeText(), "ALT");
    // The size and the shortened text are compared before the copy is ever drawn, so they must
    // come with the copy itself.
    EXPECT_EQ(copy->getFittedSize(), label.getFittedSize());
    EXPECT_TRUE(copy->isEditable());
    EXPECT_EQ(copy->getClickTag(), 9);
    EXPECT_EQ(copy->getSlot(false), nullptr);
    EXPECT_TRUE(copy->isTypeOf("CBigLabel"));
    EXPECT_FALSE(copy->isTypeOf("CTTText"));
}

}  // namespace
