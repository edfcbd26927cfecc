// Copy, link and initialise commands of the rack editor, driven as the user drives them: a
// section button or a right click opens the menu, the scripted pop-up picks the entry, the choice
// comes back through the editor's handler. Values, link flags, undo steps and host gestures are
// read from the real model.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "editor/TrueTypeFont.h"
#include "faces/CTagUpdate.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/PopupMenu.h"
#include "rack/RackParamIds.h"
#include "rack/RackParams.h"
#include "tables/DrumKitTable.h"
#include "widgets/nKickButton.h"

namespace pagestest {
namespace {

using namespace tobrace;
using Access = PlugEdTestAccess;
using Ids = std::vector<std::int32_t>;

std::vector<std::string> titles(const std::vector<PopupEntry>& entries) {
    std::vector<std::string> out;
    for (const PopupEntry& e : entries) out.push_back(e.title);
    return out;
}

// The ids of `columns` in each of `groups` of a block.
Ids idsOf(const ParamBlock& block, const Ids& groups, const Ids& columns) {
    // Groups and columns count from 0. Order and repeats do not matter, since the tests turn these
    // lists into sets before comparing them.
    Ids ids;
    for (const std::int32_t g : groups)
        for (const std::int32_t c : columns) ids.push_back(block.idOf(g, c));
    return ids;
}
// Gives the targets of a copy to all groups: allBut(16, 2) yields 0, 1 and 3 to 15, every part
// except the source, part 3.
Ids allBut(std::int32_t count, std::int32_t skipped) {
    Ids out;
    for (std::int32_t i = 0; i < count; ++i)
        if (i != skipped) out.push_back(i);
    return out;
}
// The range is half open. columnsFrom(0, 50, {1, 2, 49}) yields the 47 part columns that a
// whole-part copy or link covers, and columnsFrom(2, 112) the layer columns without 0 and 1.
Ids columnsFrom(std::int32_t first, std::int32_t end, const Ids& skipped = {}) {
    Ids out;
    for (std::int32_t c = first; c < end; ++c)
        if (std::find(skipped.begin(), skipped.end(), c) == skipped.end()) out.push_back(c);
    return out;
}

// Fixture that puts a scripted pop-up in place of the real menu. A test queues a path of entry
// indices, triggers the menu through the editor's handler, then compares the model before and
// after. In a path, each number is the 0-based entry at one menu level. The copy submenus run
// single target, link group, all; the link submenus run this one, link group, all.
class CopyLinkTest : public RackEditorTest {
protected:
    void SetUp() override {
        RackEditorTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the editor is opened.
        if (HasFatalFailure()) return;
        setPopupMenuHost(&popups);
        ASSERT_TRUE(open());
    }
    void TearDown() override {
        // The base fixture is torn down while the scripted host is still installed. The host
        // pointer is then cleared before `popups`, a member of this object, is destroyed.
        RackEditorTest::TearDown();
        setPopupMenuHost(nullptr);
    }

public:  // the case tables' actions use these
    Plug& model() { return *plug; }
    void send(std::int32_t tag, float value) {
        CTagUpdate update(tag, value);
        editor->valueChanged(&update);
    }
    void setLayerCount(std::int32_t layers) {
        // setParameter takes normalised values, so the plain layer count is converted first.
        plug->setParameter(kSoundNumLayers,
                           plug->plainToNormalized(kSoundNumLayers, float(layers)));
    }
    // A right click on a learnable control of `tag`, answered with `path`.
    void rightClick(std::int32_t tag, PopupPath path) {
        // The probe stands in for a control of the layout: it carries the tag the editor needs and
        // lives only for this call. The answer is queued before the click because the menu is
        // answered while the click is being handled. An empty path lets the menu open and be
        // recorded but picks nothing.
        nKickButton probe(CRect(0, 0, 10, 10), editor, tag, 10.0f, nullptr);
        popups.answer(std::move(path));
        EXPECT_EQ(editor->controlModifierClicked(&probe, kRButton), 1);
    }
    // A section / part / layer menu button pressed, the menu answered with `path`.
    void press(std::int32_t tag, PopupPath path) {
        popups.answer(std::move(path));
        send(tag, 1.0f);
        send(tag, 0.0f);  // the release opens nothing
    }
    std::vector<std::string> lastMenu() const {
        return popups.shown().empty() ? std::vector<std::string>()
                                      : titles(popups.shown().back().entries);
    }
    // Searches only the top level of the menu shown last. The result points into the pop-up's
    // record, so read it before opening another menu; it is null if no menu was shown or no title
    // matches.
    const PopupEntry* lastEntry(const std::string& title) const {
        if (popups.shown().empty()) return nullptr;
        for (const PopupEntry& e : popups.shown().back().entries)
            if (e.title == title) return &e;
        return nullptr;
    }

