// The editor base: its frame and how it is made, the tag index over the built view tree, the
// highlight frames per tag, sizes reported to the host, and the parameter queries it forwards to
// the plug-in object.

#include "editor/VGEditor.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/CGFrame.h"
#include "editor/EditorGlobals.h"
#include "faces/CGViewContainer.h"
#include "faces/CHighlightControl.h"
#include "faces/iControl.h"
#include "faces/iControlWrapper.h"
#include "kit/gui/CFrame.h"
#include "kit/vst2/AudioEffect.h"
#include "support/FakeHost.h"

namespace {

using testsupport::FakeHost;

// A plug-in object of eight parameters that records what its editor asks of it.
class TestEffect : public AudioEffectX {
public:
    TestEffect() : AudioEffectX(&FakeHost::callback, 1, 8) {}
    std::vector<std::pair<VstInt32, float>> automated;
    void setParameterAutomated(VstInt32 index, float value) override {
        automated.push_back({index, value});
    }
    float getParameter(VstInt32 index) override { return 0.125f * float(index); }
    void getParameterName(VstInt32 index, char* text, std::size_t size) override {
        std::snprintf(text, size, "Name%d", int(index));
    }
    void getParameterDisplay(VstInt32 index, char* text, std::size_t size) override {
        std::snprintf(text, size, "Shown%d", int(index));
    }
    void getParameterLabel(VstInt32 index, char* text, std::size_t size) override {
        std::snprintf(text, size, "Unit%d", int(index));
    }
};

// A control with the highlight frames.
struct Lit : CControl, CHighlightControl {
    Lit(const CRect& r, std::int32_t tag) : CControl(r, nullptr, tag) {}
};

// A hideable page driven by tag through the editor's wrapper.
struct Page : CGViewContainer, iControl {
    Page(const CRect& r, CFrame* frame, std::int32_t pageTag) : CGViewContainer(r, frame) {
        tag = pageTag;
        viewRect = r;
    }
    int dirtyCalls = 0;
    void setDirty(bool dirty) override {
        ++dirtyCalls;
        CGViewContainer::setDirty(dirty);
    }
};

// A control that is also an iControl: the editor registers it twice.
struct Both : CControl, iControl {
    Both(const CRect& r, std::int32_t bothTag) : CControl(r, nullptr, bothTag) {
        iControl::tag = bothTag;
        viewRect = r;
    }
    int setValueCalls = 0;
    std::int32_t getTag() const override { return CControl::getTag(); }
    float getValue() const override { return CControl::getValue(); }
    void setValue(float v) override {
        ++setValueCalls;
        CControl::setValue(v);
    }
    void setDirty(bool dirty) override { CControl::setDirty(dirty); }
    void setViewSize(const CRect& r, bool invalidate) override {
        CControl::setViewSize(r, invalidate);
    }
    void setMouseableArea(const CRect& r) override { CControl::setMouseableArea(r); }
    void setBackground(CBitmap* background) override { CControl::setBackground(background); }
    CRect& getViewSize() override { return viewRect; }
};

// Takes every key it is given.
struct KeyTaker : CControl {
    explicit KeyTaker(const CRect& r) : CControl(r) { setWantsFocus(true); }
    std::vector<int> keys;
    std::int32_t onKeyDown(VstKeyCode& key) override {
        keys.push_back(key.virt);
        return 1;
    }
    std::int32_t onKeyUp(VstKeyCode& key) override {
        keys.push_back(-int(key.virt));
        return 1;
    }
};

// The views of one build. In registration order (depth first):
//   0 a (tag 5), 1 b (tag 5), 2 the page's wrapper (tag 9), 3 d (tag 8, inside the page),
//   4 c (tag 7), 5 both as a control (tag 11), 6 both's wrapper (tag 11).
// The frame's direct children: a, b, box, both, plain.
struct Scene {
    Lit* a = nullptr;
    Lit* b = nullptr;
    CGViewContainer* box = nullptr;
    Page* page = nullptr;
    Lit* c = nullptr;
    Lit* d = nullptr;
    Both* both = nullptr;
    CView* plain = nullptr;

