// The MIDI port menu over the scripted port system: the list it builds and the tick, choosing a
// port by name, names the port layer cannot read, the upper-cased shortened text, a rebuild that
// is asked for again from inside itself, and the setup-page row that never deletes the menu.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "WidgetRig.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/PopupMenu.h"
#include "support/FakeMidiPorts.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/MidiPortSelectControl.h"
#include "widgets/MidiPortSelectMenu.h"

using testsupport::FakeMidiSystem;
using widgettest::RecordingListener;
using widgettest::WidgetRig;

namespace {

const TrueTypeFont* montserrat() {
    return getTrueTypeFont("Montserrat-Bold");
}

// The entries as "title" with "*" after a ticked one and "-" for a separator.
std::vector<std::string> listing(const COptionMenu& menu) {
    std::vector<std::string> out;
    for (int i = 0; i < menu.getNbEntries(); ++i) {
        const CMenuItem* item = menu.getEntry(i);
        out.push_back(item->isSeparator() ? "-"
                                          : item->getTitle() + (item->isChecked() ? "*" : ""));
    }
    return out;
}

struct PortMenuFixture : ::testing::Test {
    FakeMidiSystem system;
    std::unique_ptr<platform::MidiIn> in = system.createIn();
    std::string inUse = "HOST";
    RecordingListener listener;

