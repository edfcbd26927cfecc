// The MIDI port menu over the real port layer on the test JACK server, with a test peer whose
// ports come and go: the list follows the port layer's, the port in use is ticked, names choose
// ports, and the shown text is upper-cased and shortened.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "WidgetRig.h"
#include "editor/TrueTypeFont.h"
#include "platform/MidiPorts.h"
#include "support/JackMidiPeer.h"
#include "widgets/MidiPortSelectMenu.h"

using testsupport::JackMidiPeer;
using widgettest::RecordingListener;

namespace {

// Entries are searched from the top and the first equal title wins, so a port that shares the
// first entry's title gives 0; -1 means no such title.
int indexOf(const COptionMenu& menu, const std::string& title) {
    for (int i = 0; i < menu.getNbEntries(); ++i)
        if (menu.getEntry(i)->getTitle() == title) return i;
    return -1;
}

// Returning all ticked places, not the first, lets one comparison with a one-element list also
// prove that no other entry is ticked.
std::vector<int> ticked(const COptionMenu& menu) {
    std::vector<int> out;
    for (int i = 0; i < menu.getNbEntries(); ++i)
        if (menu.isCheckEntry(i)) out.push_back(i);
    return out;
}

class JackPortMenu : public ::testing::Test {
protected:
    // A skip or a failed assertion here leaves SetUp early, and gtest then does not run the test
    // body, so the tests use peer and in without null checks.
    void SetUp() override {
        std::string why;
        if (!JackMidiPeer::serverRunning(&why)) GTEST_SKIP() << why;
        // The tests find the peer by its full port name, so that name must belong to no other
        // client on the server.
        peer = std::make_unique<JackMidiPeer>(JackMidiPeer::uniqueName("qvmenu"));
        ASSERT_TRUE(peer->ok()) << peer->error();
        in = platform::createMidiIn(platform::MidiBackend::Jack, "qvmenutest");
        ASSERT_TRUE(in);
    }

    // The menu lists its ports while being built, so inUse must be set before this call for the
    // first list to carry the tick. The reader captures the fixture and sees later changes of
    // inUse at the next rebuild.
    std::unique_ptr<MidiPortSelectMenu> make(const std::string& first, float width = 600) {
        return std::make_unique<MidiPortSelectMenu>(
            CRect(0, 0, width, 20), &listener, 11, getTrueTypeFont("Montserrat-Bold"), in.get(),
            [this] { return inUse; }, first);
    }

