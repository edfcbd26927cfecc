// The port menus of an editor with no product behind it: what the menu lists, which entry a
// name selects, what the model is asked to open and when the menu refuses.

#include "support/HeadlessEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FakeMidiPorts.h"

namespace {

struct Opened {
    std::int32_t index;
    std::string name;
    bool input;
    bool operator==(const Opened&) const = default;
};

class HeadlessEditorTest : public ::testing::Test {
protected:
    HeadlessEditorTest() {
        midi.setSources({"Synth Out"});
        midi.setDestinations({"Other", "Synth In"});
    }

    testsupport::FakeMidiSystem midi;
    std::unique_ptr<platform::MidiIn> in = midi.createIn();
    std::unique_ptr<platform::MidiOut> out = midi.createOut();
    std::vector<Opened> opened;
    // The model's part: the port object of the direction opens the port (or closes for -1).
    HeadlessEditor editor{nullptr, in.get(), out.get(),
                          [this](std::int32_t index, const char* name, bool input) {
                              opened.push_back({index, name, input});
                              platform::MidiPort& port =
                                  input ? static_cast<platform::MidiPort&>(*in) : *out;
                              if (index < 0)
                                  port.closePort();
                              else
                                  port.openPort(static_cast<unsigned>(index), name, name);
                          }};
};

TEST_F(HeadlessEditorTest, ANameSelectsItsEntryAndAnythingElseTheHost) {
    EXPECT_EQ(editor.midiPortName(false), "HOST");
    EXPECT_TRUE(editor.selectMidiPortMenu(false, "Synth In"));
    EXPECT_EQ(editor.midiPortName(false), "Synth In");
    EXPECT_TRUE(editor.selectMidiPortMenu(true, "Synth Out"));
    EXPECT_EQ(editor.midiPortName(true), "Synth Out");
    EXPECT_TRUE(editor.selectMidiPortMenu(false, "Gone"));
    EXPECT_EQ(editor.midiPortName(false), "HOST");
    EXPECT_TRUE(editor.selectMidiPortMenu(true, nullptr));
    EXPECT_EQ(
        opened,
        (std::vector<Opened>{
            {1, "Synth In", false}, {0, "Synth Out", true}, {-1, "", false}, {-1, "", true}}));
}

// A port that does not open (the output is held elsewhere) leaves the name on the host: the
// editor names what the model holds.
TEST_F(HeadlessEditorTest, APortThatDoesNotOpenLeavesTheNameOnTheHost) {
    EXPECT_TRUE(editor.selectMidiPortMenu(false, "Synth In"));
    ASSERT_TRUE(out->isPortOpen());
    midi.holdDestination("Other");
    EXPECT_TRUE(editor.selectMidiPortMenu(false, "Other"));
    EXPECT_EQ(opened.back(), (Opened{0, "Other", false}));
    EXPECT_FALSE(out->isPortOpen());
    EXPECT_EQ(editor.midiPortName(false), "HOST");
    EXPECT_EQ(midi.openCount("Synth In"), 0) << "the port it held was let go for the new one";
}

TEST_F(HeadlessEditorTest, AMenuThatIsMissingOrRebuildingRefusesAndOpensNothing) {
    editor.setMidiPortMenusAttached(false);
    EXPECT_FALSE(editor.selectMidiPortMenu(false, "Synth In"));
    editor.setMidiPortMenusAttached(true);
    editor.portMenuRebuilding[1].testAndSet();
    EXPECT_FALSE(editor.selectMidiPortMenu(false, "Synth In"));
    EXPECT_TRUE(editor.selectMidiPortMenu(true, "Synth Out")) << "the other direction's menu";
    EXPECT_EQ(opened, (std::vector<Opened>{{0, "Synth Out", true}}));
    EXPECT_EQ(editor.midiPortName(false), "HOST");
}

TEST(HeadlessEditor, WithoutPortObjectsOnlyTheHostIsListed) {
    std::vector<std::int32_t> indices;
    HeadlessEditor editor(nullptr, nullptr, nullptr,
                          [&](std::int32_t index, const char*, bool) { indices.push_back(index); });
    EXPECT_TRUE(editor.selectMidiPortMenu(false, "Synth In"));
    EXPECT_EQ(indices, std::vector<std::int32_t>{-1});
    ERect* rect = nullptr;
    EXPECT_FALSE(editor.getRect(&rect)) << "a headless editor asks for no room";
}

}  // namespace