    std::unique_ptr<MidiPortSelectMenu> make(platform::MidiPort* ports, float width = 300) {
        return std::make_unique<MidiPortSelectMenu>(
            CRect(0, 0, width, 20), &listener, 11, montserrat(), ports, [this] { return inUse; },
            "HOST");
    }
};

TEST_F(PortMenuFixture, ListsTheFirstEntryASeparatorAndThePortsTickingThePortInUse) {
    // The ticked entry is the chosen one (the first entry when the port in use is not listed).
    struct Case {
        std::vector<std::string> ports;
        std::string inUse;
        std::vector<std::string> expected;
        float chosen;
        std::string shown;
    };
    const Case cases[] = {
        {{"synth:out", "Desk", "other"},
         "Desk",
         {"HOST", "-", "synth:out", "Desk*", "other"},
         3,
         "DESK"},
        {{"synth:out", "Desk"}, "HOST", {"HOST*", "-", "synth:out", "Desk"}, 0, "HOST"},
        {{"synth:out", "Desk"}, "gone", {"HOST", "-", "synth:out", "Desk"}, 0, "HOST"},
        {{"A", "A"}, "A", {"HOST", "-", "A*", "A"}, 2, "A"},  // one tick only
        {{"HOST", "B"}, "HOST", {"HOST*", "-", "HOST", "B"}, 0, "HOST"},  // the first entry keeps it
        {{"-", "B"}, "B", {"HOST", "-", "-", "B*"}, 3, "B"},  // a port named "-" is a port
        {{}, "HOST", {"HOST*"}, 0, "HOST"},                   // no ports: no separator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inUse);
        system.setSources(c.ports);
        inUse = c.inUse;
        auto menu = make(in.get());
        EXPECT_EQ(listing(*menu), c.expected);
        if (c.ports.size() > 1 && c.ports[0] == "-") {
            EXPECT_FALSE(menu->getEntry(2)->isSeparator());
        }
        EXPECT_EQ(menu->getValue(), c.chosen);
        EXPECT_EQ(menu->getPendingText(), c.shown);
    }
    auto none = make(nullptr);
    EXPECT_EQ(listing(*none), std::vector<std::string>{"HOST*"});
}

// Made to list its ports later, a menu asks its port object nothing until a rebuild (the pop-up,
// a choice): a port object may make its system's port only when first listed.
TEST_F(PortMenuFixture, AMenuThatListsLaterAsksForNoPortUntilItsFirstRebuild) {
    system.setSources({"Desk"});
    auto menu = std::make_unique<MidiPortSelectMenu>(
        CRect(0, 0, 300, 20), &listener, 11, montserrat(), in.get(), [this] { return inUse; },
        "HOST", false);
    EXPECT_EQ(listing(*menu), std::vector<std::string>{"HOST*"});
    EXPECT_EQ(menu->getPendingText(), "HOST");
    EXPECT_EQ(system.listings(), 0);
    EXPECT_TRUE(menu->rebuildPortList());
    EXPECT_EQ(listing(*menu), (std::vector<std::string>{"HOST*", "-", "Desk"}));
    EXPECT_EQ(system.listings(), 1);
}

// The ports this process has open itself are left out (a list of them alone holds no
// separator), and each entry keeps the place of its port in the port object's list; the port in
// use under an own port's name is not listed and so not ticked, nor found by name.
TEST_F(PortMenuFixture, OwnPortsAreLeftOutAndEachEntryKeepsItsPortsPlace) {
    struct Case {
        std::vector<std::string> ports;
        std::set<std::string> own;
        std::string inUse;
        std::vector<std::string> expected;
        std::vector<std::int32_t> places;  // portIndexOf of each entry
    };
    const Case cases[] = {
        {{"own:a", "Desk", "own-01:a", "Synth"},
         {"own:a", "own-01:a"},
         "Synth",
         {"HOST", "-", "Desk", "Synth*"},
         {-1, -1, 1, 3}},
        {{"Desk", "own:a"}, {"own:a"}, "own:a", {"HOST", "-", "Desk"}, {-1, -1, 0}},
        {{"own:a", "own:b"}, {"own:a", "own:b"}, "HOST", {"HOST*"}, {-1}},
        {{"Desk", "Synth"}, {}, "HOST", {"HOST*", "-", "Desk", "Synth"}, {-1, -1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.ports));
        system.setSources(c.ports);
        system.setOwnPorts(c.own);
        inUse = c.inUse;
        auto menu = make(in.get());
        EXPECT_EQ(listing(*menu), c.expected);
        std::vector<std::int32_t> places;
        for (std::int32_t i = 0; i < menu->getNbEntries(); ++i)
            places.push_back(menu->portIndexOf(i));
        EXPECT_EQ(places, c.places);
        EXPECT_EQ(menu->portIndexOf(menu->getNbEntries()), -1);
        EXPECT_EQ(menu->portIndexOf(-1), -1);
        for (const std::string& own : c.own) {
            EXPECT_TRUE(menu->selectPort(own));
            EXPECT_EQ(menu->getValue(), 0.0f) << own;
        }
    }
}

TEST_F(PortMenuFixture, SelectPortChoosesTheFirstPortOfThatExactNameElseTheFirstEntry) {
    struct Case {
        std::string name;
        float expected;
        std::string shown;
    };
    const Case cases[] = {
        {"Desk", 3, "DESK"},    {"desk", 0, "HOST"},  // exact, case-sensitive
        {"nowhere", 0, "HOST"},                       // unknown name: the host's own MIDI
        {"HOST", 2, "HOST"},  // the port called like the first entry, not the entry
        {"-", 0, "HOST"},     // the separator is never matched
        {"Dup", 4, "DUP"},
    };
    system.setSources({"HOST", "Desk", "Dup", "Dup"});
    auto menu = make(in.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener.changes.clear();
        EXPECT_TRUE(menu->selectPort(c.name));
        EXPECT_EQ(menu->getValue(), c.expected);
        ASSERT_EQ(listener.changes.size(), 1u);
        EXPECT_EQ(listener.changes[0].tag, 11);
        EXPECT_EQ(listener.changes[0].value, c.expected);
        EXPECT_EQ(menu->getPendingText(), c.shown);
    }
    // The list is read again each time: a port that came meanwhile is found.
    system.setSources({"New"});
    EXPECT_TRUE(menu->selectPort("New"));
    EXPECT_EQ(menu->getValue(), 2.0f);
}

// A port object whose list loses its last port between the count and the names, as when a
// device is unplugged during a rebuild: the port layer answers an empty name and reports why.
class VanishingPort : public platform::MidiPort {
public:
    VanishingPort(FakeMidiSystem& system, platform::MidiPort& port)
        : system_(system), port_(port) {}
    unsigned getPortCount() override {
        const unsigned n = port_.getPortCount();
        system_.setSources({"first"});
        return n;
    }
    std::string getPortName(unsigned index) override { return port_.getPortName(index); }
    bool openPort(unsigned i, const std::string& n, const std::string& e) override {
        return port_.openPort(i, n, e);
    }
    void closePort() override { port_.closePort(); }
    bool isPortOpen() const override { return port_.isPortOpen(); }
    void setErrorCallback(platform::MidiErrorCallback c, void* u) override {
        port_.setErrorCallback(c, u);
    }

private:
    FakeMidiSystem& system_;
    platform::MidiPort& port_;
};

TEST_F(PortMenuFixture, APortWhoseNameCannotBeReadIsListedAsUnknown) {
    std::vector<std::string> errors;
    in->setErrorCallback(
        [](platform::MidiErrorType, const std::string& text, void* user) {
            static_cast<std::vector<std::string>*>(user)->push_back(text);
        },
        &errors);
    system.setSources({"first", "second"});
    VanishingPort ports(system, *in);
    auto menu = make(&ports);
    EXPECT_EQ(listing(*menu), (std::vector<std::string>{"HOST*", "-", "first", "<unknown>"}));
    EXPECT_EQ(errors.size(), 1u) << "the port layer said why";
}

TEST(PortMenuText, TheTitleIsUpperCasedAndShortenedToTheWidth) {
    WidgetRig rig;
    FakeMidiSystem system;
    auto in = system.createIn();
    system.setSources({"Keystation mini 32 MIDI 1", "usb"});
    MidiPortSelectMenu* narrow = nullptr;
    MidiPortSelectMenu* wide = nullptr;
    MidiPortSelectMenu* zero = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
        for (auto [menu, width] : {std::pair{&narrow, 80.0f}, {&wide, 400.0f}, {&zero, 0.0f}}) {
            *menu = new MidiPortSelectMenu(
                CRect(0, 0, width, 20), nullptr, 1, montserrat(), in.get(),
                [] { return std::string("usb"); }, "HOST");
            frame.addView(*menu);
        }
    }));
    for (MidiPortSelectMenu* menu : {narrow, wide, zero})
        menu->selectPort("Keystation mini 32 MIDI 1");
    rig.picture();
    const std::string full = "KEYSTATION MINI 32 MIDI 1";
    EXPECT_EQ(wide->getShownText(), full);
    EXPECT_FALSE(wide->isShortened());
    EXPECT_EQ(zero->getPendingText(), full) << "a view without width shows the whole title";
    const std::string cut = narrow->getShownText();
    EXPECT_TRUE(narrow->isShortened());
    EXPECT_TRUE(narrow->hasMouseoverTooltip());
    ASSERT_GT(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "\xE2\x80\xA6");
    EXPECT_EQ(full.compare(0, cut.size() - 3, cut, 0, cut.size() - 3), 0);
    float w = 0;
    measureText(montserrat(), standardTextSize.load(), cut.c_str(), &w, nullptr);
    EXPECT_LE(w, 80.0f);
    EXPECT_EQ(narrow->getPendingText(), "") << "the draw took the text";
}

