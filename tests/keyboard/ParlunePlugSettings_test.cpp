// The keyboard's settings as the model reads them, the first state load's dump requests, the
// user folders, and the drum-key sound names a registered instance finds in its bank list.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ParluneTestSupport.h"
#include "device/MIDIMap.h"
#include "keyboard/ParluneBanks.h"
#include "keyboard/ParlunePlug.h"

namespace {

using namespace parlune;
namespace fs = std::filesystem;

using ParlunePlugSettings = plugtest::ParlunePlugTest;

// The preferences the instances under test read as well, so a value written here reaches a plug
// through readPreferences without any other hand-over.
QorGlobalPreferences& store() {
    return QorGlobalPreferences::instance(QorGlobalPreferences::kParluneKeyPath);
}

std::string readUserValue(const char* name) {
    char buffer[2048];
    // A failed read gives a marker text, so a missing value can't be mistaken for one stored
    // empty. The unfilled buffer is not read in that case.
    return store().readRegistryString(name, buffer, sizeof buffer) ? buffer : "<missing>";
}

TEST_F(ParlunePlugSettings, ModelSettingPicksTheModelByteAndAnUnknownTextKeepsIt) {
    auto plug = makePlug();
    EXPECT_EQ(plug->getModelByte(), 2);  // the schema's "Vexa76"
    struct Case {
        const char* text;
        std::int32_t byte;
    };
    // In order: each unknown text keeps what the case before it set.
    const Case cases[] = {{"Vexa61", 1}, {"Vexa88", 1},  {"Tavik76", 4}, {"", 4},
                          {"vexa76", 2}, {"TAVIK76", 4}, {"Vexa 61", 4}};
    // One instance serves all cases, because the byte an unknown text keeps is the instance's own.
    for (const Case& c : cases) {
        store().setString("Model", c.text);
        plug->readPreferences();
        EXPECT_EQ(plug->getModelByte(), c.byte) << c.text;
    }
}

TEST_F(ParlunePlugSettings, SettingsAreReadWithoutRegardToCase) {
    auto plug = makePlug();
    // The schema's defaults.
    EXPECT_DOUBLE_EQ(plug->sysexThrottleMs(), 100.0);
    EXPECT_TRUE(plug->isSyncEditorDumps());
    EXPECT_TRUE(plug->isParamLinkingUIOnly());
    EXPECT_FALSE(plug->isUseHandshake());
    EXPECT_FALSE(plug->isLayerParamCCChannelLayerNum());
    EXPECT_FALSE(plug->isKeepChannel());

    // Each value differs from its default checked above, so a setting that was not read at all
    // would show.
    store().setIntValue("Sysex Throttle", 25);
    store().setString("Sync Editor Dumps", "off");
    store().setString("Param Linking", "ui+automate");
    store().setString("Use Handshake", "ON");
    store().setString("Chan Data", "keep chan");
    plug->readPreferences();
    EXPECT_DOUBLE_EQ(plug->sysexThrottleMs(), 25.0);
    EXPECT_FALSE(plug->isSyncEditorDumps());
    EXPECT_FALSE(plug->isParamLinkingUIOnly());
    EXPECT_TRUE(plug->isUseHandshake());
    EXPECT_TRUE(plug->isKeepChannel());

    // "UI Only" is the one text that keeps linking to the editor.
    store().setString("Param Linking", "UI ONLY");
    plug->readPreferences();
    EXPECT_TRUE(plug->isParamLinkingUIOnly());
    // A throttle of the wrong type reads as missing: its default answers.
    store().setString("Sysex Throttle", "fast");
    plug->readPreferences();
    EXPECT_DOUBLE_EQ(plug->sysexThrottleMs(), 100.0);
}

TEST_F(ParlunePlugSettings, VstGesturesOffKeepsEditGesturesFromTheHost) {
    auto plug = makePlug();
    struct Case {
        const char* setting;
        // 2 when both calls get through, one begin and one end, and 0 when both are held back.
        std::size_t notifications;  // begin and end edit reaching the host
    };
    // "Never" follows "on" to show that an unknown text turns the gestures off instead of keeping
    // the earlier setting.
    for (const Case& c : {Case{"Off", 0}, Case{"on", 2}, Case{"Never", 0}, Case{"On", 2}}) {
        store().setString("VST Gestures", c.setting);
        plug->readPreferences();
        // Drops what the earlier cases left in the host's record, so the count covers this one
        // pair of calls.
        host.clear();
        plug->beginEdit(kLayer1Vol);
        plug->endEdit(kLayer1Vol);
        EXPECT_EQ(host.trace(audioMasterBeginEdit).size() + host.trace(audioMasterEndEdit).size(),
                  c.notifications)
            << c.setting;
    }
}

TEST_F(ParlunePlugSettings, LayerChannelModeTurningOnUnlearnsDuplicateLayerColumnControllers) {
    auto plug = makePlug();
    MIDIMap& map = midiMap();
    // idFor counts layers from 0, so 4 is layer 5. The second argument names the column by its
    // layer 1 parameter.
    const std::int32_t layer5Vol = kLayerParams.idFor(4, kLayer1Vol);
    const std::int32_t layer9Vol = kLayerParams.idFor(8, kLayer1Vol);
    const std::int32_t layer3Pan = kLayerParams.idFor(2, kLayer1Pan);
    // Learning takes two steps, the target first and then the controller that gets bound to it. A
    // failed assertion leaves only this lambda, not the whole test.
    const auto learn = [&](std::int32_t id, std::int32_t controller) {
        map.setLearnTarget(id);
        ASSERT_TRUE(map.learn(controller));
    };
    learn(kLayer1Vol, 10);
    learn(layer5Vol, 20);
    learn(layer3Pan, 30);  // another column
    learn(kSysBaseChan, 40);

    store().setString("Layer Param CC Chan", "Layer Num");
    plug->readPreferences();
    EXPECT_TRUE(plug->isLayerParamCCChannelLayerNum());
    // Controllers 10 and 20 both drive the volume column, and layer 1's stays while layer 5's is
    // freed, which parameterFor shows as -1. The pan column has a single controller and the base
    // channel is no layer parameter, so 30 and 40 stay.
    EXPECT_EQ(map.parameterFor(10), kLayer1Vol);
    EXPECT_EQ(map.parameterFor(20), -1);
    EXPECT_EQ(map.parameterFor(30), layer3Pan);
    EXPECT_EQ(map.parameterFor(40), kSysBaseChan);

    // Only the change from off to on cleans up.
    learn(layer9Vol, 50);
    plug->readPreferences();
    EXPECT_EQ(map.parameterFor(50), layer9Vol);
    store().setString("Layer Param CC Chan", "Ignore");
    plug->readPreferences();
    EXPECT_FALSE(plug->isLayerParamCCChannelLayerNum());
    EXPECT_EQ(map.parameterFor(50), layer9Vol);
}

TEST_F(ParlunePlugSettings, OnlyTheFirstStateLoadAsksForTheDumpsItsSettingsName) {
    using Request = Plug::SenderRequest;
    struct Case {
        const char* system;
        const char* kit;
        const char* sound;
        bool expected[3];  // system, drum kit, sound requested
    };
    const Case cases[] = {
        {"Off", "On", "Off", {false, true, false}},
        {"on", "ON", "On", {true, true, true}},
        {"Off", "Off", "Off", {false, false, false}},
    };
    const Request requests[] = {Request::kRequestSystem, Request::kRequestDrumKit,
                                Request::kRequestSound};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kit);
        // A new instance for each case, since the first load is counted per instance.
        auto plug = makePlug();
        plug->setCompressionLevel(0);
        // Written after the instance was made and without a readPreferences call, so the load
        // itself has to see the current texts.
        store().setString("Send Sys Params On Load", c.system);
        store().setString("Send Kit On Load", c.kit);
        store().setString("Send Sound On Load", c.sound);
        void* data = nullptr;
        const VstInt32 size = plug->getChunk(&data);
        // Copies the state by its size, so zero bytes inside survive and the later loads don't
        // depend on the memory getChunk handed out.
        std::string text(static_cast<const char*>(data), static_cast<std::size_t>(size));
        // Taking a request also clears it. This empties whatever was pending, so the checks below
        // see only what the load asks for.
        for (const Request request : requests) plug->takeSenderRequest(request);

