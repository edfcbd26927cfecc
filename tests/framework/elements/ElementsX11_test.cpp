// The element layout in a real window on the X server (the test run's Xvfb), used as a user
// would with xdotool: the settings toggle shows the setup page, a value typed into the "Sysex
// Throttle" row lands in the settings store's file, and a right click on a parameter value opens
// the MIDI-learn menu, whose first entry arms learning. Runs under the display lock.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ElementLayout.h"
#include "device/MIDIMap.h"
#include "faces/nCanMIDILearn.h"
#include "framework/QorPreferences.h"
#include "kit/gui/CFrame.h"
#include "platform/RunLoop.h"
#include "platform/SettingsStore.h"
#include "platform/Window.h"
#include "support/HostWindow.h"
#include "support/XTestSupport.h"
#include "widgets/CTTText.h"
#include "widgets/nPage.h"
#include "widgets/nQorControlText.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace {

using namespace qoredtest;
using xtest::xdotool;

// The window's top-left corner on the screen.
constexpr int kHostX = 40;
constexpr int kHostY = 40;

// Places of the settings section (page 40) in frame coordinates: the toggle, and the value
// text of the "Sysex Throttle" row (setup page at y 44, panel at x 16, row at (160, 12) in the
// panel, value from the caption's colon 187 + 6).
constexpr int kToggleX = 36;
constexpr int kToggleY = 22;
constexpr int kThrottleX = 16 + 160 + 193 + 20;
constexpr int kThrottleY = 44 + 12 + 10;
constexpr int kThrottleSetting = 2;
// The value of the "Semitone" row on the compounds' page (row (20, 20)-(360, 40), caption to
// the middle).
constexpr int kSemitoneX = 20 + 170 + 30;
constexpr int kSemitoneY = 30;

nPage* sectionPage(CFrame& frame, int pageNumber) {
    for (int i = 0; i < frame.getNbViews(); ++i)
        if (auto* top = dynamic_cast<nPage*>(frame.getView(i)); top && top->getPageNumber() == 0)
            for (int j = 0; j < top->getNbViews(); ++j)
                if (auto* page = dynamic_cast<nPage*>(top->getView(j));
                    page && page->getPageNumber() == pageNumber)
                    return page;
    return nullptr;
}

// The first settings panel below a container, depth first.
QorPreferences* findPanel(CViewContainer& container) {
    for (int i = 0; i < container.getNbViews(); ++i) {
        if (auto* panel = dynamic_cast<QorPreferences*>(container.getView(i))) return panel;
        if (auto* inner = dynamic_cast<CViewContainer*>(container.getView(i)))
            if (QorPreferences* panel = findPanel(*inner)) return panel;
    }
    return nullptr;
}

CTTText* throttleText(QorPreferences& panel) {
    for (int i = 0; i < panel.getNbViews(); ++i)
        if (auto* row = dynamic_cast<nQorControlText*>(panel.getView(i)))
            if (auto* text = dynamic_cast<CTTText*>(row->getValueControl()))
                if (text->getTag() == kPreferenceTagBase + kThrottleSetting) return text;
    return nullptr;
}

// The user's settings as the store's file holds them ("globals" of the test product's key).
std::string storedGlobals() {
    std::string globals;
    platform::SettingsStore::fromEnvironment().readString(platform::Hive::CurrentUser, kTestKeyPath,
                                                          "globals", globals);
    return globals;
}

std::string screenX(int frameX) {
    return std::to_string(kHostX + frameX);
}
std::string screenY(int frameY) {
    return std::to_string(kHostY + frameY);
}