    void build(CFrame* frame) {
        a = new Lit(CRect(10, 10, 30, 30), 5);
        b = new Lit(CRect(40, 10, 60, 30), 5);
        box = new CGViewContainer(CRect(100, 100, 400, 400), frame);
        page = new Page(CRect(0, 0, 200, 200), frame, 9);
        d = new Lit(CRect(20, 20, 40, 40), 8);
        c = new Lit(CRect(250, 250, 280, 280), 7);
        both = new Both(CRect(500, 10, 520, 30), 11);
        plain = new CView(CRect(600, 600, 620, 620));
        page->addView(d);
        box->addView(page);
        box->addView(c);
        frame->addView(a);
        frame->addView(b);
        frame->addView(box);
        frame->addView(both);
        frame->addView(plain);
    }
};

// An editor whose layout is built by the test, in the order the layout builder uses: the views,
// then afterBuild, then finishBuild.
class TestEditor : public VGEditor {
public:
    explicit TestEditor(AudioEffect* effect) : VGEditor(effect) {}
    std::function<void(CFrame*)> build;
    float zoom = 1.0f;
    std::vector<std::string> loaded;
    void loadLayoutResource(const char* name) override {
        loaded.push_back(name ? name : "(null)");
        if (frame && build) build(frame);
        afterBuild();
        finishBuild();
    }
    float getZoom() override { return zoom; }
    ERect& designRect() { return rect; }
    bool isInIdleStuff() const { return inIdleStuff; }
};

// A plug-in object with its editor (which the object owns) and a host that records requests.
struct Fixture {
    FakeHost host;
    TestEffect* effect = new TestEffect;
    TestEditor* editor = new TestEditor(effect);
    Scene scene;

    Fixture() {
        host.attach(effect->getAeffect());
        editor->build = [this](CFrame* frame) { scene.build(frame); };
    }
    ~Fixture() { delete effect; }
    void open() { ASSERT_TRUE(editor->openLayout(nullptr, "ui")); }
    std::vector<std::string> sizeRequests() const { return host.trace(audioMasterSizeWindow); }
};

TEST(VGEditor, ConstructionMakesTheEditorTheObjectsOwnAndCountsIt) {
    const std::int32_t before = VGEditor::liveEditorCount();
    {
        Fixture f;
        EXPECT_EQ(f.effect->getEditor(), f.editor);
        EXPECT_NE(f.effect->getAeffect()->flags & effFlagsHasEditor, 0);
        EXPECT_EQ(VGEditor::liveEditorCount(), before + 1);
        // Handing the object its own editor again keeps that editor alive.
        f.effect->setEditor(f.editor);
        EXPECT_EQ(f.effect->getEditor(), f.editor);
        EXPECT_EQ(f.editor->getEffect(), f.effect);
        ERect* r = nullptr;
        EXPECT_TRUE(f.editor->getRect(&r));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->right - r->left, 1184);
        EXPECT_EQ(r->bottom - r->top, 828);
        EXPECT_FALSE(f.editor->isLayoutOpen());
    }
    EXPECT_EQ(VGEditor::liveEditorCount(), before);
}

