/*
 * Checks how warning text is broken into lines and laid out, then runs the modal warning box
 * against a scripted window system, so no real display is needed. In the window tests a connection
 * factory hands out scripted connections, and a frame opened on one of them makes the box the
 * current message box host. A script is attached before showWarning is called, because that call
 * returns only once the box has ended. While the box waits, the connection's whenWaiting hook
 * posts the next events to it, and the checks afterwards read the window records the connection
 * kept. Factory and host are global, so the fixture resets both around each test.
 */
#include "kit/gui/KitMessageBox.h"

#include "kit/gui/CFrame.h"
#include "kit/gui/TextRenderer.h"
#include "kit/vst2/AEffect.h"
#include "platform/ScriptedWindow.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::ScriptedConnection;
using platform::WindowEvent;
using platform::WindowEventType;

// ---- wrapping ---------------------------------------------------------------------------------

TEST(KitMessageBoxWrap, BreaksAtFeedsThenBetweenWordsThenInsideLongWords) {
    // One pixel per byte, so the cases read as character counts.
    auto bytes = [](std::string_view s) { return float(s.size()); };
    // The lines are compared exactly, so blanks left at a break or a missing empty line fail the
    // case.
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    // The width limit is inclusive: "one two" measures 7 and fits 7, while adding " three" would
    // make 13. Runs of blanks and tabs shrink to one space, and a carriage return with its line
    // feed counts as one break, so two in a row leave an empty line. A word too long for the width
    // starts on a line of its own: "ab cdefgh" at 4 gives "ab", "cdef", "gh", not "ab c". At width
    // 3 a two-byte character fits once, since two would need 4.
    const Case cases[] = {
        {"", 10, {""}},
        {"one two three", 7, {"one two", "three"}},
        {"one two three", 100, {"one two three"}},
        {"a   b\tc", 10, {"a b c"}},
        {"first\nsecond", 100, {"first", "second"}},
        {"dos\r\n\r\nend", 100, {"dos", "", "end"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"ab cdefgh", 4, {"ab", "cdef", "gh"}},
        // Nothing fits: one character a line, never zero.
        {"abc", 0, {"a", "b", "c"}},
        // Two-byte characters are never cut in half.
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 3, {"\xC3\xA9", "\xC3\xA9", "\xC3\xA9"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrapText(c.text, c.width, bytes), c.lines) << '"' << c.text << '"';
    }
}

// A short text is held up to the minimum width and a long one down to the maximum width and line
// count. The real font is measured here, so the checks are bounds, not exact widths.
TEST(KitMessageBoxWrap, LayoutKeepsTheBoxBetweenItsLimitsAndCutsLongTexts) {
    const auto small = KitMessageBox::layoutFor("Hi");
    EXPECT_EQ(small.width, KitMessageBox::kMinWidth);
    EXPECT_EQ(small.lines, std::vector<std::string>{"Hi"});

    std::string longText;
    for (int i = 0; i < 400; ++i) longText += "word ";
    const auto wide = KitMessageBox::layoutFor(longText);
    // Lines are filled to the widest the box allows, and no wider.
    EXPECT_LE(wide.width, KitMessageBox::kMaxWidth);
    EXPECT_GT(wide.width, KitMessageBox::kMaxWidth * 3 / 4);
    // The room for text is the box width less a margin on each side. Each line is measured again
    // with the box's font and size, so a layout that measured with another font would fail here.
    for (const std::string& line : wide.lines)
        EXPECT_LE(textRenderer().stringWidth(line, kDefaultFontName, KitMessageBox::kFontSize),
                  float(wide.width - 2 * KitMessageBox::kMargin));
    // Fatal on a mismatch, because back() on an empty list would be undefined.
    ASSERT_EQ(int(wide.lines.size()), KitMessageBox::kMaxLines);
    // The bytes are the UTF-8 form of the ellipsis character. It stands alone on the last line and
    // counts towards kMaxLines, so a cut text shows one line less of its own.
    EXPECT_EQ(wide.lines.back(), "\xE2\x80\xA6");
    // A megabyte in one word: cut to the box, ending in the ellipsis.
    const auto huge = KitMessageBox::layoutFor(std::string(1 << 20, 'x'));
    ASSERT_EQ(int(huge.lines.size()), KitMessageBox::kMaxLines);
    EXPECT_EQ(huge.lines.back(), "\xE2\x80\xA6");
    // The three margins lie above the text, between text and button, and below the button. The
    // click positions in later tests rely on that last one.
    EXPECT_EQ(wide.height, KitMessageBox::kMargin * 3 +
                               KitMessageBox::kMaxLines * KitMessageBox::kLineHeight +
                               KitMessageBox::kButtonHeight);
}

// ---- the box on a scripted window system ------------------------------------------------------

// Frames get scripted connections; the test reaches the newest one.
class KitMessageBoxTest : public ::testing::Test {
protected:
    // In order of creation, so back() is the newest. The pointers do not own: each connection
    // belongs to whoever asked the factory for it, and a pointer is usable only while that owner
    // lives.
    std::vector<ScriptedConnection*> connections;
    // Read at each factory call, so a test can set it midway to make later connections fail as if
    // there were no display.
    bool refuse = false;

    // Clearing the host brings back the default one, which the first frame test expects to find.
    void SetUp() override {
        platform::setMessageBoxHost(nullptr);
        platform::setConnectionFactory([this]() -> std::unique_ptr<platform::WindowConnection> {
            if (refuse) return nullptr;
            auto c = std::make_unique<ScriptedConnection>();
            connections.push_back(c.get());
            return c;
        });
    }
    // The factory holds a pointer to this fixture, so it has to go before the fixture does.
    void TearDown() override {
        platform::setConnectionFactory({});
        platform::setMessageBoxHost(nullptr);
    }

    // Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
    std::unique_ptr<CFrame> openFrame() {
        platform::WindowParent parent;
        auto frame = std::make_unique<CFrame>(CRect(0, 0, 300, 200), &parent, nullptr);
        EXPECT_TRUE(frame->isOpen());
        return frame;
    }

    // While the box waits, `script` runs with the box's window id; once it has run out of
    // steps the box gets a Close so that a faulty box cannot hang the test.
    static void scriptBox(ScriptedConnection& c,
                          std::vector<std::function<void(unsigned long)>> steps, bool* overran) {
        // The hook outlives this call, so the step counter is kept on the heap and shared with it.
        // Calling scriptBox again on the same connection replaces the hook and starts a new count
        // from 0.
        auto next = std::make_shared<std::size_t>(0);
        c.whenWaiting = [&c, steps = std::move(steps), next, overran](int) {
            // The box is the window created last, so its record is at the back.
            const unsigned long box = c.windows().back()->id;
            if (*next < steps.size()) {
                steps[(*next)++](box);
                return;
            }
            if (overran) *overran = true;
            WindowEvent close;
            close.type = WindowEventType::Close;
            c.post(box, close);
        };
    }

    static WindowEvent key(int virtualKey) {
        WindowEvent e;
        e.type = WindowEventType::KeyDown;
        e.virtualKey = virtualKey;
        return e;
    }
    static WindowEvent button(WindowEventType type, int x, int y) {
        WindowEvent e;
        e.type = type;
        e.x = x;
        e.y = y;
        e.buttons = kLButton;
        return e;
    }
};

// The inner scope closes the second frame while the first is still open: the box must stay until
// the last frame has gone.
TEST_F(KitMessageBoxTest, FramesInstallTheBoxInPlaceOfTheDefaultOnlyWhileTheirWindowsAreOpen) {
    EXPECT_NE(dynamic_cast<platform::StderrMessageBox*>(&platform::messageBoxHost()), nullptr);
    {
        auto first = openFrame();
        EXPECT_EQ(&platform::messageBoxHost(), &KitMessageBox::instance());
        {
            auto second = openFrame();
            EXPECT_EQ(&platform::messageBoxHost(), &KitMessageBox::instance());
        }
        EXPECT_EQ(&platform::messageBoxHost(), &KitMessageBox::instance());
    }
    EXPECT_NE(dynamic_cast<platform::StderrMessageBox*>(&platform::messageBoxHost()), nullptr);

    // A host installed by the program (or a test) stays.
    platform::ScriptedMessageBox scripted;
    platform::setMessageBoxHost(&scripted);
    {
        auto frame = openFrame();
        EXPECT_EQ(&platform::messageBoxHost(), &scripted);
    }
    EXPECT_EQ(&platform::messageBoxHost(), &scripted);
    // Takes the local host out before it goes out of scope, and puts the default back for the
    // check without a display.
    platform::setMessageBoxHost(nullptr);

    // No display: no window, and standard error stays.
    refuse = true;
    platform::WindowParent parent;
    CFrame frame(CRect(0, 0, 100, 100), &parent, nullptr);
    EXPECT_FALSE(frame.isOpen());
    EXPECT_NE(dynamic_cast<platform::StderrMessageBox*>(&platform::messageBoxHost()), nullptr);
}

TEST_F(KitMessageBoxTest, ReturnEnterEscapeCloseOrAClickOnOkEndTheBox) {
    const auto layout = KitMessageBox::layoutFor("Cannot open the file.");
    // The centre of the OK button, which is centred across the box and sits one margin above its
    // bottom edge.
    const int okX = layout.width / 2;
    const int okY = layout.height - KitMessageBox::kMargin - KitMessageBox::kButtonHeight / 2;
    struct Case {
        const char* name;
        std::vector<WindowEvent> events;
    };
    WindowEvent close;
    close.type = WindowEventType::Close;
    const Case cases[] = {
        {"Return", {key(VKEY_RETURN)}},
        {"Enter", {key(VKEY_ENTER)}},
        {"Escape", {key(VKEY_ESCAPE)}},
        {"close", {close}},
        {"click",
         {button(WindowEventType::ButtonDown, okX, okY),
          button(WindowEventType::ButtonUp, okX, okY)}},
    };
    auto frame = openFrame();
    ScriptedConnection& c = *connections.back();
    for (const Case& test : cases) {
        std::vector<std::function<void(unsigned long)>> steps;
        // Each event is a step of its own, so the click needs two waits: the press in the first,
        // the release in the second. The event is copied because the step runs later.
        for (const WindowEvent& e : test.events)
            steps.push_back([&c, e](unsigned long box) { c.post(box, e); });
        bool overran = false;
        scriptBox(c, std::move(steps), &overran);
        // Records of destroyed windows stay in the list, so it grows by one with each case on the
        // shared frame.
        const std::size_t before = c.windows().size();
        platform::messageBoxHost().showWarning("Tobrace", "Cannot open the file.");
        EXPECT_FALSE(overran) << test.name;
        ASSERT_EQ(c.windows().size(), before + 1) << test.name;
        EXPECT_TRUE(c.windows().back()->destroyed) << test.name;
    }
}

TEST_F(KitMessageBoxTest, BoxIsATransientWindowOfTheFrameWithTheCaptionAndDrawnText) {
    auto frame = openFrame();
    ScriptedConnection& c = *connections.back();
    const unsigned long frameWindow = frame->getSystemWindow();
    // Shared ownership lets the checks read the record after the box has ended.
    std::shared_ptr<platform::ScriptedWindowRecord> seen;
    bool frameRepainted = false;
    bool overran = false;
    const auto layout = KitMessageBox::layoutFor("Error: the bank file is damaged.");
    const int okX = layout.width / 2;
    const int okY = layout.height - KitMessageBox::kMargin - KitMessageBox::kButtonHeight / 2;
    // The steps may capture locals by reference, since they run inside the showWarning call below.
    scriptBox(c,
              {
                  [&](unsigned long box) {
                      seen = c.windows().back();
                      EXPECT_EQ(seen->id, box);
                      // The frame's own window repaints what gets uncovered meanwhile.
                      const std::size_t presents = c.record(frameWindow)->presents.size();
                      // Delivered to the frame directly instead of posted, so the count of
                      // presents can be compared right after.
                      WindowEvent expose;
                      expose.type = WindowEventType::Expose;
                      expose.rect = {0, 0, 50, 50};
                      c.deliver(frameWindow, expose);
                      frameRepainted = c.record(frameWindow)->presents.size() > presents;
                      // A press outside OK, or one dragged off it, ends nothing.
                      c.post(box, button(WindowEventType::ButtonDown, 2, 2));
                      c.post(box, button(WindowEventType::ButtonUp, 2, 2));
                      c.post(box, button(WindowEventType::ButtonDown, okX, okY));
                      c.post(box, button(WindowEventType::ButtonUp, 2, 2));
                      c.post(box, key(VKEY_LEFT));
                  },
                  [&](unsigned long box) { c.post(box, key(VKEY_RETURN)); },
              },
              &overran);
    platform::messageBoxHost().showWarning("Tobrace", "Error: the bank file is damaged.");
    EXPECT_FALSE(overran);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(frameRepainted);
    EXPECT_EQ(seen->options.title, "Tobrace");
    EXPECT_EQ(seen->options.transientFor, frameWindow);
    // An override-redirect window is left alone by an X11 window manager, so it would get no title
    // bar and no placement over the frame.
    EXPECT_FALSE(seen->options.overrideRedirect);
    EXPECT_EQ(seen->rect.width, layout.width);
    EXPECT_EQ(seen->rect.height, layout.height);
    EXPECT_TRUE(seen->destroyed);
    EXPECT_GT(seen->focusTakes, 0);

    // The text's first line: dark pixels where the text is, the face elsewhere.
    const std::uint32_t face = seen->pixel(2, 2);
    // Scans one pixel row through the middle of the first text line, between the margins, and
    // counts pixels whose lowest byte is below 0x40.
    int dark = 0;
    for (int x = KitMessageBox::kMargin; x < layout.width - KitMessageBox::kMargin; ++x) {
        const std::uint32_t p =
            seen->pixel(x, KitMessageBox::kMargin + KitMessageBox::kLineHeight / 2);
        if ((p & 0xFF) < 0x40) ++dark;
    }
    EXPECT_GT(dark, 20);
    // This point lies in the right margin at the height of the first line, so text running past
    // its limit would change it.
    EXPECT_EQ(seen->pixel(layout.width - 2, KitMessageBox::kMargin + 2), face);
    // The OK button's frame.
    EXPECT_NE(seen->pixel((layout.width - KitMessageBox::kButtonWidth) / 2,
                          layout.height - KitMessageBox::kMargin - 1),
              face);
}

TEST_F(KitMessageBoxTest, AThreadWithoutAFrameGetsAConnectionOfItsOwnOrStandardError) {
    auto frame = openFrame();
    const std::size_t frameConnections = connections.size();
    bool overran = false;
    // The main thread only waits in join meanwhile, so the locals and the connection list can be
    // shared without a lock.
    std::thread other([&] {
        // The next connection made is the box's own.
        platform::setConnectionFactory([&]() -> std::unique_ptr<platform::WindowConnection> {
            // The script has to be attached here, before the connection is handed over, as the box
            // starts waiting within the same showWarning call. The step keeps a raw pointer
            // because the owning one is moved out by the return.
            auto c = std::make_unique<ScriptedConnection>();
            connections.push_back(c.get());
            scriptBox(*c, {[c = c.get()](unsigned long box) { c->post(box, key(VKEY_ESCAPE)); }},
                      &overran);
            return c;
        });
        platform::messageBoxHost().showWarning("Other", "From another thread");
    });
    other.join();
    EXPECT_FALSE(overran);
    EXPECT_EQ(connections.size(), frameConnections + 1);
    EXPECT_EQ(connections[0]->windows().size(), 1u);  // nothing on the frame's connection

    // No display at all: the text goes to standard error.
    refuse = true;
    platform::setConnectionFactory(
        []() -> std::unique_ptr<platform::WindowConnection> { return nullptr; });
    // A new thread again, so there is no frame whose connection the box could use and it has to
    // ask the factory, which now gives null.
    std::thread third([] {
        testing::internal::CaptureStderr();
        KitMessageBox::instance().showWarning("Tobrace", "No display");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tobrace: No display\n");
    });
    third.join();
}

}  // namespace
