// The layout builder: attribute readers over real parser output, the test layout built to its
// table of views, the messages for misplaced children and views without a container, loading
// and failure paths, and an offscreen picture of the built layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "core/ParamNameRegistry.h"
#include "editor/CDIB.h"
#include "editor/EditorCaches.h"
#include "editor/PngWriter.h"
#include "editor/VGEditor.h"
#include "editor/XmlParser.h"
#include "faces/CGViewContainer.h"
#include "kit/gui/CAnimKnob.h"
#include "kit/gui/CAutoAnimation.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CHorizontalSwitch.h"
#include "kit/gui/CKickButton.h"
#include "kit/gui/CKnob.h"
#include "kit/gui/CMovieBitmap.h"
#include "kit/gui/CMovieButton.h"
#include "kit/gui/COnOffButton.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/CParamDisplay.h"
#include "kit/gui/CRockerSwitch.h"
#include "kit/gui/CSlider.h"
#include "kit/gui/CSplashScreen.h"
#include "kit/gui/CTextEdit.h"
#include "kit/gui/CTextLabel.h"
#include "kit/gui/CVerticalSwitch.h"
#include "kit/gui/CVuMeter.h"
#include "platform/Resources.h"

// Drives a VGEditor subclass that has no plug-in through a stored layout, layout strings and
// single attribute lists, and compares the outcome with tables of expected values. A build starts
// at openLayout or buildFromXmlText; element names the builder does not know reach the overridden
// createControl, and the finished tree under the frame is flattened by collect so it can be
// matched row by row. The resource table is module-wide state, so a test that needs it installs it
// before creating its editor. The builder's complaints go to stderr, which the tests capture
// around the build.
const platform::ResourceTable& builderTestResources();

namespace {

// The test layout's tag names: two device parameters and the framework tags it uses.
const ParamNameRegistry& testTagNames() {
    // Built once, on the first call, and deliberately never deleted, so the reference stays valid
    // for every editor that was given it.
    static const ParamNameRegistry* names = [] {
        auto* registry = new ParamNameRegistry;
        // A name without a number takes the previous value plus one, so kTestLevel is 5.
        registry->load("kTestCutoff=4,kTestLevel");
        // Counting on from 3500 gives kGUIResize 3506 and kGUIUndo 3508, the tags that the layout
        // table and the error messages expect.
        registry->load(
            "kGUISetup=3500,kGUIMode,kGUIAbout,kGUISetupPage,kGUIPrefsChange,"
            "kGUIUIPrefsChange,kGUIResize,kGUIResizeY,kGUIUndo");
        // A separate load with its own start value, because 3531 does not follow on from the names
        // before it.
        registry->load("kGUIFrame=3531");
        return registry;
    }();
    return *names;
}

// An editor without a plug-in object whose only element of its own is "TestBox", a container.
class BuilderEditor : public VGEditor {
public:
    BuilderEditor() : VGEditor(nullptr, &testTagNames()) {}
    std::vector<std::string> asked;  // createControl's element names, in order
    int afterBuilds = 0;
    int finishBuilds = 0;