TEST(VGEditor, OpenLayoutBuildsAFrameOfTheDesignedSizeAndIndexesItsControls) {
    Fixture f;
    setKnobModeGlobal(kCircularMode);
    f.open();
    CFrame* frame = f.editor->getFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(dynamic_cast<CGFrame*>(frame), nullptr);
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 1184, 828));
    EXPECT_FALSE(frame->isDropActive());
    EXPECT_EQ(getKnobModeGlobal(), kLinearMode);
    EXPECT_TRUE(f.editor->isLayoutOpen());
    EXPECT_EQ(f.editor->loaded, std::vector<std::string>{"ui"});

    const std::vector<std::int32_t> tags{5, 5, 9, 8, 7, 11, 11};
    ASSERT_EQ(f.editor->getControlCount(), std::int32_t(tags.size()));
    for (std::size_t i = 0; i < tags.size(); ++i)
        EXPECT_EQ(f.editor->getControlTag(std::int32_t(i)), tags[i]) << i;
    EXPECT_EQ(f.editor->getControl(0), f.scene.a);
    EXPECT_EQ(f.editor->getControl(1), f.scene.b);
    EXPECT_EQ(f.editor->getControl(3), f.scene.d);
    EXPECT_EQ(f.editor->getControl(4), f.scene.c);
    EXPECT_EQ(f.editor->getControl(5), static_cast<CControl*>(f.scene.both));
    for (const std::int32_t wrapped : {2, 6}) {
        auto* wrapper = dynamic_cast<iControlWrapper*>(f.editor->getControl(wrapped));
        ASSERT_NE(wrapper, nullptr) << wrapped;
        EXPECT_EQ(wrapper->getTag(), tags[std::size_t(wrapped)]);
        // Never placed in the tree.
        EXPECT_FALSE(wrapper->isAttached());
    }
    EXPECT_EQ(dynamic_cast<iControlWrapper*>(f.editor->getControl(2))->getWrappedControl(),
              static_cast<iControl*>(f.scene.page));
    EXPECT_EQ(dynamic_cast<iControlWrapper*>(f.editor->getControl(6))->getWrappedControl(),
              static_cast<iControl*>(f.scene.both));

    // Out of range: the tag answers -1, the control falls back to the frame's direct children.
    EXPECT_EQ(f.editor->getControlTag(-1), -1);
    EXPECT_EQ(f.editor->getControlTag(7), -1);
    EXPECT_EQ(f.editor->getControl(-1), nullptr);
    EXPECT_EQ(f.editor->getControl(7), nullptr);
    EXPECT_EQ(f.editor->getControl(INT_MAX), nullptr);
    EXPECT_EQ(f.editor->getControl(INT_MIN), nullptr);
    f.editor->resetControlIndex();
    EXPECT_EQ(f.editor->getControlCount(), 0);
    EXPECT_EQ(f.editor->getControl(0), f.scene.a);     // frame child 0
    EXPECT_EQ(f.editor->getControl(2), nullptr);       // frame child 2 is a container
    EXPECT_EQ(f.editor->getControl(3), f.scene.both);  // frame child 3
    EXPECT_EQ(f.editor->getControl(4), nullptr);       // a plain view
}