TEST_F(PortMenuFixture, SelectPortFromInsideARebuildAnswersFalseAndChangesNothing) {
    ScriptedPopupMenu popups;
    setPopupMenuHost(&popups);
    system.setSources({"Desk", "Other"});
    CFrame frame(CRect(0, 0, 400, 100), nullptr, nullptr);
    std::vector<bool> innerAnswers;
    std::vector<std::string> listedDuringInner;
    MidiPortSelectMenu* target = nullptr;
    // The port in use is read during the rebuild; the reader asks for another port and for
    // the pop-up.
    auto* menu = new MidiPortSelectMenu(
        CRect(0, 0, 300, 20), &listener, 12, montserrat(), in.get(),
        [&]() -> std::string {
            if (target) {
                innerAnswers.push_back(target->selectPort("Other"));
                target->takeFocus();
                listedDuringInner = listing(*target);
            }
            return "Desk";
        },
        "HOST");
    frame.addView(menu);
    listener.changes.clear();
    target = menu;
    EXPECT_TRUE(menu->selectPort("Desk"));
    EXPECT_EQ(innerAnswers, std::vector<bool>{false});
    EXPECT_TRUE(popups.shown().empty()) << "no pop-up over a half-built list";
    EXPECT_TRUE(listedDuringInner.empty()) << "the inner calls left the emptied list alone";
    EXPECT_EQ(listing(*menu), (std::vector<std::string>{"HOST", "-", "Desk*", "Other"}));
    EXPECT_EQ(menu->getValue(), 2.0f);
    ASSERT_EQ(listener.changes.size(), 1u) << "only the outer choice was reported";
    EXPECT_EQ(listener.changes[0].value, 2.0f);
    // Once the rebuild is over the menu answers again.
    target = nullptr;
    EXPECT_TRUE(menu->selectPort("Other"));
    EXPECT_EQ(menu->getValue(), 3.0f);
    setPopupMenuHost(nullptr);
}

