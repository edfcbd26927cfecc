// The program's layout arithmetic without a display: the main window fitted around a new editor
// size, dialog units, and the resources the menus and accelerators are made of.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kit/gui/CFrame.h"
#include "kit/gui/PopupMenu.h"
#include "platform/ScriptedWindow.h"
#include "standalone/program/DialogUnits.h"
#include "standalone/program/ProgramResources.h"
#include "standalone/program/WindowSizing.h"

namespace {

using platform::WindowRect;
using standalone::windowRectForEditor;

// Checks the program's layout in three ways: tables of numbers for pure functions, a scripted
// window connection that records what the windows were told, and direct reads of the menu and
// dialog resources. In a size case the client size is the old editor's, and the window rectangle
// is larger by whatever surrounds it. The same sizing rule is tried first alone and then through a
// real frame with an editor window inside. The dialog measures further down are given in units
// that depend on the font, and the test of the units shows how they become pixels.
struct SizeCase {
    const char* what;
    WindowRect window;
    int clientWidth, clientHeight, editorWidth, editorHeight;
    WindowRect expected;
};

TEST(WindowSizing, TheWindowChangesByTheWholeDifferenceAroundItsCentre) {
    // The size changes by new editor less old client, and the position moves back by half of that,
    // cut towards zero. For 511 against 500 the difference is 11: left goes from 100 to 95 and the
    // width to 511. For 489 it is -11, and left goes to 105, not 106. Near the origin, 3 - 50
    // would be -47, so x becomes 0 while the width still grows by the full 100. The 20 pixels of
    // extra window height are kept throughout.
    const SizeCase cases[] = {
        {"10 px narrower: 5 each side",
         {100, 100, 500, 420},
         500,
         400,
         510,
         400,
         {95, 100, 510, 420}},
        {"11 px: left moves by 5, width grows by 11",
         {100, 100, 500, 420},
         500,
         400,
         511,
         400,
         {95, 100, 511, 420}},
        {"taller by 20: 10 up", {100, 100, 500, 420}, 500, 400, 500, 420, {100, 90, 500, 440}},
        {"shrinking by 11: left moves right by 5",
         {100, 100, 500, 420},
         500,
         400,
         489,
         400,
         {105, 100, 489, 420}},
        {"same size: unchanged", {7, 9, 500, 420}, 500, 400, 500, 400, {7, 9, 500, 420}},
        {"past the origin: moved to 0, size kept",
         {3, 2, 500, 420},
         500,
         400,
         600,
         500,
         {0, 0, 600, 520}},
        {"the menu bar is part of the window, not of the client",
         {0, 0, 1184, 848},
         1184,
         828,
         1184,
         828,
         {0, 0, 1184, 848}},
    };
    for (const SizeCase& c : cases) {
        const WindowRect r = windowRectForEditor(c.window, c.clientWidth, c.clientHeight,
                                                 c.editorWidth, c.editorHeight);
        EXPECT_EQ(r.x, c.expected.x) << c.what;
        EXPECT_EQ(r.y, c.expected.y) << c.what;
        EXPECT_EQ(r.width, c.expected.width) << c.what;
        EXPECT_EQ(r.height, c.expected.height) << c.what;
    }
}

class ScriptedDisplay : public ::testing::Test {
protected:
    // Must run before a frame is opened, since the frame gets its connection from this factory.
    void SetUp() override {
        platform::setConnectionFactory([this]() -> std::unique_ptr<platform::WindowConnection> {
            auto c = std::make_unique<platform::ScriptedConnection>();
            // Keeps a plain pointer, while ownership goes to the caller. It is valid only as long
            // as that owner keeps the connection.
            connections.push_back(c.get());
            return c;
        });
    }
    // The factory holds a pointer to this fixture, so it has to be removed before the fixture goes
    // away.
    void TearDown() override { platform::setConnectionFactory({}); }
    std::vector<platform::ScriptedConnection*> connections;
};

using FitMainWindow = ScriptedDisplay;

TEST_F(FitMainWindow, TheEditorWindowTakesTheNewSizeBelowTheBarAndTheFrameGrowsAroundIt) {
    platform::WindowParent parent;
    CFrame frame(CRect(0, 0, 500, 420), &parent, nullptr);
    ASSERT_TRUE(frame.isOpen());
    // Far enough from the origin that the move by half the difference is not cut off at 0.
    frame.setPosition(100, 100);
    // at() throws if the frame made no connection, instead of reading past the end.
    platform::ScriptedConnection& c = *connections.at(0);
    platform::WindowOptions options;
    options.parent = frame.getSystemWindow();
    // The child starts below a bar of 20 pixels, so its 400 and the bar make up the frame's 420.
    options.rect = {0, 20, 500, 400};
    std::unique_ptr<platform::Window> editor = c.createWindow(options);
    ASSERT_TRUE(editor);

    standalone::MainWindowParts parts{&frame, editor.get(), 20};
    // The width grows by 11, so left becomes 100 - 5 = 95. The height grows by 10, so top becomes
    // 95. The window is 410 + 20 = 430 high.
    const WindowRect done = standalone::fitMainWindowToEditor(parts, 511, 410);
    EXPECT_EQ(done.x, 95);
    EXPECT_EQ(done.y, 95);
    EXPECT_EQ(done.width, 511);
    EXPECT_EQ(done.height, 430);

    // The returned rectangle is only the function's answer; the record shows what the window
    // itself was given.
    const platform::ScriptedWindowRecord* main = c.record(frame.getSystemWindow());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->rect.x, 95);
    EXPECT_EQ(main->rect.y, 95);
    EXPECT_EQ(main->rect.width, 511);
    EXPECT_EQ(main->rect.height, 430);
    // The frame's own view has to follow its window.
    EXPECT_EQ(frame.getViewSize().width(), 511);
    EXPECT_EQ(frame.getViewSize().height(), 430);
    const platform::ScriptedWindowRecord* child = c.record(editor->id());
    ASSERT_NE(child, nullptr);
    // Relative to the parent window, so the editor stays at 0, 20 although the frame has moved.
    EXPECT_EQ(child->rect.x, 0);
    EXPECT_EQ(child->rect.y, 20);
    EXPECT_EQ(child->rect.width, 511);
    EXPECT_EQ(child->rect.height, 410);

