// ABI pins for the editor-side and host-side VST 3 declarations: interface identifiers in the
// byte order of non-Windows builds, vtable slot of every method (a host calls by slot, so a
// method out of order calls the wrong function), record layouts and named constants.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kit/vst3/Gui.h"
#include "kit/vst3/Host.h"

using namespace Steinberg;

namespace {

// The identifier as the public documentation writes it: four 32-bit words in hex, concatenated.
// Outside Windows the bytes are exactly these digits in reading order; Windows lays the id out as
// a GUID, the first word and the two halves of the second little-endian, which are read back here.
std::string hexOf(const TUID id) {
    // Upper-case digits, because the expected strings in the table below are upper-case and the
    // comparison is exact.
    static const char digits[] = "0123456789ABCDEF";
    // Each entry names the stored byte to print next. For IPlugView, 5BC32507 is stored on Windows
    // as 07 25 C3 5B, so indices 3, 2, 1, 0 read it back as 5B C3 25 07. D06049EA is stored as 60
    // D0 EA 49, and 5, 4, 7, 6 restore it. The last eight bytes are already in reading order.
    static constexpr int kGuidOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string text;
    for (int i = 0; i < 16; ++i) {
        // The cast matters where plain char is signed: a byte such as 0xD0 would be -48, and
        // shifting it right by four would index the digit table at -3.
        const auto byte = static_cast<unsigned char>(id[platform::kComAbi ? kGuidOrder[i] : i]);
        // High half first, so 0x5B is written as "5" and then "B".
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

// One row of the identifier table. The iid member is a bare pointer that has lost its array
// length, so it must point at a full 16 bytes, which hexOf reads without any check.
struct IidCase {
    const char* name;
    const char* iid;
    const char* documented;
};

TEST(Vst3Abi, InterfaceIdentifiersMatchTheDocumentedWords) {
    const IidCase cases[] = {
        {"FUnknown", FUnknown::iid, "0000000000000000C000000000000046"},
        {"IPlugView", IPlugView::iid, "5BC32507D06049EAA6151B522B755B29"},
        {"IPlugFrame", IPlugFrame::iid, "367FAF01AFA946938D4DA2A0ED0882A3"},
        {"IPlugViewContentScaleSupport", IPlugViewContentScaleSupport::iid,
         "65ED96908AC445258AADEF7A72EA703F"},
        {"IParameterFinder", Vst::IParameterFinder::iid, "0F618302215D4587A512073C77B9D383"},
        {"Linux::IRunLoop", Linux::IRunLoop::iid, "18C3536697764F1A9C5B83857A871389"},
        {"Linux::IEventHandler", Linux::IEventHandler::iid, "561E65C913A0496F813A2C35654D7983"},
        {"Linux::ITimerHandler", Linux::ITimerHandler::iid, "10BDD94F41424774821FAD8FECA72CA9"},
        {"IBStream", IBStream::iid, "C3BF6EA2309947529B6BF9901EE33E9B"},
        {"IHostApplication", Vst::IHostApplication::iid, "58E595CCDB2D49698B6AAF8C36A664E5"},
        {"IComponentHandler", Vst::IComponentHandler::iid, "93A0BEA30BD045DB8E890B0CC1E46AC6"},
        {"IComponentHandler2", Vst::IComponentHandler2::iid, "F040B4B3A36045ECABCDC045B4D5A2CC"},
        {"IParamValueQueue", Vst::IParamValueQueue::iid, "01263A18ED074F6F98C9D3564686F9BA"},
        {"IParameterChanges", Vst::IParameterChanges::iid, "A47796630BB64A56B44384A8466FEB9D"},
        {"IEventList", Vst::IEventList::iid, "3A2C4214346349FEB2C4F397B9695A44"},
        {"IAttributeList", Vst::IAttributeList::iid, "1E5F0AEBCC7F4533A254401138AD5EE4"},
        {"IMessage", Vst::IMessage::iid, "936F033BC6C047DBBB0882F813C1E613"},
    };
    // hexOf returns a std::string, so this compares text and not addresses. The expectation does
    // not stop the loop, so one run reports every identifier that differs, each by name.
    for (const auto& c : cases) EXPECT_EQ(hexOf(c.iid), c.documented) << c.name;
}

// Slot of a virtual method in its class's vtable. Under the Itanium C++ ABI (every Linux
// compiler) a pointer to a virtual member holds 1 + the method's byte offset in the vtable.
template <class Member>
std::ptrdiff_t slotOf(Member member) {
    // In this ABI a pointer to a member function is two words: the function word, then an
    // adjustment to the object pointer. A compiler that uses another size is stopped here, before
    // the decoding below could misread its layout.
    static_assert(sizeof(Member) == 2 * sizeof(void*));
    std::uintptr_t raw = 0;
    // Copies just the first of the two words. Going through memcpy avoids reading the member
    // pointer as an unrelated type, which the language does not allow.
    std::memcpy(&raw, &member, sizeof raw);
    // The low bit marks a virtual method. A failure is recorded but the function still returns, so
    // the slot number that follows it means nothing.
    EXPECT_EQ(raw & 1u, 1u) << "not a virtual method";
    // With 8-byte pointers, the method in slot 3 lies at offset 24, so raw is 25 and (25 - 1) / 8
    // gives 3.
    return static_cast<std::ptrdiff_t>((raw - 1) / sizeof(void*));
}

// FUnknown's three methods take slots 0 to 2; an interface's own methods follow from slot 3.
TEST(Vst3Abi, MethodsSitInTheDocumentedVtableSlots) {
    EXPECT_EQ(slotOf(&FUnknown::queryInterface), 0);
    EXPECT_EQ(slotOf(&FUnknown::addRef), 1);
    EXPECT_EQ(slotOf(&FUnknown::release), 2);

    // The order of this list is the expected vtable order, so entries must not be sorted or
    // regrouped. Each name must also stay free of overloads, since the template could not deduce
    // its type from an overloaded one.
    const std::vector<std::ptrdiff_t> view = {
        slotOf(&IPlugView::isPlatformTypeSupported),
        slotOf(&IPlugView::attached),
        slotOf(&IPlugView::removed),
        slotOf(&IPlugView::onWheel),
        slotOf(&IPlugView::onKeyDown),
        slotOf(&IPlugView::onKeyUp),
        slotOf(&IPlugView::getSize),
        slotOf(&IPlugView::onSize),
        slotOf(&IPlugView::onFocus),
        slotOf(&IPlugView::setFrame),
        slotOf(&IPlugView::canResize),
        slotOf(&IPlugView::checkSizeConstraint),
    };
    // Entry 0, isPlatformTypeSupported, must be in slot 3 and entry 11, checkSizeConstraint, in
    // slot 14. The cast to int keeps both sides of the comparison signed.
    for (std::size_t i = 0; i < view.size(); ++i) EXPECT_EQ(view[i], 3 + int(i)) << "view " << i;

    // These five checks cover a single method per interface, which must take the first slot after
    // the three inherited ones.
    EXPECT_EQ(slotOf(&IPlugFrame::resizeView), 3);
    EXPECT_EQ(slotOf(&IPlugViewContentScaleSupport::setContentScaleFactor), 3);
    EXPECT_EQ(slotOf(&Vst::IParameterFinder::findParameter), 3);
    EXPECT_EQ(slotOf(&Linux::IEventHandler::onFDIsSet), 3);
    EXPECT_EQ(slotOf(&Linux::ITimerHandler::onTimer), 3);

    const std::vector<std::ptrdiff_t> runLoop = {
        slotOf(&Linux::IRunLoop::registerEventHandler),
        slotOf(&Linux::IRunLoop::unregisterEventHandler),
        slotOf(&Linux::IRunLoop::registerTimer),
        slotOf(&Linux::IRunLoop::unregisterTimer),
    };
    const std::vector<std::ptrdiff_t> stream = {slotOf(&IBStream::read), slotOf(&IBStream::write),
                                                slotOf(&IBStream::seek), slotOf(&IBStream::tell)};
    const std::vector<std::ptrdiff_t> host = {slotOf(&Vst::IHostApplication::getName),
                                              slotOf(&Vst::IHostApplication::createInstance)};
    const std::vector<std::ptrdiff_t> handler = {slotOf(&Vst::IComponentHandler::beginEdit),
                                                 slotOf(&Vst::IComponentHandler::performEdit),
                                                 slotOf(&Vst::IComponentHandler::endEdit),
                                                 slotOf(&Vst::IComponentHandler::restartComponent)};
    const std::vector<std::ptrdiff_t> handler2 = {
        slotOf(&Vst::IComponentHandler2::setDirty),
        slotOf(&Vst::IComponentHandler2::requestOpenEditor),
        slotOf(&Vst::IComponentHandler2::startGroupEdit),
        slotOf(&Vst::IComponentHandler2::finishGroupEdit)};
    const std::vector<std::ptrdiff_t> queue = {slotOf(&Vst::IParamValueQueue::getParameterId),
                                               slotOf(&Vst::IParamValueQueue::getPointCount),
                                               slotOf(&Vst::IParamValueQueue::getPoint),
                                               slotOf(&Vst::IParamValueQueue::addPoint)};
    const std::vector<std::ptrdiff_t> changes = {slotOf(&Vst::IParameterChanges::getParameterCount),
                                                 slotOf(&Vst::IParameterChanges::getParameterData),
                                                 slotOf(&Vst::IParameterChanges::addParameterData)};
    const std::vector<std::ptrdiff_t> events = {slotOf(&Vst::IEventList::getEventCount),
                                                slotOf(&Vst::IEventList::getEvent),
                                                slotOf(&Vst::IEventList::addEvent)};
    // Read row by row, not down the columns: setInt is slot 3, getInt slot 4, setFloat slot 5, and
    // so on to getBinary in slot 10.
    const std::vector<std::ptrdiff_t> attributes = {
        slotOf(&Vst::IAttributeList::setInt),    slotOf(&Vst::IAttributeList::getInt),
        slotOf(&Vst::IAttributeList::setFloat),  slotOf(&Vst::IAttributeList::getFloat),
        slotOf(&Vst::IAttributeList::setString), slotOf(&Vst::IAttributeList::getString),
        slotOf(&Vst::IAttributeList::setBinary), slotOf(&Vst::IAttributeList::getBinary)};
    const std::vector<std::ptrdiff_t> message = {slotOf(&Vst::IMessage::getMessageID),
                                                 slotOf(&Vst::IMessage::setMessageID),
                                                 slotOf(&Vst::IMessage::getAttributes)};
    // The rows hold references to the vectors above, which therefore have to outlive the table. A
    // new slot list is checked only once it also has a row here.
    const struct {
        const char* name;
        const std::vector<std::ptrdiff_t>& slots;
    } tables[] = {{"IRunLoop", runLoop},
                  {"IBStream", stream},
                  {"IHostApplication", host},
                  {"IComponentHandler", handler},
                  {"IComponentHandler2", handler2},
                  {"IParamValueQueue", queue},
                  {"IParameterChanges", changes},
                  {"IEventList", events},
                  {"IAttributeList", attributes},
                  {"IMessage", message}};
    // The index in the failure message counts from the interface's own first method, so "method 2"
    // is the one expected in slot 5.
    for (const auto& table : tables)
        for (std::size_t i = 0; i < table.slots.size(); ++i)
            EXPECT_EQ(table.slots[i], 3 + int(i)) << table.name << " method " << i;
}

// Interfaces are a vtable pointer and nothing else.
static_assert(sizeof(IPlugView) == sizeof(void*));
// A data member or a second base with virtual methods would enlarge the object and fail here at
// compile time.
static_assert(sizeof(Linux::IRunLoop) == sizeof(void*));
static_assert(sizeof(Vst::IAttributeList) == sizeof(void*));
static_assert(sizeof(IBStream) == sizeof(void*));

// hexOf loops over exactly this many bytes.
static_assert(sizeof(TUID) == 16);
static_assert(sizeof(ViewRect) == 16);
// The size alone would not notice two fields trading places, as four 4-byte members total 16 in
// any order. The offsets pin which edge is stored where.
static_assert(offsetof(ViewRect, left) == 0);
static_assert(offsetof(ViewRect, top) == 4);
static_assert(offsetof(ViewRect, right) == 8);
static_assert(offsetof(ViewRect, bottom) == 12);
// Room for 128 characters of two bytes each. A four-byte character type would double this to 512.
static_assert(sizeof(String128) == 256);
static_assert(sizeof(Linux::TimerInterval) == 8);
static_assert(sizeof(Linux::FileDescriptor) == 4);
static_assert(sizeof(IPlugViewContentScaleSupport::ScaleFactor) == 4);

TEST(Vst3Abi, NamedConstantsHaveTheirAbiValues) {
    // Compares the characters, not the pointers: host and plug-in are built separately, so each
    // has its own copy of these strings and they can agree only by content.
    EXPECT_STREQ(kPlatformTypeX11EmbedWindowID, "X11EmbedWindowID");
    EXPECT_STREQ(kPlatformTypeHWND, "HWND");
    EXPECT_STREQ(kPlatformTypeNSView, "NSView");
    EXPECT_STREQ(kPlatformTypeHIView, "HIView");
    EXPECT_STREQ(kPlatformTypeUIView, "UIView");

    // Each modifier is a bit of its own, so several fit in one value: shift with command is 1 + 4
    // = 5.
    EXPECT_EQ(kShiftKey, 1);
    EXPECT_EQ(kAlternateKey, 2);
    EXPECT_EQ(kCommandKey, 4);
    EXPECT_EQ(kControlKey, 8);

    // The key list has no gaps, so a few anchors pin all of it.
    EXPECT_EQ(KEY_BACK, 1);
    EXPECT_EQ(KEY_HELP, 23);
    EXPECT_EQ(KEY_NUMPAD0, 24);
    EXPECT_EQ(KEY_DIVIDE, 39);
    // F1 and F12 are 11 apart, 40 and 51, so a key added or dropped between them moves the second
    // anchor and fails the test.
    EXPECT_EQ(KEY_F1, 40);
    EXPECT_EQ(KEY_F12, 51);
    EXPECT_EQ(KEY_EQUALS, 57);
    EXPECT_EQ(KEY_F13, 65);
    EXPECT_EQ(KEY_SUPER, 77);
    EXPECT_EQ(VKEY_FIRST_ASCII, 128);

    EXPECT_EQ(IBStream::kIBSeekSet, 0);
    EXPECT_EQ(IBStream::kIBSeekCur, 1);
    EXPECT_EQ(IBStream::kIBSeekEnd, 2);

    // These are separate bits too, so one restart request can carry several reasons: changed
    // values with changed latency is 4 + 8 = 12.
    EXPECT_EQ(Vst::kReloadComponent, 1);
    EXPECT_EQ(Vst::kIoChanged, 2);
    EXPECT_EQ(Vst::kParamValuesChanged, 4);
    EXPECT_EQ(Vst::kLatencyChanged, 8);
    EXPECT_EQ(Vst::kParamTitlesChanged, 16);
    EXPECT_EQ(Vst::kMidiCCAssignmentChanged, 32);
}

// Implementations with `override` on every method: a declaration whose signature drifts from
// what an implementation writes stops this file compiling.
class CountedUnknown {
protected:
    // Starts at one for the creator's own reference. The fakes only move the number and never
    // delete themselves at zero, which lets the test below keep them as local variables.
    uint32 count = 1;
};

// CountedUnknown is a private base without virtual methods, so it supplies the counter and adds
// nothing to the interface's vtable.
class FakeView : public IPlugView, CountedUnknown {
public:
    // Refuses every identifier, and clears the output first so the caller is not left with a stale
    // pointer. The output address itself must not be null.
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++count; }
    uint32 PLUGIN_API release() override { return --count; }
    // Matches by content, so the type has to be a non-null, terminated string.
    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override {
        return std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue
                                                                     : kNotImplemented;
    }
    tresult PLUGIN_API attached(void*, FIDString) override { return kResultOk; }
    tresult PLUGIN_API removed() override { return kResultOk; }
    tresult PLUGIN_API onWheel(float) override { return kResultFalse; }
    // Keeps the key code so the test can see which argument arrived, then reports the key as not
    // handled.
    tresult PLUGIN_API onKeyDown(char16, int16 keyCode, int16) override {
        lastKey = keyCode;
        return kResultFalse;
    }
    tresult PLUGIN_API onKeyUp(char16, int16, int16) override { return kResultFalse; }
    // The values go in as left, top, right, bottom. With the origin at zero, the right and bottom
    // edges equal the width and height the test expects.
    tresult PLUGIN_API getSize(ViewRect* size) override {
        *size = {0, 0, 828, 1184};
        return kResultOk;
    }
    tresult PLUGIN_API onSize(ViewRect*) override { return kResultOk; }
    tresult PLUGIN_API onFocus(uint8) override { return kResultOk; }
    tresult PLUGIN_API setFrame(IPlugFrame* f) override {
        frame = f;
        return kResultOk;
    }
    tresult PLUGIN_API canResize() override { return kResultFalse; }
    tresult PLUGIN_API checkSizeConstraint(ViewRect*) override { return kResultFalse; }

    // Borrowed: setFrame stores the pointer without calling addRef, and passing null clears it.
    IPlugFrame* frame = nullptr;
    int16 lastKey = 0;
};

// Remembers one event handler and one timer, and a second registration of either kind replaces the
// first. It never waits or calls back by itself, so a test must fire the stored handler.
class FakeRunLoop : public Linux::IRunLoop, CountedUnknown {
public:
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++count; }
    uint32 PLUGIN_API release() override { return --count; }
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* h,
                                            Linux::FileDescriptor fd) override {
        events = h;
        descriptor = fd;
        return kResultOk;
    }
    // With a single place for a handler, the argument is not compared. The descriptor keeps its
    // last value.
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler*) override {
        events = nullptr;
        return kResultOk;
    }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* h,
                                     Linux::TimerInterval milliseconds) override {
        timer = h;
        interval = milliseconds;
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler*) override {
        timer = nullptr;
        return kResultOk;
    }

    Linux::IEventHandler* events = nullptr;
    // Minus one is never a valid descriptor, so it stands for nothing registered yet.
    Linux::FileDescriptor descriptor = -1;
    Linux::ITimerHandler* timer = nullptr;
    Linux::TimerInterval interval = 0;
};

