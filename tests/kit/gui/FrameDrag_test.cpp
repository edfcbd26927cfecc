// The in-process drag: delivery to the frames under the pointer (scripted pointer), and the
// window tracker's grab, image window and event translation over a scripted window system.

#include "kit/gui/FrameDrag.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "kit/gui/CBitmap.h"
#include "kit/gui/CDropSource.h"
#include "kit/gui/CFrame.h"
#include "platform/ScriptedWindow.h"
#include "platform/Window.h"

namespace {

std::string text(const CPoint& p) {
    return std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
}

// A drop target that writes every drag call into a shared log.
class TargetView : public CView {
public:
    TargetView(const CRect& size, std::string name, std::vector<std::string>& log)
        : CView(size), name_(std::move(name)), log_(log) {}

    void onDragEnter(CDragContainer*, const CPoint& where) override { note("enter", where); }
    void onDragMove(CDragContainer*, const CPoint& where) override { note("move", where); }
    void onDragLeave(CDragContainer*, const CPoint& where) override { note("leave", where); }
    bool onDrop(CDragContainer* drag, const CPoint& where) override {
        note("drop", where);
        std::int32_t size = 0, kind = -1;
        for (const void* p = drag->first(size, kind); p; p = drag->next(size, kind))
            items.push_back({std::string(static_cast<const char*>(p), std::size_t(size)), kind});
        if (onDropDo) onDropDo();
        return takes;
    }

    struct Item {
        std::string bytes;
        std::int32_t kind;
        bool operator==(const Item&) const = default;
    };
    std::vector<Item> items;
    bool takes = true;
    std::vector<std::int32_t> buttonsSeen;  // the frame's current buttons at each call
    std::vector<CPoint> locationsSeen;      // the frame's current mouse location at each call
    std::function<void()> onDropDo;

private:
    void note(const char* what, const CPoint& where) {
        log_.push_back(name_ + " " + what + " " + text(where));
        buttonsSeen.push_back(getFrame()->getCurrentMouseButtons());
        CPoint location;
        getFrame()->getCurrentMouseLocation(location);
        locationsSeen.push_back(location);
    }
    std::string name_;
    std::vector<std::string>& log_;
};

// A view whose drag image is a new bitmap the drag must release.
class ImageSourceView : public CView {
public:
    explicit ImageSourceView(const CRect& size) : CView(size) {}
    CBitmap* getDragImage() override {
        image->remember();
        return image;
    }
    CBitmap* image = new CBitmap(8, 4);  // the view's own reference
    ~ImageSourceView() override { image->forget(); }
};

// Two frames in top-level scripted windows: A at (100, 100), B at (400, 100), each 200 x 150.
// A holds target TA at (20, 20)-(100, 80); B holds TB1 (20, 20)-(80, 80) and TB2 (100, 20)-(180,
// 80). Both take drops unless a test says otherwise.
class FrameDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setConnectionFactory(
            [] { return std::make_unique<platform::ScriptedConnection>(); });
        a = openFrame(100, 100);
        b = openFrame(400, 100);
        ta = new TargetView(CRect(20, 20, 100, 80), "TA", log);
        tb1 = new TargetView(CRect(20, 20, 80, 80), "TB1", log);
        tb2 = new TargetView(CRect(100, 20, 180, 80), "TB2", log);
        a->addView(ta);
        b->addView(tb1);
        b->addView(tb2);
        script = std::make_shared<ScriptedDrag>();
        setDragTrackerFactory([s = script] { return std::make_unique<ScriptedDragTracker>(s); });
    }

    void TearDown() override {
        setDragTrackerFactory(nullptr);
        b.reset();
        a.reset();
        platform::setConnectionFactory(nullptr);
    }

    std::unique_ptr<CFrame> openFrame(int x, int y) {
        platform::WindowParent parent;
        auto frame = std::make_unique<CFrame>(CRect(0, 0, 200, 150), &parent, nullptr);
        EXPECT_TRUE(frame->isOpen());
        frame->setPosition(float(x), float(y));
        frame->setDropActive(true);
        return frame;
    }

    CDragResult drag(CBitmap* image = nullptr) { return a->doDrag(&source, CPoint(-5, -6), image); }

    std::vector<std::string> log;
    std::unique_ptr<CFrame> a, b;
    TargetView* ta = nullptr;
    TargetView* tb1 = nullptr;
    TargetView* tb2 = nullptr;
    std::shared_ptr<ScriptedDrag> script;
    CDropSource source{"patch", 5, kDropBinary};
};

