// The rack editor open in a real X11 window, the simulated synthesizer on JACK as the device, and
// xdotool moving the real pointer: what the user does with the mouse has to arrive in the
// device's memory as the plug's plain values.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "RackEditorFixture.h"
#include "SynthSimFixture.h"
#include "core/GlobalPreferences.h"
#include "device/Plug.h"
#include "device/RackParamIds.h"
#include "device/SysexCodec.h"
#include "kit/gui/CControl.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CViewContainer.h"
#include "pages/PlugEd.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"
#include "support/HostWindow.h"
#include "support/JackMidiPeer.h"
#include "support/XTestSupport.h"
#include "tools/synthsim/SynthSim.h"
#include "widgets/base/CTagUpdate.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>

namespace pagestest {
namespace {

using namespace std::chrono_literals;
using namespace tobrace;
using synthsim::SynthSim;
using testsupport::JackMidiPeer;

constexpr std::uint8_t kDeviceId = 0;  // a new plug's SysEx device id
constexpr int kHostX = 20;
constexpr std::int32_t kPartStride = 50;
constexpr std::int32_t kPart3Vol = kPart1Vol + 2 * kPartStride;
constexpr std::int32_t kPart16Pan = kPart1Pan + 15 * kPartStride;
constexpr int kHostY = 20;
constexpr int kWidth = 1184;
constexpr int kHeight = 828 + 112;  // with the keyboard strip

struct Point {
    int x = 0;
    int y = 0;
};

class RackEditorSynthSim
    : public SynthSimFixture<plugtest::ProductPlugTest<kRackEditorProduct>, tobrace::Plug> {
protected:
    void SetUp() override {
        SynthSimFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (const std::string why = xtest::skipReason(true); !why.empty()) GTEST_SKIP() << why;
        // The kit's own drawing: the pointer's work is the same on both paths.
        GlobalPreferences::writeRegistryStringAt(QorEd::kOpenGLKey, QorEd::kOpenGLValue, "true");
        sim = std::make_unique<SynthSim>(JackMidiPeer::uniqueName("qvsim"), kDeviceId);
        ASSERT_TRUE(sim->ok()) << sim->error();
        plug = std::make_unique<tobrace::Plug>(&testsupport::FakeHost::callback);
        host.attach(plug->getAeffect());
        editor = dynamic_cast<PlugEd*>(plug->getPlugEd());
        ASSERT_NE(editor, nullptr);
        // The window first: opening the editor applies the saved port settings to its menus.
        ASSERT_NO_FATAL_FAILURE(openWindow());
        selectSimulatorPorts();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(waitUntilConnected());
    }
    void TearDown() override {
        if (failure) failure->writeIfFailed();
        if (editor) editor->close();
        if (display) XCloseDisplay(display);
        window = {};
        SynthSimFixture::TearDown();
    }

    // A connection carries only from a later period on: edit until the device has handled one.
    void waitUntilConnected() {
        bool carries = false;
        for (int attempt = 0; attempt < 20 && !carries; ++attempt) {
            const std::size_t handled = sim->handledCount();
            plug->setParameterAutomated(kPart16Pan, attempt % 2 ? 0.25f : 0.75f);
            carries = waitFor([&] { return sim->handledCount() > handled; }, 1s);
        }
        ASSERT_TRUE(carries) << "the connections never carried";
    }

    void openWindow() {
        platform::setConnectionFactory(nullptr);
        window = xtest::openHostWindow({kHostX, kHostY, kWidth, kHeight}, "rack editor e2e");
        ASSERT_NE(window.window, nullptr);
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        failure = std::make_unique<xtest::FailurePicture>(window.window->id());
        parent.window = window.window->id();
        parent.loop = &loop;
        ASSERT_TRUE(editor->open(&parent));
        ASSERT_NE(editor->getFrame(), nullptr);
        ASSERT_TRUE(settle());
    }

    // One round of the GUI thread (the frame's connection, the host window's, the editor's idle)
    // and of the plug's process call, which polls the device input.
    void step() {
        loop.runOnce(10);
        window.connection->dispatch();
        clock.advance(34);
        editor->idle();
        plug->processReplacing(nullptr, nullptr, 0);
        plug->sysexSender().recheckTime();
    }
    bool pumpUntil(const std::function<bool()>& done) {
        return xtest::waitUntil(done, [this] { step(); });
    }
    bool settle() {
        int cycles = 0;
        return pumpUntil([&] { return ++cycles > 12; });
    }
    void command(std::int32_t tag, float value) {
        CTagUpdate update(tag, value);
        editor->valueChanged(&update);
        settle();
    }

    // The first shown control of `tag` below `view` (null: none).
    static CControl* shownControl(CView* view, std::int32_t tag) {
        if (!view || !view->isVisible()) return nullptr;
        if (auto* control = dynamic_cast<CControl*>(view); control && control->getTag() == tag)
            return control;
        if (auto* container = dynamic_cast<CViewContainer*>(view))
            for (int i = 0; i < container->getNbViews(); ++i)
                if (CControl* found = shownControl(container->getView(i), tag)) return found;
        return nullptr;
    }
    // The middle of the shown control of `tag`, in screen pixels.
    std::optional<Point> screenPointOf(std::int32_t tag) {
        CControl* control = shownControl(editor->getFrame(), tag);
        if (!control) return std::nullopt;
        const CRect& size = control->getViewSize();
        CPoint middle(size.left + size.getWidth() / 2, size.top + size.getHeight() / 2);
        control->localToFrame(middle);
        int screenX = 0, screenY = 0;
        Window child = 0;
        XTranslateCoordinates(display, editor->getFrame()->getSystemWindow(),
                              DefaultRootWindow(display), static_cast<int>(middle.x),
                              static_cast<int>(middle.y), &screenX, &screenY, &child);
        return Point{screenX, screenY};
    }

    // Where the device keeps the parameter the plug sends for `id`, and its bytes there.
    std::optional<SysexBytes> deviceValue(std::int32_t id) {
        SysexBytes message;
        if (!plug->buildMessage(message, kSysexParameter, -1, 127, 127, id)) return std::nullopt;
        if (message.size() < 12 + 5) return std::nullopt;
        SysexTarget target;
        std::copy(message.begin() + 6, message.begin() + 12, target.begin());
        const auto value = sim->device().parameter(target, unpackWord(message.data() + 12));
        if (!value) return std::nullopt;
        return value->bytes;
    }
    // True once the device holds the plug's current plain value of `id` (one byte).
    bool deviceHoldsPlugValue(std::int32_t id) {
        return waitFor([&] {
            const auto bytes = deviceValue(id);
            const auto plain = static_cast<int>(plug->getParameterPlain(id));
            return bytes && bytes->size() == 1 && (*bytes)[0] == (plain & 0x7F);
        });
    }

    PlugEd* editor = nullptr;
    xtest::HostWindow window;
    Display* display = nullptr;
    std::unique_ptr<xtest::FailurePicture> failure;
    platform::EventLoop loop;
    platform::WindowParent parent;
};

// A drag to the left on part 3's volume fader in the part mixer lowers the part's volume, and
// the device gets the plug's new plain value.
TEST_F(RackEditorSynthSim, DraggingAPartVolumeCellReachesTheDevice) {
    command(kGUIMode, 0.0f);
    command(kGUIPerfPage, 0.0f);
    const float before = plug->getParameter(kPart3Vol);
    const auto at = screenPointOf(kPart3Vol);
    ASSERT_TRUE(at) << "part 3's volume cell is not on the part mixer";
    ASSERT_TRUE(xtest::xdotool(
        {"mousemove", std::to_string(at->x), std::to_string(at->y), "mousedown", "1"}));
    for (int dx = 5; dx <= 40; dx += 5)
        ASSERT_TRUE(
            xtest::xdotool({"mousemove", std::to_string(at->x - dx), std::to_string(at->y)}));
    ASSERT_TRUE(xtest::xdotool({"mouseup", "1"}));
    ASSERT_TRUE(pumpUntil([&] { return plug->getParameter(kPart3Vol) < before; }))
        << "the drag did not lower part 3's volume from " << before;
    settle();
    EXPECT_TRUE(deviceHoldsPlugValue(kPart3Vol))
        << "the device does not hold part 3's volume " << plug->getParameterPlain(kPart3Vol)
        << "; it holds " << (deviceValue(kPart3Vol) ? int((*deviceValue(kPart3Vol)).at(0)) : -1);
}

}  // namespace
}  // namespace pagestest