TEST_F(PortMenuFixture, OpeningThePopupListsThePortsAsTheyAreNow) {
    ScriptedPopupMenu popups;
    setPopupMenuHost(&popups);
    system.setSources({"Desk"});
    inUse = "Desk";
    CFrame frame(CRect(0, 0, 400, 100), nullptr, nullptr);
    MidiPortSelectMenu* menu = make(in.get()).release();
    frame.addView(menu);
    system.setSources({"Late", "Desk"});
    popups.answer({2});
    menu->takeFocus();
    ASSERT_EQ(popups.shown().size(), 1u);
    const auto& shown = popups.shown()[0].entries;
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[2].title, "Late");
    EXPECT_TRUE(shown[3].checked);
    EXPECT_EQ(menu->getValue(), 2.0f);
    EXPECT_EQ(menu->getPendingText(), "LATE");
    ASSERT_FALSE(listener.changes.empty());
    EXPECT_EQ(listener.changes.back().value, 2.0f);
    setPopupMenuHost(nullptr);
}

// The port in use went back to the first entry and the list changed since the last rebuild (the
// port was unplugged): a click lists the ports as they are before the pop-up opens, and the
// pop-up ticks the port in use only, as the chosen entry is it too; so does a rebuild.
TEST_F(PortMenuFixture, AClickListsThePortsAsTheyAreNowAndTicksThePortInUseOnly) {
    ScriptedPopupMenu popups;
    setPopupMenuHost(&popups);
    system.setSources({"Desk"});
    CFrame frame(CRect(0, 0, 400, 100), nullptr, nullptr);
    MidiPortSelectMenu* menu = make(in.get()).release();
    frame.addView(menu);
    inUse = "Desk";
    ASSERT_TRUE(menu->selectPort("Desk"));
    ASSERT_EQ(menu->getValue(), 2.0f);

    inUse = "HOST";
    system.setSources({"Late"});
    popups.cancelNext();
    CPoint where(5, 5);
    menu->onMouseDown(where, kLButton);
    ASSERT_EQ(popups.shown().size(), 1u);
    std::vector<std::string> shown;
    for (const PopupEntry& entry : popups.shown()[0].entries)
        shown.push_back(entry.title + (entry.checked ? "*" : ""));
    EXPECT_EQ(shown, (std::vector<std::string>{"HOST*", "-", "Late"}));
    EXPECT_EQ(menu->getValue(), 0.0f);
    EXPECT_EQ(menu->getPendingText(), "HOST");

    inUse = "Late";
    ASSERT_TRUE(menu->rebuildPortList());
    EXPECT_EQ(menu->getValue(), 2.0f);
    EXPECT_EQ(listing(*menu), (std::vector<std::string>{"HOST", "-", "Late*"}));
    EXPECT_EQ(menu->getPendingText(), "LATE");
    // A click the menu does not take (a disabled menu's) lists nothing and opens nothing.
    menu->setDisabled(true);
    system.setSources({});
    menu->onMouseDown(where, kLButton);
    EXPECT_EQ(popups.shown().size(), 1u);
    EXPECT_EQ(listing(*menu), (std::vector<std::string>{"HOST", "-", "Late*"}));
    setPopupMenuHost(nullptr);
}