class FakeTimer : public Linux::ITimerHandler, CountedUnknown {
public:
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++count; }
    uint32 PLUGIN_API release() override { return --count; }
    // The method returns nothing, so the counter is the only sign that a call arrived.
    void PLUGIN_API onTimer() override { ++ticks; }
    int ticks = 0;
};

// Calls through the interface pointers, as a host does, reach the implementation's methods.
TEST(Vst3Abi, ImplementationsAnswerThroughTheInterfaces) {
    FakeView view;
    IPlugView* asView = &view;
    EXPECT_EQ(asView->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_EQ(asView->isPlatformTypeSupported(kPlatformTypeHWND), kNotImplemented);
    ViewRect size;
    // Has to stop the test on failure, as the width and height read next are meaningful only once
    // getSize has filled the rectangle.
    ASSERT_EQ(asView->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 828);
    EXPECT_EQ(size.getHeight(), 1184);
    // Key code and modifiers are both integers, so the compiler would not notice them being mixed
    // up. Had the fake stored the modifiers, lastKey would be 1 and the next check would fail.
    asView->onKeyDown(0, KEY_ESCAPE, kShiftKey);
    EXPECT_EQ(view.lastKey, KEY_ESCAPE);

    FakeRunLoop loop;
    FakeTimer timer;
    Linux::IRunLoop* asLoop = &loop;
    ASSERT_EQ(asLoop->registerTimer(&timer, 10), kResultOk);
    // An assertion and not an expectation, because the stored pointer is called through below.
    ASSERT_EQ(loop.timer, &timer);
    EXPECT_EQ(loop.interval, 10u);
    // The test plays the run loop's part here: one direct call gives one tick, with no wait for
    // the 10 ms interval.
    loop.timer->onTimer();
    EXPECT_EQ(timer.ticks, 1);
    // The loop holds a plain pointer to the timer, which is destroyed first as the later local, so
    // it is unregistered while both still exist.
    asLoop->unregisterTimer(&timer);
    EXPECT_EQ(loop.timer, nullptr);
}

}  // namespace