        plug->setChunk(text.data(), static_cast<VstInt32>(text.size()));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(plug->takeSenderRequest(requests[i]), c.expected[i]) << i;
        // A later load asks nothing, whatever the settings say now.
        store().setString("Send Sys Params On Load", "On");
        // The first load's requests were taken above, so a true below could only come from this
        // second load.
        plug->setChunk(text.data(), static_cast<VstInt32>(text.size()));
        for (const Request request : requests) EXPECT_FALSE(plug->takeSenderRequest(request));
    }
}

TEST_F(ParlunePlugSettings, FoldersAreMadeAndFactoryPresetsCopiedOnTheFirstStartOfAVersion) {
    // Has to be in place before makePlug, as the copying happens while the instance starts. The
    // second file sits in a subfolder to show that those are copied too.
    testsupport::writeFile(factoryPresets + "Bright Piano.ParlunePreset", "factory piano");
    testsupport::writeFile(factoryPresets + "Kits/Room.ParlunePreset", "factory kit");

    // First start: no version yet.
    auto plug = makePlug();
    EXPECT_TRUE(plug->productFolders().firstRunOfVersion);
    EXPECT_EQ(readUserValue("Path"), userData);
    EXPECT_EQ(readUserValue("PresetFolder"), userData);
    EXPECT_EQ(readUserValue("VersionNumber"), "102");
    for (const char* sub : {"Banks", "Data", "Data/Devices", "FX Presets", "Sounds", "System"})
        EXPECT_TRUE(fs::is_directory(platform::fsPath(userData + sub))) << sub;
    EXPECT_FALSE(fs::exists(platform::fsPath(userData + "Performances")));
    EXPECT_EQ(testsupport::readFile(userData + "Bright Piano.ParlunePreset"), "factory piano");
    EXPECT_EQ(testsupport::readFile(userData + "Kits/Room.ParlunePreset"), "factory kit");
    // Ends the first instance, so that the next makePlug is a real second start with the stored
    // version in place.
    plug.reset();

    // Second start: nothing is copied again.
    fs::remove(platform::fsPath(userData + "Kits/Room.ParlunePreset"));
    plug = makePlug();
    EXPECT_FALSE(plug->productFolders().firstRunOfVersion);
    EXPECT_FALSE(fs::exists(platform::fsPath(userData + "Kits/Room.ParlunePreset")));
    plug.reset();

    // An older version copies again, keeping what the user changed.
    testsupport::writeFile(userData + "Bright Piano.ParlunePreset", "my piano");
    // Has to happen between two instances, because the start compares the stored number and then
    // writes 102 over it.
    store().writeRegistryString("VersionNumber", "101");
    plug = makePlug();
    EXPECT_TRUE(plug->productFolders().firstRunOfVersion);
    // The missing file is restored, while the changed one below is kept: the copy fills gaps and
    // doesn't overwrite.
    EXPECT_EQ(testsupport::readFile(userData + "Kits/Room.ParlunePreset"), "factory kit");
    EXPECT_EQ(testsupport::readFile(userData + "Bright Piano.ParlunePreset"), "my piano");
    EXPECT_EQ(readUserValue("VersionNumber"), "102");
}

