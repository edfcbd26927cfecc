/*
 * Drives the undo and redo history of the plug-in object with scripted edits, then compares both
 * stacks, the parameter values and the calls the fake host logged. An edit pushes the value the
 * parameter had before it; undo moves that step to the redo stack with the value it replaces, and
 * redo moves it back. Group marks travel with the entries they enclose, so a group reads in
 * reverse on the redo stack. Most scenarios are rows of one table run by a single test. Separate
 * tests cover editor entries, dump marks, the A/B selector, edits made during an undo, and two
 * threads recording at once.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "StateTestPlug.h"

using statetest::StatePlug;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using testsupport::FakeHost;

// How failures show an entry (found by argument lookup, so it lives beside UndoEntry).
[[maybe_unused]] static void PrintTo(const UndoEntry& e, std::ostream* os) {
    *os << "{" << e.index << ", " << e.value << "}";
}

namespace {

// The matchers compare whole entries, so the marks carry the value 0 with which the history
// records them, not just the right index.
constexpr UndoEntry kOpen{UndoEntry::kGroupOpen, 0.0f};
constexpr UndoEntry kClose{UndoEntry::kGroupClose, 0.0f};

// Runs a script of edits against the plug-in object:
//   "edit P V"  one complete recorded edit (setParameterWithEdit without skipUndo)
//   "touch P"   beginEdit and endEdit with no change between
//   "begin P", "end P"  the gesture halves
//   "{", "}"    beginUndoGroup, endUndoGroup
//   "undo", "redo", "clear"
//   "log"       forget the host calls so far (the expected log starts here)
void runScript(StatePlug& plug, FakeHost& host, const std::vector<std::string>& steps) {
    for (const std::string& step : steps) {
        // A step with an unknown word fails and leaves this function at once, but the calling test
        // goes on, so its later expectations then describe a half-run script.
        std::istringstream in(step);
        std::string op;
        // Words without operands rely on these zeros: after "undo" the stream is already at its
        // end, so neither extraction touches its variable, and "touch 4" leaves value at 0.
        VstInt32 index = 0;
        float value = 0;
        in >> op >> index >> value;
        if (op == "edit")
            plug.setParameterWithEdit(index, value, false);
        else if (op == "touch")
            plug.beginEdit(index), plug.endEdit(index);
        else if (op == "begin")
            plug.beginEdit(index);
        else if (op == "end")
            plug.endEdit(index);
        else if (op == "{")
            plug.beginUndoGroup();
        else if (op == "}")
            plug.endUndoGroup();
        else if (op == "undo")
            plug.undo();
        else if (op == "redo")
            plug.redo();
        else if (op == "clear")
            plug.clearUndoHistory();
        else if (op == "log")
            host.clear();
        else
            FAIL() << "unknown step " << step;
    }
}

// One row of the table. An empty hostLog claims silence only when the steps contain "log"; in
// other rows the host calls are not compared at all.
struct UndoCase {
    const char* behaviour;
    std::vector<std::string> steps;
    std::vector<std::string> hostLog;  // host calls after the last "log" step, if there is one
    // Each entry holds the value to go back to: after "edit 3 0.25" from the default the entry is
    // {3, 0.5}, not {3, 0.25}.
    std::vector<UndoEntry> undoStack;  // bottom first
    // Bottom first as well. Undo walks a group from its close mark down to its open mark, so
    // kClose lies at the bottom here and kOpen on top.
    std::vector<UndoEntry> redoStack;
    // Compared with exact equality, which works because 0.25, 0.5 and 0.75 have exact binary
    // forms.
    std::vector<std::pair<VstInt32, float>> values;  // parameters checked afterwards
};

// Parameters 3 to 7 are linear 0..1 with the default 0.5; 1 (Transpose) is at 0.5 too.
const UndoCase kUndoCases[] = {
    {"an edit that changes nothing leaves no entry, even with entries pushed in between",
     {"edit 3 0.25", "touch 4", "begin 5", "edit 6 0.75", "end 5"},
     {},
     {{3, 0.5f}, {6, 0.5f}},
     {},
     {{3, 0.25f}, {6, 0.75f}}},
    {"empty groups vanish", {"{", "}", "{", "touch 3", "}", "{", "{", "}", "}"}, {}, {}, {}, {}},
    {"a single edit undoes through a complete host gesture",
     {"edit 1 0.75", "log", "undo"},
     {"beginEdit 1", "automate 1 0.5", "endEdit 1"},
     {},
     {{1, 0.75f}},
     {{1, 0.5f}}},
    {"a group undoes as one step, last edit first",
     {"edit 4 0.75", "{", "edit 5 0.25", "edit 7 0.75", "}", "log", "undo"},
     {"beginEdit 7", "automate 7 0.5", "endEdit 7", "beginEdit 5", "automate 5 0.5", "endEdit 5"},
     {{4, 0.5f}},
     {kClose, {7, 0.75f}, {5, 0.25f}, kOpen},
     {{4, 0.75f}, {5, 0.5f}, {7, 0.5f}}},
    {"a group redoes as one step, first edit first, back in its first order",
     {"edit 4 0.75", "{", "edit 5 0.25", "edit 7 0.75", "}", "undo", "log", "redo"},
     {"beginEdit 5", "automate 5 0.25", "endEdit 5", "beginEdit 7", "automate 7 0.75", "endEdit 7"},
     {{4, 0.5f}, kOpen, {5, 0.5f}, {7, 0.5f}, kClose},
     {},
     {{5, 0.25f}, {7, 0.75f}}},
    {"one parameter edited twice in a group returns to its first value",
     {"{", "edit 3 0.25", "edit 3 0.75", "}", "undo"},
     {},
     {},
     {kClose, {3, 0.75f}, {3, 0.25f}, kOpen},
     {{3, 0.5f}}},
    {"an edit after an undo empties the redo stack",
     {"edit 3 0.25", "edit 4 0.75", "undo", "edit 5 0.25"},
     {},
     {{3, 0.5f}, {5, 0.5f}},
     {},
     {{3, 0.25f}, {4, 0.5f}, {5, 0.25f}}},
    {"an edit that changes nothing after an undo keeps the redo stack",
     {"edit 3 0.25", "undo", "touch 4"},
     {},
     {},
     {{3, 0.25f}},
     {{3, 0.5f}}},
    {"nested groups record only the outermost pair and undo as one step",
     {"{", "edit 3 0.25", "{", "edit 4 0.75", "}", "edit 5 0.25", "}"},
     {},
     {kOpen, {3, 0.5f}, {4, 0.5f}, {5, 0.5f}, kClose},
     {},
     {{3, 0.25f}, {4, 0.75f}, {5, 0.25f}}},
    {"undoing a nested group reverts all of it",
     {"{", "edit 3 0.25", "{", "edit 4 0.75", "}", "edit 5 0.25", "}", "undo"},
     {},
     {},
     {kClose, {5, 0.25f}, {4, 0.75f}, {3, 0.25f}, kOpen},
     {{3, 0.5f}, {4, 0.5f}, {5, 0.5f}}},
    {"an end without a begin closes nothing", {"}", "edit 3 0.25", "}"}, {}, {{3, 0.5f}}, {}, {}},
    {"undo while a group is being recorded does nothing",
     {"{", "edit 3 0.25", "log", "undo", "redo", "}"},
     {},
     {kOpen, {3, 0.5f}, kClose},
     {},
     {{3, 0.25f}}},
    {"clearing inside a group keeps what follows one step",
     {"edit 6 0.75", "{", "edit 3 0.25", "clear", "edit 4 0.75", "}"},
     {},
     {kOpen, {4, 0.5f}, kClose},
     {},
     {{3, 0.25f}, {4, 0.75f}}},
    {"undo and redo of empty stacks do nothing", {"log", "undo", "redo"}, {}, {}, {}, {}},
    {"an index that is neither a parameter nor an editor entry records nothing",
     {"log", "begin 50", "end 50", "begin -1", "end -1", "touch -1000"},
     {"beginEdit 50", "endEdit 50", "beginEdit -1", "endEdit -1", "beginEdit -1000",
      "endEdit -1000"},
     {},
     {},
     {}},
};

// Every row gets a host, table and plug-in object of its own, so no history leaks from one row
// into the next. The trace names the row, as all failures come from the same few lines.
TEST(PlugBaseUndo, EventLogs) {
    for (const UndoCase& c : kUndoCases) {
        SCOPED_TRACE(c.behaviour);
        FakeHost host;
        std::vector<ParamInfo> table = statetest::productTable();
        StatePlug plug(table);
        runScript(plug, host, c.steps);
        // Without a "log" step the host's log would also hold the calls made while setting up the
        // case, so it is left out of the comparison.
        if (std::find(c.steps.begin(), c.steps.end(), "log") != c.steps.end()) {
            EXPECT_THAT(host.trace(), ElementsAreArray(c.hostLog));
        }
        EXPECT_THAT(plug.undoEntries(), ElementsAreArray(c.undoStack));
        EXPECT_THAT(plug.redoEntries(), ElementsAreArray(c.redoStack));
        // The two queries must agree with the stacks themselves, including the rows where both are
        // empty.
        EXPECT_EQ(plug.canUndo(), !c.undoStack.empty());
        EXPECT_EQ(plug.canRedo(), !c.redoStack.empty());
        // The flag is up only while a step is being applied; if it stayed up, later edits would be
        // taken for part of an undo.
        EXPECT_FALSE(plug.undoing);
        for (const auto& [index, value] : c.values)
            EXPECT_EQ(plug.getParameter(index), value) << index;
    }
}

// Members are built in this order and destroyed in reverse: the host and the table exist before
// the plug-in object and outlast it.
class PlugBaseUndoTest : public ::testing::Test {
protected:
    FakeHost host;
    std::vector<ParamInfo> table = statetest::productTable();
    StatePlug plug{table};
};

// Follows bank and preset snapshots of the editor through the history. Although no parameter
// changes between begin and end, these entries stay, unlike a touched parameter, and like a real
// edit they empty the redo stack.
TEST_F(PlugBaseUndoTest, EditorEntriesGoToTheEditorAndEmptyTheRedoStack) {
    statetest::RecordingEditor* editor = plug.attachEditor();
    runScript(plug, host, {"edit 3 0.25", "undo", "log"});
    // Without something to redo here, the empty redo stack checked below would prove nothing.
    ASSERT_TRUE(plug.canRedo());

    plug.beginEdit(UndoEntry::kEditorBankState);
    plug.endEdit(UndoEntry::kEditorBankState);
    plug.beginEdit(UndoEntry::kEditorPresetState);
    plug.endEdit(UndoEntry::kEditorPresetState);
    // The literal numbers pin the order, bank state -1003 below preset state -1002, so the first
    // undo takes -1002.
    EXPECT_THAT(plug.undoEntries(), ElementsAre(UndoEntry{-1003, 0.0f}, UndoEntry{-1002, 0.0f}));
    EXPECT_THAT(plug.redoEntries(), IsEmpty());

    // Remembers how many requests the editor has had, so that only those of the next three steps
    // are compared. In them the second number is 0 for an undo and 1 for a redo.
    const auto before = editor->taken().size();
    plug.undo();
    plug.undo();
    plug.redo();
    const auto taken = editor->taken();
    EXPECT_THAT(std::vector(taken.begin() + static_cast<std::ptrdiff_t>(before), taken.end()),
                ElementsAre(std::pair<VstInt32, float>{-1002, 0.0f},
                            std::pair<VstInt32, float>{-1003, 0.0f},
                            std::pair<VstInt32, float>{-1003, 1.0f}));
    EXPECT_THAT(plug.undoEntries(), ElementsAre(UndoEntry{-1003, 0.0f}));
    EXPECT_THAT(plug.redoEntries(), ElementsAre(UndoEntry{-1002, 0.0f}));
    // The editor restores its own snapshots: no parameter reaches the host.
    EXPECT_THAT(host.trace(audioMasterAutomate), IsEmpty());
}

TEST_F(PlugBaseUndoTest, DumpMarkersBracketLikeGroupsAndApplyNothing) {
    plug.pushUndoEntry(UndoEntry::kDumpOpen, 0.0f);
    // Closing straight after the open mark removes that mark instead of adding a second one.
    plug.closeUndoBracket(UndoEntry::kDumpOpen, UndoEntry::kDumpClose);  // nothing inside
    EXPECT_THAT(plug.undoEntries(), IsEmpty());

    plug.beginUndoGroup();
    // The dump marks sit inside an ordinary group, so one undo has to pass five entries, of which
    // just the parameter entry causes host calls.
    plug.pushUndoEntry(UndoEntry::kDumpOpen, 0.0f);
    plug.setParameterWithEdit(statetest::kP3, 0.25f, false);
    plug.closeUndoBracket(UndoEntry::kDumpOpen, UndoEntry::kDumpClose);
    plug.endUndoGroup();
    EXPECT_THAT(plug.undoEntries(),
                ElementsAre(kOpen, UndoEntry{-1004, 0.0f}, UndoEntry{statetest::kP3, 0.5f},
                            UndoEntry{-1005, 0.0f}, kClose));
    host.clear();
    plug.undo();
    EXPECT_THAT(host.trace(), ElementsAre("beginEdit 3", "automate 3 0.5", "endEdit 3"));
    EXPECT_THAT(plug.redoEntries(),
                ElementsAre(kClose, UndoEntry{-1005, 0.0f}, UndoEntry{statetest::kP3, 0.25f},
                            UndoEntry{-1004, 0.0f}, kOpen));
}

TEST_F(PlugBaseUndoTest, TheABSelectorRecordsItsSnapshotNumber) {
    plug.allocateABSlots(2);
    plug.setABParameterIndex(statetest::kSwitch);  // its value is 1 (On), the snapshot is 0
    // The entry is checked before any endEdit, since beginEdit already pushes it.
    plug.beginEdit(statetest::kSwitch);
    EXPECT_THAT(plug.undoEntries(), ElementsAre(UndoEntry{statetest::kSwitch, 0.0f}));
}

TEST_F(PlugBaseUndoTest, EditsMadeWhileUndoingKeepTheRedoStack) {
    // Leaves {3, 0.5} to undo and {4, 0.75} to redo. The undo below adds {3, 0.25} to the redo
    // stack while the linked edit records {6, 0.5}.
    runScript(plug, host, {"edit 3 0.25", "edit 4 0.75", "undo"});
    statetest::RecordingEditor* editor = plug.attachEditor();
    bool sawUndoing = false;
    // A linked parameter follows parameter 3 whenever the editor hears of it during an undo.
    editor->onValue = [&](VstInt32 index, float) {
        // The index test also ends the chain: the linked edit reports parameter 6 to the editor,
        // which returns here instead of editing again.
        if (index != statetest::kP3 || !plug.undoing) return;
        sawUndoing = true;
        plug.setParameterWithEdit(statetest::kP6, 0.25f, false);
    };
    plug.undo();
    EXPECT_TRUE(sawUndoing);
    EXPECT_FALSE(plug.undoing);
    EXPECT_EQ(plug.getParameter(statetest::kP6), 0.25f);
    EXPECT_THAT(plug.redoEntries(),
                ElementsAre(UndoEntry{statetest::kP4, 0.75f}, UndoEntry{statetest::kP3, 0.25f}));
    EXPECT_THAT(plug.undoEntries(), ElementsAre(UndoEntry{statetest::kP6, 0.5f}));
}

// Brackets balance on a stack read in its recording direction (undo: open first).
bool bracketsBalance(const std::vector<UndoEntry>& stack, VstInt32 opens, VstInt32 closes) {
    int depth = 0;
    for (const UndoEntry& e : stack) {
        if (e.index == opens) ++depth;
        // The depth must not drop below zero on the way: open, close, close, open ends at 0 but
        // fails at the third entry.
        if (e.index == closes && --depth < 0) return false;
    }
    return depth == 0;
}

// The GUI thread edits, groups, undoes and redoes while the process thread applies "dumps"
// (groups around edits that change nothing, as a dump of equal values does).
TEST(PlugBaseUndoThreads, GroupsFromTwoThreadsStayWholeAndUndoToTheStart) {
    FakeHost host;
    std::vector<ParamInfo> table = statetest::productTable();
    StatePlug plug(table);
    std::thread process([&plug] {
        // Each of these groups is empty and must vanish, even when the other thread records at the
        // same moment.
        for (int i = 0; i < 2000; ++i) {
            plug.beginUndoGroup();
            plug.beginEdit(statetest::kP7);
            plug.endEdit(statetest::kP7);
            plug.endUndoGroup();
        }
    });
    for (int i = 0; i < 600; ++i) {
        // Gives 0 to 0.75 in eighths, so v and 1 - v are exact and the final comparison needs no
        // tolerance.
        const float v = static_cast<float>(i % 7) / 8.0f;
        plug.setParameterAsUndoGroup(statetest::kP3, v, false);
        plug.beginUndoGroup();
        plug.setParameterWithEdit(statetest::kP4, 1.0f - v, false);
        plug.setParameterWithEdit(statetest::kP5, v, false);
        plug.endUndoGroup();
        // How these steps fall between the other thread's groups differs from run to run, so the
        // test checks only what holds for every order: balanced marks and a full way back.
        if (i % 3 == 0) plug.undo();
        if (i % 5 == 0) plug.redo();
    }
    process.join();

    EXPECT_TRUE(bracketsBalance(plug.undoEntries(), UndoEntry::kGroupOpen, UndoEntry::kGroupClose));
    // Open and close change places, because the redo stack meets a group's close mark first.
    EXPECT_TRUE(bracketsBalance(plug.redoEntries(), UndoEntry::kGroupClose, UndoEntry::kGroupOpen));
    // The bound turns a history that never empties into a failed expectation rather than a hang.
    for (int guard = 0; plug.canUndo() && guard < 100000; ++guard) plug.undo();
    EXPECT_FALSE(plug.canUndo());
    // All edits were recorded, so undoing everything has to end at the default 0.5; parameter 7
    // was only touched.
    for (const VstInt32 p : {statetest::kP3, statetest::kP4, statetest::kP5, statetest::kP7})
        EXPECT_EQ(plug.getParameter(p), 0.5f) << p;
}

}  // namespace
