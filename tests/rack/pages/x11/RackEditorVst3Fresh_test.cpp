// A fresh rack instance made as a VST 3 host makes it (the component's factory function, the
// host's initialize), its editor opened through the component's view in a real X11 window: the
// insert sections show the selected algorithm's defaults, also after the host has selected the
// program through the program-change parameter (as hosts with a preset list do).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "ShownValues.h"
#include "ViewFakes.h"
#include "WrapTestSupport.h"
#include "device/InsertFX.h"
#include "platform/Window.h"
#include "rack/RackParamIds.h"
#include "rack/pages/PlugEd.h"
#include "support/HostWindow.h"
#include "support/XTestSupport.h"
#include "vst3/VST3WrapEditorView.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>

namespace pagestest {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

PlugBase* makeRack(audioMasterCallback callback) {
    return new tobrace::Plug(callback);
}
const ProductDescription kRack{"QTBX", "Tobrace", &makeRack};

class RackVst3Fresh : public plugtest::ProductPlugTest<kRackEditorProduct> {
protected:
    void SetUp() override {
        plugtest::ProductPlugTest<kRackEditorProduct>::SetUp();
        platform::setClockForTesting(&clock);
        FUnknown* made = VST3Wrap::createInstance(const_cast<ProductDescription*>(&kRack));
        ASSERT_NE(made, nullptr);
        wrap = static_cast<VST3Wrap*>(static_cast<IAudioProcessor*>(made));
        ASSERT_EQ(wrap->initialize(&context), kResultOk);
        plug = dynamic_cast<tobrace::Plug*>(wrap->getPlug());
        ASSERT_NE(plug, nullptr);
        editor = dynamic_cast<tobrace::PlugEd*>(plug->getPlugEd());
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override {
        if (wrap) {
            wrap->terminate();
            static_cast<IAudioProcessor*>(wrap)->release();
        }
        platform::setClockForTesting(nullptr);
        plugtest::ProductPlugTest<kRackEditorProduct>::TearDown();
    }

    // The text the first parameter text of the tag shows ("(none)": no such control).
    std::string shownOn(std::int32_t tag) {
        const std::vector<CTTText*> texts = parameterTextsOf(*editor, tag);
        return texts.empty() ? std::string("(none)") : texts.front()->getText();
    }

    platform::TestClock clock{1000000};
    wraptest::FakeHostContext context;
    VST3Wrap* wrap = nullptr;
    tobrace::Plug* plug = nullptr;
    tobrace::PlugEd* editor = nullptr;
};

TEST_F(RackVst3Fresh, InsertSectionsShowTheAlgorithmsDefaultsAtTheFirstOpen) {
    if (const std::string why = xtest::skipReason(false); !why.empty()) GTEST_SKIP() << why;
    platform::setConnectionFactory(nullptr);
    xtest::HostWindow opened = xtest::openHostWindow({40, 40, 1184, 940}, "vst3 fresh host");
    ASSERT_NE(opened.window, nullptr);
    auto& host = opened.connection;
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    xtest::FailurePicture failure(opened.window->id());

    // The host's preset list selects the one program before the editor is first opened.
    ParameterInfo program{};
    ASSERT_EQ(wrap->getParameterInfo(plug->getNumParams(), program), kResultOk);
    ASSERT_NE(program.flags & ParameterInfo::kIsProgramChange, 0);
    ASSERT_EQ(wrap->setParamNormalized(program.id, 0.0), kResultOk);

    auto* loop = new viewtest::FakeRunLoop;
    auto* plugFrame = new viewtest::FakePlugFrame(loop);
    IPlugView* view = wrap->createView("editor");
    ASSERT_NE(view, nullptr);
    view->setFrame(plugFrame);
    ASSERT_EQ(
        view->attached(reinterpret_cast<void*>(opened.window->id()), kPlatformTypeX11EmbedWindowID),
        kResultOk);
    ASSERT_NE(editor->getFrame(), nullptr);
    EXPECT_TRUE(xtest::waitUntil(
        [&] {
            return !tobrace::PlugEdTestAccess::layoutDirty(*editor) &&
                   xtest::bandPainted(display, opened.window->id(), 400, 32);
        },
        [&] {
            loop->fireReadable(20);
            loop->fireTimers(false);
            host->dispatch();
            editorIdleCycle(*editor, clock);
        }))
        << "the view never drew the editor";

    // The Parametric EQ's rows on both sides, as the section's texts show them.
    const std::vector<std::string> expected = {"0.0 dB", "10 Hz",    "0.0 dB",   "250 Hz",
                                               "1.0",    "0.0 dB",   "1.00 kHz", "1.0",
                                               "0.0 dB", "20.0 kHz", "0.0 dB",   "0.0 dB"};
    ASSERT_EQ(getInsertFXParamCount(0), std::int32_t(expected.size()));
    for (const std::int32_t first : {tobrace::kIFXAlgo1Param1, tobrace::kSIFXAlgo1Param1}) {
        SCOPED_TRACE(first);
        for (std::int32_t i = 0; i < getInsertFXParamCount(0); ++i) {
            const std::int32_t tag = first + i;
            char name[64] = "";
            plug->getParameterName(tag, name, sizeof name);
            EXPECT_EQ(shownOn(tag), expected[std::size_t(i)]) << name;
            EXPECT_EQ(plug->getParameter(tag), plug->getParameterDefault(tag)) << name;
        }
    }
    // The host reads the same through the generic parameters that stand for them.
    String128 text{};
    ASSERT_EQ(
        wrap->getParamStringByValue(tobrace::kFXInsertFXParam4,
                                    wrap->getParamNormalized(tobrace::kFXInsertFXParam4), text),
        kResultOk);
    EXPECT_EQ(wraptest::narrow(text), "250 Hz");

    ASSERT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
    view->release();
    plugFrame->release();
    loop->release();
    XCloseDisplay(display);
    failure.writeIfFailed();
}

}  // namespace
}  // namespace pagestest