TEST_F(ParlunePlugSettings, DrumKeysShowTheSoundNamesOfTheirBankOrItsNumbers) {
    auto plug = makePlug();
    BankListPtr list = Banks::instance(kBankProduct).getList(plug->getDeviceId());
    ASSERT_TRUE(list);
    Bank* flash = nullptr;
    // Bound by reference so that the pointer leads into the shared list. With a copy, the renaming
    // below wouldn't reach the plug, and the pointer would dangle.
    for (Bank& bank : *list)
        if (bank.number == 1) flash = &bank;
    ASSERT_NE(flash, nullptr);
    ASSERT_GT(flash->sounds.size(), 5u);
    // A name made up here can only be shown if the plug looks it up in this very list.
    flash->sounds[5].name = "Sixth Flash";

    const auto setPlain = [&](std::int32_t id, float plain) {
        // The qualified name reaches the fixture's helper, which the lambda of the same name
        // hides.
        ParlunePlugTest::setPlain(*plug, id, plain);
    };
    // Keys count from 0, so key 3 is the fourth and asks for the text of id kDrumKey1PatchName +
    // 3.
    const auto patchName = [&](std::int32_t key) {
        char text[64] = "";
        plug->getParameterDisplayText(kDrumKey1PatchName + key, text, sizeof text, 0, -1);
        return std::string(text);
    };
    setPlain(kDrumKeyParams.idFor(3, kDrumKey1Bank), 1);
    setPlain(kDrumKeyParams.idFor(3, kDrumKey1Prog), 5);
    EXPECT_EQ(patchName(3), "Sixth Flash");
    EXPECT_EQ(plug->getProgramName(1, 5), "Sixth Flash");

    flash->sounds[5].name.clear();
    // Without a name the text falls back to bank and program, each padded to three digits.
    EXPECT_EQ(patchName(3), "001 : 005");
    // A factory bank by its number; a bank nobody knows by its numbers.
    setPlain(kDrumKeyParams.idFor(63, kDrumKey1Bank), 10);
    setPlain(kDrumKeyParams.idFor(63, kDrumKey1Prog), 0);
    EXPECT_EQ(patchName(63), "SongEditKit");
    // Only the bank changes; the program is still the 0 set above, which gives the second half of
    // the text.
    setPlain(kDrumKeyParams.idFor(63, kDrumKey1Bank), 3);
    EXPECT_EQ(patchName(63), "003 : 000");
}

}  // namespace