TEST(VGEditor, FindNextControlIndexWalksOneTag) {
    Fixture f;
    f.open();
    struct Case {
        std::int32_t tag, after, expected;
    };
    const Case cases[] = {{5, -1, 0},   {5, 0, 1},       {5, 1, -1},       {11, -1, 5},
                          {11, 5, 6},   {11, 6, -1},     {8, -1, 3},       {42, -1, -1},
                          {5, -100, 0}, {5, INT_MIN, 0}, {5, INT_MAX, -1}, {7, 100, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(f.editor->findNextControlIndex(c.tag, c.after), c.expected)
            << c.tag << " after " << c.after;
}

TEST(VGEditor, SetParameterDrivesEveryControlOfTheTagAndGetTagValueReadsTheFirst) {
    Fixture f;
    f.open();
    for (CControl* control : {static_cast<CControl*>(f.scene.a), static_cast<CControl*>(f.scene.b)})
        control->setDirty(false);
    f.editor->setParameter(5, 0.75f);
    EXPECT_FLOAT_EQ(f.scene.a->getValue(), 0.75f);
    EXPECT_FLOAT_EQ(f.scene.b->getValue(), 0.75f);
    EXPECT_TRUE(f.scene.a->isDirty());
    EXPECT_TRUE(f.scene.b->isDirty());
    EXPECT_FLOAT_EQ(f.scene.c->getValue(), 0.0f);

    f.scene.a->setValue(0.25f);
    f.scene.b->setValue(0.5f);
    EXPECT_FLOAT_EQ(f.editor->getTagValue(5), 0.25f);
    EXPECT_FLOAT_EQ(f.editor->getTagValue(42), -1.0f);

    // Through the wrapper to a view that is no control.
    const int dirtyBefore = f.scene.page->dirtyCalls;
    f.editor->setParameter(9, 0.5f);
    EXPECT_FLOAT_EQ(static_cast<iControl*>(f.scene.page)->getValue(), 0.5f);
    EXPECT_EQ(f.scene.page->dirtyCalls, dirtyBefore + 1);
    EXPECT_FLOAT_EQ(f.editor->getTagValue(9), 0.5f);

    // Registered twice, set twice.
    f.editor->setParameter(11, 0.3f);
    EXPECT_EQ(f.scene.both->setValueCalls, 2);
    EXPECT_FLOAT_EQ(f.scene.both->CControl::getValue(), 0.3f);

    // rebuildTagIndex follows tags that changed since the build.
    f.scene.c->setTag(6);
    EXPECT_EQ(f.editor->findNextControlIndex(6, -1), -1);
    f.editor->rebuildTagIndex();
    EXPECT_EQ(f.editor->findNextControlIndex(6, -1), 4);
    EXPECT_EQ(f.editor->findNextControlIndex(7, -1), -1);
}

// A control that notes in a shared log when it takes a value.
struct Logged : Lit {
    Logged(const CRect& r, std::int32_t tag, std::vector<std::string>& log, std::string name)
        : Lit(r, tag), log(log), name(std::move(name)) {}
    std::vector<std::string>& log;
    std::string name;
    void setValue(float v) override {
        log.push_back(name);
        Lit::setValue(v);
    }
};

// Pages and menus are made again while the editor is open: the index follows the tree, and a
// control that went is never touched again (the sanitizers see any use of it).
TEST(VGEditor, TheTagIndexFollowsControlsAddedAndRemovedAfterTheBuild) {
    Fixture f;
    std::vector<std::string> log;
    f.editor->build = [&](CFrame* frame) {
        f.scene.build(frame);
        // Three of tag 5 before the page's own control, in tree order: first, mid, last.
        frame->addView(new Logged(CRect(0, 0, 5, 5), 5, log, "first"), f.scene.a);
        f.scene.page->addView(new Logged(CRect(0, 0, 5, 5), 5, log, "inPage"));
        frame->addView(new Logged(CRect(0, 0, 5, 5), 5, log, "last"));
    };
    f.open();
    CFrame* frame = f.editor->getFrame();
    ASSERT_NE(frame, nullptr);
    const auto walk = [&](std::int32_t tag) {
        std::vector<std::int32_t> at;
        for (std::int32_t i = f.editor->findNextControlIndex(tag, -1); i >= 0;
             i = f.editor->findNextControlIndex(tag, i))
            at.push_back(i);
        return at;
    };
    // 0 first, 1 a, 2 b, 3 page wrapper, 4 d, 5 inPage, 6 c, 7 both, 8 both's wrapper, 9 last.
    EXPECT_EQ(walk(5), (std::vector<std::int32_t>{0, 1, 2, 5, 9}));
    f.editor->setParameter(5, 0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "inPage", "last"}));

    // Added after the build, into a container inside the tree: found in its tree place.
    auto* added = new Logged(CRect(0, 0, 5, 5), 5, log, "added");
    f.scene.box->addView(added, f.scene.c);
    // Removed (and deleted): b, a direct child, and the page with d and inPage inside it.
    frame->removeView(f.scene.b, true);
    f.scene.box->removeView(f.scene.page, true);
    log.clear();
    f.editor->setParameter(5, 0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "added", "last"}));
    EXPECT_FLOAT_EQ(added->getValue(), 0.25f);
    EXPECT_FLOAT_EQ(f.scene.a->getValue(), 0.25f);
    // 0 first, 1 a, 2 added, 3 c, 4 both, 5 both's wrapper, 6 last.
    EXPECT_EQ(f.editor->getControlCount(), 7);
    EXPECT_EQ(walk(5), (std::vector<std::int32_t>{0, 1, 2, 6}));
    EXPECT_EQ(walk(8), std::vector<std::int32_t>{});
    EXPECT_EQ(walk(9), std::vector<std::int32_t>{});
    EXPECT_EQ(f.editor->getControl(2), added);
    EXPECT_EQ(f.editor->getControlTag(3), 7);
    EXPECT_FLOAT_EQ(f.editor->getTagValue(8), -1.0f);

    // A page made again: found, with a new wrapper; both's wrapper stays the one it was.
    auto* bothWrapper = f.editor->getControl(5);
    auto* page = new Page(CRect(0, 0, 50, 50), frame, 9);
    frame->addView(page);
    EXPECT_EQ(walk(9), std::vector<std::int32_t>{7});
    EXPECT_EQ(f.editor->getControl(5), bothWrapper);
    auto* wrapper = dynamic_cast<iControlWrapper*>(f.editor->getControl(7));
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->getWrappedControl(), static_cast<iControl*>(page));
}

