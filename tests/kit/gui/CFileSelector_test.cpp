/*
 * Checks how a plug-in's file selection record becomes a chooser request and how the answer gets
 * back into the record's own buffer. The first test looks at the request alone, the fixture with
 * scripted hosts runs whole selections against canned answers, and the last fixture lets the real
 * spawning host start a shell script named zenity. Selection builds the records for nearly all of
 * them and presets the answer buffer with a marker text, so a refused or cancelled run can be told
 * from one that wrote something. The hosts, the connection factory and PATH are process-wide
 * settings, so each fixture installs them before a test.
 */
#include "kit/gui/CFileSelector.h"

#include "kit/gui/CFrame.h"
#include "kit/gui/KitFileDialog.h"
#include "platform/ScriptedWindow.h"
#include "platform/Window.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::FileChooserMode;
using platform::FileChooserOutcome;
using platform::FileChooserType;

// Puts the same extension into three of the fields, so a type that comes out with one extension
// also shows that repeats are dropped. The fields not set here, such as unixType, stay zeroed.
VstFileType fileType(const char* name, const char* ext) {
    VstFileType t{};
    std::snprintf(t.name, sizeof t.name, "%s", name);
    std::snprintf(t.macType, sizeof t.macType, "%s", ext);
    std::snprintf(t.dosType, sizeof t.dosType, "%s", ext);
    std::snprintf(t.mimeType1, sizeof t.mimeType1, "%s", ext);
    return t;
}

// A record as the editor's dialogs fill it, with its own answer buffer.
struct Selection {
    VstFileSelect record{};
    std::vector<VstFileType> types;
    std::string initial;
    char answer[64];

    // The record points into this object's own types, initial and answer, so a Selection has to
    // stay where it was built: a copy's record would still point into the source.
    Selection(VstInt32 command, const char* title, std::vector<VstFileType> fileTypes,
              std::string initialPath = "")
        : types(std::move(fileTypes)), initial(std::move(initialPath)) {
        // The marker lets a test see that run left the buffer alone; an empty buffer could not be
        // told from one that was cleared.
        std::snprintf(answer, sizeof answer, "unchanged");
        record.command = command;
        record.nbFileTypes = VstInt32(types.size());
        // data() of an empty vector need not be null, so the case without types is spelled out.
        record.fileTypes = types.empty() ? nullptr : types.data();
        std::snprintf(record.title, sizeof record.title, "%s", title);
        record.initialPath = initial.data();
        record.returnPath = answer;
        record.sizeReturnPath = sizeof answer;
    }
};

TEST(CFileSelectorRequest, TypesOfferTheirExtensionsOnceThenAllFiles) {
    std::vector<VstFileType> types = {fileType("MIDI SysEx", "syx"),
                                      fileType("Vexa Sound Bank", "sbk")};
    // "*.SBK" loses its star and dot and is lowered to "sbk", which the type already has, so only
    // ".bnk" adds something: the result is sbk, bnk.
    std::snprintf(types[1].unixType, sizeof types[1].unixType, "*.SBK");
    std::snprintf(types[1].macType, sizeof types[1].macType, ".bnk");
    VstFileType odd{};
    // The bar and the line feed are each expected to become a space, because a bar separates name
    // from patterns in a zenity filter.
    std::snprintf(odd.name, sizeof odd.name, "Odd|name\nhere");
    std::snprintf(odd.dosType, sizeof odd.dosType, "a b");  // would split a filter: dropped
    std::snprintf(odd.unixType, sizeof odd.unixType, "dat");
    types.push_back(odd);
    Selection s(kVstFileSave, "Save \"it\" $(here)", types, "/data/x.syx");
    // Only the number matters here, as the request repeats it as answerCapacity. The buffer behind
    // it still has 64 bytes, so this record must not be passed to run.
    s.record.sizeReturnPath = 300;

    const auto request = CFileSelector::requestFor(s.record, 77);
    EXPECT_EQ(request.mode, FileChooserMode::Save);
    EXPECT_EQ(request.title, "Save \"it\" $(here)");
    EXPECT_EQ(request.initialPath, "/data/x.syx");
    EXPECT_EQ(request.owner, 77u);
    EXPECT_EQ(request.answerCapacity, 300u);
    // Three types from the record plus the added entry for all files, which has no extensions and
    // comes last.
    ASSERT_EQ(request.types.size(), 4u);
    EXPECT_EQ(request.types[0].name, "MIDI SysEx");
    EXPECT_EQ(request.types[0].extensions, std::vector<std::string>{"syx"});
    EXPECT_EQ(request.types[1].extensions, (std::vector<std::string>{"sbk", "bnk"}));
    EXPECT_EQ(request.types[2].name, "Odd name here");
    EXPECT_EQ(request.types[2].extensions, std::vector<std::string>{"dat"});
    EXPECT_EQ(request.types[3].name, "All files");
    EXPECT_TRUE(request.types[3].extensions.empty());

    // A title that fills its field without a terminating zero is read to the field's end; no
    // types give no filters at all.
    VstFileSelect full{};
    std::memset(full.title, 'T', sizeof full.title);
    // The zeroed record has no types, so not even the entry for all files is added, and its zero
    // command is read as a load.
    const auto fullRequest = CFileSelector::requestFor(full, 0);
    EXPECT_EQ(fullRequest.title, std::string(sizeof full.title, 'T'));
    EXPECT_TRUE(fullRequest.types.empty());
    EXPECT_EQ(fullRequest.mode, FileChooserMode::Load);
}