    CView* createControl(const char* name, const CRect& rect, CControlListener*, std::int32_t,
                         CFrame* frame, const CPoint&, const CPoint&, char**) override {
        // Recorded before the name is examined, so refused names are listed too; the layout test
        // compares the whole list.
        asked.push_back(name);
        if (std::strcmp(name, "TestBox") == 0) return new CGViewContainer(rect, frame);
        // A null result means the element built nothing: it adds no view and its children are
        // skipped.
        return nullptr;
    }
    void afterBuild() override { ++afterBuilds; }
    void finishBuild() override {
        // Counts the call and then forwards it, so the base class still does its own finishing
        // work.
        ++finishBuilds;
        VGEditor::finishBuild();
    }
    CFrame* getFrameForTest() const { return frame; }
};

// Points the module's resources at the test layout and its bitmaps for one test.
struct ModuleResources {
    ModuleResources() { platform::setModuleResources(&builderTestResources()); }
    ~ModuleResources() { platform::setModuleResources(nullptr); }
};

// Every view under the container, depth first, each container before its children.
void collect(CViewContainer* container, std::vector<CView*>& out) {
    for (int i = 0; i < container->getNbViews(); ++i) {
        CView* view = container->getView(i);
        out.push_back(view);
        if (auto* inner = dynamic_cast<CViewContainer*>(view)) collect(inner, out);
    }
}

// The cache hands out the same pointer for the same identifier, which lets the checks compare
// bitmaps by address instead of by content.
CBitmap* bitmap(std::int32_t id) {
    return getCachedBitmap(id);
}

// Compared with the captured output as a whole, so the wording and the final newline both count.
const char kMisplacedChildMessage[] =
    "XML is wrong! Trying to add child controls to a non ViewContainer class. Did you forget "
    "a /?\n";

// Kept apart from -1 and 0, which are tags that real controls in the table carry.
constexpr std::int32_t kNoTag = -1000;  // the view is no control

// One row for one view. The comparison loop checks the common columns itself and leaves to check
// whatever is particular to the class.
struct ExpectedView {
    const char* what;
    std::type_index type;
    const char* typeName;  // isTypeOf answers true for it
    // Relative to the parent container, not to the frame: a knob inside the container at (10, 400)
    // is listed at (5, 5).
    CRect rect;
    std::int32_t tag;
    // The view's own state only; a child of a hidden container is still listed as false.
    bool hidden;
    std::function<void(CView*)> check;  // key constructor arguments
};

// Casts and records a failure when the type does not match. It uses EXPECT because gtest's ASSERT
// macros return without a value and cannot stand in a function that returns one.
template <class T>
T* as(CView* view) {
    auto* typed = dynamic_cast<T*>(view);
    EXPECT_NE(typed, nullptr);
    return typed;
}

void expectPoint(const CPoint& got, float x, float y) {
    EXPECT_FLOAT_EQ(got.x, x);
    EXPECT_FLOAT_EQ(got.y, y);
}

// The test layout, view by view in build order (see layouts/builder/UI.xml).
std::vector<ExpectedView> expectedTestLayout(VGEditor* listener) {
    // The helpers below return closures that are stored in the table and run after this function
    // has returned. Everything they need is therefore captured by value; capturing a parameter or
    // a local by reference would leave it dangling.
    const auto control = [listener](CBitmap* background) {
        return [listener, background](CView* v) {
            EXPECT_EQ(as<CControl>(v)->getListener(), listener);
            EXPECT_EQ(v->getBackground(), background);
        };
    };
    const auto strip = [listener](CBitmap* background, int frames, float height) {
        return [=](CView* v) {
            EXPECT_EQ(as<CControl>(v)->getListener(), listener);
            EXPECT_EQ(v->getBackground(), background);
            // Both casts are tried because the animated knob offers the same two getters without
            // being reached through FrameStripControl. Exactly the pointer that is not null is
            // used below.
            auto* s = dynamic_cast<FrameStripControl*>(v);
            auto* k = dynamic_cast<CAnimKnob*>(v);
            // Stops this closure when neither cast succeeds, since the next lines would
            // dereference a null pointer. It leaves only the closure; the loop over the views goes
            // on.
            ASSERT_TRUE(s || k);
            EXPECT_EQ(s ? s->getNumSubPixmaps() : k->getNumSubPixmaps(), frames);
            EXPECT_FLOAT_EQ(s ? s->getHeightOfOneImage() : k->getHeightOfOneImage(), height);
        };
    };
    // The two floats hx and hy are the expected handle offset, and range is the full travel,
    // including the handle's own length where the layout gave positions. A travel of 88 with a
    // handle 10 wide means that the largest and smallest positions lie 78 apart.
    const auto slider = [listener](std::int32_t style, float hx, float hy, float range,
                                   CBitmap* handle, CBitmap* background) {
        return [=](CView* v) {
            auto* s = as<CSlider>(v);
            EXPECT_EQ(s->getListener(), listener);
            EXPECT_EQ(s->getStyle(), style);
            expectPoint(s->getOffsetHandle(), hx, hy);
            EXPECT_FLOAT_EQ(s->getHandleRange(), range);
            EXPECT_EQ(s->getHandle(), handle);
            EXPECT_EQ(v->getBackground(), background);
        };
    };
    const auto text = [](const std::string& shown, std::int32_t style) {
        // Capturing the reference parameter by value copies the string, so a row may pass a
        // temporary such as a literal or std::string(254, 'a').
        return [=](CView* v) {
            auto* t = as<CParamDisplay>(v);
            EXPECT_EQ(std::string(t->getText()), shown);
            EXPECT_EQ(t->getStyle(), style);
        };
    };
    const auto container = [](CBitmap* background) {
        return [=](CView* v) { EXPECT_EQ(v->getBackground(), background); };
    };
    // For rows where type, rectangle, tag and visibility already say enough.
    const auto nothing = [](CView*) {};

    // Rows stand in build order and are matched to views by index, so a view added to the layout
    // needs its row at the same place. Rectangles show the placement rules worked out: the caption
    // starts at 314, which is 16 above the bottom edge 330 of the slider before it, and the button
    // at left 50 sits 10 past the right edge 40 of the knob before it.
    return {
        {"on/off button with a misplaced child", typeid(COnOffButton), "COnOffButton",
         CRect(10, 10, 50, 30), 4, false,
         [=](CView* v) {
             // The helper makes a closure and the second pair of parentheses runs it at once on
             // this view, which lets a row combine a shared check with its own.
             control(bitmap(101))(v);
             EXPECT_EQ(as<COnOffButton>(v)->getStyle(), 3);
         }},
        {"parameter display after a gap", typeid(CParamDisplay), "CParamDisplay",
         CRect(60, 10, 120, 30), 0, false,
         [=](CView* v) {
             text("", 4)(v);
             EXPECT_EQ(v->getBackground(), bitmap(102));
         }},
        {"text label", typeid(CTextLabel), "CTextLabel", CRect(130, 10, 230, 30), 0, false,
         text("Hello, label", 1)},
        {"text edit with capitalised names, text cut before a split character", typeid(CTextEdit),
         "CTextEdit", CRect(240, 10, 340, 30), 3508, false,
         [=](CView* v) {
             text(std::string(254, 'a'), 2)(v);
             // The text helper looks only at the shown string and the style, so the listener needs
             // its own check here.
             EXPECT_EQ(as<CControl>(v)->getListener(), listener);
         }},
        {"option menu with a numeric tag", typeid(COptionMenu), "COptionMenu",
         CRect(350, 10, 430, 30), -1, false,
         [=](CView* v) {
             control(bitmap(102))(v);
             EXPECT_EQ(as<COptionMenu>(v)->getStyle(), 8);
         }},
        {"knob", typeid(CKnob), "CKnob", CRect(10, 50, 50, 90), 5, false,
         [=](CView* v) {
             control(bitmap(104))(v);
             // A plain knob has two bitmaps: the background, checked above, and a separate one for
             // the handle.
             EXPECT_EQ(as<CKnob>(v)->getHandleBitmap(), bitmap(105));
             expectPoint(v->getBackOffset(), 2, 3);
         }},
        {"animated knob", typeid(CAnimKnob), "CAnimKnob", CRect(60, 50, 100, 90), -1, false,
         [=](CView* v) {
             control(bitmap(106))(v);
             expectPoint(v->getBackOffset(), 1, 0);
         }},
        {"animated knob of counted frames", typeid(CAnimKnob), "CAnimKnob", CRect(110, 50, 150, 90),
         -1, false, strip(bitmap(106), 31, 40)},
        {"vertical switch", typeid(CVerticalSwitch), "CVerticalSwitch", CRect(160, 50, 180, 110),
         -1, false, control(bitmap(107))},
        {"vertical switch of counted frames", typeid(CVerticalSwitch), "CVerticalSwitch",
         CRect(190, 50, 210, 110), -1, false,
         [=](CView* v) {
             strip(bitmap(107), 3, 20)(v);
             // Here the number of positions equals the counted frames: 3 frames, 3 positions.
             EXPECT_EQ(as<CVerticalSwitch>(v)->getMaxPositions(), 3);
         }},
        {"horizontal switch", typeid(CHorizontalSwitch), "CHorizontalSwitch",
         CRect(220, 50, 280, 70), -1, false, control(bitmap(108))},
        {"horizontal switch of counted frames", typeid(CHorizontalSwitch), "CHorizontalSwitch",
         CRect(290, 50, 350, 70), -1, false,
         [=](CView* v) {
             strip(bitmap(108), 4, 20)(v);
             // As with the vertical switch, 4 counted frames give 4 positions.
             EXPECT_EQ(as<CHorizontalSwitch>(v)->getMaxPositions(), 4);
         }},
        {"rocker", typeid(CRockerSwitch), "CRockerSwitch", CRect(360, 50, 400, 70), -1, false,
         [=](CView* v) {
             control(bitmap(109))(v);
             EXPECT_EQ(as<CRockerSwitch>(v)->getStyle(), 2);
         }},
        {"rocker of a frame height", typeid(CRockerSwitch), "CRockerSwitch",
         CRect(410, 50, 450, 70), -1, false,
         [=](CView* v) {
             control(bitmap(109))(v);
             EXPECT_EQ(as<CRockerSwitch>(v)->getStyle(), 1);
             // The height is checked directly instead of through strip, because this row gives a
             // frame height and not a frame count.
             EXPECT_FLOAT_EQ(as<CRockerSwitch>(v)->getHeightOfOneImage(), 20);
         }},
        {"movie bitmap", typeid(CMovieBitmap), "CMovieBitmap", CRect(10, 120, 40, 150), -1, false,
         control(bitmap(110))},
        {"movie bitmap of counted frames", typeid(CMovieBitmap), "CMovieBitmap",
         CRect(50, 120, 80, 150), -1, false, strip(bitmap(110), 5, 30)},
        {"movie button", typeid(CMovieButton), "CMovieButton", CRect(90, 120, 120, 150), -1, false,
         control(bitmap(111))},
        {"movie button of a frame height", typeid(CMovieButton), "CMovieButton",
         CRect(130, 120, 160, 150), -1, false,
         [=](CView* v) {
             control(bitmap(111))(v);
             EXPECT_FLOAT_EQ(as<CMovieButton>(v)->getHeightOfOneImage(), 30);
         }},
        {"auto animation", typeid(CAutoAnimation), "CAutoAnimation", CRect(170, 120, 200, 150), -1,
         false, control(bitmap(110))},
        {"auto animation of counted frames", typeid(CAutoAnimation), "CAutoAnimation",
         CRect(210, 120, 240, 150), -1, false, strip(bitmap(110), 6, 30)},
        {"kick button", typeid(CKickButton), "CKickButton", CRect(250, 120, 280, 150), 3506, false,
         control(bitmap(111))},
        {"kick button of a frame height", typeid(CKickButton), "CKickButton",
         CRect(290, 120, 320, 150), 3500, false,
         [=](CView* v) {
             control(bitmap(111))(v);
             EXPECT_FLOAT_EQ(as<CKickButton>(v)->getHeightOfOneImage(), 30);
         }},
        {"splash screen, display rectangle normalised", typeid(CSplashScreen), "CSplashScreen",
         CRect(330, 120, 360, 150), -1, false,
         [=](CView* v) {
             control(bitmap(112))(v);
             const CRect& d = as<CSplashScreen>(v)->getDisplayRect();
             // In normalised form left is below right and top below bottom, here 200 wide and 150
             // high.
             EXPECT_EQ(d, CRect(100, 50, 300, 200));
         }},
        {"level meter: no listener, no tag", typeid(CVuMeter), "CVuMeter",
         CRect(370, 120, 380, 180), 0, false,
         [=](CView* v) {
             auto* m = as<CVuMeter>(v);
             // The shared control helper cannot be used for this row, since it insists on the
             // editor as listener.
             EXPECT_EQ(m->getListener(), nullptr);
             EXPECT_EQ(m->getOnBitmap(), bitmap(113));
             EXPECT_EQ(m->getOffBitmap(), bitmap(114));
             EXPECT_EQ(m->getNbLed(), 12);
             EXPECT_EQ(m->getStyle(), 2);
         }},
        // Handle travel from positions: range = max - min + the handle's length along the axis
        // (116 is 10 wide, 118 is 10 high).
        {"slider from positions", typeid(CSlider), "CSlider", CRect(10, 200, 110, 220), -1, false,
         slider(8, 2, 0, 88, bitmap(116), bitmap(115))},
        {"slider from a handle offset", typeid(CSlider), "CSlider", CRect(120, 200, 220, 220), -1,
         false, slider(8, 3, 4, 90, bitmap(116), bitmap(115))},
        {"vertical slider below a gap", typeid(CSlider), "CSlider", CRect(10, 230, 30, 330), -1,
         false, slider(64 | 2, 0, 4, 86, bitmap(118), bitmap(117))},
        {"caption under the fader by a negative gap", typeid(CTextLabel), "CTextLabel",
         CRect(10, 314, 50, 330), 0, false, text("caption", 0)},
        {"vertical slider from a handle offset", typeid(CSlider), "CSlider",
         CRect(300, 230, 320, 330), -1, false, slider(1 | 2, 1, 2, 95, bitmap(118), bitmap(117))},
        {"horizontal slider", typeid(CSlider), "CSlider", CRect(330, 230, 430, 250), -1, false,
         slider(1, 5, 0, 65, bitmap(116), bitmap(115))},
        {"horizontal slider from a handle offset", typeid(CSlider), "CSlider",
         CRect(440, 230, 540, 250), -1, false, slider(2 | 1, 0, 0, 100, bitmap(116), bitmap(115))},
        {"container hidden by a bare flag", typeid(CGViewContainer), "CGViewContainer",
         CRect(10, 400, 210, 550), kNoTag, true, container(bitmap(119))},
        {"first child: its gap is a position", typeid(CKnob), "CKnob", CRect(5, 5, 35, 35), 4,
         false, control(nullptr)},
        {"element name in small letters", typeid(CTextLabel), "CTextLabel", CRect(40, 5, 90, 25), 0,
         false, text("in box", 0)},
        {"container hidden by 0", typeid(CGViewContainer), "CGViewContainer",
         CRect(220, 400, 320, 500), kNoTag, true, container(nullptr)},
        {"container shown by 1", typeid(CGViewContainer), "CGViewContainer",
         CRect(330, 400, 430, 500), kNoTag, false, container(nullptr)},
        {"child of a shown container", typeid(CKickButton), "CKickButton", CRect(10, 10, 30, 30),
         3500, false, nothing},
        {"container hidden by true", typeid(CGViewContainer), "CGViewContainer",
         CRect(440, 400, 540, 500), kNoTag, true, container(nullptr)},
        {"placed after an element that built nothing", typeid(CKnob), "CKnob",
         CRect(755, 400, 785, 430), 3531, false, nothing},
        {"the editor's own container", typeid(CGViewContainer), "CGViewContainer",
         CRect(800, 400, 1000, 600), kNoTag, false, nothing},
        {"first child placed by gaps only", typeid(CKnob), "CKnob", CRect(10, 10, 40, 40), 5, false,
         nothing},
        {"a gap wins over a position", typeid(COnOffButton), "COnOffButton", CRect(50, 10, 80, 30),
         3506, false, nothing},
        {"bare flag after the pairs", typeid(CSlider), "CSlider", CRect(20, 600, 120, 620), 5,
         false, slider(0, 0, 0, 80, nullptr, nullptr)},
        {"bare flag before the pairs", typeid(CSlider), "CSlider", CRect(140, 600, 240, 620), 4,
         false, slider(0, 0, 0, 70, nullptr, nullptr)},
        {"empty quoted value before the pairs", typeid(CSlider), "CSlider",
         CRect(260, 600, 360, 620), 5, false, slider(0, 0, 0, 60, nullptr, nullptr)},
    };
}

TEST(VGEditorBuilder, TheTestLayoutBuildsToItsTable) {
    ModuleResources resources;
    BuilderEditor editor;
    // Must start before openLayout, because the complaints are written while the layout is being
    // built.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(editor.openLayout(nullptr, "ui"));  // the resource is "UI": case does not matter
    // Ends the capture as well as returning the text, so later output reaches the terminal again.
    const std::string messages = testing::internal::GetCapturedStderr();
    CFrame* frame = editor.getFrameForTest();
    ASSERT_NE(frame, nullptr);

    // Only the button's child is an error; children of elements that built nothing are
    // skipped without a word.
    EXPECT_EQ(messages, kMisplacedChildMessage);
    // The exact list also proves the reverse: classes the builder knows, such as CKnob, never
    // reach createControl. Each of these three names is asked for once, in document order.
    const std::vector<std::string> asked{"CViewContainer", "Unknown", "TestBox"};
    EXPECT_EQ(editor.asked, asked);
    // The hooks belong to the build as a whole, so they run once however many containers are
    // nested in the layout.
    EXPECT_EQ(editor.afterBuilds, 1);
    EXPECT_EQ(editor.finishBuilds, 1);

    std::vector<CView*> views;
    collect(frame, views);
    // Built after the layout is open and while the resources are installed, because several rows
    // look up their bitmaps as the table is being filled.
    const std::vector<ExpectedView> expected = expectedTestLayout(&editor);
    // Has to stop the test on a mismatch, since the loop uses the same index for both lists.
    ASSERT_EQ(views.size(), expected.size());
    for (std::size_t i = 0; i < views.size(); ++i) {
        const ExpectedView& e = expected[i];
        CView* v = views[i];
        // Adds the row's number and description to each failure inside this pass, including those
        // raised within the check closures.
        SCOPED_TRACE(std::to_string(i) + ": " + e.what);
        // typeid on the dereferenced pointer gives the dynamic type, so a subclass or base class
        // in place of the expected one fails. The next line tests the class's own answer by name
        // separately.
        EXPECT_EQ(std::type_index(typeid(*v)), e.type);
        EXPECT_TRUE(v->isTypeOf(e.typeName));
        EXPECT_EQ(v->getViewSize(), e.rect);
        // Containers are not controls, and casting one to CControl would record a failure.
        if (e.tag != kNoTag) {
            EXPECT_EQ(as<CControl>(v)->getTag(), e.tag);
        }
        if (auto* c = dynamic_cast<CGViewContainer*>(v)) {
            EXPECT_EQ(c->isHidden(), e.hidden);
        }
        // Checked for views of all classes, not just containers. The children of the hidden
        // container at (10, 400) still count as visible themselves; it is the parent that keeps
        // them from being drawn.
        EXPECT_EQ(v->isVisible(), !e.hidden);
        e.check(v);
    }
}

// Renders the built test layout offscreen and keeps the picture next to the test's other
// output; the bitmaps resolved by the builder show at their places.
TEST(VGEditorBuilder, TheTestLayoutRendersOffscreen) {
    ModuleResources resources;
    BuilderEditor editor;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(editor.openLayout(nullptr, "UI"));
    // Called to end the capture; the text is dropped because the table test already compares it.
    testing::internal::GetCapturedStderr();
    CFrame* frame = editor.getFrameForTest();
    ASSERT_NE(frame, nullptr);
    const CRect size = frame->getViewSize();
    // Takes its size from the frame, so view coordinates can be used directly as pixel
    // coordinates.
    CDIB picture(int(size.getWidth()), int(size.getHeight()), false);
    {
        // The inner scope destroys the drawing context before any pixel is read.
        COffscreenContext context(&picture);
        frame->drawInto(&context);
    }
    // Reads the first three bytes of a pixel and leaves out the fourth. Rows follow each other
    // without padding at four bytes a pixel, so in a picture 1000 wide, pixel (20, 20) would start
    // at byte (20 * 1000 + 20) * 4 = 80080.
    const auto pixel = [&](int x, int y) {
        const std::uint8_t* p =
            picture.getPixels() +
            (std::size_t(y) * std::size_t(picture.getWidth()) + std::size_t(x)) * 4;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // Inside the shown on/off button's off frame (101: grey 60) and the option menu's
    // background (102: 150, 150, 160); the hidden container's background (119) is not drawn.
    const std::vector<int> buttonOff{60, 60, 60};
    // Grey has three equal channels, so this comparison does not depend on their order in memory.
    EXPECT_EQ(pixel(20, 20), buttonOff);
    std::vector<int> menu = pixel(355, 20);
    // Sorting removes the channel order: 150, 150, 160 and 160, 150, 150 both end up as the
    // expected list.
    std::sort(menu.begin(), menu.end());
    EXPECT_EQ(menu, (std::vector<int>{150, 150, 160}));
    const std::vector<int> hiddenBackground{210, 225, 240};
    // The point lies inside the hidden container, which covers (10, 400) to (210, 550).
    EXPECT_NE(pixel(100, 500), hiddenBackground);
    // The checks above are EXPECTs, so the picture is written even when one of them fails and can
    // be looked at to see why.
    EXPECT_TRUE(writePng(picture, "VGEditorBuilder.testlayout.png"));
}

// Children of a view that is no container are reported once per such element; a view built
// without any container to hold it (no frame) is reported and deleted, and its children are
// not built.
TEST(VGEditorBuilder, MessagesForMisplacedChildrenAndViewsWithoutAContainer) {
    struct Case {
        const char* what;
        bool withFrame;
        const char* layout;
        std::string messages;
        // Compared only in rows with a frame; without one there is no tree to count.
        int built;  // views under the frame
    };
    // The label in the first row has two children but adds just one message, and both parents are
    // still built, hence 2 views. In the last row the knob inside CKnob gets no line because it is
    // never built, and Nothing gets none because it produced no view to report. TestBox shows 3531
    // although a container is no control, and an element without a tag shows -1.
    const Case cases[] = {
        {"two controls with children", true,
         "<ui><CKnob width=5><CKnob/></CKnob><CTextLabel><CKnob/><CKnob/></CTextLabel></ui>",
         std::string(kMisplacedChildMessage) + kMisplacedChildMessage, 2},
        {"children of an element that built nothing", true,
         "<ui><Nothing><CKnob/></Nothing><CKnob/></ui>", "", 1},
        {"no frame: every built view is reported with its tag", false,
         "<ui><CKnob tag=kGUIUndo><CKnob/></CKnob><Nothing/><CGViewContainer>"
         "<CKnob/></CGViewContainer><TestBox tag=kGUIFrame/></ui>",
         "Something very odd happened. name=CKnob, tag=3508\n"
         "Something very odd happened. name=CGViewContainer, tag=-1\n"
         "Something very odd happened. name=TestBox, tag=3531\n",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuilderEditor editor;
        if (c.withFrame) {
            // A name with no layout behind it still creates the frame, which gives the text below
            // an empty tree to build into.
            ASSERT_TRUE(editor.openLayout(nullptr, "none"));
        }
        // Starts after openLayout, so only messages from buildFromXmlText are compared.
        testing::internal::CaptureStderr();
        editor.buildFromXmlText(c.layout, std::strlen(c.layout));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages);
        // Null in the row that never called openLayout.
        if (CFrame* frame = editor.getFrameForTest()) {
            std::vector<CView*> views;
            collect(frame, views);
            EXPECT_EQ(int(views.size()), c.built);
        }
    }
}

// What reaches the frame for missing, empty, broken and deep layouts, and whether the build
// hooks run.
TEST(VGEditorBuilder, LoadingAndBrokenLayouts) {
    // Installed so that the first block tests a name absent from a working table, not the absence
    // of a table.
    ModuleResources resources;
    {
        SCOPED_TRACE("missing resource: nothing at all");
        BuilderEditor editor;
        // Opening succeeds without a layout: the result does not report whether one was found, and
        // the frame exists but stays empty.
        ASSERT_TRUE(editor.openLayout(nullptr, "NoSuchLayout"));
        EXPECT_EQ(editor.getFrameForTest()->getNbViews(), 0);
        EXPECT_EQ(editor.afterBuilds, 0);
        EXPECT_EQ(editor.finishBuilds, 0);
    }
    {
        SCOPED_TRACE("null or empty text: nothing at all");
        BuilderEditor editor;
        ASSERT_TRUE(editor.openLayout(nullptr, "none"));
        // Null text with a length and real text with length 0 both return before the hooks. Text
        // that is present but holds no elements, as in the rows below, does run them.
        editor.buildFromXmlText(nullptr, 10);
        editor.buildFromXmlText("<ui><CKnob/></ui>", 0);
        EXPECT_EQ(editor.getFrameForTest()->getNbViews(), 0);
        EXPECT_EQ(editor.afterBuilds, 0);
    }
    struct Case {
        const char* what;
        std::string layout;
        int built;  // views in the whole tree
    };
    std::string deep = "<ui>";
    // The ui element and the innermost knob take one level each, so this many containers reach the
    // limit exactly. With a limit of 10 there would be 8 containers and a knob, which makes 9
    // views, or the limit minus one.
    for (int i = 0; i < kMaxXmlDepth - 2; ++i) deep += "<CGViewContainer width=1 height=1>";
    deep += "<CKnob/>";
    for (int i = 0; i < kMaxXmlDepth - 2; ++i) deep += "</CGViewContainer>";
    deep += "</ui>";
    std::string tooDeep = "<ui>";
    // Left without closing tags, since reading stops at the depth limit anyway. The ui element
    // uses one level, so the limit minus one containers are built and the rest are dropped.
    for (int i = 0; i < kMaxXmlDepth * 2; ++i) tooDeep += "<CGViewContainer>";
    // In the malformed row the third knob has been opened before the wrong closing tag is met, so
    // it counts among the 3.
    const Case cases[] = {
        {"malformed: what was parsed before the error is built", "<ui><CKnob/><CKnob/><CKnob></ui>",
         3},
        {"no root element", "just text", 0},
        {"root without children", "<ui/>", 0},
        {"comments are not elements", "<ui><!-- <CKnob/> --><CKnob/></ui>", 1},
        {"nesting as deep as the reader allows", deep, kMaxXmlDepth - 1},
        {"nesting deeper than the reader allows", tooDeep, kMaxXmlDepth - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuilderEditor editor;
        ASSERT_TRUE(editor.openLayout(nullptr, "none"));
        editor.buildFromXmlText(c.layout.data(), c.layout.size());
        std::vector<CView*> views;
        // Counts nested views too; getNbViews on the frame would see only the top level of the
        // deep layouts.
        collect(editor.getFrameForTest(), views);
        EXPECT_EQ(int(views.size()), c.built);
        // Exactly one, because openLayout with a missing layout ran no hooks; this call comes from
        // buildFromXmlText. It also holds for the rows that build no view.
        EXPECT_EQ(editor.afterBuilds, 1);
        EXPECT_EQ(editor.finishBuilds, 1);
    }
}

// Every reader over attribute lists exactly as the parser leaves them.
TEST(VGEditorBuilder, AttributeReaders) {
    enum Kind { Text, Int, Hex, Bool };
    struct Case {
        const char* attributes;  // written inside <a ... />
        const char* name;
        Kind kind;
        // Null and the empty string differ here: null means the attribute is absent, while a bare
        // flag or an empty quoted value is present with the text "".
        const char* text;  // Text: expected value, null for absent
        long long number;  // Int, Hex: expected value; Bool: 0 or 1
    };
    // Numbers that do not fit read as 0 instead of being clamped: decimal 2147483648 is one too
    // large, and hexadecimal 100000000 needs 33 bits. Eight hexadecimal digits fill the 32 bits
    // and are taken as signed, so ffffffff gives -1. For booleans, yes is no number, reads 0 and
    // therefore sets the flag, whereas -3 clears it. An absent flag is false even though the
    // integer reader would also give 0 for it.
    const Case cases[] = {
        // Quoting forms and names.
        {"x=0", "x", Text, "0", 0},
        {"x=\"12\"", "x", Int, nullptr, 12},
        {"x='12'", "x", Int, nullptr, 12},
        {"x=12", "x", Int, nullptr, 12},
        {"X=12", "x", Int, nullptr, 12},
        {"x=12", "X", Int, nullptr, 12},
        {"Width = 7", "width", Int, nullptr, 7},
        // Bare flags before and after pairs; an empty quoted value before a pair.
        {"flag x=5 y=6", "x", Int, nullptr, 5},
        {"flag x=5 y=6", "y", Int, nullptr, 6},
        {"flag x=5 y=6", "flag", Text, "", 0},
        {"x=5 y=6 flag", "flag", Text, "", 0},
        {"a=\"\" b=5", "a", Text, "", 0},
        {"a=\"\" b=5", "b", Int, nullptr, 5},
        {"txt=\"two words\" n=1", "txt", Text, "two words", 0},
        {"x=5", "5", Text, nullptr, 0},
        {"x=5", "y", Text, nullptr, 0},
        // Decimal as "%d": blanks, signs, trailing text, not a number, overflow, missing.
        {"x=\"  42\"", "x", Int, nullptr, 42},
        {"x=-16", "x", Int, nullptr, -16},
        {"x=+16", "x", Int, nullptr, 16},
        {"x=12px", "x", Int, nullptr, 12},
        {"x=3.9", "x", Int, nullptr, 3},
        {"x=abc", "x", Int, nullptr, 0},
        {"x=\"+-5\"", "x", Int, nullptr, 0},
        {"x=\"- 5\"", "x", Int, nullptr, 0},
        {"x=2147483647", "x", Int, nullptr, 2147483647},
        {"x=-2147483648", "x", Int, nullptr, -2147483647LL - 1},
        {"x=2147483648", "x", Int, nullptr, 0},
        {"x=99999999999999999999", "x", Int, nullptr, 0},
        {"x", "x", Int, nullptr, 0},
        {"y=5", "x", Int, nullptr, 0},
        // Hexadecimal as "%x", with sign and prefix, 32 bits wide.
        {"c=ff", "c", Hex, nullptr, 255},
        {"c=0x1F", "c", Hex, nullptr, 31},
        {"c=0XaB", "c", Hex, nullptr, 171},
        {"c=-0x10", "c", Hex, nullptr, -16},
        {"c=+10", "c", Hex, nullptr, 16},
        {"c=\" 7fz\"", "c", Hex, nullptr, 127},
        {"c=ffffffff", "c", Hex, nullptr, -1},
        {"c=80000000", "c", Hex, nullptr, -2147483647LL - 1},
        {"c=100000000", "c", Hex, nullptr, 0},
        {"c=0x", "c", Hex, nullptr, 0},
        {"c=zz", "c", Hex, nullptr, 0},
        {"d=1", "c", Hex, nullptr, 0},
        // Booleans: true/false in any case; otherwise set exactly when the number reads 0.
        {"hide", "hide", Bool, nullptr, 1},
        {"hide=0", "hide", Bool, nullptr, 1},
        {"hide=1", "hide", Bool, nullptr, 0},
        {"hide=true", "hide", Bool, nullptr, 1},
        {"hide='TRUE'", "hide", Bool, nullptr, 1},
        {"hide=False", "hide", Bool, nullptr, 0},
        {"hide=yes", "hide", Bool, nullptr, 1},
        {"hide=\"\"", "hide", Bool, nullptr, 1},
        {"hide=-3", "hide", Bool, nullptr, 0},
        {"show=0", "hide", Bool, nullptr, 0},
        {"flag x=1 hide", "hide", Bool, nullptr, 1},
    };
    // One editor serves all rows and is never opened; the readers need neither a frame nor
    // resources.
    BuilderEditor editor;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attributes) + " / " + c.name);
        // The closing slash follows the last value directly, so a row such as x=0 also shows that
        // an unquoted value ends before "/>".
        std::string text = std::string("<a ") + c.attributes + "/>";
        // A writable copy without a terminating zero, so the length passed to the parser is what
        // marks the end. It is declared before the document and thus outlives it.
        std::vector<char> buffer(text.begin(), text.end());
        const XmlDocumentPtr doc(parseXmlText(buffer.data(), buffer.size()));
        // A row the parser rejects would make the reader checks meaningless, so the test stops
        // here.
        ASSERT_STREQ(doc->error, "");
        // The document pointer is itself the root element, so its attribute list and the node
        // passed to the getNode readers below are two views of the same data.
        char** list = doc->attributes;
        switch (c.kind) {
            case Text:
                if (c.text) {
                    // Separates an absent attribute from an empty one before the texts are
                    // compared.
                    ASSERT_NE(editor.getAttribute(list, c.name), nullptr);
                    EXPECT_STREQ(editor.getAttribute(list, c.name), c.text);
                    EXPECT_STREQ(editor.getAttributeText(list, c.name), c.text);
                    EXPECT_STREQ(editor.getNodeAttribute(doc.get(), c.name), c.text);
                } else {
                    EXPECT_EQ(editor.getAttribute(list, c.name), nullptr);
                    EXPECT_EQ(editor.getNodeAttribute(doc.get(), c.name), nullptr);
                }
                break;
            case Int:
                // The expected value is a long long, so the result is widened with its sign and
                // negative numbers compare correctly.
                EXPECT_EQ(editor.getIntAttribute(list, c.name), c.number);
                EXPECT_EQ(editor.getNodeIntAttribute(doc.get(), c.name), c.number);
                break;
            case Hex:
                EXPECT_EQ(editor.getHexAttribute(list, c.name), c.number);
                EXPECT_EQ(editor.getNodeHexAttribute(doc.get(), c.name), c.number);
                break;
            case Bool:
                // The table stores the expected boolean as 0 or 1, which is turned back into a
                // bool here.
                EXPECT_EQ(editor.getBoolAttribute(list, c.name), c.number != 0);
                EXPECT_EQ(editor.getNodeBoolAttribute(doc.get(), c.name), c.number != 0);
                break;
        }
    }
    // A null node behaves like a node without the attribute: null text, 0 and false.
    EXPECT_EQ(editor.getNodeAttribute(nullptr, "x"), nullptr);
    EXPECT_EQ(editor.getNodeIntAttribute(nullptr, "x"), 0);
    EXPECT_FALSE(editor.getNodeBoolAttribute(nullptr, "x"));
}

