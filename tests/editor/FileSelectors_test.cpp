// The editor's file dialogs over the kit's selector, and menus filled from one text.

#include "editor/FileSelectors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/gui/COptionMenu.h"
#include "platform/FileChooser.h"

namespace {

// Replaces the real dialog with a scripted chooser and fills the shared type table. Both the host
// pointer and the table are shared state that outlasts a test, so TearDown must reset them; the
// chooser is a member and dies with the fixture.
class FileSelectors : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setFileChooserHost(&chooser);
        // What the rack product's editor puts into the shared table.
        VstFileType* t = sharedFileTypeTable();
        // The position in the table counts: entry 0 is what a one-type open and a save offer, and
        // entry 1 joins it when two types are asked for.
        vstCopyText(t[0].name, sizeof t[0].name, "MIDI SysEx");
        vstCopyText(t[0].dosType, sizeof t[0].dosType, "syx");
        vstCopyText(t[0].macType, sizeof t[0].macType, "syx");
        vstCopyText(t[1].name, sizeof t[1].name, "Vexa Sound Bank");
        vstCopyText(t[1].dosType, sizeof t[1].dosType, "sbk");
        vstCopyText(t[1].macType, sizeof t[1].macType, "sbk");
    }
    void TearDown() override {
        platform::setFileChooserHost(nullptr);
        clearSharedFileTypeTable();
    }
    std::vector<std::string> offeredTypes(std::size_t request) const {
        std::vector<std::string> names;
        // Copied into a local so the loop refers to storage that lives as long as the loop. A
        // request index out of range throws from at() instead of reading past the end.
        const auto requests = chooser.requests();
        for (const auto& t : requests.at(request).types) names.push_back(t.name);
        return names;
    }
    platform::ScriptedFileChooser chooser;
};

// The scripted answers are used up in order, one per dialog, so the three paths show which call
// got which answer. The last argument of openFileDialog is the number of shared types to offer.
TEST_F(FileSelectors, OpenOffersOneOrTwoSharedTypesAndSaveOffersOne) {
    char path[256] = "unchanged";
    chooser.answerPath("/tmp/a.syx");
    chooser.answerPath("/tmp/b.sbk");
    chooser.answerPath("/tmp/c.syx");
    EXPECT_NE(openFileDialog(nullptr, nullptr, "Load", "/tmp", path, sizeof path, nullptr, 1), 0);
    EXPECT_STREQ(path, "/tmp/a.syx");
    EXPECT_NE(openFileDialog(nullptr, nullptr, "Load", "/tmp", path, sizeof path, nullptr, 2), 0);
    EXPECT_STREQ(path, "/tmp/b.sbk");
    EXPECT_NE(saveFileDialog(nullptr, nullptr, "Save", "/tmp/x.syx", path, sizeof path), 0);
    EXPECT_STREQ(path, "/tmp/c.syx");

    // Stops here if a dialog was not opened, since the checks below index the requests by
    // position.
    ASSERT_EQ(chooser.requests().size(), 3u);
    // The kit's selector adds "All files" after the types it is given.
    EXPECT_EQ(offeredTypes(0), (std::vector<std::string>{"MIDI SysEx", "All files"}));
    EXPECT_EQ(offeredTypes(1),
              (std::vector<std::string>{"MIDI SysEx", "Vexa Sound Bank", "All files"}));
    EXPECT_EQ(offeredTypes(2), (std::vector<std::string>{"MIDI SysEx", "All files"}));
    EXPECT_EQ(chooser.requests()[0].mode, platform::FileChooserMode::Load);
    EXPECT_EQ(chooser.requests()[2].mode, platform::FileChooserMode::Save);
    EXPECT_EQ(chooser.requests()[0].title, "Load");
    EXPECT_EQ(chooser.requests()[0].answerCapacity, sizeof path);
}

// The buffer holds 15 characters and a terminator, while the second answer has 36. It is treated
// like a cancel: the result is 0 and the old text stays, with no shortened path that could name
// another file.
TEST_F(FileSelectors, CancelAndAnAnswerTooLongForTheBufferLeaveThePathAlone) {
    char path[16] = "unchanged";
    chooser.answerCancel();
    chooser.answerPath("/a/path/much/longer/than/sixteen.syx");
    EXPECT_EQ(openFileDialog(nullptr, nullptr, "Load", "", path, sizeof path, nullptr, 1), 0);
    EXPECT_STREQ(path, "unchanged");
    EXPECT_EQ(saveFileDialog(nullptr, nullptr, "Save", "", path, sizeof path), 0);
    EXPECT_STREQ(path, "unchanged");
}