TEST(ElementsX11, TheElementLayoutInARealWindow) {
    if (const std::string why = xtest::skipReason(); !why.empty()) GTEST_SKIP() << why;
    platform::setConnectionFactory(nullptr);
    xtest::HostWindow opened =
        xtest::openHostWindow({kHostX, kHostY, 1184, 828}, "element layout host");
    auto& host = opened.connection;
    ASSERT_NE(opened.window, nullptr);

    const elementtest::ElementResources resources;
    TestProduct product;
    platform::EventLoop loop;
    platform::WindowParent parent;
    parent.window = opened.window->id();
    parent.loop = &loop;
    xtest::FailurePicture failure(opened.window->id());

    ASSERT_TRUE(product.editor->open(&parent));
    CFrame* frame = product.editor->getFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->isOpen());

    // The GUI thread: the frame's connection, the host's, and the editor's idle cycle.
    const auto pumpUntil = [&](const std::function<bool()>& done) {
        return xtest::waitUntil(done, [&] {
            loop.runOnce(20);
            host->dispatch();
            product.idleCycle();
        });
    };
    // Presses a button at a frame point until `done` holds (the first press may come before
    // the frame's window is mapped); false when xdotool failed or it never held.
    const auto pressUntil = [&](int x, int y, const std::vector<std::string>& press,
                                const std::function<bool()>& done) {
        bool ran = true;
        xtest::waitUntil([&] { return done() || !ran; },
                         [&] {
                             std::vector<std::string> args = {"mousemove", screenX(x), screenY(y)};
                             args.insert(args.end(), press.begin(), press.end());
                             ran = xdotool(args);
                             pumpUntil(done);
                         });
        return ran && done();
    };
    ASSERT_TRUE(pumpUntil([&] { return !product.editor->layoutDirty.load(); }));

    // The settings section is the one on show.
    nPage* section = sectionPage(*frame, 40);
    ASSERT_NE(section, nullptr);
    section->setValue(40.0f);
    QorPreferences* panel = findPanel(*section);
    ASSERT_NE(panel, nullptr);
    CView* setupPage = panel->getParentView();
    ASSERT_FALSE(setupPage->isVisible());

    // The settings toggle shows the setup page and its panel.
    ASSERT_TRUE(pressUntil(kToggleX, kToggleY, {"click", "1"},
                           [&] { return product.editor->setupShown && setupPage->isVisible(); }));

    // A double click on the throttle's value opens its entry field; the typed value goes to
    // the settings store, which writes it to its file at once.
    CTTText* throttle = throttleText(*panel);
    ASSERT_NE(throttle, nullptr);
    ASSERT_TRUE(pressUntil(kThrottleX, kThrottleY, {"click", "--repeat", "2", "--delay", "60", "1"},
                           [&] { return throttle->isEntryFieldOpen(); }));
    ASSERT_TRUE(xdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(xdotool({"type", "--delay", "30", "250"}));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    EXPECT_TRUE(pumpUntil([&] {
        return storedGlobals().find("\"Sysex Throttle\":250") != std::string::npos;
    })) << storedGlobals();
    EXPECT_EQ(product.plug->settings().getIntValue("Sysex Throttle"), 250);
    // The row shows the stored value once the idle cycle has been round.
    EXPECT_TRUE(pumpUntil([&] { return throttle->getValue() == 250.0f; }));

    // The compounds' page in place of the settings: a right click on the "Semitone" row's
    // value opens the MIDI-learn menu in a pop-up window of its own; choosing its first entry,
    // "Learn MIDI CC...", arms learning for that tag, and the row's highlight blinks.
    nPage* compounds = sectionPage(*frame, 1);
    ASSERT_NE(compounds, nullptr);
    section->setValue(1.0f);
    compounds->setValue(1.0f);
    ASSERT_TRUE(pumpUntil([&] { return compounds->isVisible() && !section->isVisible(); }));
    ASSERT_EQ(product.editor->learnArmedTag, -1);
    std::atomic<bool> popupSeen{false};
    std::atomic<bool> stop{false};
    std::thread chooser([&] {
        Display* own = XOpenDisplay(nullptr);
        if (!own) return;
        std::vector<unsigned long> popups;
        xtest::waitUntil([&] {
            popups = xtest::popupWindows(own);
            return !popups.empty() || stop.load();
        });
        if (!popups.empty()) {
            popupSeen = true;
            // Entries are 20 pixels high below a 1-pixel border.
            const xtest::ScreenRect menu = xtest::screenRectOf(own, popups.back());
            xdotool({"mousemove", std::to_string(menu.x + 20), std::to_string(menu.y + 10), "click",
                     "1"});
        }
        XCloseDisplay(own);
    });
    ASSERT_TRUE(xdotool({"mousemove", screenX(kSemitoneX), screenY(kSemitoneY), "click", "3"}));
    const bool armed = pumpUntil([&] {
        return product.editor->learnArmedTag == kSemitone &&
               testMidiMap()->learnTarget() == kSemitone;
    });
    stop = true;
    chooser.join();
    EXPECT_TRUE(popupSeen.load()) << "the learn menu's window never appeared";
    ASSERT_TRUE(armed);
    nQorControlText* semitone = nullptr;
    for (int i = 0; i < compounds->getNbViews() && !semitone; ++i)
        if (compounds->getView(i)->getViewSize() == CRect(20, 20, 360, 40))
            semitone = dynamic_cast<nQorControlText*>(compounds->getView(i));
    ASSERT_NE(semitone, nullptr);
    auto* learnFace = dynamic_cast<nCanMIDILearn*>(semitone->getValueControl());
    ASSERT_NE(learnFace, nullptr);
    EXPECT_TRUE(pumpUntil([&] { return learnFace->getMIDILearn(); }));
    EXPECT_TRUE(pumpUntil([&] { return !learnFace->getMIDILearn(); }));
    testMidiMap()->cancelLearnTarget(kSemitone);

    // Further steps of the user on the open layout follow here, before the window closes.

    failure.writeIfFailed();
    product.editor->close();
}

}  // namespace
