// MIDI learn through the framework editor's context menu: which clicks open it, what it offers,
// what each choice does to the MIDI map, and the learn highlights of mapped controls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestProduct.h"
#include "ValueTestViews.h"
#include "core/GlobalPreferences.h"
#include "device/MIDIMap.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COnOffButton.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/PopupMenu.h"

namespace qoredtest {
namespace {

// Drives the editor as a host would: a fixture opens it with views of known tags, sends modifier
// clicks and scripts the choice the popup hands back. The tests then compare the entries the popup
// recorded, the process-wide MIDI map and the editor's own learn state (armed tag, collected
// views, highlights). Map and popup host are globals, so they are set before the editor opens and
// put back afterwards. This first helper turns a separator into "---", so positions in a title
// list match the indices a test answers with.
std::vector<std::string> titles(const std::vector<PopupEntry>& entries) {
    std::vector<std::string> out;
    for (const PopupEntry& e : entries) out.push_back(e.separator ? "---" : e.title);
    return out;
}

// The test product's editor with learnable views of two parameters (two buttons and a wrapped
// label of Semitone, a button of Coarse), a plain button and learnable buttons of tags that are
// no device parameter.
class QorEdLearn : public testing::Test {
protected:
    // Map and popup host come first, so the editor opens with nothing mapped or armed left by an
    // earlier test. The view pointers are filled when buildViews runs, so tests may use them only
    // once this constructor is done.
    QorEdLearn() {
        resetTestMidiMap();
        setPopupMenuHost(&popups);
        product.editor->buildViews = [this](TestEditor& ed, CFrame& frame) {
            semitone = add(frame, new LearnButton(CRect(0, 0, 10, 10), &ed, kSemitone));
            semitone2 = add(frame, new LearnButton(CRect(20, 0, 30, 10), &ed, kSemitone));
            label = new LearnLabel(CRect(40, 0, 50, 10), kSemitone);
            frame.addView(label);
            coarse = add(frame, new LearnButton(CRect(60, 0, 70, 10), &ed, kCoarse));
            plain = add(frame, new COnOffButton(CRect(80, 0, 90, 10), &ed, kOctave, nullptr));
            frameworkTag = add(frame, new LearnButton(CRect(0, 20, 10, 30), &ed, kGUIMode));
            pastLast = add(frame, new LearnButton(CRect(20, 20, 30, 30), &ed, kNumTestParams));
            negative = add(frame, new LearnButton(CRect(40, 20, 50, 30), &ed, -1));
        };
        EXPECT_TRUE(product.editor->open(nullptr));
        product.idleCycle();
    }
    // The host pointer must go before the members do: it points at popups, which is destroyed
    // right after this body.
    ~QorEdLearn() override {
        setPopupMenuHost(nullptr);
        resetTestMidiMap();
    }

    // Returns the concrete view type, which addView would lose, so that the fixture can keep a
    // LearnButton or COnOffButton pointer.
    template <class View>
    View* add(CFrame& frame, View* view) {
        frame.addView(view);
        return view;
    }

    // A right click on the control; answers what the editor answered.
    std::int32_t rightClick(CControl* control) {
        return product.editor->controlModifierClicked(control, kRButton);
    }
    // Only the newest menu counts; the list is empty when no menu has been shown yet.
    std::vector<std::string> lastMenu() const {
        return popups.shown().empty() ? std::vector<std::string>()
                                      : titles(popups.shown().back().entries);
    }
    // Maps controllers the way the saved "MIDIMap" value does.
    void mapControllers(const std::vector<std::pair<int, std::int32_t>>& ccToParam) {
        // The table is indexed by controller number and -1 means unmapped, so {74, kSemitone} sets
        // entry 74 and leaves the rest free.
        MIDIMap::Table table;
        table.fill(-1);
        for (const auto& [cc, id] : ccToParam) table[std::size_t(cc)] = id;
        // Goes through the stored text and load() rather than setting the map directly, so the
        // saved format is exercised as well.
        GlobalPreferences::writeRegistryStringAt(kTestKeyPath, MIDIMap::kValueName,
                                                 MIDIMap::formatTable(table).c_str());
        testMidiMap()->load();
    }