// A table makes, lays out and fills its rows and cells itself: they stay out of the index, and
// rows coming and going (as the table scrolls) do not make the editor walk its tree again.
TEST(VGEditor, ViewsOfAContainerWithPrivateChildrenAreLeftOut) {
    Fixture f;
    CGViewContainer* table = nullptr;
    f.editor->build = [&](CFrame* frame) {
        f.scene.build(frame);
        table = new CGViewContainer(CRect(0, 0, 100, 100), frame);
        table->setChildrenPrivate(true);
        table->addView(new Lit(CRect(0, 0, 5, 5), 5));  // there at the build
        frame->addView(table);
    };
    f.open();
    CFrame* frame = f.editor->getFrame();
    const std::int32_t count = f.editor->getControlCount();
    EXPECT_EQ(count, 7);
    EXPECT_EQ(f.editor->findNextControlIndex(5, 1), -1);

    const std::uint64_t generation = frame->getTreeGeneration();
    auto* row = new CGViewContainer(CRect(0, 0, 100, 10), frame);
    table->addView(row);
    row->addView(new Lit(CRect(0, 0, 5, 5), 5));  // a cell of a row
    table->removeView(row, true);
    table->addView(new Lit(CRect(0, 0, 5, 5), 12));
    EXPECT_EQ(frame->getTreeGeneration(), generation);
    EXPECT_EQ(f.editor->getControlCount(), count);
    EXPECT_EQ(f.editor->findNextControlIndex(12, -1), -1);

    // Outside the table every change counts, however deep.
    f.scene.page->addView(new Lit(CRect(0, 0, 5, 5), 12));
    EXPECT_EQ(frame->getTreeGeneration(), generation + 1);
    EXPECT_EQ(f.editor->findNextControlIndex(12, -1), 4);  // after d, inside the page
}

TEST(VGEditor, SetParameterBeforeOpenAndAfterCloseTouchesNothing) {
    Fixture f;
    f.editor->setParameter(5, 0.5f);  // no frame yet
    EXPECT_EQ(f.editor->getControlCount(), 0);
    EXPECT_EQ(f.editor->getControl(0), nullptr);
    EXPECT_FLOAT_EQ(f.editor->getTagValue(5), -1.0f);
    f.open();
    f.editor->close();
    EXPECT_EQ(f.editor->getFrame(), nullptr);
    EXPECT_FALSE(f.editor->isLayoutOpen());
    EXPECT_EQ(f.editor->getControlCount(), 0);
    // The views are gone with their frame; a stale index would be read here.
    f.editor->setParameter(5, 0.5f);
    f.editor->setParameter(9, 0.5f);
    f.editor->setTagHighlight(5, true, 1);
    EXPECT_EQ(f.editor->getControl(0), nullptr);
    EXPECT_FLOAT_EQ(f.editor->getTagValue(5), -1.0f);
    f.editor->close();  // twice is harmless
}

TEST(VGEditor, OpeningAgainReplacesTheOpenFrame) {
    Fixture f;
    f.open();
    f.open();
    EXPECT_EQ(f.editor->getFrame()->getNbViews(), 5);
    EXPECT_EQ(f.editor->getControlCount(), 7);
    EXPECT_EQ(f.editor->getControl(0), f.scene.a);
}

TEST(VGEditor, HighlightGroupsPickThePaletteForAnyGroup) {
    const CColor black{0, 0, 0, 255}, red{255, 0, 0, 255}, blue{0, 0, 255, 255},
        green{0, 255, 0, 255}, yellow{255, 255, 0, 255};
    struct Case {
        std::int32_t group;
        CColor colour;
    };
    const Case cases[] = {{-1, black},  {0, red},         {1, blue},        {2, green},
                          {3, yellow},  {4, black},       {5, red},         {-2, yellow},
                          {-7, yellow}, {INT_MAX, green}, {INT_MIN, green}, {70000, red}};
    Fixture f;
    f.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        f.scene.a->setDirty(false);
        f.scene.b->setDirty(false);
        f.editor->setTagHighlight(5, true, c.group);
        for (Lit* lit : {f.scene.a, f.scene.b}) {
            EXPECT_TRUE(lit->isHighlightOn());
            EXPECT_EQ(lit->getHighlightColour(), c.colour);
            EXPECT_TRUE(lit->isDirty());
        }
        EXPECT_FALSE(f.scene.c->isHighlightOn());
    }
    f.editor->setTagHighlight(5, false, 0);
    EXPECT_FALSE(f.scene.a->isHighlightOn());
    // Tags whose controls have no highlight frames are passed over.
    f.editor->setTagHighlight(9, true, 1);
    f.editor->setTagStrongHighlight(11, true, 1);
}