TEST_F(FrameDragTest, DragOverTwoFramesDeliversEnterMoveLeaveAndDropToTheViewUnderTheDropPoint) {
    CView sourceView(CRect(0, 0, 10, 10));
    a->setDragView(&sourceView);
    std::vector<CView*> dragViewsSeen;
    script->beforeStep = [&](const DragStep&) { dragViewsSeen.push_back(a->getDragView()); };
    source.add("text", 4, kDropText);
    script->steps = {
        ScriptedDrag::moveOver(*a, CPoint(30, 30)),  ScriptedDrag::moveOver(*a, CPoint(40, 35)),
        ScriptedDrag::moveOver(*a, CPoint(150, 35)),  // A's empty area
        ScriptedDrag::moveOver(*b, CPoint(30, 40)),  ScriptedDrag::moveOver(*b, CPoint(120, 50)),
        ScriptedDrag::moveOver(*b, CPoint(125, 55)), ScriptedDrag::dropOver(*b, CPoint(130, 60)),
    };
    EXPECT_EQ(drag(), kDragMoved);
    EXPECT_EQ(log, (std::vector<std::string>{"TA enter 30,30", "TA move 40,35", "TA leave 150,35",
                                             "TB1 enter 30,40", "TB1 leave 120,50",
                                             "TB2 enter 120,50", "TB2 move 125,55",
                                             "TB2 move 130,60", "TB2 drop 130,60",
                                             "TB2 leave 130,60"}));
    EXPECT_EQ(tb2->items,
              (std::vector<TargetView::Item>{{"patch", kDropBinary}, {"text", kDropText}}));
    EXPECT_TRUE(ta->items.empty());
    EXPECT_TRUE(tb1->items.empty());
    EXPECT_EQ(script->begins, 1);
    EXPECT_EQ(script->ends, 1);
    EXPECT_EQ(script->offset, CPoint(-5, -6));
    // The drag view stays while the drag runs and is gone after it.
    EXPECT_EQ(dragViewsSeen, std::vector<CView*>(7, &sourceView));
    EXPECT_EQ(a->getDragView(), nullptr);
}

TEST_F(FrameDragTest, ResultSaysWhetherAndHowTheDropWasTaken) {
    struct Case {
        const char* name;
        CPoint dropAt;  // in frame B
        std::int32_t modifiers;
        bool takes;
        CDragResult expected;
    };
    for (const Case& c : {
             Case{"taken", CPoint(130, 60), 0, true, kDragMoved},
             Case{"taken with Shift", CPoint(130, 60), kShift, true, kDragMoved},
             Case{"taken with Alt", CPoint(130, 60), kAlt, true, kDragCopied},
             Case{"refused by the view", CPoint(130, 60), kAlt, false, kDragRefused},
             Case{"on the frame's empty area", CPoint(190, 140), 0, true, kDragRefused},
             Case{"outside every frame", CPoint(-50, 60), 0, true, kDragRefused},
         }) {
        SCOPED_TRACE(c.name);
        tb2->takes = c.takes;
        script->played = 0;
        script->steps = {ScriptedDrag::moveOver(*b, CPoint(120, 50)),
                         ScriptedDrag::dropOver(*b, c.dropAt, c.modifiers)};
        EXPECT_EQ(drag(), c.expected);
    }
}

