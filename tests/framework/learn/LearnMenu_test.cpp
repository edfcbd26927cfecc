// The MIDI learn context menu over real learnable widgets: what a click offers, what each choice
// (or a dismissed pop-up) does to the MIDI map, the learn highlights and the idle cycle's blink,
// and which tags of the rack's parameter range qualify.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TestProduct.h"
#include "ValueTestViews.h"
#include "WidgetRig.h"
#include "core/GlobalPreferences.h"
#include "device/MIDIMap.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/PopupMenu.h"
#include "rack/RackParamIds.h"
#include "widgets/FlatButton.h"
#include "widgets/nFader.h"

namespace {

using qoredtest::kCoarse;
using qoredtest::kSemitone;
using qoredtest::testMidiMap;

const std::vector<std::string> kLearnOnly{"Learn MIDI CC..."};
const std::vector<std::string> kCancelOnly{"Cancel MIDI Learn"};

std::vector<std::string> mappedMenu(int cc) {
    return {"Mapped to MIDI CC#" + std::to_string(cc), "---", "Relearn MIDI CC...",
            "Unlearn MIDI CC"};
}

std::vector<std::string> titlesOf(const ScriptedPopupMenu& popups) {
    std::vector<std::string> out;
    if (popups.shown().empty()) return out;
    for (const PopupEntry& e : popups.shown().back().entries)
        out.push_back(e.separator ? "---" : e.title);
    return out;
}

// Installs a pop-up host for the life of a test.
struct PopupHostGuard {
    explicit PopupHostGuard(PopupMenuHost* host) { setPopupMenuHost(host); }
    ~PopupHostGuard() { setPopupMenuHost(nullptr); }
};

// Writes the saved "MIDIMap" value of `keyPath` and loads it into `map`.
void mapControllers(MIDIMap& map, const char* keyPath,
                    const std::vector<std::pair<int, std::int32_t>>& ccToParam) {
    MIDIMap::Table table;
    table.fill(-1);
    for (const auto& [cc, id] : ccToParam) table[std::size_t(cc)] = id;
    GlobalPreferences::writeRegistryStringAt(keyPath, MIDIMap::kValueName,
                                             MIDIMap::formatTable(table).c_str());
    map.load();
}

// The test product's editor with two learnable widgets of Semitone (a horizontal fader and a flat
// button) and a fader of Coarse; Semitone and Coarse stand for two neighbouring parameters.
class LearnMenu : public testing::Test {
protected:
    LearnMenu() : hostGuard(&popups) {
        qoredtest::resetTestMidiMap();
        EXPECT_TRUE(rig.open([this](qoredtest::TestEditor& ed, CFrame& frame) {
            semitoneFader = new nFaderH(CRect(20, 20, 140, 36), &ed, kSemitone, nullptr);
            semitoneButton = new FlatButton(CRect(20, 50, 100, 70), &ed, kSemitone, "Semi",
                                            getTrueTypeFont("Montserrat-Bold"));
            coarseFader = new nFaderH(CRect(20, 90, 140, 106), &ed, kCoarse, nullptr);
            frame.addView(semitoneFader);
            frame.addView(semitoneButton);
            frame.addView(coarseFader);
        }));
        rig.product.idleCycle();
    }
    ~LearnMenu() override { qoredtest::resetTestMidiMap(); }

    qoredtest::TestEditor& editor() { return rig.editor(); }
    std::int32_t rightClick(CControl* control) {
        return editor().controlModifierClicked(control, kRButton);
    }
    void map(const std::vector<std::pair<int, std::int32_t>>& ccToParam) {
        mapControllers(*testMidiMap(), qoredtest::kTestKeyPath, ccToParam);
        editor().refreshLearnMarks();
    }
    // The highlights of Semitone's two widgets and Coarse's fader.
    std::vector<bool> marks() const {
        return {semitoneFader->getMIDILearn(), semitoneButton->getMIDILearn(),
                coarseFader->getMIDILearn()};
    }
    // Runs idle cycles over `ms` milliseconds; answers, per widget, whether its highlight was on
    // after any of them.
    std::vector<bool> litDuring(std::uint64_t ms) {
        std::vector<bool> lit(3, false);
        for (std::uint64_t t = 0; t < ms; t += 50) {
            rig.product.idleAfter(50);
            const std::vector<bool> now = marks();
            for (std::size_t i = 0; i < lit.size(); ++i) lit[i] = lit[i] || now[i];
        }
        return lit;
    }