TEST(VGEditor, StrongHighlightColourFollowsTheLowBitOfTheKind) {
    const CColor cyan{0, 255, 255, 255}, magenta{255, 0, 255, 255};
    Fixture f;
    f.open();
    for (const auto& [kind, colour] :
         {std::pair{0, cyan}, std::pair{1, magenta}, std::pair{2, cyan}, std::pair{-1, magenta}}) {
        SCOPED_TRACE(kind);
        f.scene.d->setDirty(false);
        f.editor->setTagStrongHighlight(8, true, kind);
        EXPECT_TRUE(f.scene.d->isStrongOn());
        EXPECT_EQ(f.scene.d->getStrongColour(), colour);
        EXPECT_TRUE(f.scene.d->isDirty());
    }
    f.editor->setTagStrongHighlight(8, false, 0);
    EXPECT_FALSE(f.scene.d->isStrongOn());
}

TEST(VGEditor, HighlightsSurviveARebuildAndStrongOnesDoNot) {
    Fixture f;
    f.open();
    f.editor->setTagHighlight(5, true, 1);      // blue
    f.editor->setTagHighlight(8, true, 70002);  // kept whole: 70003 % 5 = 3, green
    f.editor->setTagHighlight(7, true, 3);
    f.editor->setTagHighlight(7, false, 3);  // removed again
    f.editor->setTagStrongHighlight(5, true, 0);
    EXPECT_TRUE(f.scene.a->isStrongOn());

    // Rebuilding the index keeps the views and re-applies.
    f.editor->finishBuild();
    EXPECT_TRUE(f.scene.a->isHighlightOn());

    // A new build makes new views: only the remembered groups come back.
    f.editor->close();
    f.open();
    for (Lit* lit : {f.scene.a, f.scene.b}) {
        EXPECT_TRUE(lit->isHighlightOn());
        EXPECT_EQ(lit->getHighlightColour(), (CColor{0, 0, 255, 255}));
        EXPECT_FALSE(lit->isStrongOn());
    }
    EXPECT_TRUE(f.scene.d->isHighlightOn());
    EXPECT_EQ(f.scene.d->getHighlightColour(), (CColor{0, 255, 0, 255}));
    EXPECT_FALSE(f.scene.c->isHighlightOn());
}

TEST(VGEditor, GetRectFollowsTheFrameAfterApplyFrameSizeAndTheDesignAfterClose) {
    Fixture f;
    f.open();
    ERect* r = nullptr;
    // A wider design (as a free resize makes it): frame, reported size and host follow.
    f.editor->designRect().right = 1480;
    f.editor->applyFrameSize();
    EXPECT_EQ(f.editor->getFrame()->getViewSize(), CRect(0, 0, 1480, 828));
    ASSERT_TRUE(f.editor->getRect(&r));
    EXPECT_EQ(r->right, 1480);
    EXPECT_EQ(r->bottom, 828);
    EXPECT_EQ(f.sizeRequests(), std::vector<std::string>{"sizeWindow 1480 828"});

    // A size the frame refuses: the real size is reported, not the asked one.
    f.editor->designRect().bottom = 0;
    f.editor->applyFrameSize();
    ASSERT_TRUE(f.editor->getRect(&r));
    EXPECT_EQ(r->right, 1480);
    EXPECT_EQ(r->bottom, 828);

    f.editor->designRect() = ERect{0, 0, 828, 1184};
    f.editor->designRect().right = 1184;
    f.editor->close();
    ASSERT_TRUE(f.editor->getRect(&r));
    EXPECT_EQ(r->right, 1184);
    EXPECT_EQ(r->bottom, 828);
    EXPECT_EQ(r->left, 0);
    EXPECT_EQ(r->top, 0);
}

// Records the frame events a host's view would get.
struct Delegate : iVSTFrameCallbackInterface {
    std::vector<std::string> log;
    int answer = 0;
    int onFrameEvent(int kind, int value) override {
        log.push_back(std::to_string(kind) + "," + std::to_string(value));
        return answer;
    }
};