// Every chooser is scripted; frames get scripted connections.
class CFileSelectorTest : public ::testing::Test {
protected:
    platform::ScriptedFileChooser chooser;
    ScriptedKitFileDialog kitDialog;

    // The hosts are registered by address and the factory gives each frame a scripted connection,
    // so frames open without a display.
    void SetUp() override {
        platform::setFileChooserHost(&chooser);
        setKitFileDialogHost(&kitDialog);
        platform::setConnectionFactory([]() -> std::unique_ptr<platform::WindowConnection> {
            return std::make_unique<platform::ScriptedConnection>();
        });
    }
    void TearDown() override {
        // Unregisters the hosts while they still exist: the fixture's members are destroyed only
        // after TearDown.
        platform::setFileChooserHost(nullptr);
        setKitFileDialogHost(nullptr);
        platform::setConnectionFactory({});
    }
};

TEST_F(CFileSelectorTest, ChoiceIsCopiedOnlyWhenItFitsTheCallersBuffer) {
    struct Case {
        const char* name;
        platform::FileChooserResult answer;
        std::int32_t result;
        std::string returnPath;
    };
    const std::string longest(63, 'x');  // 63 bytes and the zero fill the 64-byte buffer
    // An answer that does not fit is refused whole, not cut: 63 bytes are copied, 64 give result 0
    // and leave the marker in place. A line feed inside a path is refused too.
    const Case cases[] = {
        {"chosen", {FileChooserOutcome::Chosen, "/data/bank.syx"}, 1, "/data/bank.syx"},
        {"fits exactly", {FileChooserOutcome::Chosen, longest}, 1, longest},
        {"one byte too long", {FileChooserOutcome::Chosen, longest + "y"}, 0, "unchanged"},
        {"line feed", {FileChooserOutcome::Chosen, "/a\n/b"}, 0, "unchanged"},
        {"cancelled", {FileChooserOutcome::Cancelled, {}}, 0, "unchanged"},
    };
    platform::WindowParent parent;
    CFrame frame(CRect(0, 0, 200, 100), &parent, nullptr);
    ASSERT_TRUE(frame.isOpen());
    for (const Case& c : cases) {
        // The scripted host applies the fit rule itself; this one hands the answer on raw, so
        // the selector's own check is what is tested.
        struct Raw final : platform::FileChooserHost {
            platform::FileChooserResult answer;
            platform::FileChooserResult choose(const platform::FileChooserRequest&,
                                               const KeepDrawing& keepDrawing) override {
                // The hook may be empty, and calling an empty std::function throws.
                if (keepDrawing) keepDrawing();
                return answer;
            }
        } raw;
        raw.answer = c.answer;
        // Takes the place of the fixture's chooser. raw is a new object in each round, so it has
        // to be registered each time.
        platform::setFileChooserHost(&raw);
        Selection s(kVstFileLoad, "Load", {fileType("MIDI SysEx", "syx")});
        EXPECT_EQ(CFileSelector(&frame).run(&s.record), c.result) << c.name;
        EXPECT_EQ(std::string(s.answer), c.returnPath) << c.name;
    }
}

