/*
 * Sets up the rack's plug-in object and editor around a test clock, then opens, idles, queries and
 * draws that editor for the test. SetUp puts the clock in place before the plug is built, and
 * TearDown takes things down in the reverse order. The editor pointer is borrowed from the plug
 * and is valid only between the two.
 */
#include "RackEditorFixture.h"

#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "kit/vst2/AEffect.h"
#include "support/GlTestContext.h"

namespace pagestest {

void hostSysexEvent(tobrace::Plug& plug, SysexBytes& dump) {
    VstMidiSysexEvent event{};
    event.type = kVstSysExType;
    event.byteSize = sizeof event;
    event.dumpBytes = VstInt32(dump.size());
    event.sysexDump = reinterpret_cast<char*>(dump.data());
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&event);
    plug.processEvents(&events);
}

void RackEditorTest::SetUp() {
    ProductPlugTest::SetUp();
    platform::setClockForTesting(&clock);
    beforeEditor();
    plug = std::make_unique<tobrace::Plug>(testsupport::FakeHost::callback);
    // The constructor takes the host callback, but the AEffect exists only once it has run, so
    // attaching comes second.
    host.attach(plug->getAeffect());
    editor = dynamic_cast<tobrace::PlugEd*>(plug->getPlugEd());
    // A null or differently typed editor both end here; the fatal failure skips the test body,
    // while TearDown still runs.
    ASSERT_NE(editor, nullptr) << "the rack model was not given the rack editor";
}

void RackEditorTest::TearDown() {
    // The plug goes while the test clock is still installed, as its destruction may end the editor
    // too.
    plug.reset();
    platform::setClockForTesting(nullptr);
    ProductPlugTest::TearDown();
}

bool RackEditorTest::open() {
    if (!editor->open(nullptr) || !editor->getFrame()) return false;
    idleCycle();
    return true;
}

void RackEditorTest::idleCycle() {
    // Time moves before idle runs: two cycles put the clock 68 ms ahead.
    clock.advance(34);
    editor->idle();
}

CControl* RackEditorTest::firstControl(std::int32_t tag) const {
    const std::int32_t index = editor->findNextControlIndex(tag, -1);
    return index >= 0 ? editor->getControl(index) : nullptr;
}

std::int32_t RackEditorTest::tagAt(int x, int y) {
    int tag = -1;
    editor->findParameter(x, y, tag);
    return tag;
}

std::unique_ptr<CDIB> RackEditorTest::picture(const std::string& fileName) {
    CFrame* frame = editor->getFrame();
    if (!frame) return nullptr;
    const CRect size = frame->getViewSize();
    auto image = std::make_unique<CDIB>(static_cast<int>(size.getWidth()),
                                        static_cast<int>(size.getHeight()), false);
    image->fill(0xFF000000u);
    COffscreenContext context(image.get());
    frame->drawInto(&context);
    writeGlTestPicture(*image, fileName);
    return image;
}

}  // namespace pagestest