    ScriptedPopupMenu popups;
    PopupHostGuard hostGuard;
    widgettest::WidgetRig rig;
    nFaderH* semitoneFader = nullptr;
    FlatButton* semitoneButton = nullptr;
    nFaderH* coarseFader = nullptr;
};

TEST_F(LearnMenu, MappedParameterShowsItsLowestControllerAndUnlearnRemovesEveryMapping) {
    map({{74, kSemitone}, {90, kSemitone}, {20, kCoarse}, {7, kCoarse}});
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, true}));

    ASSERT_EQ(rightClick(semitoneFader), 1);
    EXPECT_EQ(titlesOf(popups), mappedMenu(74));
    ASSERT_EQ(rightClick(coarseFader), 1);
    EXPECT_EQ(titlesOf(popups), mappedMenu(7));

    popups.answer({3});  // "Unlearn MIDI CC"
    ASSERT_EQ(rightClick(semitoneButton), 1);
    EXPECT_EQ(testMidiMap()->findController(kSemitone), -1);
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(testMidiMap()->isLearnArmed());
    MIDIMap saved(qoredtest::kTestKeyPath, qoredtest::kNumTestParams);
    saved.load();
    EXPECT_EQ(saved.parameterFor(74), -1);
    EXPECT_EQ(saved.parameterFor(90), -1);
    EXPECT_EQ(saved.parameterFor(7), kCoarse);
    EXPECT_EQ(saved.parameterFor(20), kCoarse);

    ASSERT_EQ(rightClick(semitoneFader), 1);
    EXPECT_EQ(titlesOf(popups), kLearnOnly);
}

TEST_F(LearnMenu, RightOrAppleLeftClickOpensShiftLeftDoesNot) {
    const struct {
        std::int32_t buttons;
        bool opens;
    } cases[] = {
        {kRButton, true},
        {kLButton | kApple, true},
        {kLButton | kShift, false},
        {kLButton, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "buttons 0x" << std::hex << c.buttons);
        const std::size_t before = popups.shown().size();
        EXPECT_EQ(editor().controlModifierClicked(semitoneFader, c.buttons), c.opens ? 1 : 0);
        EXPECT_EQ(popups.shown().size(), before + (c.opens ? 1u : 0u));
    }
}

TEST_F(LearnMenu, ArmedParameterOffersOnlyCancelAndArmingAnotherStopsItsBlink) {
    popups.answer({0});  // "Learn MIDI CC..." on Semitone
    ASSERT_EQ(rightClick(semitoneFader), 1);
    EXPECT_EQ(testMidiMap()->learnTarget(), kSemitone);
    EXPECT_EQ(litDuring(1200), (std::vector<bool>{true, true, false}));

    ASSERT_EQ(rightClick(semitoneButton), 1);
    EXPECT_EQ(titlesOf(popups), kCancelOnly);
    ASSERT_EQ(rightClick(coarseFader), 1);
    EXPECT_EQ(titlesOf(popups), kLearnOnly);

    // Make sure Semitone's widgets are lit at the moment Coarse is armed.
    editor().setLearnState(true);
    popups.answer({0});
    ASSERT_EQ(rightClick(coarseFader), 1);
    EXPECT_EQ(testMidiMap()->learnTarget(), kCoarse);
    EXPECT_EQ(editor().learnArmedTag, kCoarse);
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(litDuring(2000), (std::vector<bool>{false, false, true}));

    // The controller that arrives is bound to Coarse; the blink ends and the mark stays.
    ASSERT_TRUE(testMidiMap()->learn(33));
    rig.product.idleAfter(50);
    EXPECT_EQ(editor().learnArmedTag, -1);
    EXPECT_EQ(testMidiMap()->findController(kCoarse), 33);
    EXPECT_EQ(litDuring(1200), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, true}));
}