    // No size, no change.
    EXPECT_EQ(standalone::fitMainWindowToEditor(parts, 0, 410).width, 0);
    // The empty result above came with no change to the window.
    EXPECT_EQ(c.record(frame.getSystemWindow())->rect.width, 511);
    // The editor window was made by the frame's connection inside the frame's window, so it is
    // released while both still exist.
    editor.reset();
}

TEST(DialogUnits, MapWithTheDialogFontsAverageWidthAndLineHeight) {
    // The kit's box renderer (what tests and the program draw with until fonts are built):
    // 6 pixels a character at the dialog font's 10 pixels, 13 pixels a line.
    const standalone::DialogBaseUnits units = standalone::dialogBaseUnits();
    EXPECT_EQ(units.averageWidth, 6);
    EXPECT_EQ(units.lineHeight, 13);
    // About: 170 x 62 units; MIDI Setup: 300 x 263.
    EXPECT_EQ(standalone::dialogUnitsToPixelsX(170, units), 255);
    // Across, a unit is a quarter of the average width: 170 * 6 / 4 = 255. Down, it is an eighth
    // of the line height: 62 * 13 / 8 = 100.75, rounded to 101.
    EXPECT_EQ(standalone::dialogUnitsToPixelsY(62, units), 101);
    EXPECT_EQ(standalone::dialogUnitsToPixelsX(300, units), 450);
    // 263 * 13 / 8 = 427.375, which rounds down.
    EXPECT_EQ(standalone::dialogUnitsToPixelsY(263, units), 427);
    // The MIDI Setup's OK button at (243, 242), 50 x 14: both edges mapped, rounded.
    const CRect ok = standalone::dialogRect(243, 242, 50, 14, units);
    // Left is 243 * 6 / 4 = 364.5, so 365, and right is 293 * 6 / 4 = 439.5, so 440: halves go up.
    // Top is 242 * 13 / 8 = 393.25, so 393, and bottom is 256 * 13 / 8 = 416 exactly.
    EXPECT_EQ(ok, CRect(365, 393, 440, 416));
}

TEST(ProgramResources, MenusCarryTheirCommandsAndKeys) {
    const auto& menus = standalone::mainMenuResource();
    // Fatal, because the loop below uses the same index for the menus and for the three expected
    // rows.
    ASSERT_EQ(menus.size(), 3u);
    struct Expected {
        const char* title;
        const char* entry;
        int command;
        const char* shownEntry;
        int entryKeyOffset;
    };
    // In the order of the menu bar, since rows are matched by position. The offset is that of the
    // marked letter in the shown text: 1 for the x of "Exit".
    const Expected expected[] = {
        {"&File", "E&xit", standalone::kCommandExit, "Exit", 1},
        {"&Options", "&MIDI Setup ...", standalone::kCommandMidiSetup, "MIDI Setup ...", 0},
        {"&Help", "&About ...", standalone::kCommandAbout, "About ...", 0},
    };
    for (std::size_t i = 0; i < menus.size(); ++i) {
        EXPECT_EQ(menus[i].title, expected[i].title);
        ASSERT_EQ(menus[i].entries.size(), 1u);
        EXPECT_EQ(menus[i].entries[0].title, expected[i].entry);
        EXPECT_EQ(menus[i].entries[0].command, expected[i].command);
        const MnemonicTitle shown = parseMnemonicTitle(menus[i].entries[0].title);
        EXPECT_EQ(shown.text, expected[i].shownEntry);
        EXPECT_EQ(shown.offset, expected[i].entryKeyOffset);
    }
}