TEST(VGEditor, FrameEventsGoToTheHostViewElseResizeAsksTheObject) {
    Fixture f;
    for (const int kind : {0, 2, 3}) EXPECT_EQ(f.editor->onFrameEvent(kind, 7), 0);
    EXPECT_TRUE(f.sizeRequests().empty());
    EXPECT_EQ(f.editor->onFrameEvent(1, 0), 0);
    f.editor->zoom = 1.5f;
    EXPECT_EQ(f.editor->onFrameEvent(1, 0), 0);
    const std::vector<std::string> sizes{"sizeWindow 1184 828", "sizeWindow 1776 1242"};
    EXPECT_EQ(f.sizeRequests(), sizes);

    Delegate delegate;
    delegate.answer = 4;
    f.editor->setFrameCallback(&delegate);
    EXPECT_EQ(f.editor->getFrameEventDelegate(), &delegate);
    EXPECT_EQ(f.editor->onFrameEvent(1, 0), 4);
    EXPECT_EQ(f.editor->onFrameEvent(0, 12), 4);
    EXPECT_EQ(f.sizeRequests(), sizes);  // the host view resizes, not the object
    f.open();
    f.editor->applyFrameSize();
    const std::vector<std::string> seen{"1,0", "0,12", "1,0"};
    EXPECT_EQ(delegate.log, seen);

    // The editor's end is told once.
    delete f.effect;
    f.effect = nullptr;
    const std::vector<std::string> withEnd{"1,0", "0,12", "1,0", "2,0"};
    EXPECT_EQ(delegate.log, withEnd);
}

TEST(VGEditor, FindParameterAnswersTheDeepestControlOnly) {
    Fixture f;
    int tag = 99;
    f.editor->findParameter(15, 15, tag);  // no frame
    EXPECT_EQ(tag, 99);
    f.open();
    struct Case {
        int x, y, expected;
    };
    const Case cases[] = {
        {15, 15, 5},    {45, 15, 5},    {125, 125, 8},   // d inside the page inside the box
        {360, 360, 7},  {510, 20, 11},  {150, 150, 99},  // the page itself is no control
        {610, 610, 99}, {1000, 800, 99}};
    for (const Case& c : cases) {
        tag = 99;
        f.editor->findParameter(c.x, c.y, tag);
        EXPECT_EQ(tag, c.expected) << c.x << "," << c.y;
    }
}

TEST(VGEditor, TabIsLeftToTheHostOtherKeysGoToTheFrame) {
    Fixture f;
    VstKeyCode key{};
    key.virt = VKEY_RETURN;
    EXPECT_FALSE(f.editor->onKeyDown(key));  // no frame
    f.open();
    auto* taker = new KeyTaker(CRect(700, 700, 720, 720));
    f.editor->getFrame()->addView(taker);
    f.editor->getFrame()->setFocusView(taker);
    EXPECT_TRUE(f.editor->onKeyDown(key));
    EXPECT_TRUE(f.editor->onKeyUp(key));
    key.virt = VKEY_TAB;
    EXPECT_FALSE(f.editor->onKeyDown(key));
    EXPECT_FALSE(f.editor->onKeyUp(key));
    const std::vector<int> seen{VKEY_RETURN, -VKEY_RETURN};
    EXPECT_EQ(taker->keys, seen);
    EXPECT_EQ(f.editor->getFrame()->getFocusView(), taker);

    // Closing clears the focus before the views go.
    f.editor->close();
}

// A frame factory that records its calls and answers what the test says.
struct FactoryLog {
    static inline std::vector<std::string> calls;
    static inline bool answerNull = false;
    static CFrame* make(VGEditor* editor, const CRect& rect, void* parent, bool flag) {
        calls.push_back(std::to_string(int(rect.getWidth())) + "x" +
                        std::to_string(int(rect.getHeight())) + (parent ? " parent" : "") +
                        (flag ? " flag" : ""));
        if (answerNull) return nullptr;
        return new CFrame(rect, parent, editor);
    }
};

// Restores the process-wide frame switches whatever the test did.
struct FactoryGuard {
    ~FactoryGuard() {
        useFrameFactory.store(false);
        frameFactoryHook.store(nullptr);
        FactoryLog::calls.clear();
        FactoryLog::answerNull = false;
    }
};