TEST_F(LearnMenu, DismissedPopupChangesNothing) {
    // In each of the menu's three modes a pop-up closed without a choice leaves the map, the
    // armed learn and the highlights as they were.
    map({{74, kCoarse}});
    popups.answer({0});
    ASSERT_EQ(rightClick(semitoneFader), 1);  // Semitone armed: Cancel on its widgets
    editor().setLearnState(false);
    const std::vector<bool> before = marks();
    const std::string savedBefore = MIDIMap::formatTable(testMidiMap()->table());

    const struct {
        CControl* control;
        std::vector<std::string> menu;
    } cases[] = {
        {semitoneButton, kCancelOnly},
        {coarseFader, mappedMenu(74)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu.front());
        popups.cancelNext();
        ASSERT_EQ(rightClick(c.control), 1);
        EXPECT_EQ(titlesOf(popups), c.menu);
        EXPECT_EQ(testMidiMap()->learnTarget(), kSemitone);
        EXPECT_EQ(editor().learnArmedTag, kSemitone);
        EXPECT_EQ(qoredtest::QorEdPeer::learning(editor()),
                  (std::vector<nCanMIDILearn*>{semitoneFader, semitoneButton}));
        EXPECT_EQ(marks(), before);
        EXPECT_EQ(MIDIMap::formatTable(testMidiMap()->table()), savedBefore);
    }

    // With nothing armed, a dismissed "Learn MIDI CC..." arms nothing.
    qoredtest::resetTestMidiMap();
    rig.product.idleAfter(50);
    ASSERT_EQ(editor().learnArmedTag, -1);
    popups.cancelNext();
    ASSERT_EQ(rightClick(semitoneFader), 1);
    EXPECT_EQ(titlesOf(popups), kLearnOnly);
    EXPECT_FALSE(testMidiMap()->isLearnArmed());
    EXPECT_EQ(editor().learnArmedTag, -1);
    EXPECT_EQ(litDuring(1200), (std::vector<bool>{false, false, false}));
}

// ---- the rack's parameter range

constexpr const char* kRackMapKey = "SOFTWARE\\Qorvane\\QorEdLearnRackTest";

MIDIMap* rackMidiMap() {
    static MIDIMap map(kRackMapKey, tobrace::kNumParams);
    return &map;
}

TEST(LearnMenuRackRange, LastParameterQualifiesAndTheFirstTagPastItDoesNot) {
    ScriptedPopupMenu popups;
    PopupHostGuard guard(&popups);
    QorEdProduct description = qoredtest::testProductDescription();
    description.numParams = tobrace::kNumParams;
    description.midiMap = &rackMidiMap;
    qoredtest::SchemaProduct product(description);
    mapControllers(*rackMidiMap(), kRackMapKey, {});
    rackMidiMap()->setLearnTarget(-1);

    std::vector<qoredtest::LearnButton*> buttons;
    const std::int32_t tags[] = {0, tobrace::kNumParams - 1, tobrace::kNumParams,
                                 tobrace::kNumParams + 1, -1};
    product.editor->buildViews = [&](qoredtest::TestEditor& ed, CFrame& frame) {
        for (std::size_t i = 0; i < std::size(tags); ++i) {
            const int x = 20 * int(i);
            buttons.push_back(new qoredtest::LearnButton(CRect(x, 0, x + 10, 10), &ed, tags[i]));
            frame.addView(buttons.back());
        }
    };
    ASSERT_TRUE(product.editor->open(nullptr));
    product.idleCycle();

    for (std::size_t i = 0; i < std::size(tags); ++i) {
        const bool qualifies = tags[i] >= 0 && tags[i] < tobrace::kNumParams;
        SCOPED_TRACE(tags[i]);
        const std::size_t before = popups.shown().size();
        EXPECT_EQ(product.editor->controlModifierClicked(buttons[i], kRButton), qualifies ? 1 : 0);
        EXPECT_EQ(popups.shown().size(), before + (qualifies ? 1u : 0u));
    }

    // The last parameter can be learnt and unlearnt like any other.
    qoredtest::LearnButton* last = buttons[1];
    popups.answer({0});
    ASSERT_EQ(product.editor->controlModifierClicked(last, kRButton), 1);
    EXPECT_EQ(rackMidiMap()->learnTarget(), tobrace::kNumParams - 1);
    ASSERT_TRUE(rackMidiMap()->learn(1));
    product.idleCycle();
    EXPECT_TRUE(last->getMIDILearn());
    popups.answer({3});
    ASSERT_EQ(product.editor->controlModifierClicked(last, kRButton), 1);
    EXPECT_EQ(titlesOf(popups), mappedMenu(1));
    EXPECT_EQ(rackMidiMap()->findController(tobrace::kNumParams - 1), -1);
    EXPECT_FALSE(last->getMIDILearn());
    EXPECT_FALSE(rackMidiMap()->isLearnArmed());
}

}  // namespace