    widgettest::WidgetRig rig;  // the fonts
    std::unique_ptr<JackMidiPeer> peer;
    std::unique_ptr<platform::MidiIn> in;
    std::string inUse;
    RecordingListener listener;
};

TEST_F(JackPortMenu, ListsThePortLayersPortsInOrderAndTicksThePortInUse) {
    inUse = peer->outPort();
    auto menu = make("HOST");
    std::vector<std::string> expected{"HOST", "-"};
    // The expected list is read from the port layer, as the server may carry other clients' ports.
    // It matches the menu's only while this process has no port of its own open.
    for (unsigned i = 0; i < in->getPortCount(); ++i) expected.push_back(in->getPortName(i));
    std::vector<std::string> listed;
    for (int i = 0; i < menu->getNbEntries(); ++i) listed.push_back(menu->getEntry(i)->getTitle());
    EXPECT_EQ(listed, expected);
    const int at = indexOf(*menu, peer->outPort());
    // Entry 0 is the first entry and entry 1 the separator, so 2 is the lowest place a port can
    // have.
    ASSERT_GE(at, 2);
    EXPECT_EQ(ticked(*menu), std::vector<int>{at});

    // Choosing by name: the peer's port, then a name nobody has.
    EXPECT_TRUE(menu->selectPort(peer->outPort()));
    EXPECT_EQ(menu->getValue(), float(at));
    // An unknown name still answers true: the menu falls back to entry 0 and reports that as a
    // choice.
    EXPECT_TRUE(menu->selectPort("qvmenu-nobody:out"));
    EXPECT_EQ(menu->getValue(), 0.0f);
    EXPECT_EQ(menu->getPendingText(), "HOST");
    // The listener was not cleared after construction, so two changes mean one for each selectPort
    // and none from building the menu.
    ASSERT_EQ(listener.changes.size(), 2u);

    // The peer leaves: the next rebuild no longer lists it, and a list without ports holds the
    // first entry alone.
    peer->disappear();
    EXPECT_TRUE(menu->rebuildPortList());
    EXPECT_EQ(indexOf(*menu, peer->outPort()), -1);
    // Other clients may still have ports on the server, so the single-entry check applies only
    // when the port layer lists none.
    if (in->getPortCount() == 0) {
        EXPECT_EQ(menu->getNbEntries(), 1);
    }
}

// Two instances' inputs of this process under the same client name (the server renames the
// second) have their ports open: an output's menu leaves both out and lists the peer's input, at
// its place in the output's list.
TEST_F(JackPortMenu, AnOutputsMenuLeavesOutTheInputsThisProcessHasOpen) {
    const std::string client = JackMidiPeer::uniqueName("qvmenuown");
    std::string why;
    auto first = platform::createMidiIn(platform::MidiBackend::Jack, client, {}, &why);
    auto second = platform::createMidiIn(platform::MidiBackend::Jack, client, {}, &why);
    auto out = platform::createMidiOut(platform::MidiBackend::Jack,
                                       JackMidiPeer::uniqueName("qvmenuout"), &why);
    ASSERT_TRUE(first && second && out) << why;
    for (platform::MidiIn* input : {first.get(), second.get()}) {
        // openPort takes a place in that input's own list, so the peer is looked up for each input
        // anew.
        const std::vector<std::string> sources = input->getPortNames();
        const auto at = std::find(sources.begin(), sources.end(), peer->outPort());
        ASSERT_NE(at, sources.end());
        ASSERT_TRUE(input->openPort(static_cast<unsigned>(at - sources.begin()), "Sysex In",
                                    peer->outPort()));
    }
    std::vector<std::string> own;
    // rfind with position 0 matches only at the start of the name, which finds the renamed second
    // client as well.
    for (const std::string& name : out->getPortNames())
        if (name.rfind(client, 0) == 0) own.push_back(name);
    // Both ports are in the output's own list, so their absence from the menu below is the menu's
    // doing. The count also guards own[1].
    ASSERT_EQ(own.size(), 2u) << testing::PrintToString(own);

    auto menu = std::make_unique<MidiPortSelectMenu>(
        CRect(0, 0, 600, 20), &listener, 11, getTrueTypeFont("Montserrat-Bold"), out.get(),
        [] { return std::string("HOST"); }, "HOST");
    for (const std::string& name : own) EXPECT_EQ(indexOf(*menu, name), -1) << name;
    const int at = indexOf(*menu, peer->inPort());
    ASSERT_GE(at, 2);
    const std::vector<std::string> destinations = out->getPortNames();
    // A port's place is not simply its entry minus 2: with own ports at places 0 and 2 and the
    // peer at 1, the peer's entry 2 maps to place 1.
    ASSERT_LT(menu->portIndexOf(at), static_cast<std::int32_t>(destinations.size()));
    EXPECT_EQ(destinations[static_cast<std::size_t>(menu->portIndexOf(at))], peer->inPort());
    EXPECT_TRUE(menu->selectPort(own[1]));
    EXPECT_EQ(menu->getValue(), 0.0f) << "an own port is not found by name";
}

TEST_F(JackPortMenu, APortNamedLikeTheFirstEntryIsChosenAsThePortNotTheEntry) {
    inUse = peer->outPort();
    auto menu = make(peer->outPort());
    const int at = indexOf(*menu, peer->outPort());
    // The title search stops at the first entry; the port of the same title stands further down.
    EXPECT_EQ(at, 0);
    EXPECT_EQ(ticked(*menu), std::vector<int>{0}) << "the first entry keeps the only tick";
    EXPECT_TRUE(menu->selectPort(peer->outPort()));
    // Both entries carry the same title, so only a value of 2 or more shows that the port was
    // chosen.
    EXPECT_GE(menu->getValue(), 2.0f);
    EXPECT_EQ(menu->getEntry(int(menu->getValue()))->getTitle(), peer->outPort());
}

TEST_F(JackPortMenu, TheShownNameIsUpperCasedAndShortened) {
    auto menu = make("HOST", 60);
    ASSERT_TRUE(menu->selectPort(peer->outPort()));
    std::string upper = peer->outPort();
    // toupper is undefined for negative values, hence the cast before each call.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    const std::string shown = menu->getPendingText();
    // The ellipsis is three bytes in UTF-8; a shorter text would make size() - 3 wrap around in
    // the next line.
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
    EXPECT_EQ(upper.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0) << shown;
    EXPECT_TRUE(menu->isShortened());
}

TEST_F(JackPortMenu, SelectPortDuringARebuildAnswersFalse) {
    // Null while the menu is being built, because the constructor's own rebuild already calls the
    // reader.
    MidiPortSelectMenu* target = nullptr;
    std::vector<bool> inner;
    auto menu = std::make_unique<MidiPortSelectMenu>(
        CRect(0, 0, 600, 20), &listener, 11, getTrueTypeFont("Montserrat-Bold"), in.get(),
        [&]() -> std::string {
            if (target) inner.push_back(target->selectPort("HOST"));
            return peer->outPort();
        },
        "HOST");
    target = menu.get();
    listener.changes.clear();
    EXPECT_TRUE(menu->selectPort(peer->outPort()));
    // One false answer: the reader ran once in the outer rebuild and its nested choice was
    // refused.
    EXPECT_EQ(inner, std::vector<bool>{false});
    const int at = indexOf(*menu, peer->outPort());
    EXPECT_EQ(menu->getValue(), float(at));
    EXPECT_EQ(ticked(*menu), std::vector<int>{at});
    // The refused inner call reports nothing, so the single change is the outer choice.
    EXPECT_EQ(listener.changes.size(), 1u);
}

}  // namespace