TEST_F(CFileSelectorTest, FrameWindowOwnsTheDialogAndItsWindowsKeepRepainting) {
    platform::WindowParent parent;
    CFrame frame(CRect(0, 0, 200, 100), &parent, nullptr);
    ASSERT_TRUE(frame.isOpen());
    auto* connection = static_cast<platform::ScriptedConnection*>(frame.getConnection());
    chooser.answerPath("/data/bank.syx");
    // Taken before the run because opening the frame may already have waited; only the difference
    // counts.
    const int waitsBefore = connection->waits;
    Selection s(kVstFileSave, "Choose destination filename", {fileType("MIDI SysEx", "syx")},
                "/data/Init.syx");
    EXPECT_EQ(CFileSelector(&frame).run(&s.record), 1);
    EXPECT_STREQ(s.answer, "/data/bank.syx");
    const auto requests = chooser.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].owner, frame.getSystemWindow());
    EXPECT_EQ(requests[0].mode, FileChooserMode::Save);
    // The chooser learns the full buffer size, 64, with the terminating zero included.
    EXPECT_EQ(requests[0].answerCapacity, sizeof s.answer);
    // The scripted chooser called the repaint hook once: one modal round of the frame.
    EXPECT_EQ(connection->waits, waitsBefore + 1);
    EXPECT_TRUE(kitDialog.requests().empty());
}

TEST_F(CFileSelectorTest, WithoutAChooserProgramTheKitsOwnDialogAnswers) {
    // This outcome differs from a cancel: it sends the same request on to the kit's own dialog,
    // whose answer then counts.
    chooser.answerNoChooserProgram();
    kitDialog.answerPath("/data/own.syx");
    Selection s(kVstFileLoad, "Load", {fileType("MIDI SysEx", "syx")});
    EXPECT_EQ(CFileSelector(nullptr).run(&s.record), 1);
    EXPECT_STREQ(s.answer, "/data/own.syx");
    ASSERT_EQ(kitDialog.requests().size(), 1u);
    // Without a frame there is no window to own the dialog, so the owner is 0.
    EXPECT_EQ(kitDialog.requests()[0].owner, 0u);

    chooser.answerNoChooserProgram();
    // A cancel in the kit's own dialog ends the run like a cancel in the chooser, with result 0
    // and the buffer untouched.
    kitDialog.answerCancel();
    Selection cancelled(kVstFileLoad, "Load", {});
    EXPECT_EQ(CFileSelector(nullptr).run(&cancelled.record), 0);
    EXPECT_STREQ(cancelled.answer, "unchanged");
}

TEST_F(CFileSelectorTest, RecordsItCannotServeAreRefusedWithoutADialog) {
    EXPECT_EQ(CFileSelector(nullptr).run(nullptr), 0);
    Selection noBuffer(kVstFileLoad, "t", {});
    noBuffer.record.returnPath = nullptr;
    Selection sizeZero(kVstFileLoad, "t", {});
    sizeZero.record.sizeReturnPath = 0;
    Selection sizeOne(kVstFileLoad, "t", {});
    // One byte holds only the terminating zero, so no path could ever fit.
    sizeOne.record.sizeReturnPath = 1;
    // Choosing several files and choosing a folder are commands the selector turns down.
    Selection many(kVstMultipleFilesLoad, "t", {});
    Selection folder(kVstDirectorySelect, "t", {});
    for (Selection* s : {&noBuffer, &sizeZero, &sizeOne, &many, &folder}) {
        // An answer is ready in every round, so an unchanged buffer means that the chooser was not
        // asked, not that it had nothing to say.
        chooser.answerPath("/x");
        EXPECT_EQ(CFileSelector(nullptr).run(&s->record), 0);
        EXPECT_STREQ(s->answer, "unchanged");
    }
    EXPECT_TRUE(chooser.requests().empty());
}

// ---- through a fake zenity on PATH --------------------------------------------------------------

