// The dump buttons and .syx files of the rack editor: requests and sends (with the copy into the
// editor's bank list), the kit request menu, and the loads and saves of the System, the
// performance, the drum kit, the sound and the two insert effects, through a scripted file
// chooser and files the model's own dump writers made.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "core/FileUtils.h"
#include "device/InsertFX.h"
#include "device/SysexFileCuts.h"
#include "faces/CTagUpdate.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/PopupMenu.h"
#include "platform/FileChooser.h"
#include "rack/DummyPlug.h"
#include "rack/RackParamIds.h"
#include "rack/RackSysex.h"
#include "support/RecordingPort.h"
#include "support/TestEnvironment.h"

namespace pagestest {
namespace {

using namespace tobrace;
using plugtest::takeAlerts;
using Bytes = std::vector<std::uint8_t>;

// A path that can't be opened gives an empty vector, not an error. A save that wrote nothing
// therefore shows up as a mismatch against the expected dump.
Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces a file that is already there, so a test can reuse one name for several contents. The
// stream closes on return, and the bytes are on disk before a button press loads them. Folders on
// the path are not created; the caller has to do that first.
void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The first vector is taken by value and grown, so the caller's own copy keeps its length.
Bytes joined(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

float plainOf(Plug& plug, std::int32_t id) {
    return plug.getParameterPlain(id);
}

// setParameter takes the normalized value, so the plain one goes through the plug's own conversion
// for that id. Comparing with plainOf afterwards is an exact float comparison, which is why the
// tests use plain values that survive the trip there and back.
void setPlain(Plug& plug, std::int32_t id, float plain) {
    plug.setParameter(id, plug.plainToNormalized(id, plain));
}

// One object kind: its buttons, a parameter its file carries with two plain values of it, and
// how the model writes its file.
struct ObjectKind {
    const char* name;
    std::int32_t loadTag;
    std::int32_t saveTag;
    // Points at an accessor that returns a reference to the stored folder, so the same function
    // serves to read it and to clear it.
    std::string& (*folder)();
    std::int32_t id;
    // Must differ from the other value. The tests set one, load a file that carries the other and
    // look for the change, so equal values would let a load that does nothing pass.
    float saved;
    float other;
    // Builds the bytes a save is expected to produce, in file order, from whatever state the given
    // plug has at the time of the call.
    void (*write)(Plug& plug, Bytes& out);
};

// The insert effects' files are told apart by their algorithm.
const ObjectKind kKinds[] = {
    {"performance", kGUILoadPerformance, kGUISavePerformance, &lastPerformanceFolder, kPart1Vol,
     100, 20,
     [](Plug& p, Bytes& out) {
         // The file is two parts back to back, the dump first and the links message after it. The
         // expected bytes are compared whole, so the order matters. The links part belongs here
         // because the Save Links preference is left alone in the tests that use this table.
         p.buildPerformanceDump(out);
         p.buildPerformanceLinksMessage(out);
     }},
    {"drum kit", kGUILoadDrumKit, kGUISaveDrumKit, &lastSoundFolder, kDrumKey1Vol, 10, -20,
     [](Plug& p, Bytes& out) { p.buildDrumKitDump(out); }},
    {"sound", kGUILoadSound, kGUISaveSound, &lastSoundFolder, kSoundPBUpRange, 7, 2,
     [](Plug& p, Bytes& out) {
         p.buildSoundDump(out);
         p.buildSoundLinksMessage(out);
     }},
    {"performance insert effect", kGUILoadIFX, kGUISaveIFX, &lastFxPresetFolder, kFXInsertFXAlgo, 5,
     2, [](Plug& p, Bytes& out) { p.buildPerformanceInsertFXMessages(out); }},
    {"sound insert effect", kGUILoadSIFX, kGUISaveSIFX, &lastFxPresetFolder, kSFXInsertFXAlgo, 5, 2,
     [](Plug& p, Bytes& out) { p.buildSoundInsertFXMessages(out); }},
};

class PlugEdFilesTest : public RackEditorTest {
protected:
    void SetUp() override {
        RackEditorTest::SetUp();
        // The hosts are handed over as plain addresses of fixture members, so they have to be
        // withdrawn again in TearDown before those members are destroyed.
        platform::setFileChooserHost(&chooser);
        setPopupMenuHost(&popups);
        // The remembered folders are reached through free functions and outlive a single fixture,
        // so they are emptied here. Otherwise a path chosen in one test would turn up as the
        // initial path in the next.
        for (auto folder :
             {&lastSystemFolder, &lastSoundFolder, &lastPerformanceFolder, &lastFxPresetFolder})
            folder().clear();
        // Drops alerts that were waiting already, so a test sees just those its own presses raise.
        takeAlerts();
    }
    void TearDown() override {
        setPopupMenuHost(nullptr);
        platform::setFileChooserHost(nullptr);
        takeAlerts();
        RackEditorTest::TearDown();
    }

    // For a button, 1 is the press and 0 the release; for a menu control the value is the index of
    // the chosen entry. The update object lives on the stack, so it is valid for the length of the
    // valueChanged call and no longer.
    void press(std::int32_t tag, float value = 1.0f) {
        CTagUpdate update(tag, value);
        editor->valueChanged(&update);
    }
    // Presses the button with the chooser answering path.
    void pressWithFile(std::int32_t tag, const std::string& path) {
        // The answer has to be queued before the press, because the tests expect the load or save
        // to be finished when press returns.
        chooser.answerPath(path);
        press(tag);
    }
    std::string file(const std::string& name) const { return files.file(name); }
    // The result refers into the requests member, which the next call overwrites. Finish with one
    // result before asking for another, as the round trip test does with its save request and then
    // its load request.
    const platform::FileChooserRequest& lastRequest() {
        requests = chooser.requests();
        EXPECT_FALSE(requests.empty());
        static const platform::FileChooserRequest none;
        // With no request recorded, the expectation above has already failed the test; the empty
        // static request lets the caller go on comparing without reading from an empty vector.
        return requests.empty() ? none : requests.back();
    }

    platform::ScriptedFileChooser chooser;
    ScriptedPopupMenu popups;
    testsupport::TempDir files;
    std::vector<platform::FileChooserRequest> requests;
};

// Takes each kind through set, save, change and load. The file is first compared byte for byte
// with the model's writer, so the load that follows is known to start from the right content.
TEST_F(PlugEdFilesTest, EachObjectSavesWhatTheModelWritesAndLoadsItBack) {
    ASSERT_TRUE(open());
    for (const ObjectKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        setPlain(*plug, kind.id, kind.saved);
        // Confirms that the plain value comes back exactly after normalization. Without this, a
        // rounding difference would look like a failed load further down.
        ASSERT_EQ(plainOf(*plug, kind.id), kind.saved);

        const std::string path = file(std::string(kind.name) + ".syx");
        pressWithFile(kind.saveTag, path);
        const platform::FileChooserRequest& save = lastRequest();
        EXPECT_EQ(save.mode, platform::FileChooserMode::Save);
        EXPECT_EQ(save.title, "Choose destination filename");
        ASSERT_FALSE(save.types.empty());
        EXPECT_EQ(save.types.front().extensions, std::vector<std::string>{"syx"});
        // Built after the save from the same state, so equal bytes mean that the button wrote the
        // whole object and nothing besides.
        Bytes expected;
        kind.write(*plug, expected);
        EXPECT_EQ(readBytes(path), expected);
        // The folder of the chosen path is remembered for the kind.
        EXPECT_EQ(kind.folder(), files.path() + "/");

        // Moves the parameter away from the saved value, for example from 100 to 20 for the
        // performance, so that finding 100 again can come from the file alone.
        setPlain(*plug, kind.id, kind.other);
        pressWithFile(kind.loadTag, path);
        const platform::FileChooserRequest& load = lastRequest();
        EXPECT_EQ(load.mode, platform::FileChooserMode::Load);
        EXPECT_EQ(load.title, "Select file to import");
        // The save a few lines up set this folder; the load dialog has to open there.
        EXPECT_EQ(load.initialPath, files.path() + "/");
        EXPECT_EQ(plainOf(*plug, kind.id), kind.saved);
    }
    // Checked once after the loop, so it covers the saves and loads of every kind in the table.
    EXPECT_TRUE(takeAlerts().empty());
}

// Here the saved value is set in a separate model and reaches the editor's plug through the file
// alone. Success can't come from state the plug kept from its own save.
TEST_F(PlugEdFilesTest, AFileAnotherModelWroteLoadsIntoThisOne) {
    ASSERT_TRUE(open());
    DummyPlug source;
    for (const ObjectKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        setPlain(source, kind.id, kind.saved);
        setPlain(*plug, kind.id, kind.other);
        Bytes bytes;
        kind.write(source, bytes);
        const std::string path = file("from-model.syx");
        writeBytes(path, bytes);
        pressWithFile(kind.loadTag, path);
        EXPECT_EQ(plainOf(*plug, kind.id), kind.saved);
    }
}

TEST_F(PlugEdFilesTest, OnlyAFileWhoseExtensionIsSyxInAnyCaseLoads) {
    ASSERT_TRUE(open());
    DummyPlug source;
    setPlain(source, kSoundPBUpRange, 9);
    Bytes dump;
    source.buildSoundDump(dump);
    // Every case writes the same valid sound dump, so the name alone decides. What counts is the
    // last extension of the last path component: "backup.syx.bak" ends in bak, "syx" has no dot at
    // all, and in "dir.syx/inner" the extension belongs to the folder.
    struct Case {
        const char* name;
        bool loads;
    };
    const Case cases[] = {{"upper.SYX", true},    {"mixed.SyX", true}, {"backup.syx.bak", false},
                          {"noextension", false}, {"syx", false},      {"dir.syx/inner", false}};
    // Needed before the last case, as writeBytes can't create the folder itself.
    std::filesystem::create_directories(file("dir.syx"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset on every pass. Otherwise the 9 loaded by "upper.SYX" would still be there and a
        // refused file would seem to have loaded.
        setPlain(*plug, kSoundPBUpRange, 1);
        writeBytes(file(c.name), dump);
        pressWithFile(kGUILoadSound, file(c.name));
        EXPECT_EQ(plainOf(*plug, kSoundPBUpRange), c.loads ? 9.0f : 1.0f);
    }
    // A file with the wrong extension is passed over silently, without an alert.
    EXPECT_TRUE(takeAlerts().empty());
}

TEST_F(PlugEdFilesTest, TheSystemFileGivesItsFirstMessageOnly) {
    ASSERT_TRUE(open());
    // Uses a fresh model per call, so two dumps made here differ through the tempo they were
    // given. The tempo then tells which message of a file was read.
    const auto systemDump = [](float tempo) {
        DummyPlug source;
        setPlain(source, kSysTempo, tempo);
        Bytes dump;
        buildSystemDump(dump, source.sysexHeader(), source);
        return dump;
    };
    setPlain(*plug, kSysTempo, 100);
    // Stray bytes, the first System dump, a second one that must not be read.
    const Bytes garbage{0x00, 0x41, 0xF7, 0x12};
    // The stray bytes include 0xF7, the MIDI end of a system exclusive message, ahead of any start
    // byte, so the reader must not take it for the end of a message. A result of 140 means the
    // first dump was used; 60 would mean the second had overwritten it.
    writeBytes(file("system.syx"), joined(joined(garbage, systemDump(140)), systemDump(60)));
    pressWithFile(kGUILoadSystem, file("system.syx"));
    EXPECT_EQ(plainOf(*plug, kSysTempo), 140.0f);

    // Without a complete message nothing is read and nothing is said.
    Bytes unfinished = systemDump(70);
    // Removes the closing byte, while the copy below loses its opening byte. Each leaves a message
    // with one boundary missing.
    unfinished.pop_back();
    Bytes noStart = systemDump(70);
    noStart.erase(noStart.begin());
    for (const Bytes& bytes : {unfinished, noStart, Bytes{}}) {
        writeBytes(file("broken.syx"), bytes);
        pressWithFile(kGUILoadSystem, file("broken.syx"));
        // The 140 is left over from the good file above. Reading either damaged dump would turn it
        // into 70.
        EXPECT_EQ(plainOf(*plug, kSysTempo), 140.0f);
    }
    EXPECT_TRUE(takeAlerts().empty());

    // Saved under its proposed name in the System folder.
    const std::string folder = lastSystemFolder();
    press(kGUISaveSystem);  // cancelled: nothing written, nothing said
    // The chooser records the request even when it is cancelled, so the proposed path can be
    // checked without writing a file.
    EXPECT_EQ(lastRequest().initialPath, folder + "Vexa System Params.syx");
    EXPECT_FALSE(std::filesystem::exists(folder + "Vexa System Params.syx"));
    pressWithFile(kGUISaveSystem, file("saved system.syx"));
    Bytes expected;
    buildSystemDump(expected, plug->sysexHeader(), *plug);
    EXPECT_EQ(readBytes(file("saved system.syx")), expected);
    EXPECT_TRUE(takeAlerts().empty());
}

TEST_F(PlugEdFilesTest, WithoutSaveLinksTheFilesHoldTheDumpsOnly) {
    ASSERT_TRUE(open());
    preferences().setString("Save Links", "Off");
    // Changing the stored preference is not enough; the plug has to read it again before the next
    // save follows it.
    plug->readPreferences();
    struct Case {
        std::int32_t tag;
        void (*dump)(Plug& plug, Bytes& out);
    };
    const Case cases[] = {
        {kGUISavePerformance, [](Plug& p, Bytes& out) { p.buildPerformanceDump(out); }},
        {kGUISaveSound, [](Plug& p, Bytes& out) { p.buildSoundDump(out); }},
    };
    // Both saves go to the same path, so the second one also has to replace the first file
    // completely: leftover bytes would break the comparison.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        pressWithFile(c.tag, file("plain.syx"));
        Bytes expected;
        c.dump(*plug, expected);
        EXPECT_EQ(readBytes(file("plain.syx")), expected);
    }
}

TEST_F(PlugEdFilesTest, ProposedNamesHaveNoFolderSeparatorsOrControlCharacters) {
    ASSERT_TRUE(open());
    // Each separator or control character becomes an underscore, and the extension is added last.
    // So "../.." turns into ".._.." and then ".._...syx", which is a plain file name and no longer
    // a way up the folders. A name of dots alone, "...", shrinks to a single underscore.
    struct Case {
        std::int32_t tag;
        std::int32_t nameId;
        const char* name;
        const char* proposed;
    };
    const Case cases[] = {
        {kGUISaveSound, kSoundName, "Pad\\Str/ing", "Pad_Str_ing.syx"},
        {kGUISavePerformance, kPerformanceName, "...", "_.syx"},
        {kGUISavePerformance, kPerformanceName, "../..", ".._...syx"},
        {kGUISaveDrumKit, kDrumKitName, "Kit\tOne", "Kit_One.syx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plug->setNameValue(c.nameId, c.name);
        // Cancelling is enough, since the proposed name travels in the request. It also leaves the
        // remembered folder alone.
        chooser.answerCancel();
        press(c.tag);
        // Drum kits and sounds share one remembered folder, as in the table of kinds; performances
        // have their own.
        const std::string folder =
            c.tag == kGUISavePerformance ? lastPerformanceFolder() : lastSoundFolder();
        EXPECT_EQ(lastRequest().initialPath, folder + c.proposed);
    }
    // An insert effect proposes its algorithm's name.
    setPlain(*plug, kFXInsertFXAlgo, 3);
    chooser.answerCancel();
    press(kGUISaveIFX);
    // The expected name goes through safeFileName as well, because an algorithm's name may hold
    // characters that a file name can't.
    EXPECT_EQ(lastRequest().initialPath,
              lastFxPresetFolder() + safeFileName(getInsertFXAlgorithmName(3)) + ".syx");
}

TEST_F(PlugEdFilesTest, TheSoundInsertEffectIsNotSavedWithoutAnAlgorithm) {
    ASSERT_TRUE(open());
    // The value -1 stands for no algorithm, so there is nothing to write or to name the file
    // after.
    setPlain(*plug, kSFXInsertFXAlgo, -1);
    ASSERT_EQ(plainOf(*plug, kSFXInsertFXAlgo), -1.0f);
    chooser.answerPath(file("none.syx"));
    press(kGUISaveSIFX);
    // The queued answer would let a save go through. An empty request list shows that the button
    // stopped before it opened the chooser.
    EXPECT_TRUE(chooser.requests().empty());
    EXPECT_FALSE(std::filesystem::exists(file("none.syx")));
}

// The loaded file changes an algorithm and parameters together. If the load were recorded as
// several undo steps, a single undo would leave part of the file's values in place.
TEST_F(PlugEdFilesTest, AnInsertEffectLoadIsUndoneInOneStep) {
    ASSERT_TRUE(open());
    DummyPlug source;
    setPlain(source, kSFXInsertFXAlgo, 5);
    source.setParameter(kSFXInsertFXParam1, 0.9f);
    source.setParameter(kSFXInsertFXParam1 + 1, 0.8f);
    Bytes bytes;
    source.buildSoundInsertFXMessages(bytes);
    writeBytes(file("effect.syx"), bytes);

    setPlain(*plug, kSFXInsertFXAlgo, 2);
    plug->setParameter(kSFXInsertFXParam1, 0.2f);
    // Taken after the plug's own values are set and before the load. The second parameter is never
    // set on this plug, so its entry holds whatever the model started with.
    const float before[] = {plainOf(*plug, kSFXInsertFXAlgo), plainOf(*plug, kSFXInsertFXParam1),
                            plainOf(*plug, kSFXInsertFXParam1 + 1)};
    pressWithFile(kGUILoadSIFX, file("effect.syx"));
    // These two asserts make sure that the load really changed something; otherwise the
    // comparisons after the undo would hold without any undo.
    ASSERT_EQ(plainOf(*plug, kSFXInsertFXAlgo), 5.0f);
    ASSERT_NE(plainOf(*plug, kSFXInsertFXParam1), before[1]);
    plug->undo();
    EXPECT_EQ(plainOf(*plug, kSFXInsertFXAlgo), before[0]);
    EXPECT_EQ(plainOf(*plug, kSFXInsertFXParam1), before[1]);
    EXPECT_EQ(plainOf(*plug, kSFXInsertFXParam1 + 1), before[2]);
}

TEST_F(PlugEdFilesTest, UnreadableAndOversizedFilesAreRefusedWithAnAlert) {
    ASSERT_TRUE(open());
    setPlain(*plug, kSoundPBUpRange, 4);
    // Larger than a dump file can be: a dump at its start is not read either.
    DummyPlug source;
    setPlain(source, kSoundPBUpRange, 9);
    Bytes dump;
    source.buildSoundDump(dump);
    writeBytes(file("huge.syx"), dump);
    // Growing the file keeps the valid dump at its start and fills the rest with zeros. At one
    // byte over the limit, the size is the sole reason to refuse it.
    std::filesystem::resize_file(file("huge.syx"), kMaxDumpFileBytes + 1);
    pressWithFile(kGUILoadSound, file("huge.syx"));
    // Still 4, where reading the dump at the start of the file would have given 9.
    EXPECT_EQ(plainOf(*plug, kSoundPBUpRange), 4.0f);
    EXPECT_EQ(takeAlerts(), (std::vector<plugtest::Alert>{{"Tobrace", "File too large"}}));

    // Each refused with its alert; two identical alerts that wait together are shown once.
    for (const std::int32_t button : {kGUILoadSound, kGUILoadSystem}) {
        // The alerts are taken after each press, so the second button's alert can't merge with the
        // first one. The pair of presses below leaves them waiting together on purpose.
        pressWithFile(button, file("missing.syx"));
        EXPECT_EQ(takeAlerts(), (std::vector<plugtest::Alert>{{"Tobrace", "Couldn't open file"}}));
    }
    pressWithFile(kGUILoadSound, file("missing.syx"));
    pressWithFile(kGUILoadSystem, file("missing.syx"));
    EXPECT_EQ(takeAlerts(), (std::vector<plugtest::Alert>{{"Tobrace", "Couldn't open file"}}));
    // An empty, dump-less or cut-off file is no error and changes nothing.
    const Bytes cutOff(dump.begin(), dump.end() - 10);
    for (const Bytes& bytes : {Bytes{}, Bytes{0x01, 0x02, 0xF7}, cutOff}) {
        writeBytes(file("empty.syx"), bytes);
        pressWithFile(kGUILoadSound, file("empty.syx"));
    }
    // One check after three files is enough: each that loaded would have left a 9, and nothing in
    // the loop sets the value back.
    EXPECT_EQ(plainOf(*plug, kSoundPBUpRange), 4.0f);
    EXPECT_TRUE(takeAlerts().empty());
}

TEST_F(PlugEdFilesTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
    ASSERT_TRUE(open());
    pressWithFile(kGUISaveSound, file("no such folder/sound.syx"));
    EXPECT_EQ(takeAlerts(),
              (std::vector<plugtest::Alert>{{"Tobrace", "Couldn't open output file"}}));
    // The save must not create the absent folder as a side effect.
    EXPECT_FALSE(std::filesystem::exists(file("no such folder")));

    // A folder in the target's place stays as it was.
    std::filesystem::create_directories(file("taken.syx/inside"));
    pressWithFile(kGUISaveSystem, file("taken.syx"));
    EXPECT_EQ(takeAlerts(),
              (std::vector<plugtest::Alert>{{"Tobrace", "Couldn't open output file"}}));
    // The inner folder makes the target a directory with content, so removing or replacing it on
    // the way to a failed save would show here.
    EXPECT_TRUE(std::filesystem::is_directory(file("taken.syx/inside")));

    // Cancelled: nothing at all.
    const Bytes old{0xF0, 0x01, 0xF7};
    writeBytes(file("kept.syx"), old);
    chooser.answerCancel();
    press(kGUISaveSound);
    EXPECT_EQ(readBytes(file("kept.syx")), old);
    EXPECT_TRUE(takeAlerts().empty());
}

// ---- Requests, sends and the copy into the bank list -----------------------------------------

class PlugEdDumpButtonsTest : public PlugEdFilesTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, since the lines below work on its plug.
        PlugEdFilesTest::SetUp();
        plug->stopSysexSender();  // the test pumps the sender itself
        plug->setSysexPortWriter(port.writer());
        // Without a pause between messages and without waiting for replies, a few direct passes
        // are enough to write what is queued.
        plug->sysexSender().setThrottleMs(0);
        plug->sysexSender().setHandshake(false);
    }
    void syncEditorDumps(bool on) {
        preferences().setString("Sync Editor Dumps", on ? "On" : "Off");
        plug->readPreferences();
        // An assert in a helper leaves the helper and not the test; the test is still marked as
        // failed.
        ASSERT_EQ(plug->isSyncEditorDumps(), on);
    }
    // Lets the sender write what it has (a bounded number of passes).
    void pumpAll() {
        // Stops as soon as a pass reports 0. The limit of 200 passes keeps a sender that always
        // has more to do from hanging the test.
        for (int pass = 0; pass < 200 && plug->pumpSysexOutput() != 0; ++pass) {
        }
    }
    // The kind bytes of the dump messages the sender writes now.
    std::vector<int> sentDumpKinds() {
        // Throws away what was written earlier. Messages still queued in the sender are not
        // dropped: they are written by the pumping that follows and do count, so call this after
        // the presses it should report on.
        port.take();
        pumpAll();
        std::vector<int> kinds;
        for (const auto& message : port.take()) {
            // Byte 5 holds the message type and byte 6 the object kind. The size test keeps
            // shorter messages from being read past their end.
            if (message.size() > 6 && message[5] == kSysexDump) kinds.push_back(message[6]);
        }
        return kinds;
    }
    BankListPtr deviceBanks() { return plug->bankStore().getList(plug->getDeviceId()); }

    testsupport::RecordingPort port;
};

TEST_F(PlugEdDumpButtonsTest, RequestsAndSendsRaiseTheSendersWorkOnThePressOnly) {
    ASSERT_TRUE(open());
    syncEditorDumps(false);
    setPlain(*plug, kPerfDumpUseBankProg, 0);
    struct Case {
        std::int32_t tag;
        int type;
        int kind;
    };
    const Case cases[] = {
        {kGUIRequestPerformance, kSysexRequest, kObjectPerformance},
        {kGUIRequestDrumKit, kSysexRequest, kObjectDrumKit},
        {kGUIRequestSound, kSysexRequest, kObjectSound},
        {kGUIRequestSystem, kSysexRequest, kObjectSystem},
        {kGUISendPerformance, kSysexDump, kObjectPerformance},
        {kGUISendDrumKit, kSysexDump, kObjectDrumKit},
        {kGUISendSound, kSysexDump, kObjectSound},
        {kGUISendSystem, kSysexDump, kObjectSystem},
    };
    // Writes out whatever opening the editor had queued, so it isn't mistaken for the effect of
    // the first button.
    pumpAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        port.take();
        press(c.tag, 0.0f);  // the release
        pumpAll();
        // Checked after pumping, because work raised by the release would sit in the queue and not
        // yet be at the port.
        EXPECT_TRUE(port.take().empty());
        press(c.tag);
        bool seen = false;
        pumpAll();
        // Looks for one message of the right type and kind among those written, so other messages
        // alongside it don't matter.
        for (const auto& message : port.take())
            if (message.size() > 6 && message[5] == c.type && message[6] == c.kind) seen = true;
        EXPECT_TRUE(seen);
        plug->onDumpReceived(c.kind);  // answers a request
    }
}

TEST_F(PlugEdDumpButtonsTest, ASentSoundIsCopiedIntoTheSlotItNamesWhenSyncIsOn) {
    ASSERT_TRUE(open());
    syncEditorDumps(true);
    idleCycle();
    const BankListPtr banks = deviceBanks();
    ASSERT_TRUE(banks && !banks->empty());
    // The dump parameter takes the bank's own number, which need not be its position in the list.
    const int number = banks->front().number;
    plug->setNameValue(kSoundName, "SYNCED");
    setPlain(*plug, kSoundDumpBank, static_cast<float>(number));
    setPlain(*plug, kSoundDumpProg, 5);
    // A full copy, not a second pointer: the send changes the list in place, so the old state
    // would otherwise be lost.
    const BankList before = *banks;
    // The slot must not carry the name yet, or the check after the press would pass without a
    // copy.
    ASSERT_NE(banks->front().sounds[5].name, "SYNCED");
    press(kGUISendSound);
    EXPECT_EQ(banks->front().sounds[5].name, "SYNCED");
    EXPECT_NE(banks->front().sounds[5].data, before.front().sounds[5].data);
    // No other slot changed.
    BankList expected = before;
    // Puts the new slot into the old list. If the two lists are then equal, slot 5 of the first
    // bank is the one difference the send made.
    expected.front().sounds[5] = banks->front().sounds[5];
    EXPECT_EQ(*banks, expected);
    // One sound dump and no other kind: the copy into the list adds no dump of its own.
    EXPECT_EQ(sentDumpKinds(), std::vector<int>{kObjectSound});
}

TEST_F(PlugEdDumpButtonsTest, ASendChangesNoBankWhenTheBankIsAbsentOrTheDumpUsesNone) {
    ASSERT_TRUE(open());
    syncEditorDumps(true);
    idleCycle();
    const BankListPtr banks = deviceBanks();
    ASSERT_TRUE(banks);
    const BankList before = *banks;
    // The case below depends on bank 5 being absent, so the test stops here if the list ever gains
    // it.
    for (const Bank& bank : *banks) ASSERT_NE(bank.number, 5);

    // A bank the list does not have.
    setPlain(*plug, kSoundDumpBank, 5);
    press(kGUISendSound);
    EXPECT_EQ(*banks, before);
    EXPECT_EQ(sentDumpKinds(), std::vector<int>{kObjectSound});

    // A bank the list has, but the dumps go to the edit buffers.
    setPlain(*plug, kPerfDumpBank, static_cast<float>(banks->front().number));
    // Bank and flag are set against each other on purpose. The bank exists, so the flag at 0 is
    // what has to prevent the copy; the same goes for the drum kit.
    setPlain(*plug, kPerfDumpUseBankProg, 0);
    setPlain(*plug, kDrumKitDumpBank, static_cast<float>(banks->front().number));
    setPlain(*plug, kDrumKitDumpUseBankProg, 0);
    press(kGUISendPerformance);
    press(kGUISendDrumKit);
    EXPECT_EQ(*banks, before);
    // The dumps still go out, in the order of the presses, although nothing was copied.
    EXPECT_EQ(sentDumpKinds(), (std::vector<int>{kObjectPerformance, kObjectDrumKit}));

    // With sync off nothing is copied either.
    syncEditorDumps(false);
    // The sound now names an existing bank, which leaves the preference as the sole thing that
    // stops the copy.
    setPlain(*plug, kSoundDumpBank, static_cast<float>(banks->front().number));
    press(kGUISendSound);
    EXPECT_EQ(*banks, before);
}

// ---- The kit request menu ----------------------------------------------------------------

TEST_F(PlugEdFilesTest, TheKitRequestMenuPicksEditKitBankProgramOrAKitOfABank) {
    ASSERT_TRUE(open());
    // Starts at 1 so that entry 0 has something to clear. The flag then goes to 0, back to 1, and
    // stays at 1 when the separator is chosen.
    setPlain(*plug, kDrumKitDumpUseBankProg, 1);
    press(kKitRequestMenu, 0.0f);  // "PerfEditKit"
    EXPECT_EQ(plainOf(*plug, kDrumKitDumpUseBankProg), 0.0f);
    press(kKitRequestMenu, 1.0f);  // "Use Bank/Prog"
    EXPECT_EQ(plainOf(*plug, kDrumKitDumpUseBankProg), 1.0f);
    press(kKitRequestMenu, 2.0f);  // the separator
    EXPECT_EQ(plainOf(*plug, kDrumKitDumpUseBankProg), 1.0f);

    // The button pops the menu up; a kit in a bank's submenu names bank and program.
    setPlain(*plug, kDrumKitDumpUseBankProg, 0);
    COptionMenu* menu = PlugEdTestAccess::kitRequestMenu(*editor);
    ASSERT_NE(menu, nullptr);
    std::int32_t bankEntry = -1;
    // Searches by title and takes entries with a submenu only, so the test doesn't depend on where
    // the bank stands in the menu.
    for (std::int32_t i = 0; i < menu->getNbEntries(); ++i)
        if (menu->getEntry(i)->getSubmenu() && menu->getEntry(i)->getTitle() == "ROM005")
            bankEntry = i;
    ASSERT_GE(bankEntry, 0) << "the factory data has a kit in ROM005";
    // The answer is a path through the menus: the bank's entry first, then the first kit in its
    // submenu.
    popups.answer({bankEntry, 0});
    press(kGUIKitRequestMenu);
    ASSERT_EQ(popups.shown().size(), 1u);
    EXPECT_EQ(plainOf(*plug, kDrumKitDumpBank), 5.0f);
    // Rests on the factory data, where the first kit listed for ROM005 is at program 116. The
    // choice also raises the flag, which was set to 0 before, so the picked bank and program take
    // effect.
    EXPECT_EQ(plainOf(*plug, kDrumKitDumpProg), 116.0f);
    EXPECT_EQ(plainOf(*plug, kDrumKitDumpUseBankProg), 1.0f);

    // The release pops nothing up.
    press(kGUIKitRequestMenu, 0.0f);
    // The count stays at the 1 from the press, so a full click opens the menu once.
    EXPECT_EQ(popups.shown().size(), 1u);
}

}  // namespace
}  // namespace pagestest
