#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ViewFakes.h"
#include "platform/ScriptedWindow.h"
#include "vst3/HostRunLoop.h"
#include "vst3/VST3WrapEditorView.h"

namespace Steinberg {
// For the comparisons below (found through the record's namespace).
bool operator==(const ViewRect& a, const ViewRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
void PrintTo(const ViewRect& r, std::ostream* os) {
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
}  // namespace Steinberg

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace viewtest;

ViewRect sizeOf(IPlugView* view) {
    ViewRect r{-1, -1, -1, -1};
    EXPECT_EQ(view->getSize(&r), kResultOk);
    return r;
}

void* windowId(unsigned long id) {
    return reinterpret_cast<void*>(id);
}

// The main thread plays the host's UI thread here. No window system answers unless a test
// sets one up: the view then opens the editor in the host's window itself.
class EditorViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setConnectionFactory(
            [] { return std::unique_ptr<platform::WindowConnection>(); });
    }
    RecordingEditor editor;  // the plug-in object's editor: outlives every view
    RecordingEffect* effect = new RecordingEffect;
    FakeRunLoop* loop = new FakeRunLoop;
    FakePlugFrame* frame = new FakePlugFrame(loop);
    std::string hostName = "Test Host 1.0";

    VST3WrapEditorView* makeView(AEffEditor* ed = nullptr) {
        return new VST3WrapEditorView(effect, ed ? ed : &editor, hostName.c_str());
    }
    // A view attached to a host window with the test's frame.
    VST3WrapEditorView* attachedView() {
        auto* view = makeView();
        view->setFrame(frame);
        EXPECT_EQ(view->attached(windowId(0x3c00007), kPlatformTypeX11EmbedWindowID), kResultOk);
        frame->takeResizes();
        return view;
    }
    void TearDown() override {
        platform::setConnectionFactory(nullptr);
        frame->release();
        loop->release();
        effect->release();
        EXPECT_EQ(currentViewLoop(), nullptr);
    }
};

TEST_F(EditorViewTest, OnlyX11EmbeddingIntoAHostWindowIsSupported) {
    struct Case {
        const char* type;
        tresult answer;
    };
    const Case cases[] = {
        {"X11EmbedWindowID", kResultOk},
        {"HWND", kNotImplemented},
        {"NSView", kNotImplemented},
        {"HIView", kNotImplemented},
        {"", kNotImplemented},
        {nullptr, kNotImplemented},
        {"x11embedwindowid", kNotImplemented},
    };
    auto* view = makeView();
    for (const Case& c : cases) {
        EXPECT_EQ(view->isPlatformTypeSupported(c.type), c.answer) << (c.type ? c.type : "null");
    }
    // An unsupported type opens nothing.
    view->setFrame(frame);
    EXPECT_NE(view->attached(windowId(0x3c00007), kPlatformTypeHWND), kResultOk);
    EXPECT_NE(view->attached(windowId(0x3c00007), nullptr), kResultOk);
    // Nor does a missing host window.
    EXPECT_EQ(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), kInvalidArgument);
    EXPECT_EQ(editor.opens, 0);
    EXPECT_FALSE(view->isAttached());
    EXPECT_EQ(editor.getFrameCallback(), nullptr);
    EXPECT_EQ(currentViewLoop(), nullptr);
    view->release();
}

TEST_F(EditorViewTest, ViewRectangleIsTheEditorsConverted) {
    editor.rect = ERect{20, 10, 320, 410};  // top, left, bottom, right
    auto* view = makeView();
    EXPECT_EQ(sizeOf(view), (ViewRect{10, 20, 410, 320}));
    view->release();
}

TEST_F(EditorViewTest, AttachOpensEditorInHostWindowOnHostLoopAndRemoveUndoesIt) {
    auto* view = makeView();
    view->setFrame(frame);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(view->attached(windowId(0x3c00007), kPlatformTypeX11EmbedWindowID), kResultOk);
        EXPECT_EQ(editor.opens, round);
        EXPECT_EQ(editor.openedWith.window, 0x3c00007ul);
        EXPECT_NE(editor.openedWith.loop, nullptr);
        EXPECT_FALSE(editor.platformFlag);
        EXPECT_TRUE(editor.isOpen());
        EXPECT_EQ(editor.getFrameCallback(), static_cast<iVSTFrameCallbackInterface*>(view));
        EXPECT_EQ(currentViewLoop(), loop);
        EXPECT_EQ(frame->takeResizes(), (std::vector<ViewRect>{{0, 0, 400, 300}}));
        EXPECT_EQ(frame->resizedView, view);
        EXPECT_EQ(view->getSystemWindow(), windowId(0x3c00007));

        EXPECT_EQ(view->removed(), kResultOk);
        EXPECT_EQ(editor.closes, round);
        EXPECT_FALSE(editor.isOpen());
        EXPECT_EQ(editor.getFrameCallback(), nullptr);
        EXPECT_EQ(currentViewLoop(), nullptr);
        EXPECT_EQ(view->getSystemWindow(), nullptr);
        // The loop adapter is gone with everything it had registered.
        EXPECT_EQ(loop->timerCount(), 0u);
        EXPECT_TRUE(loop->watchedFds().empty());
        EXPECT_EQ(loop->refs.load(), 2u);  // the test's and the frame's
    }
    view->release();
}