class CFileSelectorZenityTest : public ::testing::Test {
protected:
    testsupport::TempDir bin;
    // Declared after bin and therefore destroyed before it, while the directory named in PATH
    // still exists.
    testsupport::ScopedEnv env;

    void SetUp() override {
        platform::setFileChooserHost(nullptr);  // the spawning one
        // PATH holds nothing but the temporary directory, so an installed zenity cannot be started
        // by mistake. This is also why the script calls /bin/cat by its full path.
        env.set("PATH", bin.path());
    }

    // A zenity that records its arguments, one per zero byte, then prints answer and exits.
    void writeZenity(const std::string& answer, int status) {
        // The answer goes through a file instead of the script's text, so quotes or line feeds in
        // it need no escaping.
        testsupport::writeFile(bin.file("answer"), answer);
        // The shell's printf repeats its format for each argument, and "$@" keeps arguments with
        // spaces whole.
        testsupport::writeFile(bin.file("zenity"), "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" +
                                                       bin.file("args") + "'\n/bin/cat '" +
                                                       bin.file("answer") + "'\nexit " +
                                                       std::to_string(status) + "\n");
        ASSERT_EQ(::chmod(bin.file("zenity").c_str(), 0755), 0);
    }
    // Splits at the zero bytes. Each argument ends with one, so "a\0b c\0" gives "a" and "b c",
    // and nothing is left after the last.
    std::vector<std::string> args() const {
        const std::string bytes = testsupport::readFile(bin.file("args"));
        std::vector<std::string> out;
        std::size_t begin = 0;
        for (auto end = bytes.find('\0'); end != std::string::npos;
             begin = end + 1, end = bytes.find('\0', begin))
            out.push_back(bytes.substr(begin, end - begin));
        return out;
    }
};

TEST_F(CFileSelectorZenityTest, TitleAndFiltersArriveVerbatimAndTheAnswerIsCopied) {
    writeZenity("/home/me/Init Patch.syx\n", 0);
    // Quotes, a command substitution and backticks would be changed by a shell; finding them
    // unaltered in the arguments shows that none stood in between.
    Selection s(kVstFileLoad, "Load \"bank\" $(rm -rf x) `y`",
                {fileType("MIDI SysEx", "syx"), fileType("Vexa Sound Bank", "sbk")});
    EXPECT_EQ(CFileSelector(nullptr).run(&s.record), 1);
    // The line feed that ends zenity's output is not part of the path.
    EXPECT_STREQ(s.answer, "/home/me/Init Patch.syx");
    // Comparing the whole list also fixes the order and rules out extra arguments. Each extension
    // is offered in lower and upper case.
    const std::vector<std::string> expected = {
        "--file-selection", "--title=Load \"bank\" $(rm -rf x) `y`",
        "--file-filter=MIDI SysEx | *.syx *.SYX", "--file-filter=Vexa Sound Bank | *.sbk *.SBK",
        "--file-filter=All files | *"};
    EXPECT_EQ(args(), expected);
}

TEST_F(CFileSelectorZenityTest, CancelAndOverLongAnswersLeaveTheBufferAlone) {
    struct Case {
        const char* name;
        std::string answer;
        int status;
    };
    // The exit status outranks the text: a path printed with status 1 is ignored. The long answer
    // has 1 + 80 + 4 = 85 bytes against the 63 that fit. Of two lines only the last line feed is
    // an ending, so the one in between makes the answer unusable.
    const Case cases[] = {
        {"exit 1", "", 1},
        {"exit 1 with text", "/data/x.syx\n", 1},
        {"longer than the buffer", "/" + std::string(80, 'a') + ".syx\n", 0},
        {"two lines", "/data/a.syx\n/data/b.syx\n", 0},
    };
    for (const Case& c : cases) {
        writeZenity(c.answer, c.status);
        Selection s(kVstFileSave, "Save", {fileType("MIDI SysEx", "syx")});
        EXPECT_EQ(CFileSelector(nullptr).run(&s.record), 0) << c.name;
        EXPECT_STREQ(s.answer, "unchanged") << c.name;
        EXPECT_FALSE(args().empty()) << c.name;  // zenity did run
    }
}

}  // namespace
