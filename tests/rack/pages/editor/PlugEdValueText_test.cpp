// The rack editor's value texts (bank manager, port settings, upper case), typed entry (channels,
// delays, note names, names) and the save-default buttons.

#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "PlugEdAccess.h"
#include "RackBankListFixture.h"
#include "core/FileUtils.h"
#include "faces/CTagUpdate.h"
#include "pages/TypedEntry.h"
#include "rack/RackParamIds.h"
#include "tables/BankTable.h"
#include "tables/PatchTable.h"

namespace pagestest {
namespace {

using namespace tobrace;
using Access = PlugEdTestAccess;

// ---- Note names ---------------------------------------------------------------------------------

TEST(NoteNames, LettersAccidentalsAndOctavesGiveMidiNotes) {
    // Octave 3 starts at 60, so a note is (octave + 2) * 12 plus the semitone of its letter, moved
    // one up by '#' and one down by 'b'. "Eb2" is 48 + 4 - 1 = 51, and "Cb0" drops below its own
    // octave to 24 - 1 = 23.
    struct Case {
        const char* text;
        std::int32_t note;
    };
    // The octave is held at 8 even for a digit string too long for an integer, so
    // "C99999999999999" gives 120. A text that starts with digits is taken as the note number
    // itself, and what follows the digits is ignored. Everything else gives -1: a letter past G, a
    // missing octave, a second letter that is no accidental, a leading space.
    const Case cases[] = {
        {"C3", 60},  {"A0", 33},       {"c#4", 73},
        {"Eb2", 51}, {"Db3", 61},      {"E#3", 65},
        {"B6", 107}, {"G9", 127},  // octaves above 8 count as 8
        {"Cb0", 23}, {"g8", 127},      {"C99999999999999", 120},
        {"60", 60},  {"0", 0},         {"127x", 127},
        {"H3", -1},  {"C-1", -1},  // '-' is no accidental
        {"CB3", -1}, {"Cx3", -1},      {"C", -1},
        {"C#", -1},  {"#3", -1},       {"", -1},
        {" C3", -1}, {"\xC3\xA9", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(parseNoteName(c.text), c.note) << c.text;
    // A null text counts as no note, like the empty one.
    EXPECT_EQ(parseNoteName(nullptr), -1);
}

// ---- Typed entry --------------------------------------------------------------------------------

class RackTypedEntry : public RackEditorTest {
protected:
    // Reads the value back from the plug, so the cases check what was stored and not what the
    // editor shows.
    float plain(std::int32_t tag) { return plug->getParameterPlain(tag); }
};

TEST_F(RackTypedEntry, ChannelsDelaysAndNotesBecomeTheirPlainValues) {
    // Part columns repeat every 50 tags and layer columns every 112. Adding these offsets to the
    // tags of part 1 and layer 1 reaches the third part and the second layer, which also checks
    // that the tag is reduced to its column.
    constexpr std::int32_t part3 = 2 * 50;
    constexpr std::int32_t layer2 = 112;
    // Channels are typed from 1 but stored from 0, so "16" becomes 15 and leaves 16 free for the
    // base channel. kSysStakChan has no such extra value: "99" stops at 15 there, while a part's
    // channel goes on to 16.
    struct Case {
        std::int32_t tag;
        const char* text;
        float plain;
    };
    // A typed delay goes to the nearest step. "51" lies nearer to 50 ms and stays at step 50,
    // while "53" lies nearer to 55 ms and gives 51. "300" is 50 + 250 / 5 = 100, and "325" is one
    // 25 ms step further. Note names are held to the range of the column they are typed into: "G9"
    // is note 127, which a breakpoint keeps and a key range cuts to 108.
    const Case cases[] = {
        // MIDI channels 1-16, "stak" the base channel.
        {kPart1MIDIChan + part3, "STAK", 16},
        {kPart1MIDIChan + part3, "stak", 16},
        {kPart1MIDIChan + part3, "1", 0},
        {kPart1MIDIChan + part3, "16", 15},
        {kPart1MIDIChan + part3, "99", 16},  // the parameter's range ends at 16
        {kKeyboardChan, "Stak", 16},
        {kKeyboardChan, "3", 2},
        {kSysStakChan, "16", 15},
        {kSysStakChan, "0", 0},
        {kSysStakChan, "99", 15},
        // Delays in milliseconds: 1 ms steps to 50, then 5, 25, 50 and 100 ms steps.
        {kPart1DelayOffset + part3, "2k", 127},
        {kPart1DelayOffset + part3, "300", 100},
        {kPart1DelayOffset + part3, "51", 50},
        {kPart1DelayOffset + part3, "53", 51},
        {kPart1DelayOffset + part3, "325", 101},
        {kPart1DelayOffset + part3, "550", 109},
        {kPart1DelayOffset + part3, "1000", 117},
        {kPart1DelayOffset + part3, "-20", 0},
        {kPart1DelayOffset + part3, "9999", 127},
        // Key ranges 21-108.
        {kPart1KeyRangeLo + part3, "B6", 107},
        {kPart1KeyRangeHi + part3, "G9", 108},
        {kPart1KeyRangeHi + part3, "Db3", 61},
        {kPart1KeyRangeLo + part3, "E#3", 65},
        // Layer keys: thresholds 21-108, breakpoints 0-129.
        {kLayer1KbdLoThresh + layer2, "A0", 33},
        {kLayer1KbdHiThresh + layer2, "C9", 108},
        {kLayer1Filt1Breakpoint + layer2, "G9", 127},
        {kLayer1RoloffKey + layer2, "129", 129},
        // Other columns take the typed number.
        {kPart1Vol + part3, "100", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + " " + c.text);
        editor->setParameterFromText(c.tag, c.text);
        // Exact comparison is fine here, because the plain values are small whole numbers that a
        // float holds without rounding.
        EXPECT_EQ(plain(c.tag), c.plain);
    }
}

// A text that stands for nothing where a number, a note or a channel is wanted leaves the value
// as it is, and nothing goes to the device.
TEST_F(RackTypedEntry, TextThatStandsForNothingLeavesTheValueAndSendsNothing) {
    constexpr std::int32_t part3 = 2 * 50;
    constexpr std::int32_t layer2 = 112;
    // One or more tags for each way of reading a text: channel, delay, note name and plain number.
    // Each has its own path to a rejected text, so a new kind of column belongs in this list too.
    const std::int32_t tags[] = {
        kPart1MIDIChan + part3,
        kKeyboardChan,
        kSysStakChan,
        kPart1DelayOffset + part3,
        kPart1KeyRangeLo + part3,
        kLayer1KbdLoThresh + layer2,
        kLayer1Filt2Breakpoint + layer2,
        kPart1Vol + part3,
        kSysFineTune,
    };
    for (const std::int32_t tag : tags) {
        // Starting above the lowest value matters: a rejected text that was read as 0 would
        // otherwise go unnoticed. The typed 60 is converted like any other entry, so the delay
        // column holds step 52 afterwards, which is why the value is read back instead of assumed.
        editor->setParameterFromText(tag, "60");  // a value above the lowest
        const float before = plain(tag);
        // Clears the mark left by typing "60", so that a mark found below can come only from the
        // rejected texts.
        plug->takeDirtyParam(tag);
        for (const char* text : {"abc", "", "H3", "C-1", "-", static_cast<const char*>(nullptr)}) {
            SCOPED_TRACE(std::to_string(tag) + " " + (text ? text : "(none)"));
            editor->setParameterFromText(tag, text);
            EXPECT_EQ(plain(tag), before);
            EXPECT_FALSE(plug->isParamDirty(tag));
        }
    }
}

TEST_F(RackTypedEntry, NamesAreCutToSixteenAndWhatCannotBeShownBecomesASpace) {
    struct Case {
        std::int32_t tag;
        const char* text;
        const char* stored;
    };
    // The replacement works byte by byte. The accented letter takes two bytes in UTF-8, so it
    // leaves two spaces, and with the typed space there are three before "Set". The cut comes
    // after 16 characters, in the middle of "longer".
    const Case cases[] = {
        {kLayer1Name + 1, "Bass\tLead", "Bass Lead"},
        {kLayer1Name + 15, "A name much longer than sixteen", "A name much long"},
        {kPerformanceName, "Caf\xC3\xA9 Set", "Caf   Set"},
        {kSoundName, "Line\nBreak", "Line Break"},
        {kDrumKitName, "Jazz Kit", "Jazz Kit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        editor->setParameterFromText(c.tag, c.text);
        EXPECT_STREQ(plug->nameOf(c.tag), c.stored);
    }
    // The drum kit's name is the kit's alone: no request to send it.
    EXPECT_FALSE(plug->takeNameChanged(kDrumKitName));
    // No text at all leaves the name.
    editor->setParameterFromText(kLayer1Name + 1, nullptr);
    // This is still the text that the first case stored under the same tag.
    EXPECT_STREQ(plug->nameOf(kLayer1Name + 1), "Bass Lead");
}

// ---- Display texts ------------------------------------------------------------------------------

using RackDisplayText = RackBankListTest;

TEST_F(RackDisplayText, ModelTextsAreUpperCasedExceptNamesNotesAndUnits) {
    // Both names contain lower-case letters, so an upper-casing that wrongly reached them would
    // show.
    plug->setName(kPerformanceName, "Evening mix");
    plug->setName(kLayer1Name + 2, "soft pad");
    // An offset of 50 is the second part and 50 * 15 the sixteenth, so the rule is tried beyond
    // the first part.
    const std::int32_t upper[] = {kPart1PBRcv + 50, kPart1VolInvert + 50 * 15};
    const std::int32_t kept[] = {kPart1SemiShift + 50,
                                 kPart1FineTune,
                                 kPart1OctShift + 50 * 15,
                                 kPerformanceName,
                                 kLayer1Name + 2,
                                 kFXReverbDecay,
                                 kSysTempo,
                                 kGUISelectedLayer};
    for (std::int32_t tag : upper) {
        SCOPED_TRACE(tag);
        std::string expected = modelText(tag);
        // Without a lower-case letter in the model's text the comparison below would pass even if
        // nothing were upper-cased.
        ASSERT_TRUE(std::any_of(expected.begin(), expected.end(), ::islower)) << expected;
        // std::toupper is undefined for negative values other than EOF, which a plain char can
        // hold, hence the cast to unsigned char first.
        for (char& c : expected) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(shown(tag), expected);
    }
    for (std::int32_t tag : kept) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(shown(tag), modelText(tag));
    }
    // The loop compares two computed texts; these literals also pin down what the names must be.
    EXPECT_EQ(shown(kPerformanceName), "Evening mix");
    EXPECT_EQ(shown(kLayer1Name + 2), "soft pad");
}

TEST_F(RackDisplayText, ThePortSettingsShowThePortNames) {
    // Finds a setting by name, ignoring case, and returns its control tag, which is the tag base
    // plus the setting's index. It returns -1 when no setting has that name.
    const auto tagOf = [&](const char* setting) {
        for (std::int32_t n = 0; n < preferences().getNumSettings(); ++n)
            if (strcasecmp(preferences().getSettingName(n), setting) == 0)
                return kPreferenceTagBase + n;
        return -1;
    };
    // Stops the test if the setting is missing, so that -1 is not looked up as a tag.
    ASSERT_GE(tagOf("Sysex In"), 0);
    EXPECT_EQ(shown(tagOf("Sysex In")), "HOST");
    EXPECT_EQ(shown(tagOf("Sysex Out")), "HOST");
}

TEST_F(RackDisplayText, BankManagerTextsShowTheSlotsOfTheSelectedBank) {
    // Bank 1 is empty. Bank 96 has sounds in slots 0 to 2 and one performance in slot 3. After
    // slot and name, a sound gives its drum kit mark, category, layer count and effects mark, so
    // "Grand" has category 3, 4 layers and effects. Category -7 is deliberately outside the usual
    // numbers and must still give a text.
    setBanks({{1, "RAM001", {}},
              {96,
               "CRD096",
               {{0, "Grand", false, 3, 4, true},
                {1, "Kit A", true, 45, 16, false},
                {2, "Odd", false, -7, 1, false}},
               {{3, "Live Set"}}}});
    serveBanks();
    BankTable* banks = Access::bankTable(*editor);
    PatchTable* performances = Access::perfTable(*editor);
    PatchTable* sounds = Access::soundTable(*editor);
    ASSERT_NE(banks, nullptr);
    ASSERT_NE(performances, nullptr);
    ASSERT_NE(sounds, nullptr);
    // This is a position in the bank list, counted from 0, and not a bank number: 1 selects
    // CRD096.
    editor->selectedBankIndex = 1;
    const std::string tick = "\xEF\x83\x8D";

    banks->setActiveRow(1);
    EXPECT_EQ(shown(kBankMgrBankName), "CRD096");
    banks->setActiveRow(2);  // no such bank
    // "keep" means that the editor left the text alone, as opposed to "-" or an empty text, which
    // it writes itself.
    EXPECT_EQ(shown(kBankMgrBankName), "keep");

    performances->setActiveRow(3);
    EXPECT_EQ(shown(kBankMgrPerfName), "Live Set");
    performances->setActiveRow(4);
    // Row 4 is a valid slot with nothing in it, so the editor writes "-" where a row outside the
    // list would leave the text untouched.
    EXPECT_EQ(shown(kBankMgrPerfName), "-");

    struct Case {
        std::int32_t row;
        std::int32_t tag;
        std::string text;
    };
    // In an empty slot such as row 5 the name becomes "-" and the other columns are blanked, so no
    // text from a previously drawn row remains.
    const Case cases[] = {
        {0, kBankMgrSoundName, "Grand"},   {0, kBankMgrSoundCat, "PNOLYR-E"},
        {0, kBankMgrSoundLayers, "4"},     {0, kBankMgrSoundHasFX, tick},
        {0, kBankMgrSoundIsDrumKit, ""},   {1, kBankMgrSoundCat, "*CUSTOM"},
        {1, kBankMgrSoundIsDrumKit, tick}, {1, kBankMgrSoundHasFX, ""},
        {2, kBankMgrSoundCat, "PIANO-A"},  {5, kBankMgrSoundName, "-"},
        {5, kBankMgrSoundCat, ""},         {5, kBankMgrSoundLayers, ""},
        {5, kBankMgrSoundHasFX, ""},       {5, kBankMgrSoundIsDrumKit, ""},
        {128, kBankMgrSoundName, "keep"},  // beyond the bank's sounds
        {-1, kBankMgrSoundName, "keep"},   // no row being drawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + std::to_string(c.tag));
        // The row must be set before the text is asked for, because the tag names only the column
        // and the table supplies the slot.
        sounds->setActiveRow(c.row);
        EXPECT_EQ(shown(c.tag), c.text);
    }

    // No selected bank: the slot texts stay.
    sounds->setActiveRow(0);
    editor->selectedBankIndex = -1;
    EXPECT_EQ(shown(kBankMgrSoundName), "keep");
    // With a bank selected again, the untouched texts below are due to the lock and not to a
    // missing selection.
    editor->selectedBankIndex = 1;

    // While another holder writes slots the texts stay as they were, and the rows are asked
    // for again later.
    editor->bankListsChanged.testAndClear();
    // The lock is held on this same thread until after the checks, so the editor has to give up at
    // once when it can't get it; waiting would never end.
    ASSERT_TRUE(store->tryLock());
    EXPECT_EQ(shown(kBankMgrSoundName), "keep");
    // The flag was cleared just before the lock was taken, so it was set by the lookup that
    // failed.
    EXPECT_TRUE(editor->bankListsChanged.isSet());
    banks->setActiveRow(1);
    EXPECT_EQ(shown(kBankMgrBankName), "keep");
    store->unlock();
    // Row and bank are unchanged since the failed lookup, so releasing the lock is enough to bring
    // the name back.
    EXPECT_EQ(shown(kBankMgrSoundName), "Grand");
}

// ---- Save-default buttons -----------------------------------------------------------------------

std::string bytesText(const SysexBytes& bytes) {
    // Copies the whole range, zero bytes included, so that a dump can be compared with a file's
    // contents.
    return std::string(bytes.begin(), bytes.end());
}

class RackSaveDefaults : public RackEditorTest {
protected:
    // Imitates a click: a temporary control with the button's tag and the value 1 is handed to the
    // editor's handler, which picks the action by the tag.
    void press(std::int32_t tag) {
        CTagUpdate button(tag, 1.0f);
        editor->preferenceControlChanged(&button);
    }
};

TEST_F(RackSaveDefaults, EachButtonWritesItsDumpWithLinksOnceUntilTheNextResync) {
    ASSERT_TRUE(open());
    struct Case {
        std::int32_t tag;
        std::string path;
        bool performance;
    };
    const Case cases[] = {{kGUISaveDefaultPerf, plug->getDefaultPerformancePath(), true},
                          {kGUISaveDefaultSound, plug->getDefaultSoundPath(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_FALSE(c.path.empty());
        // Known old contents show that the press replaces the file and doesn't add to it.
        writeText(c.path, "old");
        // The dump and then the links message are built into this one buffer, the order in which
        // the file must hold them.
        SysexBytes expected;
        c.performance ? plug->buildPerformanceDump(expected) : plug->buildSoundDump(expected);
        c.performance ? plug->buildPerformanceLinksMessage(expected)
                      : plug->buildSoundLinksMessage(expected);

        press(c.tag);
        EXPECT_EQ(fileText(c.path), bytesText(expected));
        // The control's value is read after an idle cycle, since that is where the editor brings
        // its controls up to date.
        idleCycle();
        ASSERT_NE(firstControl(c.tag), nullptr);
        EXPECT_EQ(firstControl(c.tag)->getValue(), 1.0f);  // "Saved"

        // A second press writes nothing until the controls are synchronised again.
        writeText(c.path, "mine");
        press(c.tag);
        EXPECT_EQ(fileText(c.path), "mine");
    }

    // "Save Links" off: the dump alone.
    preferences().setString("Save Links", "Off");
    // Resets the saved mark by hand in place of a resync; otherwise the press below would write
    // nothing.
    Access::defaultPerfSaved(*editor) = false;
    SysexBytes dump;
    plug->buildPerformanceDump(dump);
    press(kGUISaveDefaultPerf);
    EXPECT_EQ(fileText(plug->getDefaultPerformancePath()), bytesText(dump));
    EXPECT_TRUE(plugtest::takeAlerts().empty());
}

TEST_F(RackSaveDefaults, AFileThatCannotBeWrittenKeepsTheOldOneAndRaisesTheAlert) {
    ASSERT_TRUE(open());
    const std::string performance = plug->getDefaultPerformancePath();
    const std::string sound = plug->getDefaultSoundPath();
    writeText(performance, "old performance");
    writeText(sound, "old sound");
    // Drops alerts raised so far, so the exact comparison below sees just those of the two
    // presses.
    plugtest::takeAlerts();
    {
        // Writes fail while this object lives. The block ends before the files are read and later
        // presses are made.
        FailingWrites failing(std::filesystem::path(performance).parent_path().string());
        press(kGUISaveDefaultPerf);
        press(kGUISaveDefaultSound);
    }
    // The old contents survive whole, so a failed save must not empty or shorten the existing file
    // first.
    EXPECT_EQ(fileText(performance), "old performance");
    EXPECT_EQ(fileText(sound), "old sound");
    const auto alerts = plugtest::takeAlerts();
    // The order counts as well: performance first, then sound, as the buttons were pressed.
    EXPECT_EQ(alerts,
              (std::vector<plugtest::Alert>{{"Tobrace", "Couldn't write default performance file"},
                                            {"Tobrace", "Couldn't write default sound file"}}));
    // The buttons still show "Saved"; pressing again does nothing.
    idleCycle();
    EXPECT_EQ(firstControl(kGUISaveDefaultPerf)->getValue(), 1.0f);
    press(kGUISaveDefaultPerf);
    EXPECT_TRUE(plugtest::takeAlerts().empty());
}

}  // namespace
}  // namespace pagestest
