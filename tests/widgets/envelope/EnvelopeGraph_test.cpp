// The envelope graph on the rack's own plug-in object: where its breakpoints sit, what a press,
// a drag and a default click report and record in the undo history, which edit gestures reach
// the host, and which handles the software path draws.

#include "widgets/EnvelopeGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/CDIB.h"
#include "editor/EditorGlobals.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/VSTGUIEditorInterface.h"
#include "platform/ScriptedWindow.h"
#include "rack/PlugTestModel.h"
#include "rack/PlugTestSupport.h"
#include "support/ScriptedFrame.h"

namespace {

using namespace tobrace;

constexpr std::int32_t kNone = -1;
constexpr float kThird = 1.0f / 3.0f;
// Every graph here: 200 x 100 at (20, 30); the graph rectangle is 194 x 94.
const CRect kGraphSize(20, 30, 220, 130);
constexpr float kTimeSpan = 0.2f * 194.0f - 6.0f;  // 32.8: a layer breakpoint's time travel
constexpr float kLevelSpan = 94.0f;

struct Change {
    std::int32_t tag;
    float value;
};

// Stands in for the rack editor as the graph meets it: the frame's editor opens and closes the
// plug-in object's edit gestures, and as the graph's listener it sends device parameters to the
// plug-in object and then raises the graph's refresh flag, as showing the new value does.
class RackEditorStandIn : public VSTGUIEditorInterface, public CControlListener {
public:
    explicit RackEditorStandIn(Plug& plug) : plug(plug) {}
    void beginEdit(std::int32_t id) override {
        editCalls.push_back("beginEdit " + std::to_string(id));
        plug.beginEdit(id);
    }
    void endEdit(std::int32_t id) override {
        editCalls.push_back("endEdit " + std::to_string(id));
        plug.endEdit(id);
    }
    void valueChanged(CControl* control) override {
        changes.push_back({control->getTag(), control->getValue()});
        const std::int32_t tag = control->getTag();
        if (tag == kLayerEnvParamPage || tag == kPartEnvParamPage) return;  // a selection
        plug.setParameterAutomated(tag, control->getValue());
        if (auto* graph = dynamic_cast<EnvelopeGraph*>(control))
            graph->refreshPositions.testAndSet();
    }
    Plug& plug;
    std::vector<std::string> editCalls;
    std::vector<Change> changes;
};

// Restores the process-wide modifier masks a test changes.
struct ModifierGuard {
    std::int32_t def = defaultValueModifier.load();
    std::int32_t fine = fineModifier.load();
    ~ModifierGuard() {
        defaultValueModifier.store(def);
        fineModifier.store(fine);
    }
};

// The five breakpoints the layer pages give envelope 1 of layer 1.
void addLayerPoints(EnvelopeGraph& g) {
    g.addPoint(kLayer1Env1AtkTime, kLayer1Env1AtkLvl, 0, 0, 0.2f, 1.0f);
    g.addPoint(kLayer1Env1Dec1Time, kLayer1Env1Dec1Lvl, 0, 0, 0.2f, 1.0f);
    g.addPoint(kLayer1Env1Dec2Time, kLayer1Env1Dec2Lvl, 0, 0, 0.2f, 1.0f);
    g.addPoint(kLayer1Env1Dec3Time, kLayer1Env1Sustain, 0, 0, 0.2f, 1.0f);
    g.addPoint(kLayer1Env1RelTime, kNone, 0, 0, 0.2f, 0);
}

// The part pages' amplitude envelope of part 1: three time-only breakpoints at fixed heights.
void addPartPoints(EnvelopeGraph& g) {
    g.addPoint(kPart1AEnvAtk, kNone, 0, 1.0f, kThird, 1.0f);
    g.addPoint(kPart1AEnvDec, kNone, 0, kThird, kThird, kThird);
    g.addPoint(kPart1AEnvRel, kNone, 0, 0, kThird, 0);
}

class EnvelopeGraphTest : public plugtest::PlugTest {
protected:
    void SetUp() override {
        PlugTest::SetUp();
        if (HasFatalFailure()) return;
        plug = plugtest::makeTestPlug();
        rack = std::make_unique<RackEditorStandIn>(*plug);
        frame = std::make_unique<CFrame>(CRect(0, 0, 300, 200), nullptr, rack.get());
    }
    void TearDown() override {
        frame.reset();
        rack.reset();
        plug.reset();
        PlugTest::TearDown();
    }