TEST(VGEditor, TheFrameFactoryMakesTheFrameOnlyWhenSwitchedOnWithAHook) {
    FactoryGuard guard;
    struct Case {
        const char* name;
        bool switchOn;
        bool hook;
        bool answerNull;
        bool expectHookCalled;
        bool expectCGFrame;
        bool expectFrame;
    };
    const Case cases[] = {
        {"switch off, hook installed", false, true, false, false, true, true},
        {"switch on, no hook", true, false, false, false, true, true},
        {"switch on, hook", true, true, false, true, false, true},
        {"switch on, hook answers null", true, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FactoryLog::calls.clear();
        FactoryLog::answerNull = c.answerNull;
        useFrameFactory.store(c.switchOn);
        frameFactoryHook.store(c.hook ? &FactoryLog::make : nullptr);
        Fixture f;
        f.editor->openWithPlatformFlag(nullptr, true);  // the kit's open: no frame yet
        ASSERT_TRUE(f.editor->openLayout(nullptr, "ui"));
        EXPECT_TRUE(f.editor->isLayoutOpen());
        EXPECT_EQ(FactoryLog::calls, c.expectHookCalled ? std::vector<std::string>{"1184x828 flag"}
                                                        : std::vector<std::string>{});
        CFrame* frame = f.editor->getFrame();
        EXPECT_EQ(frame != nullptr, c.expectFrame);
        auto* cg = dynamic_cast<CGFrame*>(frame);
        EXPECT_EQ(cg != nullptr, c.expectCGFrame);
        if (cg) {
            EXPECT_EQ(cg->getFrameEventOwner(), static_cast<iVSTFrameCallbackInterface*>(f.editor));
            EXPECT_EQ(cg->getEditor(), static_cast<VSTGUIEditorInterface*>(f.editor));
        }
        // Without a frame the editor stays usable.
        f.editor->setParameter(5, 0.5f);
        f.editor->idle();
        f.editor->applyFrameSize();
        f.editor->close();
    }
    useFrameFactory.store(false);
    enableFrameFactory();
    EXPECT_TRUE(useFrameFactory.load());
}

TEST(VGEditor, EditsAndParameterQueriesReachThePlugInObject) {
    Fixture f;
    f.open();
    f.scene.c->setValue(0.625f);
    f.editor->valueChanged(f.scene.c);
    EXPECT_EQ(f.effect->automated, (std::vector<std::pair<VstInt32, float>>{{7, 0.625f}}));
    EXPECT_EQ(f.editor->controlModifierClicked(f.scene.c, kLButton | kControl), 0);
    EXPECT_FLOAT_EQ(f.editor->getParameter(3), 0.375f);
    char text[16];
    f.editor->getParameterName(2, text, sizeof text);
    EXPECT_STREQ(text, "Name2");
    f.editor->getParameterLabel(2, text, sizeof text);
    EXPECT_STREQ(text, "Unit2");
    f.editor->getParameterDisplay(4, text, sizeof text);
    EXPECT_STREQ(text, "Shown4");
    f.editor->getParameterDisplayText(6, text, sizeof text, 3, 2);
    EXPECT_STREQ(text, "Shown6");
    char small[4];
    f.editor->getParameterName(2, small, sizeof small);
    EXPECT_STREQ(small, "Nam");
}

TEST(VGEditor, SetParameterFromTextReadsADecimalNumberWhateverTheLocale) {
    // A host may have set a comma as the decimal mark.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    // A text that is no number (or none the float range holds) sets nothing at all.
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    const Case cases[] = {{"0.25", 0.25f},  {"  0.5", 0.5f}, {"+0.75", 0.75f}, {"-1.5", -1.5f},
                          {"12abc", 12.0f}, {"1e2", 100.0f}, {"0,5", 0.0f},    {"abc", {}},
                          {"", {}},         {"1e999", {}},   {"-1e999", {}},   {"inf", {}},
                          {"nan", {}},      {"+-3", {}},     {"0x10", 0.0f},   {nullptr, {}}};
    Fixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(none)");
        f.effect->automated.clear();
        f.editor->setParameterFromText(3, c.text);
        if (!c.value) {
            EXPECT_TRUE(f.effect->automated.empty());
            continue;
        }
        ASSERT_EQ(f.effect->automated.size(), 1u);
        EXPECT_EQ(f.effect->automated[0].first, 3);
        EXPECT_FLOAT_EQ(f.effect->automated[0].second, *c.value);
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!german) GTEST_LOG_(INFO) << "de_DE.UTF-8 not installed: read in the C locale only";
}

TEST(VGEditor, BaseIdleZoomAndGenericPageLeaveTheIndexAlone) {
    Fixture f;
    f.editor->idle();  // no frame
    f.open();
    f.editor->idle();
    EXPECT_FLOAT_EQ(f.editor->VGEditor::getZoom(), 1.0f);
    f.editor->setZoom(2.0f);
    EXPECT_FLOAT_EQ(f.editor->VGEditor::getZoom(), 1.0f);
    // The generic page is declared only; it leaves the editor as it was.
    f.editor->openGenericEditor(nullptr, 0);
    EXPECT_EQ(f.editor->getControlCount(), 7);
}

}  // namespace