    // Every part and layer parameter at 0, the source part / layer at 1 (so that every copied
    // column differs), four layers with waveforms of their own; no undo history.
    void fillDistinct(std::int32_t sourcePart, std::int32_t sourceLayer) {
        for (std::int32_t id = 0; id < kNumParams; ++id) {
            // With sourcePart 2, the columns of part 3 become 1 and those of the other fifteen
            // parts 0. A copied column therefore shows up as a change from 0 to 1, and a column
            // that was wrongly left out shows up as a missing change.
            if (kPartParams.contains(id))
                plug->setParameter(id, kPartParams.indexOf(id) == sourcePart ? 1.0f : 0.0f);
            if (kLayerParams.contains(id))
                plug->setParameter(id, kLayerParams.indexOf(id) == sourceLayer ? 1.0f : 0.0f);
        }
        setLayerCount(4);
        // Each waveform gets its own numbers (layer 3 gets 12 and 22), so a waveform copied
        // between any two of the four layers is visible as well.
        for (std::int32_t l = 0; l < 4; ++l) plug->setLayerWaveform(l, 10 + l, 20 + l, "W");
        // The setup itself must leave no undo step and no recorded host call, or the checks for
        // canUndo and for host gestures would see it.
        plug->clearUndoHistory();
        host.clear();
    }
    std::map<std::int32_t, float> snapshot() {
        std::map<std::int32_t, float> values;
        for (std::int32_t id = 0; id < kNumParams; ++id)
            if (kPartParams.contains(id) || kLayerParams.contains(id))
                values[id] = plug->getParameter(id);
        // Waveforms are not read through getParameter, so they are stored under their waveform
        // tags. Only waveLo stands for the waveform here; a change to waveHi or the name alone
        // would go unnoticed.
        for (std::int32_t l = 0; l < PlugEd::kLayers; ++l)
            values[kLayer1Waveform + l] = float(plug->getLayerWaveform(l).waveLo);
        return values;
    }
    static std::set<std::int32_t> changed(const std::map<std::int32_t, float>& before,
                                          const std::map<std::int32_t, float>& after) {
        std::set<std::int32_t> out;
        // Both maps must come from snapshot(), which gives them the same keys; at() throws on a
        // missing one. The exact float comparison is intended, as an untouched value stays
        // identical.
        for (const auto& [id, value] : before)
            if (after.at(id) != value) out.insert(id);
        return out;
    }