    // A layer graph (or a part graph) in the frame, its values as the test set them.
    EnvelopeGraph* addGraph(bool layer = true) {
        auto* g = new EnvelopeGraph(kGraphSize, rack.get(),
                                    layer ? kLayerEnvParamPage : kPartEnvParamPage, plug.get());
        if (layer)
            addLayerPoints(*g);
        else
            addPartPoints(*g);
        frame->addView(g);
        return g;
    }
    // Sets parameters, then forgets the history and the host's calls so far.
    void setValues(const std::vector<std::pair<std::int32_t, float>>& values) {
        for (const auto& [id, v] : values) plug->setParameterAutomated(id, v);
        plug->clearUndoHistory();
        host.clear();
        rack->changes.clear();
        rack->editCalls.clear();
    }
    // The frame drawn by the software context (positions refresh as they would on screen).
    std::unique_ptr<CDIB> picture() {
        auto image = std::make_unique<CDIB>(300, 200, false);
        image->fill(0xFF000000u);
        COffscreenContext context(image.get());
        frame->drawInto(&context);
        return image;
    }
    // The host's begin and end of edit gestures.
    std::vector<std::string> hostGestures() const {
        std::vector<std::string> out;
        for (const std::string& call : host.trace())
            if (call.rfind("beginEdit", 0) == 0 || call.rfind("endEdit", 0) == 0)
                out.push_back(call);
        return out;
    }
    std::vector<std::int32_t> undoIndices() const {
        std::vector<std::int32_t> out;
        for (const UndoEntry& e : plug->undoEntries()) out.push_back(e.index);
        return out;
    }
    // Where breakpoint i of the graph lies, in the frame's (and the graph's parent's) space.
    static CPoint at(const EnvelopeGraph& g, int i, float dx = 0, float dy = 0) {
        const auto& p = g.getPoints()[std::size_t(i)];
        return CPoint(kGraphSize.left + p.x + dx, kGraphSize.top + p.y + dy);
    }

    std::unique_ptr<Plug> plug;
    std::unique_ptr<RackEditorStandIn> rack;
    std::unique_ptr<CFrame> frame;
};

// ---- construction and placement --------------------------------------------------------------

TEST(EnvelopeGraphRows, TheConstructorGivesTheStatedStartingState) {
    struct Row {
        const char* creator;
        std::int32_t tag;
        CRect size;
    };
    const Row rows[] = {{"layer pages", kLayerEnvParamPage, CRect(20, 30, 220, 130)},
                        {"part pages", kPartEnvParamPage, CRect(0, 0, 150, 60)}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.creator);
        EnvelopeGraph g(r.size, nullptr, r.tag, nullptr);
        EXPECT_EQ(g.getTag(), r.tag);
        EXPECT_EQ(g.getGraphTag(), r.tag);
        EXPECT_FLOAT_EQ(g.getHandleSize(), 6.0f);
        EXPECT_TRUE(g.getHideMouse());
        EXPECT_EQ(g.getDragIndex(), -1);
        EXPECT_EQ(g.getSelectedIndex(), -1);
        EXPECT_FALSE(g.isDragging());
        EXPECT_FALSE(g.refreshPositions.isSet());
        const CRect inner = g.getGraphRect();
        EXPECT_FLOAT_EQ(inner.left, r.size.left + 3);
        EXPECT_FLOAT_EQ(inner.top, r.size.top + 3);
        EXPECT_FLOAT_EQ(inner.right, r.size.right - 3);
        EXPECT_FLOAT_EQ(inner.bottom, r.size.bottom - 3);
        ASSERT_EQ(g.getPoints().size(), 1u);
        const auto& origin = g.getPoints()[0];
        EXPECT_EQ(origin.timeParam, -1);
        EXPECT_EQ(origin.levelParam, -1);
        EXPECT_FLOAT_EQ(origin.x, 3.0f);
        EXPECT_FLOAT_EQ(origin.y, r.size.getHeight() - 3.0f);
        for (const char* name : {"EnvelopeGraph", "CControl", "CView"})
            EXPECT_TRUE(g.isTypeOf(name));
        EXPECT_FALSE(g.isTypeOf("nControlMouse"));
    }
}