// Here the type comes from the arguments instead of the shared table, so "MIDI SysEx" must not
// appear among the names offered.
TEST_F(FileSelectors, OneAdHocTypeCarriesTheExtensionInEveryField) {
    char path[64] = "";
    chooser.answerPath("/tmp/x.mid");
    EXPECT_NE(fileSelectorForType(nullptr, true, "Pick", "", path, sizeof path, "mid", "MIDI File"),
              0);
    ASSERT_EQ(chooser.requests().size(), 1u);
    EXPECT_EQ(offeredTypes(0), (std::vector<std::string>{"MIDI File", "All files"}));
    const auto requests = chooser.requests();
    const auto& ext = requests[0].types.at(0).extensions;
    // Indexing an empty vector is undefined, so the test stops here if the type arrived without an
    // extension.
    ASSERT_FALSE(ext.empty());
    EXPECT_EQ(ext[0], "mid");
}

// The boundary lies between 127 and 128 characters. A shortened extension would filter for the
// wrong files, so one that is too long opens no dialog.
TEST_F(FileSelectors, AnAdHocExtensionReachesTheChooserWholeOrNotAtAll) {
    struct Case {
        std::string extension;
        bool offered;
    };
    const Case cases[] = {
        {"TobracePreset", true},         // a product's preset extension
        {std::string(127, 'e'), true},   // the longest a type holds
        {std::string(128, 'e'), false},  // refused rather than cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension.size());
        // A new chooser per case starts the request count at zero. It takes the fixture's place as
        // host, and TearDown drops the pointer afterwards.
        platform::ScriptedFileChooser fresh;
        platform::setFileChooserHost(&fresh);
        fresh.answerCancel();
        char path[64] = "";
        fileSelectorForType(nullptr, false, "Save", "", path, sizeof path, c.extension.c_str(),
                            "Preset");
        // A refused extension leaves no request behind, so the scripted cancel goes unused.
        if (!c.offered) {
            EXPECT_TRUE(fresh.requests().empty());
            continue;
        }
        ASSERT_EQ(fresh.requests().size(), 1u);
        EXPECT_EQ(fresh.requests()[0].types.at(0).extensions,
                  std::vector<std::string>{c.extension});
    }
}

// Unlike a path or an extension, a long title is shortened and the dialog still opens: of 2000
// bytes the first 1023 are kept.
TEST_F(FileSelectors, TitleIsCutTo1023Bytes) {
    char path[64] = "";
    chooser.answerCancel();
    const std::string title(2000, 't');
    openFileDialog(nullptr, nullptr, title.c_str(), "", path, sizeof path, nullptr, 1);
    EXPECT_EQ(chooser.requests().at(0).title.size(), 1023u);
}

// The separator is the two characters backslash and n, written "\\n" in the source, not the line
// feed they usually stand for.
TEST(AddEntriesFromText, SplitsAtTheEscapeNotAtALineFeed) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> titles;
        std::vector<bool> separators;
    };
    // The first text gives four entries, the third being a lone "-" that turns into a separator.
    // Empty and null text still give one entry with an empty title, and an escape at the end adds
    // an empty last entry.
    const Case cases[] = {
        {"escapes", "A\\nB\\n-\\nD", {"A", "B", "-", "D"}, {false, false, true, false}},
        {"a real line feed stays", "A\nB", {"A\nB"}, {false}},
        {"empty text", "", {""}, {false}},
        {"null text", nullptr, {""}, {false}},
        {"trailing escape", "A\\n", {"A", ""}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COptionMenu menu(CRect(0, 0, 10, 10), nullptr, 0);
        addEntriesFromText(&menu, c.text);
        // The count must match before the loop, because getEntry is called for each expected index
        // and its result is dereferenced.
        ASSERT_EQ(menu.getNbEntries(), std::int32_t(c.titles.size()));
        for (std::size_t i = 0; i < c.titles.size(); ++i) {
            CMenuItem* item = menu.getEntry(std::int32_t(i));
            EXPECT_EQ(item->isSeparator(), c.separators[i]) << i;
            // A separator's title is left unchecked; the "-" in the table just keeps both lists
            // the same length.
            if (!c.separators[i]) {
                EXPECT_EQ(item->getTitle(), c.titles[i]) << i;
            }
        }
    }
}

}  // namespace