    ScriptedPopupMenu popups;
};

// ---- copies ------------------------------------------------------------------------------------

TEST_F(CopyLinkTest, CopiesReachExactlyTheirTargetsAndUndoInOneStep) {
    // One copy command and the complete set of ids it may change. An empty `expected` means that
    // the command must also leave no undo step.
    struct Case {
        const char* name;
        std::int32_t part;   // selected and source part
        std::int32_t layer;  // selected and source layer
        std::function<void(CopyLinkTest&)> act;
        Ids expected;  // ids (and waveform tags) that change
    };
    const Ids mainColumns = {0, 3, 4, 37, 46};  // channel, volume, pan, delay, FX bus
    const Case cases[] = {
        {"Main section to all parts", 2, 0,
         [](CopyLinkTest& t) {
             t.press(kGUIPartParamMainSectionMenu, {0, 2});
         },
         idsOf(kPartParams, allBut(16, 2), mainColumns)},
        {"Main section to part 3 from part 3",
         2,
         0,
         [](CopyLinkTest& t) {
             // The empty path cancels the menu, so the disabled entry can be inspected. The choice
             // is then sent by hand with index 2, part 3 itself, to show that the handler ignores
             // a copy onto its own source even when the menu is bypassed.
             t.press(kGUIPartParamMainSectionMenu, {});  // the menu shows "Part 3" disabled
             EXPECT_FALSE(t.popups.shown().back().entries[0].submenu[0].submenu[2].enabled);
             t.send(kPartParamCopySingleMenu, 2.0f);
         },
         {}},
        {"Main section to part 6", 2, 0,
         [](CopyLinkTest& t) {
             t.press(kGUIPartParamMainSectionMenu, {0, 0, 5});
         },
         idsOf(kPartParams, {5}, mainColumns)},
        {"volume of part 3 to part 5",
         2,
         0,
         [](CopyLinkTest& t) {
             // Parts lie 50 ids apart, so + 100 is the volume of part 3. Entry 4 of the part list
             // is part 5, whose volume is at + 200.
             t.rightClick(kPart1Vol + 100, {0, 0, 4});
         },
         {kPart1Vol + 200}},
        {"volume of part 3 to all parts", 2, 0,
         [](CopyLinkTest& t) {
             t.rightClick(kPart1Vol + 100, {0, 2});
         },
         idsOf(kPartParams, allBut(16, 2), {3})},
        {"volume of part 3 to the link group (parts 2 and 9)", 2, 0,
         [](CopyLinkTest& t) {
             // Parts 2 and 9 join the group after the first snapshot. Part 3 is not a member, yet
             // its value still goes to both. The group switches do not appear among the expected
             // changes because the snapshot does not cover them.
             t.model().setParameter(kPart1LinkGrp + 1, 1.0f);
             t.model().setParameter(kPart1LinkGrp + 8, 1.0f);
             t.rightClick(kPart1Vol + 100, {0, 1});
         },
         idsOf(kPartParams, {1, 8}, {3})},
        {"whole part 3 to part 1", 2, 0,
         [](CopyLinkTest& t) {
             // Entry 1 of the part menu is "Copy part". Columns 1 and 2, bank and program, are
             // left out of the copy, as is column 49.
             t.press(kGUIPartEditPageMenu, {1, 0, 0});
         },
         idsOf(kPartParams, {0}, columnsFrom(0, 50, {1, 2, 49}))},
        {"layer Control section to all layers", 0, 1,
         [](CopyLinkTest& t) {
             // "All layers" means the layers in use: with a count of four and layer 2 as the
             // source, layers 1, 3 and 4 change and the other twelve stay as they are.
             t.press(kGUILayerParamControlSectionMenu, {0, 2});
         },
         idsOf(kLayerParams, {0, 2, 3}, {5, 55, 18, 2, 6, 7, 8, 9, 3, 4})},
        {"layer Waveform section to layer 4", 0, 1,
         [](CopyLinkTest& t) {
             t.press(kGUILayerParamWaveformSectionMenu, {0, 0, 3});
         },
         [] {
             // The waveform is no column of the layer block, so its tag is added to the four
             // parameter columns by hand. The lambda is called on the spot to build the list.
             Ids ids = idsOf(kLayerParams, {3}, {39, 42, 41, 40});
             ids.push_back(kLayer1Waveform + 3);
             return ids;
         }()},
        {"waveform of layer 3 (not the selected one) to all layers",
         0,
         1,
         [](CopyLinkTest& t) {
             // The clicked tag decides the source, not the selection: layer 2 is selected, but
             // layer 3's waveform is the one that spreads.
             t.rightClick(kLayer1Waveform + 2, {0, 2});
         },
         {kLayer1Waveform + 0, kLayer1Waveform + 1, kLayer1Waveform + 3}},
        {"a single layer copy beyond the four layers",
         0,
         1,
         [](CopyLinkTest& t) {
             t.send(kLayerParamCopySingleMenu, 4.0f);  // no menu offers it; nothing happens
         },
         {}},
        {"copy choices whose value names no entry",
         2,
         0,
         [](CopyLinkTest& t) {
             t.rightClick(kPart1Vol + 100, {});
             // After a cancelled right click, choices are sent directly. NaN, a negative number
             // and infinity cannot serve as an entry index, so the handler has to drop them
             // without writing anything.
             t.send(kPartParamCopyMenu, std::nanf(""));
             t.send(kPartParamCopyMenu, -1.0f);
             t.send(kPartEditPageCopyMenu, std::numeric_limits<float>::infinity());
         },
         {}},
        {"whole layer 2 to layer 3", 0, 1,
         [](CopyLinkTest& t) {
             t.press(kGUILayerMenu, {1, 0, 2});
         },
         [] {
             Ids ids = idsOf(kLayerParams, {2}, columnsFrom(2, 112));
             ids.push_back(kLayer1Waveform + 2);
             return ids;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->selectedPart.store(c.part);
        editor->setSelectedLayer(c.layer);
        // Links go first, because a linked parameter would carry the values written by
        // fillDistinct along to other parts or layers. The selection is set before the action
        // since the section and page menus copy from the selected part or layer.
        plug->clearAllLinks();
        fillDistinct(c.part, c.layer);
        const auto before = snapshot();

        c.act(*this);

        const auto after = snapshot();
        const std::set<std::int32_t> expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(changed(before, after), expected);
        for (const std::int32_t id : expected) {
            // The snapshot holds waveLo under the sixteen waveform tags, not a 1, so for these
            // only the fact that they changed is checked.
            if (id >= kLayer1Waveform && id < kLayer1Waveform + 16) continue;
            EXPECT_EQ(after.at(id), 1.0f) << id;  // the source's value
        }
        if (expected.empty()) {
            EXPECT_FALSE(plug->canUndo());
            continue;
        }
        plug->undo();
        // After a single undo the full snapshot must match, so a copy that wrote fifteen parts as
        // fifteen separate steps would fail here.
        EXPECT_EQ(snapshot(), before) << "one undo takes the whole copy back";
    }
}

TEST_F(CopyLinkTest, ACopyIsOneHostGesturePerWrittenParameter) {
    editor->selectedPart.store(0);
    fillDistinct(0, 0);
    // Part 1's volume is id 28, and path entry 3 picks part 4: 28 + 3 * 50 = 178. The single
    // target therefore gives exactly one begin, one automation with the copied value 1, and one
    // end; the source is not reported.
    rightClick(kPart1Vol, {0, 0, 3});
    EXPECT_EQ(host.trace(audioMasterBeginEdit), std::vector<std::string>{"beginEdit 178"});
    EXPECT_EQ(host.trace(audioMasterEndEdit), std::vector<std::string>{"endEdit 178"});
    EXPECT_EQ(host.trace(audioMasterAutomate), std::vector<std::string>{"automate 178 1"});
}

TEST_F(CopyLinkTest, InitialiseResetsAllButBankAndProgramAsOneUndoStep) {
    editor->selectedPart.store(4);
    editor->setSelectedLayer(2);
    fillDistinct(4, 2);
    const auto before = snapshot();

    press(kGUIPartEditPageMenu, {0});
    for (std::int32_t c = 0; c < 50; ++c) {
        const std::int32_t id = kPartParams.idOf(4, c);
        // fillDistinct set all columns of part 5 to 1, so bank and program still being 1 shows
        // that the reset passed them by.
        if (c == 1 || c == 2)
            EXPECT_EQ(plug->getParameter(id), 1.0f) << "bank and program stay";
        else
            EXPECT_EQ(plug->getParameter(id), plug->getParameterDefault(id)) << id;
    }
    plug->undo();
    EXPECT_EQ(snapshot(), before);
    // An empty history after one undo proves that the initialise was a single step.
    EXPECT_FALSE(plug->canUndo());

    press(kGUILayerMenu, {0});
    // Layers lie 112 ids apart, so + 224 is layer 3. The loop below starts at column 1: unlike a
    // layer copy, which begins at column 2, the initialise resets that column too.
    EXPECT_EQ(plug->getParameter(kLayer1UseLayer + 224), 1.0f) << "the use switch stays";
    for (std::int32_t c = 1; c < 112; ++c) {
        const std::int32_t id = kLayerParams.idOf(2, c);
        EXPECT_EQ(plug->getParameter(id), plug->getParameterDefault(id)) << id;
    }
    // The waveform is reset along with the parameters. Before the initialise this layer held 12
    // and 22, so these values can only come from the reset, and the undo below must bring waveLo
    // back to 12.
    const LayerWaveform piano = plug->getLayerWaveform(2);
    EXPECT_EQ(piano.waveLo, 0);
    EXPECT_EQ(piano.waveHi, 3468);
    EXPECT_EQ(piano.name, "GRAND PIANO");
    plug->undo();
    EXPECT_EQ(snapshot(), before);

    // Another entry index of the part menu's own tag does nothing.
    send(kPartEditPageMenu, 1.0f);
    EXPECT_EQ(snapshot(), before);
}

// ---- links -------------------------------------------------------------------------------------

TEST_F(CopyLinkTest, LinkCommandsSetExactlyTheirFlags) {
    // One link command with the group membership it starts from. `linked` is the complete set of
    // flags expected afterwards, so a flag set anywhere else fails the case.
    struct Case {
        const char* name;
        std::int32_t part;
        std::int32_t layer;
        Ids groups;  // parts (or, + 100, layers) in the link group
        std::function<void(CopyLinkTest&)> act;
        Ids linked;  // every linked id and waveform tag afterwards
    };
    const Ids controlSection = {5, 55, 18, 2, 6, 7, 8, 9, 3, 4};  // incl. 1287 / 1288
    const Case cases[] = {
        {"layer Control section linked in all four layers",
         0,
         1,
         {},
         [](CopyLinkTest& t) {
             t.press(kGUILayerParamControlSectionMenu, {1, 2});
         },
         idsOf(kLayerParams, {0, 1, 2, 3}, controlSection)},
        {"layer Control section linked in the group (layers 1, 3)",
         0,
         0,
         {100, 102},
         [](CopyLinkTest& t) {
             t.press(kGUILayerParamControlSectionMenu, {1, 1});
         },
         idsOf(kLayerParams, {0, 2}, controlSection)},
        {"Main part section linked in part 3 only",
         2,
         0,
         {},
         [](CopyLinkTest& t) {
             t.press(kGUIPartParamMainSectionMenu, {1, 0});
         },
         idsOf(kPartParams, {2}, {0, 3, 4, 37, 46})},
        {"link group with nobody in it links nothing",
         2,
         0,
         {},
         [](CopyLinkTest& t) {
             t.rightClick(kPart1Vol + 100, {});
             // With no part in the group, the choice "link group" is sent by hand. It must not
             // fall back to linking the selected part.
             t.send(kPartParamLinkMenu, 1.0f);
         },
         {}},
        {"volume of part 3 linked in all parts",
         2,
         0,
         {},
         [](CopyLinkTest& t) {
             t.rightClick(kPart1Vol + 100, {1, 2});
         },
         idsOf(kPartParams, columnsFrom(0, 16), {3})},
        {"whole part linked in parts 5 and 6",
         4,
         0,
         {4, 5},
         [](CopyLinkTest& t) {
             // Entry 2 is "Link part" only because the loop cleared all links beforehand; the
             // menu's entries shift with the link state.
             t.press(kGUIPartEditPageMenu, {2, 1});
         },
         idsOf(kPartParams, {4, 5}, columnsFrom(0, 50, {1, 2, 49}))},
        {"waveform of layer 3 linked in all layers",
         0,
         0,
         {},
         [](CopyLinkTest& t) {
             t.rightClick(kLayer1Waveform + 2, {1, 2});
         },
         {kLayer1Waveform, kLayer1Waveform + 1, kLayer1Waveform + 2, kLayer1Waveform + 3}},
        {"whole layer 4 linked on its own",
         0,
         3,
         {},
         [](CopyLinkTest& t) {
             t.press(kGUILayerMenu, {2, 0});
         },
         [] {
             Ids ids = idsOf(kLayerParams, {3}, columnsFrom(2, 112));
             ids.push_back(kLayer1Waveform + 3);
             return ids;
         }()},
        {"layer Waveform section linked in all layers",
         0,
         0,
         {},
         [](CopyLinkTest& t) {
             t.press(kGUILayerParamWaveformSectionMenu, {1, 2});
         },
         [] {
             Ids ids = idsOf(kLayerParams, {0, 1, 2, 3}, {39, 42, 41, 40});
             for (std::int32_t l = 0; l < 4; ++l) ids.push_back(kLayer1Waveform + l);
             return ids;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plug->clearAllLinks();
        for (std::int32_t g = 0; g < 16; ++g) {
            // Group membership is held in parameters of its own, so it is reset separately from
            // the links. Otherwise the groups of one case would reach into the next.
            plug->setParameter(kPart1LinkGrp + g, 0.0f);
            plug->setParameter(kLayer1LinkGrp + g, 0.0f);
        }
        // Values from 100 up are layers: 102 sets the switch of layer 3, while 4 sets that of part
        // 5.
        for (const std::int32_t g : c.groups)
            plug->setParameter(g >= 100 ? kLayer1LinkGrp + g - 100 : kPart1LinkGrp + g, 1.0f);
        setLayerCount(4);
        editor->selectedPart.store(c.part);
        editor->setSelectedLayer(c.layer);
        // Cleared right before the command, so that the check at the end reports what the command
        // did and not the setup.
        editor->linkDisplayChanged.testAndClear();

        c.act(*this);

        std::set<std::int32_t> linked;
        // The scan runs through the last of the sixteen waveform tags, since waveforms have link
        // flags as well.
        for (std::int32_t id = 0; id < kLayer1Waveform + 16; ++id)
            if (plug->isParamLinked(id)) linked.insert(id);
        EXPECT_EQ(linked, std::set<std::int32_t>(c.linked.begin(), c.linked.end()));
        // The editor is asked to redraw its link marks in every case, including the one that links
        // nothing.
        EXPECT_TRUE(editor->linkDisplayChanged.isSet());
    }
}

TEST_F(CopyLinkTest, UnlinkAndTheToggleOfAParameterFollowItsOwnState) {
    setLayerCount(4);
    editor->selectedPart.store(0);
    // Part 1's volume linked, part 2's not: the context menu offers "Unlink", which unlinks both.
    plug->setParamLinked(kPart1Vol, true);
    // Path entry 1 is the link toggle and entry 2 of its submenu covers all parts. The title and
    // the action follow the clicked parameter's own flag, even though the other parts are not
    // linked.
    rightClick(kPart1Vol, {1, 2});
    EXPECT_EQ(popups.shown().back().entries[1].title, "Unlink");
    for (std::int32_t p = 0; p < 16; ++p) EXPECT_FALSE(plug->isParamLinked(kPart1Vol + 50 * p));

    // The part section's "Unlink section" for all parts.
    press(kGUIPartParamPitchSectionMenu, {1, 2});  // "Link section" (nothing linked yet)
    EXPECT_TRUE(plug->isParamLinked(kPart1OctShift + 50 * 9));
    // The same path now does the opposite, because entry 1 has changed from linking to unlinking
    // once the section was fully linked.
    press(kGUIPartParamPitchSectionMenu, {1, 2});  // all linked: entry 1 is "Unlink section"
    EXPECT_EQ(lastMenu(), (std::vector<std::string>{"Copy section", "Unlink section"}));
    for (std::int32_t p = 0; p < 16; ++p)
        EXPECT_FALSE(plug->isParamLinked(kPart1OctShift + 50 * p));
}

// ---- menus -------------------------------------------------------------------------------------

TEST_F(CopyLinkTest, MenusOfferLinkUntilEverythingLinkableIsLinked) {
    editor->selectedPart.store(1);
    editor->setSelectedLayer(0);
    setLayerCount(3);

    press(kGUIPartEditPageMenu, {});
    EXPECT_EQ(lastMenu(), (std::vector<std::string>{"Initialise part", "Copy part", "Link part"}));
    const PopupEntry* link = lastEntry("Link part");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(titles(link->submenu),
              (std::vector<std::string>{"Link", "Link all link group parts", "Link all parts"}));
    EXPECT_FALSE(link->submenu[1].enabled) << "part 2 is in no link group";

    // One linked column: both offered.
    plug->setParamLinked(kPart1Vol + 50, true);
    press(kGUIPartEditPageMenu, {});
    EXPECT_EQ(lastMenu(), (std::vector<std::string>{"Initialise part", "Copy part", "Link part",
                                                    "Unlink part"}));
    // Linking the whole part links its 47 linkable columns: "Link part" goes.
    plug->setParameter(kPart1LinkGrp + 1, 1.0f);
    // Both "Link part" and "Unlink part" are offered at this point; index 2 is still the link
    // entry, and 0 below it links part 2 alone.
    press(kGUIPartEditPageMenu, {2, 0});
    std::int32_t linked = 0;
    for (std::int32_t c = 0; c < 50; ++c) linked += plug->isParamLinked(25 + 50 + c) ? 1 : 0;
    EXPECT_EQ(linked, 47);
    press(kGUIPartEditPageMenu, {});
    EXPECT_EQ(lastMenu(),
              (std::vector<std::string>{"Initialise part", "Copy part", "Unlink part"}));
    EXPECT_TRUE(lastEntry("Unlink part")->submenu[1].enabled) << "part 2 is in the group now";

    // The layer menu counts the waveform flag too.
    press(kGUILayerMenu, {2, 0});
    press(kGUILayerMenu, {});
    EXPECT_EQ(lastMenu(),
              (std::vector<std::string>{"Initialise layer", "Copy layer", "Unlink layer"}));
    // Dropping just the waveform flag leaves the layer partly linked, so "Link layer" has to
    // return while "Unlink layer" stays.
    plug->setParamLinked(kLayer1Waveform, false);
    press(kGUILayerMenu, {});
    EXPECT_EQ(lastMenu(), (std::vector<std::string>{"Initialise layer", "Copy layer", "Link layer",
                                                    "Unlink layer"}));
    const PopupEntry* copy = lastEntry("Copy layer");
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->submenu.size(), 3u);
    // The list of single targets follows the layer count, which is 3 in this test.
    EXPECT_EQ(titles(copy->submenu[0].submenu),
              (std::vector<std::string>{"Layer 1", "Layer 2", "Layer 3"}));
    EXPECT_FALSE(copy->submenu[0].submenu[0].enabled) << "the selected layer";

    // A section menu whose gap is skipped: the six filter/LFO ids linked are the whole section.
    plug->clearAllLinks();
    press(kGUIPartParamFiltLFOSectionMenu, {1, 0});
    press(kGUIPartParamFiltLFOSectionMenu, {});
    EXPECT_EQ(lastMenu(), (std::vector<std::string>{"Copy section", "Unlink section"}));
    EXPECT_EQ(Access::partSection(*editor), 2);
}

TEST_F(CopyLinkTest, TheLayoutsMenuButtonsOpenThePartAndLayerMenus) {
    editor->selectedPart.store(0);
    editor->setSelectedLayer(0);
    for (const auto& [tag, first] : {std::pair{kGUIPartEditPageMenu, "Initialise part"},
                                     std::pair{kGUILayerMenu, "Initialise layer"}}) {
        SCOPED_TRACE(first);
        // Uses the button that the layout really contains, where press() only sends a tag. This
        // also catches a layout without the button or with another tag on it. Press and release
        // together must open exactly one menu.
        CControl* button = firstControl(tag);
        ASSERT_NE(button, nullptr);
        const std::size_t before = popups.shown().size();
        button->setValue(1.0f);
        editor->valueChanged(button);
        button->setValue(0.0f);
        editor->valueChanged(button);
        ASSERT_EQ(popups.shown().size(), before + 1);
        EXPECT_EQ(popups.shown().back().entries.at(0).title, first);
    }
}

TEST_F(CopyLinkTest, MissingMenusAndReleasesOpenNothing) {
    const std::size_t before = popups.shown().size();
    send(kGUIPartParamMainSectionMenu, 0.0f);
    send(kGUILayerMenu, 0.0f);
    EXPECT_EQ(popups.shown().size(), before);

    // A layer menu with no layer selected.
    editor->setSelectedLayer(-1);
    // With -1 as the selected layer there is nothing for a layer command to act on, so neither the
    // page menu nor a section menu may open.
    send(kGUILayerMenu, 1.0f);
    send(kGUILayerParamPitchSectionMenu, 1.0f);
    EXPECT_EQ(popups.shown().size(), before);
}

// ---- the drum-kit table's key menu -------------------------------------------------------------

class DrumKeyMenuTest : public CopyLinkTest {
protected:
    void SetUp() override {
        CopyLinkTest::SetUp();
        if (HasFatalFailure()) return;
        CFrame* frame = editor->getFrame();
        table = new DrumKitTable(CRect(0, 0, 400, 300), frame, kGUIPerfEditKitTable, editor, editor,
                                 const_cast<TrueTypeFont*>(getTrueTypeFont("Montserrat-Bold")), 0,
                                 0, plug.get());
        frame->addView(table);
        // The editor reaches the drum-kit table through this reference, so it must point to the
        // table built here for a menu choice to find the clicked row.
        Access::drumKitTableRef(*editor) = table;
        table->addLabelColumn(0, 0, 40, 0xff808080u, 1, "", true);
        table->setRowCount(64);
        table->invalidateRows(false, true);
        // Neighbouring columns and the keys used below get different values. Key 2 is given 0.4,
        // 1, 0.4, 1, 0.4, 1 and key 5 the reverse, 1, 0.4, 1, 0.4, 1, 0.4, so a paste from one to
        // the other changes all six columns.
        for (std::int32_t k = 0; k < 64; ++k)
            for (std::int32_t i = 0; i < 6; ++i)
                plug->setParameter(key(k, i), float((k * 7 + i * 3) % 6) / 5.0f);
        plug->clearUndoHistory();
    }
    static std::int32_t key(std::int32_t k, std::int32_t column) {
        return kDrumKeyParams.idOf(k, column);
    }
    // A right click on the row's key column; the entry is chosen while the menu is open (the
    // table's Paste entry follows a clipboard state the test does not set up).
    void choose(std::int32_t row, std::int32_t entry) {
        // The choice is sent from inside the open menu, while the table still has a current row.
        // The menu itself is then cancelled, so that the entry is not handled a second time.
        popups.whileOpen = [this, entry](const PopupMenuRequest&) {
            send(kDrumKitTableRightClickMenu, float(entry));
        };
        popups.cancelNext();
        // Rows are 24 high and start at y = 2, so row 5 is hit at its middle, y = 134. x = 20 lies
        // within the label column, which is 40 wide.
        CPoint where(20.0f, 2.0f + 24.0f * float(row) + 12.0f);
        table->onMouseDown(where, kRButton);
        // The callback is removed so that a menu opened later does not send this entry again.
        popups.whileOpen = nullptr;
        ASSERT_FALSE(popups.shown().empty()) << "the row menu opened";
    }
    std::vector<float> keyValues(std::int32_t k) {
        std::vector<float> out;
        for (std::int32_t i = 0; i < 6; ++i) out.push_back(plug->getParameter(key(k, i)));
        return out;
    }
    DrumKitTable* table = nullptr;
};

TEST_F(DrumKeyMenuTest, PasteWithoutCopyDoesNothingAndCopyPasteIsOneUndoStep) {
    const std::vector<float> key5 = keyValues(5);
    choose(5, 1);
    EXPECT_EQ(keyValues(5), key5);
    EXPECT_FALSE(plug->canUndo());

    const std::vector<float> key2 = keyValues(2);
    choose(2, 0);
    // The copy remembers the 0-based key number; the values reach the other key only with the
    // paste.
    EXPECT_EQ(editor->copiedDrumKey, 2.0f);
    choose(5, 1);
    EXPECT_EQ(keyValues(5), key2);
    plug->undo();
    EXPECT_EQ(keyValues(5), key5);

    // Without a current row (a choice that arrives outside the menu) nothing happens.
    send(kDrumKitTableRightClickMenu, 1.0f);
    // Key 2 was copied earlier, so a paste that went through without a row would show in these
    // values.
    EXPECT_EQ(keyValues(5), key5);
}

TEST_F(DrumKeyMenuTest, RequestSoundDumpAsksForTheKeysSound) {
    // Columns 0 and 1 of a drum key hold the bank and program of its sound. They are written and
    // compared as plain numbers, because the key and the dump request are separate parameters and
    // their normalised values need not agree.
    plug->setParameter(key(3, 0), plug->plainToNormalized(key(3, 0), 69.0f));
    plug->setParameter(key(3, 1), plug->plainToNormalized(key(3, 1), 17.0f));
    choose(3, 2);
    EXPECT_EQ(plug->getParameterPlain(kSoundDumpBank), 69.0f);
    EXPECT_EQ(plug->getParameterPlain(kSoundDumpProg), 17.0f);
}

}  // namespace
}  // namespace pagestest