TEST_F(EnvelopeGraphTest, BreakpointsSitAtTheirDefaultsThenFollowValuesOnlyAfterARefresh) {
    EnvelopeGraph* g = addGraph();
    // At build: placed by the defaults, times cumulative from the left.
    float x = 3.0f;
    const std::int32_t times[] = {kLayer1Env1AtkTime, kLayer1Env1Dec1Time, kLayer1Env1Dec2Time,
                                  kLayer1Env1Dec3Time, kLayer1Env1RelTime};
    const std::int32_t levels[] = {kLayer1Env1AtkLvl, kLayer1Env1Dec1Lvl, kLayer1Env1Dec2Lvl,
                                   kLayer1Env1Sustain, kNone};
    ASSERT_EQ(g->getPoints().size(), 6u);
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const auto& p = g->getPoints()[std::size_t(i)];
        EXPECT_FLOAT_EQ(p.xOffset, 6.0f);
        EXPECT_FLOAT_EQ(p.timeSpan, kTimeSpan);
        EXPECT_FLOAT_EQ(p.levelBase, 0.0f);
        EXPECT_FLOAT_EQ(p.levelSpan, i == 5 ? 0.0f : kLevelSpan);
        x += 6.0f + kTimeSpan * plug->getParameterDefault(times[i - 1]);
        EXPECT_NEAR(p.x, x, 1e-3);
        const float level = levels[i - 1] < 0 ? 0.0f : plug->getParameterDefault(levels[i - 1]);
        EXPECT_NEAR(p.y, 100.0f - (3.0f + kLevelSpan * level), 1e-3);
    }

    // New values move nothing until the flag is raised and a draw takes it.
    setValues({{kLayer1Env1AtkTime, 1.0f}, {kLayer1Env1AtkLvl, 1.0f}, {kLayer1Env1RelTime, 1.0f}});
    const float before = g->getPoints()[1].x;
    picture();
    EXPECT_FLOAT_EQ(g->getPoints()[1].x, before);
    g->refreshPositions.testAndSet();
    picture();
    EXPECT_FALSE(g->refreshPositions.isSet());
    EXPECT_NEAR(g->getPoints()[1].x, 3.0f + 6.0f + kTimeSpan, 1e-3);
    EXPECT_NEAR(g->getPoints()[1].y, 3.0f, 1e-3);  // full level: the top of the graph rectangle
    // The release point has no level: it sits at the bottom whatever happens.
    EXPECT_NEAR(g->getPoints()[5].y, 97.0f, 1e-3);
    EXPECT_NEAR(g->getPoints()[5].x - g->getPoints()[4].x, 6.0f + kTimeSpan, 1e-3);
}

TEST_F(EnvelopeGraphTest, NoneAndIdsOutsideTheTableReadZero) {
    auto* g = new EnvelopeGraph(kGraphSize, rack.get(), kPartEnvParamPage, plug.get());
    g->addPoint(kNone, kNone, 0.5f, 0.5f, 0.75f, 1.0f);
    g->addPoint(99999, 99999, 0, 0, 0.25f, 0.5f);
    frame->addView(g);
    g->refreshPositions.testAndSet();
    picture();
    const auto& a = g->getPoints()[1];
    EXPECT_FLOAT_EQ(a.x, 3.0f + 97.0f + 6.0f);      // the start of its span
    EXPECT_FLOAT_EQ(a.y, 100.0f - (3.0f + 47.0f));  // its level base
    const auto& b = g->getPoints()[2];
    EXPECT_FLOAT_EQ(b.x, a.x + 6.0f);
    EXPECT_FLOAT_EQ(b.y, 97.0f);
}

// ---- presses -----------------------------------------------------------------------------------