TEST(ProgramResources, MnemonicTitlesDropTheirMarks) {
    struct Case {
        const char* title;
        const char* text;
        int offset;
    };
    // The offset counts in the text without marks: "A&&B &Cut" shows "A&B Cut", with C at 4. A
    // doubled mark is a literal one and marks nothing, a mark at the end is dropped, and of two
    // marks the first counts. -1 means that no letter is marked.
    const Case cases[] = {
        {"E&xit", "Exit", 1},         {"&&Save", "&Save", -1}, {"A&&B &Cut", "A&B Cut", 4},
        {"End&", "End", -1},          {"&a&b", "ab", 0},       {"", "", -1},
        {"No marks", "No marks", -1},
    };
    for (const Case& c : cases) {
        const MnemonicTitle t = parseMnemonicTitle(c.title);
        EXPECT_EQ(t.text, c.text) << c.title;
        EXPECT_EQ(t.offset, c.offset) << c.title;
    }
}

TEST(ProgramResources, AboutOpensWithAltAndQuestionMarkOrSlashOnly) {
    using platform::WindowEvent;
    using platform::WindowEventType;
    struct Case {
        const char* what;
        WindowEventType type;
        std::int32_t buttons;
        int virtualKey;
        std::uint32_t character;
        bool about;
    };
    const std::int32_t alt = platform::kWindowAlt;
    // The virtual key is 0 in each row, so the accelerator has to go by the character. Shift may
    // be held, as many keyboards need it for the question mark, but Control rules the match out.
    const Case cases[] = {
        {"Alt+?", WindowEventType::KeyDown, alt | platform::kWindowShift, 0, '?', true},
        {"Alt+/", WindowEventType::KeyDown, alt, 0, '/', true},
        {"/ without Alt", WindowEventType::KeyDown, 0, 0, '/', false},
        {"Ctrl+Alt+/", WindowEventType::KeyDown, alt | platform::kWindowControl, 0, '/', false},
        {"the release", WindowEventType::KeyUp, alt, 0, '/', false},
        {"Alt+f", WindowEventType::KeyDown, alt, 0, 'f', false},
    };
    for (const Case& c : cases) {
        WindowEvent e;
        e.type = c.type;
        e.buttons = c.buttons;
        e.virtualKey = c.virtualKey;
        e.character = c.character;
        EXPECT_EQ(standalone::isAboutAccelerator(e), c.about) << c.what;
    }
}

TEST(ProgramResources, DialogTemplatesHoldTheirItemsInDialogUnits) {
    const standalone::ProductDescription& product = standalone::tobraceProduct();
    const standalone::DialogResource about = standalone::aboutDialogResource(product);
    EXPECT_EQ(about.title, "About Tobrace");
    EXPECT_EQ(about.width, 170);
    EXPECT_EQ(about.height, 62);
    ASSERT_EQ(about.items.size(), 3u);
    EXPECT_EQ(about.items[0].text, "Tobrace Version 1.02");
    EXPECT_EQ(about.items[2].id, standalone::kIdOk);

    const standalone::DialogResource setup = standalone::midiSetupDialogResource(product);
    EXPECT_EQ(setup.title, "Tobrace MIDI Setup");
    EXPECT_EQ(setup.width, 300);
    EXPECT_EQ(setup.height, 263);
    using K = standalone::DialogItemResource::Kind;
    int lists = 0;
    for (const auto& item : setup.items) {
        if (item.kind != K::PortList) continue;
        ++lists;
        // (left, top, right, bottom) 10, 20, 290, 112 and 10, 132, 290, 232.
        const int bottom = item.id == standalone::kIdInputList ? 112 : 232;
        EXPECT_EQ(item.x, 10);
        EXPECT_EQ(item.y, bottom == 112 ? 20 : 132);
        EXPECT_EQ(item.x + item.width, 290);
        EXPECT_EQ(item.y + item.height, bottom);
    }
    // Without this count the loop would also pass if the dialog had no port list at all.
    EXPECT_EQ(lists, 2);
}

}  // namespace
