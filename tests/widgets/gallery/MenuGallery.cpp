// The option menus and the MIDI port row in their states.

#include <memory>
#include <string>
#include <vector>

#include "Gallery.h"
#include "editor/EditorGlobals.h"
#include "editor/FileSelectors.h"
#include "editor/TrueTypeFont.h"
#include "platform/MidiPorts.h"
#include "widgets/CPresetMenu.h"
#include "widgets/MidiPortSelectControl.h"
#include "widgets/MidiPortSelectMenu.h"
#include "widgets/nOptionMenu.h"

namespace {

// A port object with a fixed list, for the gallery only.
class ListedPorts : public platform::MidiPort {
public:
    unsigned getPortCount() override { return unsigned(names.size()); }
    // An index past the end gives an empty name instead of reading outside the vector. With the
    // two names below, 0 and 1 are valid and 2 returns "".
    std::string getPortName(unsigned i) override { return i < names.size() ? names[i] : ""; }
    // Opening fails for every port and isPortOpen stays false, so building the gallery touches no
    // MIDI device.
    bool openPort(unsigned, const std::string&, const std::string&) override { return false; }
    void closePort() override {}
    bool isPortOpen() const override { return false; }
    void setErrorCallback(platform::MidiErrorCallback, void*) override {}
    // The port rows below select by these exact strings, and the menu's callback returns the
    // second one. Change a name here and those literals must change with it.
    std::vector<std::string> names{"Midi Through:Port-0", "Keystation Mini 32:MIDI 1"};
};

// The menus are given the address of this object. Being a function static, it is built at the
// first call and stays at one address after the section's lambda has returned.
ListedPorts& galleryPorts() {
    static ListedPorts ports;
    return ports;
}

// Rows never delete their menu (an editor keeps its port menus); this invisible view owns the
// gallery's.
class MenuKeeper : public CView {
public:
    MenuKeeper() : CView(CRect()) {}
    void draw(CDrawContext*) override {}
    // Destroying the keeper deletes the menus, so it must outlive each row that still points at
    // one.
    std::vector<std::unique_ptr<MidiPortSelectMenu>> menus;
};

const TrueTypeFont* font() {
    return getTrueTypeFont("Montserrat-Bold");
}

// Registration is a side effect of initialising this constant. The views and the font lookup sit
// in the lambda's body, so they are made when it is called. The lower row ends 44 below band.top,
// inside the 48 given here.
const bool optionMenus = gallery::addSection(
    "nOptionMenu", 48, [](qoredtest::TestEditor&, CFrame& frame, const CRect& band) {
        struct State {
            const char* caption;
            bool glyph, learn, linked, disabled, fit;
            float width;
        };
        const State states[] = {
            {"normal", false, false, false, false, false, 120},
            {"glyph", true, false, false, false, false, 120},
            {"learn", true, true, false, false, false, 120},
            {"linked", true, false, true, false, false, 120},
            {"disabled", true, false, false, true, false, 120},
            {"fitted", false, false, false, false, true, 70},
        };
        float left = band.left;
        for (const State& s : states) {
            auto* menu = new nOptionMenu(CRect(left, band.top, left + s.width, band.top + 20),
                                         nullptr, 1, font(), 0, 0xFF8BAFC6, standardTextSize,
                                         0x8000, nullptr, 0x8B3A0F, 0x5785A6, s.glyph);
            // The doubled backslash puts a backslash and an n into the text, not a line break.
            // Counted from zero with the dash included, the pieces are 0 to 2, so the fitted
            // state's value 2 means PITCH TABLE SMOOTH, a long caption for a menu 70 wide.
            addEntriesFromText(menu, "SAWTOOTH\\n-\\nPITCH TABLE SMOOTH");
            menu->setValue(s.fit ? 2 : 0);
            menu->setMIDILearn(s.learn);
            menu->setLinked(s.linked);
            menu->setDisabled(s.disabled);
            // Comes after setValue, because it works on the entry that is current at the time of
            // the call.
            if (s.fit) menu->showCurrentEntryTitle();
            frame.addView(menu);
            // The step follows each menu's own width: the 120-wide ones start 150 apart, and the
            // fitted one runs from 750 to 820.
            left += s.width + 30;
        }
        // The filter-slope menu, right-aligned, in three states.
        left = band.left;
        // States 0, 1 and 2 get values 1, 2 and 3. The middle one is also in MIDI learn and the
        // last is disabled.
        for (int state = 0; state < 3; ++state) {
            auto* slope =
                new nOptionMenuFilterSlope(CRect(left, band.top + 24, left + 120, band.top + 44),
                                           nullptr, 2, font(), 0, 0, 11.0f);
            slope->setValue(float(state + 1));
            slope->setMIDILearn(state == 1);
            slope->setDisabled(state == 2);
            frame.addView(slope);
            left += 150;
        }
    });

const bool portRows = gallery::addSection(
    "MidiPortSelect", 44, [](qoredtest::TestEditor& editor, CFrame& frame, const CRect& band) {
        const char* chosen[] = {"Keystation Mini 32:MIDI 1", "HOST", "Midi Through:Port-0"};
        // Added before the rows, so the frame deletes it after them.
        auto* keeper = new MenuKeeper;
        frame.addView(keeper);
        float left = band.left;
        for (int i = 0; i < 3; ++i) {
            // The last row is narrower, to show the same parts with less room. The rows start at
            // 0, 340 and 680.
            const float width = i == 2 ? 200.0f : 320.0f;
            // The menu gets an empty rectangle and is not added to the frame; it is handed to its
            // row instead. "HOST" is not in the port list, it is the extra choice named by the
            // last argument, and the second row selects it.
            auto* menu = new MidiPortSelectMenu(
                CRect(), nullptr, 3, font(), &galleryPorts(),
                [] { return std::string("Keystation Mini 32:MIDI 1"); }, "HOST");
            // The keeper takes ownership at once. The raw pointer stays good for the row, since a
            // growing vector moves the unique_ptrs and not the menus they point to.
            keeper->menus.emplace_back(menu);
            auto* row = new MidiPortSelectControl(
                CRect(left, band.top, left + width, band.top + 20), nullptr, 3, nullptr, &editor,
                font(), i == 1 ? "Sysex Out" : "Sysex In", 90, menu);
            menu->selectPort(chosen[i]);
            menu->setDisabled(i == 1);
            frame.addView(row);
            left += width + 20;
        }
    });

const bool presetMenus = gallery::addSection(
    "CTTPresetMenu", 24, [](qoredtest::TestEditor&, CFrame& frame, const CRect& band) {
        // Plain, highlighted, strongly highlighted.
        float left = band.left;
        for (int state = 0; state < 3; ++state) {
            auto* menu = new CTTPresetMenu(CRect(left, band.top, left + 140, band.top + 20),
                                           nullptr, 4, 0, getTrueTypeFont("Montserrat-Bold"));
            addEntriesFromText(menu, "Init\\nWarm Pad");
            menu->setValue(1);
            // The text is set apart from the value: the value is 1 in all three menus while the
            // text differs, so compare the pictures by highlight and not by entry.
            menu->setText(state == 0 ? "Warm Pad" : "Init");
            menu->setHighlight(state >= 1, CColor(0x57, 0x85, 0xA6, 255));
            // State 2 has the plain highlight on as well, each in its own colour, so the picture
            // shows how the two combine.
            menu->setStrongHighlight(state == 2, CColor(0xBE, 0x8F, 0x57, 255));
            frame.addView(menu);
            left += 160;
        }
    });

}  // namespace