TEST_F(EnvelopeGraphTest, APressReportsTheBreakpointItHitsAndNothingElse) {
    // The part graph's points lie far apart: attack at the top, decay at a third, release at
    // the bottom.
    EnvelopeGraph* g = addGraph(false);
    struct Case {
        const char* what;
        CPoint where;
        std::int32_t buttons;
        CMouseEventResult result;
        std::int32_t index;  // reported under the graph tag, -1 for no report
    };
    const CPoint origin = at(*g, 0);
    const Case cases[] = {
        {"on the attack point", at(*g, 1), kLButton, kMouseEventHandled, 1},
        {"3 px below the attack point", at(*g, 1, 0, 3), kLButton, kMouseEventHandled, 1},
        {"3.5 px below it", at(*g, 1, 0, 3.5f), kLButton, kMouseEventHandled, -1},
        {"on the decay point", at(*g, 2, 2, -2), kLButton, kMouseEventHandled, 2},
        {"on the origin", origin, kLButton, kMouseEventHandled, -1},
        {"far from all", CPoint(120, 70), kLButton, kMouseEventHandled, -1},
        {"a double click", at(*g, 1), kLButton | kDoubleClick,
         kMouseDownEventHandledButDontNeedMovedOrUpEvents, -1},
        {"the right button", at(*g, 1), kRButton, kMouseEventHandled, -1},
        {"left with Apple", at(*g, 1), kLButton | kApple, kMouseEventHandled, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rack->changes.clear();
        plug->clearUndoHistory();
        g->setValue(-1);
        CPoint where = c.where;
        EXPECT_EQ(g->onMouseDown(where, c.buttons), c.result);
        CPoint up = where;
        g->onMouseUp(up, 0);
        if (c.index < 0) {
            EXPECT_TRUE(rack->changes.empty());
            EXPECT_EQ(g->getSelectedIndex(), -1);
        } else {
            ASSERT_FALSE(rack->changes.empty());
            EXPECT_EQ(rack->changes[0].tag, kPartEnvParamPage);
            EXPECT_FLOAT_EQ(rack->changes[0].value, float(c.index));
            EXPECT_EQ(g->getSelectedIndex(), c.index);
        }
        EXPECT_EQ(g->getTag(), kPartEnvParamPage);
        EXPECT_TRUE(plug->undoEntries().empty());
        EXPECT_EQ(g->getDragIndex(), -1);
    }
}

// ---- drags -------------------------------------------------------------------------------------

TEST_F(EnvelopeGraphTest, DraggingTheAttackPointEditsTimeAndLevelAsOneUndoStep) {
    setValues({{kLayer1Env1AtkTime, 0.25f}, {kLayer1Env1AtkLvl, 0.25f}});
    EnvelopeGraph* g = addGraph();
    g->refreshPositions.testAndSet();
    picture();
    const float time0 = plug->getParameter(kLayer1Env1AtkTime);
    const float level0 = plug->getParameter(kLayer1Env1AtkLvl);

    CPoint p = at(*g, 1);
    EXPECT_EQ(g->onMouseDown(p, kLButton), kMouseEventHandled);
    EXPECT_TRUE(g->isDragging());
    EXPECT_EQ(g->getDragMode(), 0x02);
    ASSERT_EQ(rack->changes.size(), 1u);  // the press moved nothing
    EXPECT_EQ(rack->changes[0].tag, kLayerEnvParamPage);
    EXPECT_FLOAT_EQ(rack->changes[0].value, 1.0f);

    CPoint right(p.x + 10, p.y);
    g->onMouseMoved(right, kLButton);
    ASSERT_EQ(rack->changes.size(), 2u);
    EXPECT_EQ(rack->changes[1].tag, kLayer1Env1AtkTime);
    EXPECT_NEAR(rack->changes[1].value, time0 + 10.0f / kTimeSpan, 1e-5);
    const float time1 = plug->getParameter(kLayer1Env1AtkTime);

    CPoint up(right.x, right.y - 10);
    g->onMouseMoved(up, kLButton);
    ASSERT_EQ(rack->changes.size(), 3u);
    EXPECT_EQ(rack->changes[2].tag, kLayer1Env1AtkLvl);
    EXPECT_NEAR(rack->changes[2].value, level0 + 10.0f / kLevelSpan, 1e-5);
    EXPECT_GT(plug->getParameter(kLayer1Env1AtkLvl), level0);

    // Far past the right end: the value stops at the top of the range.
    CPoint far(up.x + 1000, up.y);
    g->onMouseMoved(far, kLButton);
    EXPECT_FLOAT_EQ(rack->changes.back().value, 1.0f);

    g->onMouseUp(far, 0);
    EXPECT_FALSE(g->isDragging());
    EXPECT_EQ(g->getTag(), kLayerEnvParamPage);
    EXPECT_EQ(rack->editCalls, (std::vector<std::string>{"beginEdit 1339", "beginEdit 1338",
                                                         "endEdit 1339", "endEdit 1338"}));
    EXPECT_EQ(hostGestures(), (std::vector<std::string>{"beginEdit 1339", "beginEdit 1338",
                                                        "endEdit 1339", "endEdit 1338"}));
    EXPECT_EQ(undoIndices(),
              (std::vector<std::int32_t>{UndoEntry::kGroupOpen, kLayer1Env1AtkLvl,
                                         kLayer1Env1AtkTime, UndoEntry::kGroupClose}));
    // One undo takes back the whole drag.
    plug->undo();
    EXPECT_FLOAT_EQ(plug->getParameter(kLayer1Env1AtkTime), time0);
    EXPECT_FLOAT_EQ(plug->getParameter(kLayer1Env1AtkLvl), level0);
    EXPECT_NE(time1, time0);
}

TEST_F(EnvelopeGraphTest, TheFineModifierMovesATenthAndPressingItMidDragDoesNotJump) {
    ModifierGuard guard;
    for (const std::int32_t fine : {kShift, kControl}) {
        SCOPED_TRACE(fine);
        fineModifier.store(fine);
        defaultValueModifier.store(fine == kShift ? kControl : kAlt);
        setValues({{kLayer1Env1AtkTime, 0.25f}, {kLayer1Env1AtkLvl, 0.25f}});
        frame->removeAll();
        EnvelopeGraph* g = addGraph();
        g->refreshPositions.testAndSet();
        picture();
        const float time0 = plug->getParameter(kLayer1Env1AtkTime);

        // Fine from the press: 10 px right move the time by a tenth of 10 / span.
        CPoint p = at(*g, 1);
        g->onMouseDown(p, kLButton | fine);
        EXPECT_EQ(g->getDragMode(), 0x12);
        CPoint right(p.x + 10, p.y);
        g->onMouseMoved(right, kLButton | fine);
        ASSERT_EQ(rack->changes.size(), 2u);
        EXPECT_NEAR(rack->changes[1].value, time0 + 1.0f / kTimeSpan, 1e-5);
        const float time1 = plug->getParameter(kLayer1Env1AtkTime);
        g->onMouseUp(right, 0);

        // A plain drag that turns fine: the move that brings the modifier changes nothing, the
        // next 10 px give a tenth.
        rack->changes.clear();
        g->refreshPositions.testAndSet();
        picture();
        CPoint q = at(*g, 1);
        g->onMouseDown(q, kLButton);
        CPoint same(q.x + 10, q.y);
        g->onMouseMoved(same, kLButton | fine);
        ASSERT_EQ(rack->changes.size(), 1u);  // only the press's index
        CPoint further(same.x + 10, same.y);
        g->onMouseMoved(further, kLButton | fine);
        ASSERT_EQ(rack->changes.size(), 2u);
        EXPECT_NEAR(rack->changes[1].value, time1 + 1.0f / kTimeSpan, 1e-5);
        g->onMouseUp(further, 0);
    }
}

TEST_F(EnvelopeGraphTest, AnAxisWithoutParameterOrSpanStaysStill) {
    // The release point: no level parameter; a point with a time span of -6 (x1 == x0).
    setValues({{kLayer1Env1RelTime, 0.5f}});
    EnvelopeGraph* g = addGraph();
    g->addPoint(kLayer1Env1AtkVel, kLayer1Env1LvlVel, 0.5f, 0.5f, 0.5f, 0.5f);  // both spans <= 0
    g->refreshPositions.testAndSet();
    picture();
    CPoint p = at(*g, 5);
    g->onMouseDown(p, kLButton);
    CPoint up(p.x, p.y - 20);
    g->onMouseMoved(up, kLButton);
    g->onMouseUp(up, 0);
    ASSERT_EQ(rack->changes.size(), 1u);  // the index only
    EXPECT_EQ(rack->editCalls, (std::vector<std::string>{"beginEdit 1346", "endEdit 1346"}));
    EXPECT_TRUE(plug->undoEntries().empty());  // nothing changed: the empty group is dropped
    picture();
    EXPECT_NEAR(g->getPoints()[5].y, 97.0f, 1e-3);

    rack->changes.clear();
    CPoint s = at(*g, 6);
    g->onMouseDown(s, kLButton);
    CPoint moved(s.x + 30, s.y - 30);
    g->onMouseMoved(moved, kLButton);
    g->onMouseUp(moved, 0);
    ASSERT_EQ(rack->changes.size(), 1u);
    EXPECT_EQ(rack->changes[0].value, 6.0f);
    for (const Change& c : rack->changes) EXPECT_TRUE(std::isfinite(c.value));
}

TEST_F(EnvelopeGraphTest, AGraphRemovedMidDragClosesItsGesturesAndUndoGroup) {
    setValues({{kLayer1Env1AtkTime, 0.25f}});
    EnvelopeGraph* g = addGraph();
    g->refreshPositions.testAndSet();
    picture();
    CPoint p = at(*g, 1);
    g->onMouseDown(p, kLButton);
    CPoint right(p.x + 10, p.y);
    g->onMouseMoved(right, kLButton);
    frame->removeView(g);  // deletes it, the button still down
    EXPECT_EQ(hostGestures(), (std::vector<std::string>{"beginEdit 1339", "beginEdit 1338",
                                                        "endEdit 1339", "endEdit 1338"}));
    EXPECT_EQ(undoIndices(), (std::vector<std::int32_t>{UndoEntry::kGroupOpen, kLayer1Env1AtkTime,
                                                        UndoEntry::kGroupClose}));
    // A later edit is an undo step of its own, not part of the drag.
    plug->setParameterWithEdit(kLayer1Env1Sustain, 0.75f, false);
    EXPECT_EQ(undoIndices().back(), kLayer1Env1Sustain);
    plug->undo();
    EXPECT_NEAR(plug->getParameter(kLayer1Env1AtkTime), 0.25f + 10.0f / kTimeSpan, 0.02);
}

// The pointer hides while a breakpoint is dragged and comes back where the drag started.
TEST(EnvelopeGraphPointer, ADragHidesThePointerAndShowsItBackWhereItStarted) {
    platform::ScriptedConnection* connection = nullptr;
    auto frame = testsupport::openScriptedFrame(CRect(0, 0, 300, 200), connection);
    ASSERT_TRUE(frame->isOpen());
    const auto& window = *connection->windows().front();
    struct Case {
        const char* what;
        bool removeMidDrag;
    };
    for (const Case c : {Case{"released", false}, Case{"removed mid-drag", true}}) {
        SCOPED_TRACE(c.what);
        auto* g = new EnvelopeGraph(kGraphSize, nullptr, kLayerEnvParamPage, nullptr);
        g->addPoint(kNone, kNone, 0.5f, 0.5f, 0.5f, 0.5f);
        frame->addView(g);
        const std::size_t warps = window.warps.size();
        connection->setPointer(400, 300, kLButton);
        CPoint p(kGraphSize.left + g->getPoints()[1].x, kGraphSize.top + g->getPoints()[1].y);
        g->onMouseDown(p, kLButton);
        EXPECT_EQ(window.pointerShape, platform::PointerShape::Hidden);
        connection->setPointer(450, 320, kLButton);
        CPoint moved(p.x + 50, p.y + 20);
        g->onMouseMoved(moved, kLButton);
        if (c.removeMidDrag) {
            frame->removeView(g);
        } else {
            g->onMouseUp(moved, 0);
            frame->removeView(g);
        }
        EXPECT_NE(window.pointerShape, platform::PointerShape::Hidden);
        ASSERT_EQ(window.warps.size(), warps + 1);
        EXPECT_EQ(window.warps.back(), std::make_pair(400, 300));
    }
    frame.reset();
    platform::setConnectionFactory(nullptr);
}

// ---- default clicks ----------------------------------------------------------------------------

TEST_F(EnvelopeGraphTest, ADefaultClickResetsTheBreakpointsParametersInOneUndoGroup) {
    ModifierGuard guard;
    defaultValueModifier.store(kControl);
    setValues(
        {{kLayer1Env1Dec3Time, 0.9f}, {kLayer1Env1Sustain, 0.1f}, {kLayer1Env1RelTime, 0.9f}});
    EnvelopeGraph* g = addGraph();
    g->refreshPositions.testAndSet();
    picture();

    // The sustain point: both parameters, one group, edits opened and closed at once.
    CPoint sustain = at(*g, 4);
    EXPECT_EQ(g->onMouseDown(sustain, kLButton | kControl),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FALSE(g->isDragging());
    EXPECT_EQ(g->getDragIndex(), -1);
    EXPECT_EQ(g->getTag(), kLayerEnvParamPage);
    ASSERT_EQ(rack->changes.size(), 3u);
    EXPECT_EQ(rack->changes[0].tag, kLayerEnvParamPage);
    EXPECT_FLOAT_EQ(rack->changes[0].value, 4.0f);
    EXPECT_EQ(rack->changes[1].tag, kLayer1Env1Dec3Time);
    EXPECT_FLOAT_EQ(rack->changes[1].value, plug->getParameterDefault(kLayer1Env1Dec3Time));
    EXPECT_EQ(rack->changes[2].tag, kLayer1Env1Sustain);
    EXPECT_FLOAT_EQ(rack->changes[2].value, plug->getParameterDefault(kLayer1Env1Sustain));
    EXPECT_FLOAT_EQ(plug->getParameter(kLayer1Env1Dec3Time),
                    plug->getParameterDefault(kLayer1Env1Dec3Time));
    EXPECT_FLOAT_EQ(plug->getParameter(kLayer1Env1Sustain),
                    plug->getParameterDefault(kLayer1Env1Sustain));
    EXPECT_EQ(undoIndices(),
              (std::vector<std::int32_t>{UndoEntry::kGroupOpen, kLayer1Env1Dec3Time,
                                         kLayer1Env1Sustain, UndoEntry::kGroupClose}));
    EXPECT_EQ(hostGestures(), (std::vector<std::string>{"beginEdit 1344", "beginEdit 1345",
                                                        "endEdit 1344", "endEdit 1345"}));

    // The release point: its time only; no edit, report or gesture for the missing level.
    plug->clearUndoHistory();
    rack->changes.clear();
    rack->editCalls.clear();
    picture();
    CPoint release = at(*g, 5);
    g->onMouseDown(release, kLButton | kControl);
    ASSERT_EQ(rack->changes.size(), 2u);
    EXPECT_FLOAT_EQ(rack->changes[0].value, 5.0f);
    EXPECT_EQ(rack->changes[1].tag, kLayer1Env1RelTime);
    EXPECT_EQ(rack->editCalls, (std::vector<std::string>{"beginEdit 1346", "endEdit 1346"}));
    EXPECT_EQ(undoIndices(), (std::vector<std::int32_t>{UndoEntry::kGroupOpen, kLayer1Env1RelTime,
                                                        UndoEntry::kGroupClose}));
}

// ---- drawing -----------------------------------------------------------------------------------

// Red, green and blue of a picture pixel (0xRRGGBB).
std::uint32_t rgbAt(const CDIB& p, const CPoint& where) {
    return p.getPixel(int(where.x), int(where.y)) & 0xFFFFFFu;
}

TEST_F(EnvelopeGraphTest, TheSoftwarePathDrawsOutlineLinesAndHandlesInTheirStateColours) {
    setValues({{kLayer1Env1AtkTime, 0.2f},
               {kLayer1Env1AtkLvl, 0.8f},
               {kLayer1Env1Dec1Time, 0.2f},
               {kLayer1Env1Dec1Lvl, 0.4f},
               {kLayer1Env1Dec2Time, 0.2f},
               {kLayer1Env1Dec2Lvl, 0.6f},
               {kLayer1Env1Dec3Time, 0.2f},
               {kLayer1Env1Sustain, 0.3f},
               {kLayer1Env1RelTime, 0.5f}});
    plug->setParamLinked(kLayer1Env1Dec1Lvl, true);
    EnvelopeGraph* g = addGraph();
    g->setLinkQuery([p = plug.get()](std::int32_t id) { return p->isParamLinked(id); });
    g->setValue(3);
    g->refreshPositions.testAndSet();
    auto pic = picture();
    EXPECT_EQ(g->getBuiltHandleSize(), 6);
    struct Case {
        int index;
        std::uint32_t colour;  // 0xRRGGBB
    };
    // Origin grey, normal (139, 175, 198), linked (133, 129, 50), selected (204, 204, 204).
    const Case cases[] = {{0, 0x808080}, {1, 0x8bafc6}, {2, 0x858132},
                          {3, 0xcccccc}, {4, 0x8bafc6}, {5, 0x8bafc6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(rgbAt(*pic, at(*g, c.index)), c.colour);
    }
    // The outline on the view's edge and a grey line near half way between two breakpoints.
    const CPoint middle((at(*g, 1).x + at(*g, 2).x) / 2, (at(*g, 1).y + at(*g, 2).y) / 2);
    int lineInk = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            lineInk += rgbAt(*pic, CPoint(middle.x + float(dx), middle.y + float(dy))) != 0u;
    EXPECT_GT(lineInk, 0);
    int edgeInk = 0;
    for (int x = 20; x < 220; ++x) edgeInk += (pic->getPixel(x, 30) & 0xFFFFFFu) != 0;
    EXPECT_GT(edgeInk, 150);

    // A selection moves the selected colour.
    g->setValue(1);
    pic = picture();
    EXPECT_EQ(rgbAt(*pic, at(*g, 1)), 0xccccccu);
    EXPECT_EQ(rgbAt(*pic, at(*g, 3)), 0x8bafc6u);
    // A selection that names no breakpoint (beyond the last, or not a number) leaves every
    // handle in its own colour.
    for (const float v : {6.0f, std::nanf(""), 1e30f}) {
        g->setValue(v);
        pic = picture();
        EXPECT_EQ(rgbAt(*pic, at(*g, 1)), 0x8bafc6u);
        EXPECT_EQ(rgbAt(*pic, at(*g, 5)), 0x8bafc6u);
    }
    // A graph of no size draws nothing.
    EnvelopeGraph empty(CRect(5, 5, 5, 5), nullptr, kLayerEnvParamPage, plug.get());
    COffscreenContext context(pic.get());
    empty.draw(&context);
    EXPECT_EQ(empty.getBuiltHandleSize(), 0);
    empty.draw(nullptr);
}

TEST_F(EnvelopeGraphTest, ACopyKeepsItsBreakpointsAndBuildsItsOwnHandles) {
    EnvelopeGraph* g = addGraph();
    picture();
    std::unique_ptr<CView> copyView(g->newCopy());
    auto* copy = dynamic_cast<EnvelopeGraph*>(copyView.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getPoints().size(), g->getPoints().size());
    for (std::size_t i = 0; i < g->getPoints().size(); ++i) {
        EXPECT_EQ(copy->getPoints()[i].timeParam, g->getPoints()[i].timeParam);
        EXPECT_FLOAT_EQ(copy->getPoints()[i].x, g->getPoints()[i].x);
        EXPECT_FLOAT_EQ(copy->getPoints()[i].timeSpan, g->getPoints()[i].timeSpan);
    }
    EXPECT_EQ(copy->getGraphTag(), g->getGraphTag());
    EXPECT_EQ(copy->getHandleBitmap(0), nullptr);
    EXPECT_NE(g->getHandleBitmap(0), nullptr);
}

}  // namespace