// ---- the setup-page row ---------------------------------------------------------------------

TEST(PortMenuRow, PlacesCaptionAndMenuAndLetsGoOfTheMenuWhenRemoved) {
    WidgetRig rig;
    FakeMidiSystem system;
    auto in = system.createIn();
    system.setSources({"Desk"});
    auto menu = std::make_unique<MidiPortSelectMenu>(
        CRect(), nullptr, 1, montserrat(), in.get(), [] { return std::string("Desk"); }, "HOST");
    MidiPortSelectControl* row = nullptr;
    MidiPortSelectControl* unnamed = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor& editor, CFrame& frame) {
        row = new MidiPortSelectControl(CRect(10, 10, 310, 30), nullptr, 4, &frame, &editor,
                                        montserrat(), "Sysex In", 120, menu.get());
        unnamed = new MidiPortSelectControl(CRect(10, 40, 210, 60), nullptr, qoredtest::kSwitch,
                                            &frame, &editor, montserrat(), nullptr, 0, nullptr);
        frame.addView(row);
        frame.addView(unnamed);
    }));
    EXPECT_EQ(row->getCaption()->getText(), "Sysex In  :");
    EXPECT_EQ(row->getCaption()->getViewSize(), CRect(0, 0, 120, 20));
    EXPECT_EQ(row->getCaption()->getAlignment(), 2);
    EXPECT_EQ(row->getCaption()->getColour(), 0xFF808080u);
    EXPECT_EQ(menu->getViewSize(), CRect(126, 0, 300, 20));
    EXPECT_TRUE(row->isChild(menu.get()));
    EXPECT_EQ(menu->getFrame(), &rig.frame());
    // No caption given: the parameter's name upper-cased; colon at half the width.
    char name[64] = {};
    rig.editor().getParameterName(qoredtest::kSwitch, name, sizeof name);
    std::string upper = name;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(unnamed->getCaption()->getText(), upper + "  :");
    EXPECT_EQ(unnamed->getCaption()->getViewSize(), CRect(0, 0, 100, 20));
    EXPECT_EQ(unnamed->menuRect(), CRect(106, 0, 200, 20));
    // A second menu is refused once the row has one.
    MidiPortSelectMenu other(CRect(), nullptr, 2, montserrat(), nullptr, {}, "HOST");
    row->setMenu(&other);
    EXPECT_EQ(row->getMenu(), menu.get());
    EXPECT_FALSE(row->isChild(&other));

    // The row leaves the page (and is deleted): the menu lives on, free for the next row.
    rig.frame().removeView(row);
    EXPECT_EQ(menu->getParentView(), nullptr);
    EXPECT_EQ(menu->getFrame(), nullptr);
    EXPECT_EQ(menu->getViewSize(), CRect());
    EXPECT_TRUE(menu->selectPort("Desk"));
    unnamed->setMenu(menu.get());
    EXPECT_TRUE(unnamed->isChild(menu.get()));
    EXPECT_EQ(menu->getViewSize(), CRect(106, 0, 200, 20));
    rig.picture();

    // Taken off and put back: the menu comes back with it.
    rig.frame().removeView(unnamed, false);
    EXPECT_FALSE(unnamed->isChild(menu.get()));
    rig.frame().addView(unnamed);
    EXPECT_TRUE(unnamed->isChild(menu.get()));
    rig.editor().close();  // the frame deletes the row, never the menu
    EXPECT_EQ(menu->getParentView(), nullptr);
    EXPECT_EQ(listing(*menu).size(), 3u);
}

}  // namespace