TEST_F(EditorViewTest, HostWithoutRunLoopStillGetsTheEditor) {
    auto* bareFrame = new FakePlugFrame(nullptr);
    auto* view = makeView();
    view->setFrame(bareFrame);
    ASSERT_EQ(view->attached(windowId(0x3c00007), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_EQ(editor.opens, 1);
    EXPECT_EQ(editor.openedWith.loop, nullptr);
    EXPECT_EQ(currentViewLoop(), nullptr);
    EXPECT_EQ(bareFrame->takeResizes().size(), 1u);
    view->removed();
    view->release();
    bareFrame->release();
}

TEST_F(EditorViewTest, ResizeAsksForZoomedSizeExceptInAbleton) {
    struct Case {
        const char* host;
        float zoom;
        ERect rect;  // top, left, bottom, right
        ViewRect expected;
    };
    const Case cases[] = {
        {"Test Host 1.0", 1.5f, {0, 0, 300, 400}, {0, 0, 600, 450}},
        {"Ableton Live 11", 1.5f, {0, 0, 300, 400}, {0, 0, 400, 300}},
        {"Ableton", 2.0f, {0, 0, 300, 400}, {0, 0, 400, 300}},
        {"Ableto", 2.0f, {0, 0, 300, 400}, {0, 0, 800, 600}},
        {"ableton live", 2.0f, {0, 0, 300, 400}, {0, 0, 800, 600}},
        {nullptr, 1.5f, {0, 0, 300, 400}, {0, 0, 600, 450}},
        // The editor's own offset does not count; fractions are cut off.
        {"Test Host 1.0", 1.25f, {20, 10, 121, 211}, {0, 0, 251, 126}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host ? c.host : "no host name");
        editor.zoom = 1.0f;
        auto* view = new VST3WrapEditorView(effect, &editor, c.host);
        view->setFrame(frame);
        ASSERT_EQ(view->attached(windowId(0x3c00007), kPlatformTypeX11EmbedWindowID), kResultOk);
        frame->takeResizes();
        // The host changes the scale; the editor then reports its new zoom.
        FUnknownPtr<IPlugViewContentScaleSupport> scale(static_cast<IPlugView*>(view));
        ASSERT_TRUE(scale);
        EXPECT_EQ(scale->setContentScaleFactor(c.zoom), kResultOk);
        EXPECT_EQ(editor.zoom, c.zoom);
        editor.rect = c.rect;
        EXPECT_EQ(view->onFrameEvent(1, 0), 0);
        EXPECT_EQ(frame->takeResizes(), std::vector<ViewRect>{c.expected});
        view->removed();
        view->release();
    }
}

TEST_F(EditorViewTest, SizeNotificationNeedsOpenEditorAndHostFrame) {
    auto* view = makeView();
    // Not attached yet: the editor has no frame.
    view->setFrame(frame);
    EXPECT_EQ(view->onFrameEvent(1, 0), 0);
    EXPECT_TRUE(frame->takeResizes().empty());
    view->setFrame(nullptr);

    // Attached before the host set its frame: nothing is asked and the size stays.
    ASSERT_EQ(view->attached(windowId(0x3c00007), kPlatformTypeX11EmbedWindowID), kResultOk);
    editor.rect = ERect{0, 0, 350, 500};
    EXPECT_EQ(view->onFrameEvent(1, 0), 0);
    EXPECT_EQ(sizeOf(view), (ViewRect{0, 0, 400, 300}));
    EXPECT_TRUE(frame->takeResizes().empty());

    // Once the frame is there the next notification reaches it.
    view->setFrame(frame);
    EXPECT_EQ(view->onFrameEvent(1, 0), 0);
    EXPECT_EQ(frame->takeResizes(), (std::vector<ViewRect>{{0, 0, 500, 350}}));
    view->removed();
    view->release();
}

TEST_F(EditorViewTest, OnSizeStoresTheRectangleAndLeavesTheEditor) {
    auto* view = attachedView();
    ViewRect bigger{0, 0, 800, 600};
    EXPECT_EQ(view->onSize(&bigger), kResultOk);
    EXPECT_EQ(sizeOf(view), bigger);
    EXPECT_EQ(editor.rect.right, 400);
    EXPECT_EQ(editor.rect.bottom, 300);
    EXPECT_EQ(editor.zoom, 1.0f);
    EXPECT_EQ(editor.opens, 1);
    EXPECT_TRUE(frame->takeResizes().empty());
    EXPECT_EQ(view->onSize(nullptr), kInvalidArgument);
    view->removed();
    view->release();
}

TEST_F(EditorViewTest, KeyDownReachesEditorAsVst2KeyRecord) {
    struct Case {
        char16 key;
        int16 keyCode;
        int16 modifiers;
        VstInt32 character;
        unsigned char virt;
        unsigned char modifier;
    };
    const Case cases[] = {
        {u'a', 0, kShiftKey, 'a', 0, MODIFIER_SHIFT},
        {0, KEY_RETURN, kCommandKey | kAlternateKey, 0, VKEY_RETURN,
         MODIFIER_COMMAND | MODIFIER_ALTERNATE},
        {0, KEY_F12, 0, 0, VKEY_F12, 0},
        {u'\u00e9', 0, kControlKey, 0xE9, 0, MODIFIER_CONTROL},
        {u'\u20ac', 0, 0, 0x20AC, 0, 0},  // a full UTF-16 unit, not cut to a byte
        // Only the low byte of the key code and of the modifiers fits the record.
        {0, 0x0107, 0x0F01, 0, 0x07, 0x01},
        {0, -1, -1, 0, 0xFF, 0xFF},
    };
    auto* view = attachedView();
    for (bool handled : {true, false}) {
        editor.handleKeys = handled;
        editor.keys.clear();
        for (const Case& c : cases) {
            EXPECT_EQ(view->onKeyDown(c.key, c.keyCode, c.modifiers),
                      handled ? kResultOk : kResultFalse);
        }
        ASSERT_EQ(editor.keys.size(), std::size(cases));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(editor.keys[i].character, cases[i].character);
            EXPECT_EQ(editor.keys[i].virt, cases[i].virt);
            EXPECT_EQ(editor.keys[i].modifier, cases[i].modifier);
        }
    }
    // Key releases stay with the host.
    EXPECT_EQ(view->onKeyUp(u'a', 0, 0), kResultFalse);
    EXPECT_TRUE(editor.keyUps.empty());
    view->removed();
    view->release();
}

TEST_F(EditorViewTest, WheelGoesToEditor) {
    auto* view = attachedView();
    EXPECT_EQ(view->onWheel(-2.5f), kResultOk);
    EXPECT_EQ(editor.wheel, -2.5f);
    editor.handleWheel = false;
    EXPECT_EQ(view->onWheel(1.0f), kResultFalse);
    EXPECT_EQ(editor.wheel, 1.0f);
    view->removed();
    view->release();
}

TEST_F(EditorViewTest, FindParameterAnswersTheEditorsTagOrNothing) {
    struct Case {
        int tag;
        tresult answer;
        ParamID id;
    };
    const Case cases[] = {
        {42, kResultOk, 42},
        {0, kResultOk, 0},
        {-1, kResultFalse, ParamID(-1)},
    };
    auto* view = attachedView();
    FUnknownPtr<IParameterFinder> finder(static_cast<IPlugView*>(view));
    ASSERT_TRUE(finder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        editor.tagUnderPoint = c.tag;
        ParamID id = 12345;
        EXPECT_EQ(finder->findParameter(17, 23, id), c.answer);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(editor.askedX, 17);
        EXPECT_EQ(editor.askedY, 23);
    }
    view->removed();
    view->release();

    // With the plug-in object known, only its parameters (ids 0 to numParams - 1) count.
    AudioEffect plug(nullptr, 1, 100);
    RecordingEditor plugEditor(400, 300, &plug);
    auto* plugView = makeView(&plugEditor);
    const Case plugCases[] = {
        {0, kResultOk, 0},
        {99, kResultOk, 99},
        {100, kResultFalse, ParamID(-1)},
        {3500, kResultFalse, ParamID(-1)},  // a page switch of the editor's own
        {-1, kResultFalse, ParamID(-1)},
    };
    for (const Case& c : plugCases) {
        SCOPED_TRACE(c.tag);
        plugEditor.tagUnderPoint = c.tag;
        ParamID id = 12345;
        EXPECT_EQ(plugView->findParameter(5, 6, id), c.answer);
        EXPECT_EQ(id, c.id);
    }
    plugView->release();
}

TEST_F(EditorViewTest, InterfacesShareOneReferenceCount) {
    auto* view = makeView();
    IPlugView* plugView = view;
    const TUID* offered[] = {&FUnknown::iid, &IPlugView::iid, &IParameterFinder::iid,
                             &IPlugViewContentScaleSupport::iid};
    for (const TUID* id : offered) {
        void* obj = nullptr;
        ASSERT_EQ(plugView->queryInterface(*id, &obj), kResultOk);
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(static_cast<FUnknown*>(obj)->release(), 1u);
    }
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(plugView->queryInterface(Linux::ITimerHandler::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(plugView->queryInterface(IPlugView::iid, nullptr), kInvalidArgument);
    // The view holds the controller until it goes.
    EXPECT_EQ(effect->addRef(), 3u);
    effect->release();
    EXPECT_EQ(plugView->release(), 0u);
    EXPECT_EQ(effect->addRef(), 2u);
    effect->release();
}

TEST_F(EditorViewTest, FrameEventsOtherThanResizeAnswerZeroAndChangeNothing) {
    auto* view = attachedView();
    EXPECT_EQ(view->onFrameEvent(0, 42), 0);  // a press is never consumed by the view
    EXPECT_EQ(view->onFrameEvent(3, 0), 0);
    EXPECT_TRUE(frame->takeResizes().empty());
    EXPECT_EQ(view->getEditor(), &editor);
    view->removed();
    view->release();
}

TEST_F(EditorViewTest, ViewAnswersSafelyOnceItsEditorHasGone) {
    auto* doomed = new RecordingEditor;
    auto* view = makeView(doomed);
    view->setFrame(frame);
    ASSERT_EQ(view->attached(windowId(0x3c00007), kPlatformTypeX11EmbedWindowID), kResultOk);
    frame->takeResizes();
    delete doomed;  // the editor says it goes (frame event 2) as it is destroyed
    EXPECT_EQ(view->getEditor(), nullptr);

    ParamID id = 0;
    EXPECT_EQ(view->findParameter(1, 1, id), kResultFalse);
    EXPECT_EQ(id, ParamID(-1));
    EXPECT_EQ(view->onKeyDown(u'a', 0, 0), kResultFalse);
    EXPECT_EQ(view->onWheel(1.0f), kResultFalse);
    EXPECT_EQ(view->setContentScaleFactor(2.0f), kResultOk);
    EXPECT_EQ(view->onFrameEvent(1, 0), 0);
    EXPECT_TRUE(frame->takeResizes().empty());
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(currentViewLoop(), nullptr);
    EXPECT_EQ(view->attached(windowId(0x3c00007), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_EQ(view->removed(), kResultOk);
    view->release();
}

TEST_F(EditorViewTest, EditGesturesGoToTheController) {
    auto* view = makeView();
    view->beginEdit(7);
    view->endEdit(7);
    view->beginEdit(3500);
    EXPECT_EQ(effect->gestures,
              (std::vector<std::pair<char, ParamID>>{{'b', 7}, {'e', 7}, {'b', 3500}}));
    view->release();
}

TEST_F(EditorViewTest, ViewReleasedWhileAttachedClosesTheEditorFirst) {
    auto* view = attachedView();
    EXPECT_EQ(currentViewLoop(), loop);
    view->release();
    EXPECT_EQ(editor.closes, 1);
    EXPECT_EQ(editor.getFrameCallback(), nullptr);
    EXPECT_EQ(currentViewLoop(), nullptr);
    EXPECT_EQ(loop->refs.load(), 2u);
}

TEST(EditorViewLifetime, ViewReleasedAfterItsComponentIsSafe) {
    bool destroyed = false;
    auto* ownedEditor = new RecordingEditor(640, 480);
    auto* component = new RecordingEffect(ownedEditor, &destroyed);
    auto* loop = new FakeRunLoop;
    auto* frame = new FakePlugFrame(loop);
    auto* wrapView = new VST3WrapEditorView(component, ownedEditor, "Test Host");
    IPlugView* view = wrapView;
    view->setFrame(frame);
    ASSERT_EQ(view->attached(windowId(0x3c00007), kPlatformTypeX11EmbedWindowID), kResultOk);

    // The host lets go of the component first; the view's reference keeps it and its editor.
    component->terminate();
    EXPECT_EQ(component->release(), 1u);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(sizeOf(view), (ViewRect{0, 0, 640, 480}));
    EXPECT_EQ(view->onKeyDown(u'x', 0, 0), kResultOk);
    wrapView->beginEdit(1);
    EXPECT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
    EXPECT_EQ(view->release(), 0u);
    EXPECT_TRUE(destroyed);
    frame->release();
    loop->release();
}

}  // namespace

namespace {

// A window system of scripted connections: the view's own and whatever the editor opens.
struct ScriptedWindowSystem {
    ScriptedWindowSystem() {
        platform::setConnectionFactory([this]() -> std::unique_ptr<platform::WindowConnection> {
            auto connection = std::make_unique<platform::ScriptedConnection>();
            opened.push_back(connection.get());
            return connection;
        });
    }
    ~ScriptedWindowSystem() {
        platform::setConnectionFactory(
            [] { return std::unique_ptr<platform::WindowConnection>(); });
    }
    std::vector<platform::ScriptedConnection*> opened;  // in the order they were opened
};

// An editor that opens a frame window in the parent it gets, as the kit does: a fresh connection
// and a child window on it (a second open replaces it, as the kit's OpenGL fallback does).
class WindowOpeningEditor : public RecordingEditor {
public:
    bool openWithPlatformFlag(void* ptr, bool flag) override {
        RecordingEditor::openWithPlatformFlag(ptr, flag);
        openFrame();
        return true;
    }
    void openFrame() {
        window.reset();
        connection = platform::openWindowConnection();
        platform::WindowOptions options;
        options.parent = openedWith.window;
        options.rect = {0, 0, rect.right, rect.bottom};
        window = connection->createWindow(options);
        window->show();
    }
    void close() override {
        window.reset();
        connection.reset();
        RecordingEditor::close();
    }
    std::unique_ptr<platform::WindowConnection> connection;
    std::unique_ptr<platform::Window> window;
};

TEST_F(EditorViewTest, EditorOpensInsideTheViewsOwnWindowWhichStaysUntilRemoved) {
    ScriptedWindowSystem system;
    WindowOpeningEditor opening;
    auto* view = makeView(&opening);
    view->setFrame(frame);
    ASSERT_EQ(view->attached(windowId(0x3c00007), kPlatformTypeX11EmbedWindowID), kResultOk);

    // The host's window gets one child, the view's, at the editor's size; the editor's frame
    // opens inside it on a connection of its own.
    ASSERT_EQ(system.opened.size(), 2u);
    platform::ScriptedConnection& own = *system.opened[0];
    ASSERT_EQ(own.windows().size(), 1u);
    // The record outlives the connection, which goes with the view's window.
    const std::shared_ptr<platform::ScriptedWindowRecord> record = own.windows()[0];
    const platform::ScriptedWindowRecord& embedded = *record;
    EXPECT_EQ(embedded.options.parent, 0x3c00007ul);
    EXPECT_EQ(embedded.rect.width, 400);
    EXPECT_EQ(embedded.rect.height, 300);
    EXPECT_TRUE(embedded.shown);
    EXPECT_EQ(opening.openedWith.window, embedded.id);
    EXPECT_EQ(opening.window ? system.opened[1]->record(opening.window->id())->options.parent : 0,
              embedded.id);
    // The view's connection is read on the host's loop beside nothing else of the view's.
    EXPECT_EQ(loop->watchedFds(), std::vector<int>{static_cast<int>(own.fd())});

    // The frame made anew leaves the host's child as it is.
    opening.openFrame();
    EXPECT_EQ(own.windows().size(), 1u);
    EXPECT_FALSE(embedded.destroyed);

    // A new editor size reaches the view's window with the host's resize.
    frame->takeResizes();
    opening.rect = ERect{0, 0, 200, 500};
    opening.setZoom(2.0f);
    view->onFrameEvent(1, 0);
    EXPECT_EQ(frame->takeResizes(), (std::vector<ViewRect>{{0, 0, 1000, 400}}));
    EXPECT_EQ(embedded.rect.width, 1000);
    EXPECT_EQ(embedded.rect.height, 400);

    // Removed: the editor closes first, then the view's window goes and its connection leaves
    // the loop.
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(opening.window, nullptr);
    EXPECT_TRUE(embedded.destroyed);
    EXPECT_TRUE(loop->watchedFds().empty());
    view->release();
}

}  // namespace