    TestProduct product;
    ScriptedPopupMenu popups;
    // Set again by buildViews at each open, so a pointer read before a close must not be kept for
    // use after it.
    LearnButton* semitone = nullptr;
    LearnButton* semitone2 = nullptr;
    LearnLabel* label = nullptr;
    LearnButton* coarse = nullptr;
    COnOffButton* plain = nullptr;
    LearnButton* frameworkTag = nullptr;
    LearnButton* pastLast = nullptr;
    LearnButton* negative = nullptr;
};

// The right button is enough by itself, with or without Shift. The left button needs Apple, and
// Apple needs the left button: neither opens the menu alone.
TEST_F(QorEdLearn, RightClickOrAppleClickOpensTheMenu) {
    struct Case {
        std::int32_t buttons;
        bool opens;
    };
    const Case cases[] = {
        {kRButton, true},
        {kLButton | kApple, true},
        {kRButton | kShift, true},
        {kLButton | kShift, false},
        {kLButton, false},
        {kApple, false},
        {kLButton | kControl, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "buttons " << c.buttons);
        // The popup's record grows over the cases, so each case compares with the count just
        // before its own click.
        const std::size_t before = popups.shown().size();
        EXPECT_EQ(product.editor->controlModifierClicked(semitone, c.buttons), c.opens ? 1 : 0);
        EXPECT_EQ(popups.shown().size(), before + (c.opens ? 1 : 0));
    }
}

// Each control fails one condition: plain has a device parameter's tag but cannot learn, while the
// others can learn but carry a framework tag, the first index past the last parameter, or -1. Null
// must be answered with 0 too.
TEST_F(QorEdLearn, OnlyLearnableControlsOfDeviceParametersQualify) {
    for (CControl* control :
         std::vector<CControl*>{plain, frameworkTag, pastLast, negative, nullptr}) {
        SCOPED_TRACE(control ? control->getTag() : -999);
        EXPECT_EQ(rightClick(control), 0);
    }
    EXPECT_TRUE(popups.shown().empty());
}

// The pointer is moved to a spot outside the clicked button, so a menu placed at the control
// instead of the pointer would be noticed.
TEST_F(QorEdLearn, MenuOpensAtThePointerAsTheSharedHiddenMenu) {
    CPoint where(37, 21);
    product.editor->getFrame()->onMouseMoved(where, 0);
    ASSERT_EQ(rightClick(coarse), 1);
    ASSERT_EQ(popups.shown().size(), 1u);
    const auto& shown = popups.shown().back();
    EXPECT_EQ(shown.menu, product.editor->contextMenu);
    EXPECT_EQ(shown.framePoint, CPoint(37, 21));
    EXPECT_EQ(shown.menu->getTag(), kGUIMIDILearn);
    EXPECT_FALSE(shown.menu->isVisible());
    // Called directly without a control, the menu function answers 2, where the click handler
    // answers 0 for null.
    EXPECT_EQ(product.editor->popupMidiLearnMenu(nullptr), 2);
}

TEST_F(QorEdLearn, MappedParameterOffersItsLowestControllerAndUnlearnClearsEveryMapping) {
    // Coarse gets two controllers, 20 and 7, so the menu has to choose one for its title (7) and
    // Unlearn has to clear both.
    mapControllers({{74, kSemitone}, {20, kCoarse}, {7, kCoarse}});
    // The mapping was loaded without going through the editor's menu, so the marks are refreshed
    // explicitly before they are checked.
    product.editor->refreshLearnMarks();
    EXPECT_TRUE(semitone->getMIDILearn());
    EXPECT_TRUE(semitone2->getMIDILearn());
    EXPECT_TRUE(label->getMIDILearn()) << "a wrapped view shows its mark too";
    EXPECT_TRUE(coarse->getMIDILearn());

    ASSERT_EQ(rightClick(semitone), 1);
    EXPECT_EQ(lastMenu(), (std::vector<std::string>{"Mapped to MIDI CC#74", "---",
                                                    "Relearn MIDI CC...", "Unlearn MIDI CC"}));
    ASSERT_EQ(rightClick(coarse), 1);
    EXPECT_EQ(lastMenu(), (std::vector<std::string>{"Mapped to MIDI CC#7", "---",
                                                    "Relearn MIDI CC...", "Unlearn MIDI CC"}));

    // The entry with the controller itself does nothing.
    popups.answer({0});
    ASSERT_EQ(rightClick(coarse), 1);
    EXPECT_EQ(testMidiMap()->findController(kCoarse), 7);
    EXPECT_FALSE(testMidiMap()->isLearnArmed());

    // Index 3 is "Unlearn MIDI CC": the separator takes index 1 and Relearn index 2.
    popups.answer({3});
    ASSERT_EQ(rightClick(coarse), 1);
    EXPECT_EQ(testMidiMap()->findController(kCoarse), -1);
    EXPECT_FALSE(coarse->getMIDILearn());
    EXPECT_TRUE(semitone->getMIDILearn()) << "other parameters keep their mapping";
    // A second map on the same key reads back what was stored, which proves that Unlearn saved its
    // change and did not only alter the live map.
    MIDIMap saved(kTestKeyPath, kNumTestParams);
    saved.load();
    EXPECT_EQ(saved.parameterFor(20), -1);
    EXPECT_EQ(saved.parameterFor(7), -1);
    EXPECT_EQ(saved.parameterFor(74), kSemitone);
}

TEST_F(QorEdLearn, LearnArmsTheParameterAndCollectsEveryLearnableViewOfIt) {
    // The first click only reads the menu of an unmapped, unarmed parameter; the second, with an
    // answer scripted, picks its single entry.
    ASSERT_EQ(rightClick(semitone), 1);
    EXPECT_EQ(lastMenu(), std::vector<std::string>{"Learn MIDI CC..."});
    popups.answer({0});
    ASSERT_EQ(rightClick(semitone), 1);
    TestEditor& ed = *product.editor;
    EXPECT_EQ(testMidiMap()->learnTarget(), kSemitone);
    EXPECT_EQ(ed.learnArmedTag, kSemitone);
    // The views are listed in the order they were added to the frame. The label is found although
    // it is wrapped, and Coarse's button is left out.
    EXPECT_EQ(QorEdPeer::learning(ed), (std::vector<nCanMIDILearn*>{semitone, semitone2, label}));
}

TEST_F(QorEdLearn, WhileArmedTheArmedControlsOfferCancelAndOthersTheirOwnEntries) {
    TestEditor& ed = *product.editor;
    popups.answer({0});
    ASSERT_EQ(rightClick(semitone), 1);
    // Switches the highlight on by hand. Without it the later checks that the Semitone views went
    // dark would pass even if nothing cleared them.
    ed.setLearnState(true);  // the blink is on

    // The click lands on the other Semitone button: Cancel is offered by parameter, not just on
    // the view that started the learn.
    ASSERT_EQ(rightClick(semitone2), 1);
    EXPECT_EQ(lastMenu(), std::vector<std::string>{"Cancel MIDI Learn"});
    ASSERT_EQ(rightClick(coarse), 1);
    EXPECT_EQ(lastMenu(), std::vector<std::string>{"Learn MIDI CC..."});

    // Starting a learn there stops the earlier one's blinking first.
    popups.answer({0});
    ASSERT_EQ(rightClick(coarse), 1);
    EXPECT_FALSE(semitone->getMIDILearn());
    EXPECT_FALSE(semitone2->getMIDILearn());
    EXPECT_FALSE(label->getMIDILearn());
    EXPECT_EQ(testMidiMap()->learnTarget(), kCoarse);
    EXPECT_EQ(ed.learnArmedTag, kCoarse);
    EXPECT_EQ(QorEdPeer::learning(ed), std::vector<nCanMIDILearn*>{coarse});

    // Cancel disarms and leaves only the marks of mapped parameters.
    mapControllers({{30, kSemitone}});
    // Armed again after the load, so the next menu surely sees Coarse as the target and offers
    // Cancel at index 0.
    testMidiMap()->setLearnTarget(kCoarse);
    popups.answer({0});
    ASSERT_EQ(rightClick(coarse), 1);
    EXPECT_EQ(lastMenu(), std::vector<std::string>{"Cancel MIDI Learn"});
    EXPECT_FALSE(testMidiMap()->isLearnArmed());
    EXPECT_EQ(ed.learnArmedTag, -1);
    EXPECT_TRUE(QorEdPeer::learning(ed).empty());
    EXPECT_FALSE(coarse->getMIDILearn());
    // Semitone is lit because controller 30 now maps to it, not because of its earlier learn;
    // Coarse has no mapping and stays dark.
    EXPECT_TRUE(semitone->getMIDILearn());
}

TEST_F(QorEdLearn, RelearnArmsAMappedParameterAgain) {
    mapControllers({{74, kSemitone}});
    // A mapped parameter has Relearn at index 2, not at index 0 where an unmapped one has Learn.
    popups.answer({2});
    ASSERT_EQ(rightClick(semitone), 1);
    EXPECT_EQ(testMidiMap()->learnTarget(), kSemitone);
    EXPECT_EQ(product.editor->learnArmedTag, kSemitone);
    ASSERT_TRUE(testMidiMap()->learn(20));
    EXPECT_EQ(testMidiMap()->findController(kSemitone), 20);
    EXPECT_EQ(testMidiMap()->parameterFor(74), -1) << "the parameter's old controller goes";
}

// The editor must tell its own learn from a foreign one, because the map has a single target for
// the whole process. After the reopen the target is set on the map directly, so the editor never
// armed it and close() has to leave it.
TEST_F(QorEdLearn, ClosingDisarmsOnlyTheLearnThisEditorArmed) {
    popups.answer({0});
    ASSERT_EQ(rightClick(semitone), 1);
    product.editor->close();
    EXPECT_FALSE(testMidiMap()->isLearnArmed());
    EXPECT_EQ(product.editor->learnArmedTag, -1);

    ASSERT_TRUE(product.editor->open(nullptr));
    testMidiMap()->setLearnTarget(kLevel);  // armed by another instance's editor
    product.editor->close();
    EXPECT_EQ(testMidiMap()->learnTarget(), kLevel);
}

TEST(QorEdLearnWithoutMap, AProductWithoutAMapHasNoLearnMenu) {
    QorEdProduct description = testProductDescription();
    // Cleared before the product is built, since the description is handed over in its
    // constructor.
    description.midiMap = nullptr;
    SchemaProduct product(description);
    ScriptedPopupMenu popups;
    // Takes the host away even when a failed ASSERT leaves the test early. It is declared after
    // popups and so is destroyed before it.
    struct HostGuard {
        explicit HostGuard(PopupMenuHost* host) { setPopupMenuHost(host); }
        ~HostGuard() { setPopupMenuHost(nullptr); }
    } guard(&popups);
    LearnButton* button = nullptr;
    product.editor->buildViews = [&](TestEditor& ed, CFrame& frame) {
        button = new LearnButton(CRect(0, 0, 10, 10), &ed, kSemitone);
        frame.addView(button);
    };
    ASSERT_TRUE(product.editor->open(nullptr));
    product.idleCycle();
    EXPECT_EQ(product.editor->controlModifierClicked(button, kRButton), 0);
    EXPECT_TRUE(popups.shown().empty());
    // The mark is set by hand; with no map there can be no mapping, so the refresh has to clear
    // it.
    button->setMIDILearn(true);
    product.editor->refreshLearnMarks();
    EXPECT_FALSE(button->getMIDILearn());
}

}  // namespace
}  // namespace qoredtest