// Identifier 0 and a missing attribute give no bitmap; any other identifier is the shared
// cache's bitmap, a known one with its pixels and an unknown one empty.
TEST(VGEditorBuilder, BitmapAttributesResolveThroughTheSharedCache) {
    ModuleResources resources;
    BuilderEditor editor;
    // The value abc is no number and reads as 0, so it ends in the same no-bitmap case as zero=0
    // and the missing attribute.
    std::string text = "<a zero=0 known=104 unknown=9999 word=abc/>";
    std::vector<char> buffer(text.begin(), text.end());
    const XmlDocumentPtr doc(parseXmlText(buffer.data(), buffer.size()));
    char** list = doc->attributes;
    EXPECT_EQ(editor.getBitmapAttribute(list, "zero"), nullptr);
    EXPECT_EQ(editor.getBitmapAttribute(list, "word"), nullptr);
    EXPECT_EQ(editor.getBitmapAttribute(list, "missing"), nullptr);
    CBitmap* known = editor.getBitmapAttribute(list, "known");
    EXPECT_EQ(known, getCachedBitmap(104));
    ASSERT_NE(known, nullptr);
    // Shows that the picture was really loaded from the installed resources, not just that a cache
    // entry exists.
    EXPECT_EQ(known->getWidth(), 40);
    CBitmap* unknown = editor.getNodeBitmapAttribute(doc.get(), "unknown");
    // The empty bitmap is cached under its identifier as well, so a second lookup returns the same
    // object. A caller therefore has to test hasPixels, not the pointer, to find out whether the
    // picture exists.
    EXPECT_EQ(unknown, getCachedBitmap(9999));
    ASSERT_NE(unknown, nullptr);
    EXPECT_FALSE(unknown->hasPixels());
}

}  // namespace