TEST_F(FrameDragTest, EscapeSendsLeaveAndDropsNothing) {
    CView sourceView(CRect(0, 0, 10, 10));
    a->setDragView(&sourceView);
    script->steps = {ScriptedDrag::moveOver(*b, CPoint(30, 40)),
                     ScriptedDrag::moveOver(*b, CPoint(35, 45)), ScriptedDrag::escape(),
                     // never played
                     ScriptedDrag::dropOver(*b, CPoint(35, 45))};
    EXPECT_EQ(drag(), kDragRefused);
    EXPECT_EQ(log, (std::vector<std::string>{"TB1 enter 30,40", "TB1 move 35,45",
                                             "TB1 leave 35,45"}));
    EXPECT_TRUE(tb1->items.empty());
    EXPECT_EQ(script->played, 3u);
    EXPECT_EQ(script->ends, 1);
    EXPECT_EQ(a->getDragView(), nullptr);

    // A script that runs out cancels the same way.
    log.clear();
    script->played = 0;
    script->steps = {ScriptedDrag::moveOver(*b, CPoint(30, 40))};
    EXPECT_EQ(drag(), kDragRefused);
    EXPECT_EQ(log, (std::vector<std::string>{"TB1 enter 30,40", "TB1 leave 30,40"}));
}

TEST_F(FrameDragTest, FrameWithDropInactiveGetsNothing) {
    b->setDropActive(false);
    script->steps = {ScriptedDrag::moveOver(*a, CPoint(30, 30)),
                     ScriptedDrag::moveOver(*b, CPoint(30, 40)),
                     ScriptedDrag::moveOver(*b, CPoint(120, 50)),
                     ScriptedDrag::dropOver(*b, CPoint(130, 60))};
    EXPECT_EQ(drag(), kDragRefused);
    EXPECT_EQ(log, (std::vector<std::string>{"TA enter 30,30", "TA leave 330,40"}));
    EXPECT_TRUE(tb2->items.empty());

    // Turned on again, the same frame takes the drop.
    log.clear();
    b->setDropActive(true);
    script->played = 0;
    EXPECT_EQ(drag(), kDragMoved);
    EXPECT_EQ(tb2->items.size(), 1u);
}

TEST_F(FrameDragTest, EveryFrameReportsTheDragPointerMeanwhile) {
    script->steps = {ScriptedDrag::moveOver(*b, CPoint(30, 40), kLButton),
                     ScriptedDrag::moveOver(*b, CPoint(35, 45), kLButton | kAlt),
                     ScriptedDrag::dropOver(*b, CPoint(36, 46), kAlt)};
    EXPECT_EQ(drag(), kDragCopied);
    EXPECT_EQ(tb1->buttonsSeen,
              (std::vector<std::int32_t>{kLButton, kLButton | kAlt, kAlt, kAlt, kAlt}));
    // In the target frame's own coordinates, although B's window saw no pointer event.
    ASSERT_EQ(tb1->locationsSeen.size(), 5u);
    EXPECT_EQ(tb1->locationsSeen[0], CPoint(30, 40));
    EXPECT_EQ(tb1->locationsSeen[1], CPoint(35, 45));
    EXPECT_EQ(tb1->locationsSeen[4], CPoint(36, 46));
    // Afterwards the frames report their own pointer again.
    int x = 0, y = 0;
    std::int32_t buttons = 0;
    EXPECT_FALSE(currentDragPointer(x, y, buttons));
    EXPECT_EQ(b->getCurrentMouseButtons(), 0);
}

TEST_F(FrameDragTest, ImageIsTheGivenOneElseTheDragViewsWhichTheDragReleases) {
    script->steps = {ScriptedDrag::dropOver(*b, CPoint(130, 60))};
    CBitmap given(4, 4);
    EXPECT_EQ(drag(&given), kDragMoved);
    EXPECT_EQ(script->image, &given);
    EXPECT_EQ(given.getNbReference(), 1);

    auto* sourceView = new ImageSourceView(CRect(0, 0, 10, 10));
    a->addView(sourceView);
    a->setDragView(sourceView);
    script->played = 0;
    EXPECT_EQ(drag(), kDragMoved);
    EXPECT_EQ(script->image, sourceView->image);
    EXPECT_EQ(sourceView->image->getNbReference(), 1);  // only the view's own again

    // No drag view and no bitmap: no image.
    script->played = 0;
    EXPECT_EQ(drag(), kDragMoved);
    EXPECT_EQ(script->image, nullptr);
}

TEST_F(FrameDragTest, DragThatCannotRunDeliversNothingAndClearsTheDragView) {
    CView sourceView(CRect(0, 0, 10, 10));
    script->steps = {ScriptedDrag::dropOver(*b, CPoint(130, 60))};

    script->refuse = true;  // e.g. the pointer grab was refused
    a->setDragView(&sourceView);
    EXPECT_EQ(drag(), kDragRefused);
    EXPECT_EQ(script->ends, 0);
    EXPECT_EQ(a->getDragView(), nullptr);
    script->refuse = false;

    a->setDragView(&sourceView);
    EXPECT_EQ(a->doDrag(nullptr), kDragError);
    EXPECT_EQ(a->getDragView(), nullptr);

    // A drag started while one runs (here from a drop handler) is an error; the running one
    // finishes normally.
    CDragResult inner = kDragMoved;
    tb2->onDropDo = [&] {
        CDropSource other("x", 1, kDropText);
        inner = b->doDrag(&other);
    };
    EXPECT_EQ(drag(), kDragMoved);
    EXPECT_EQ(inner, kDragError);
    EXPECT_EQ(log, (std::vector<std::string>{"TB2 enter 130,60", "TB2 drop 130,60",
                                             "TB2 leave 130,60"}));
    EXPECT_EQ(script->begins, 2);
}

TEST_F(FrameDragTest, SourceFrameIsATargetToo) {
    script->steps = {ScriptedDrag::moveOver(*a, CPoint(30, 30)),
                     ScriptedDrag::dropOver(*a, CPoint(40, 40), kAlt)};
    EXPECT_EQ(drag(), kDragCopied);
    EXPECT_EQ(log, (std::vector<std::string>{"TA enter 30,30", "TA move 40,40", "TA drop 40,40",
                                             "TA leave 40,40"}));
}

// -- the window tracker over the scripted window system --------------------------------------

class WindowDragTrackerTest : public FrameDragTest {
protected:
    void SetUp() override {
        FrameDragTest::SetUp();
        setDragTrackerFactory(nullptr);  // the window tracker
        connection = dynamic_cast<platform::ScriptedConnection*>(a->getConnection());
        ASSERT_NE(connection, nullptr);
        windowId = a->getSystemWindow();
        // The press that starts the drag, at A's (30, 30).
        connection->setPointer(130, 130, kLButton);
        // Each modal round posts the next event; when they are used up, Escape.
        connection->whenWaiting = [this](int) {
            platform::WindowEvent e;
            if (next < events.size()) {
                e = events[next++];
            } else {
                e.type = platform::WindowEventType::KeyDown;
                e.virtualKey = VKEY_ESCAPE;
                ++escapes;
            }
            observe();
            connection->post(windowId, e);
        };
    }

    static platform::WindowEvent motion(int x, int y, std::int32_t buttons = kLButton) {
        platform::WindowEvent e;
        e.type = platform::WindowEventType::Motion;
        e.x = x;
        e.y = y;
        e.buttons = buttons;
        return e;
    }
    static platform::WindowEvent release(int x, int y, std::int32_t modifiers = 0) {
        platform::WindowEvent e = motion(x, y, kLButton | modifiers);
        e.type = platform::WindowEventType::ButtonUp;
        return e;
    }

    // What the window system looks like while the drag waits for its next event.
    void observe() {
        const platform::ScriptedWindowRecord* frame = connection->record(windowId);
        grabbedMeanwhile = frame->pointerGrabbed && frame->keyboardGrabbed;
        for (const auto& w : connection->windows())
            if (w->options.overrideRedirect && !w->destroyed)
                imageRects.push_back(std::to_string(w->rect.x) + "," + std::to_string(w->rect.y) +
                                     " " + std::to_string(w->rect.width) + "x" +
                                     std::to_string(w->rect.height));
    }

    platform::ScriptedConnection* connection = nullptr;
    unsigned long windowId = 0;
    std::vector<platform::WindowEvent> events;
    std::size_t next = 0;
    int escapes = 0;
    bool grabbedMeanwhile = false;
    std::vector<std::string> imageRects;  // "x,y wxh" of the image window
};

TEST_F(WindowDragTrackerTest, GrabbedPointerCarriesTheDragToTheOtherFrame) {
    // Positions in A's window coordinates; B's (120, 50) is A's (420, 50).
    events = {motion(40, 35), motion(420, 50), release(430, 60, kAlt)};
    CBitmap image(8, 4);
    EXPECT_EQ(drag(&image), kDragCopied);
    EXPECT_EQ(escapes, 0);
    EXPECT_TRUE(grabbedMeanwhile);
    EXPECT_EQ(log, (std::vector<std::string>{"TA enter 30,30", "TA move 40,35", "TA leave 420,50",
                                             "TB2 enter 120,50", "TB2 move 130,60",
                                             "TB2 drop 130,60", "TB2 leave 130,60"}));
    EXPECT_EQ(tb2->items, (std::vector<TargetView::Item>{{"patch", kDropBinary}}));

    // The image window followed the pointer at the offset (-5, -6) and is gone now; the grabs
    // are given back.
    EXPECT_EQ(imageRects, (std::vector<std::string>{"125,124 8x4", "135,129 8x4", "515,144 8x4"}));
    int imageWindows = 0;
    for (const auto& w : connection->windows()) {
        if (!w->options.overrideRedirect) continue;
        ++imageWindows;
        EXPECT_TRUE(w->destroyed);
        EXPECT_FALSE(w->presents.empty());
        EXPECT_EQ(w->width, 8);
    }
    EXPECT_EQ(imageWindows, 1);
    const platform::ScriptedWindowRecord* frame = connection->record(windowId);
    EXPECT_FALSE(frame->pointerGrabbed);
    EXPECT_FALSE(frame->keyboardGrabbed);

    // The frame has its events back.
    struct Press : CView {
        using CView::CView;
        CMouseEventResult onMouseDown(CPoint&, const std::int32_t&) override {
            ++presses;
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
        int presses = 0;
    };
    auto* press = new Press(CRect(0, 100, 50, 150));
    a->addView(press);
    platform::WindowEvent down = motion(10, 110);
    down.type = platform::WindowEventType::ButtonDown;
    connection->deliver(windowId, down);
    EXPECT_EQ(press->presses, 1);
}

TEST_F(WindowDragTrackerTest, ImageStaysWithinReachOfTheScreen) {
    // The pointer is at (130, 130); the scripted screen is 1920 x 1200.
    struct Case {
        CPoint offset;
        const char* expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : {Case{CPoint(-5, -6), "125,124 8x4"}, Case{CPoint(nan, -6), "130,124 8x4"},
                          Case{CPoint(-1e9f, 1e9f), "130,130 8x4"},
                          Case{CPoint(50000, -50000), "1920,-4 8x4"}}) {
        SCOPED_TRACE(c.expected);
        connection->setPointer(130, 130, kLButton);
        imageRects.clear();
        next = 0;
        events = {release(30, 30)};
        CBitmap image(8, 4);
        EXPECT_EQ(a->doDrag(&source, c.offset, &image), kDragMoved);  // onto TA
        ASSERT_FALSE(imageRects.empty());
        EXPECT_EQ(imageRects[0], c.expected);
    }
}

TEST_F(WindowDragTrackerTest, ADragViewsOffsetCountsFromItsOwnOriginAndTheImageLeavesNoTrail) {
    // A row at (20, 40) of a container at (110, 10) of A: the row's own coordinates start at A's
    // (130, 50). A table row gives its drag's offset less that origin (and less the image's
    // height, to show the image just above the pointer).
    auto* outer = new CViewContainer(CRect(110, 10, 200, 150), a.get());
    auto* row = new CViewContainer(CRect(20, 40, 80, 60), a.get());
    outer->addView(row);
    a->addView(outer);
    // A plain view's own coordinates are its parent's: they start at the container's origin.
    auto* button = new CView(CRect(5, 5, 60, 20));
    outer->addView(button);
    struct Case {
        CView* dragView;
        CPoint offset;
    };
    for (const Case& c : {Case{row, CPoint(-130, -50 - 4)}, Case{button, CPoint(-110, -10 - 4)}}) {
        SCOPED_TRACE(c.dragView == row ? "row" : "button");
        connection->setPointer(130, 130, kLButton);
        imageRects.clear();
        next = 0;
        events = {motion(40, 35), release(40, 35)};
        const std::size_t presentsBefore = connection->record(windowId)->presents.size();
        a->setDragView(c.dragView);
        CBitmap image(8, 4);
        EXPECT_EQ(a->doDrag(&source, c.offset, &image), kDragMoved);  // onto TA
        // The image's corner is 4 pixels above the pointer, at (130, 130) then (140, 135).
        EXPECT_EQ(imageRects, (std::vector<std::string>{"130,126 8x4", "140,131 8x4"}));

        // A (at the screen's (100, 100)) showed again where the image was, after the move and
        // after the drag, without waiting for the drag to end.
        const auto& presents = connection->record(windowId)->presents;
        std::vector<std::string> shownAgain;
        for (std::size_t i = presentsBefore; i < presents.size(); ++i)
            for (const platform::WindowRect& r : presents[i])
                shownAgain.push_back(std::to_string(r.x) + "," + std::to_string(r.y) + " " +
                                     std::to_string(r.width) + "x" + std::to_string(r.height));
        // (What the frame presents whole is its first picture, not the drag's doing.)
        std::erase(shownAgain, "0,0 200x150");
        EXPECT_EQ(shownAgain, (std::vector<std::string>{"30,26 8x4", "40,31 8x4"}));
    }
}

TEST_F(WindowDragTrackerTest, EscapeOrALostGrabCancels) {
    for (const platform::WindowEventType end :
         {platform::WindowEventType::KeyDown, platform::WindowEventType::GrabLost}) {
        log.clear();
        next = 0;
        escapes = 0;
        connection->setPointer(130, 130, kLButton);
        platform::WindowEvent e;
        e.type = end;
        e.virtualKey = VKEY_ESCAPE;
        events = {motion(420, 50), e, release(430, 60)};
        EXPECT_EQ(drag(), kDragRefused);
        EXPECT_EQ(log, (std::vector<std::string>{"TA enter 30,30", "TA leave 420,50",
                                                 "TB2 enter 120,50", "TB2 leave 120,50"}));
        EXPECT_TRUE(tb2->items.empty());
        EXPECT_FALSE(connection->record(windowId)->pointerGrabbed);
    }
}

TEST_F(WindowDragTrackerTest, RefusedGrabOrNoWindowRefusesTheDrag) {
    connection->refuseGrabs = true;
    EXPECT_EQ(drag(), kDragRefused);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(connection->windows().size(), 1u);  // no image window either
    connection->refuseGrabs = false;

    CFrame windowless(CRect(0, 0, 50, 50), nullptr, nullptr);
    EXPECT_EQ(windowless.doDrag(&source), kDragRefused);
    EXPECT_TRUE(log.empty());
}

}  // namespace
