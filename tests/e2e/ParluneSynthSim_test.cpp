// The keyboard plug-in object against a keyboard model of the simulated synthesizer over real
// MIDI ports: the plug's own device ports (the port layer's JACK backend on Linux, the multimedia
// API on Windows) are connected to the simulator's; what the plug sends has to land in the
// device's records, and what the device holds has to come back into the plug's model and bank
// lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../keyboard/ParluneTestSupport.h"
#include "SynthSimFixture.h"
#include "core/Alerts.h"
#include "core/PlugInstanceList.h"
#include "device/Banks.h"
#include "device/DeviceEditor.h"
#include "device/DumpRecord.h"
#include "device/SysexCodec.h"
#include "keyboard/ParluneBanks.h"
#include "keyboard/ParluneDumpMaps.h"
#include "keyboard/ParluneParams.h"
#include "keyboard/ParlunePlug.h"
#include "platform/Clock.h"
#include "platform/RunLoop.h"
#include "support/DumpMessageBody.h"
#include "support/SimPorts.h"
#include "support/TestEnvironment.h"
#include "tools/synthsim/SynthSim.h"

namespace {

using namespace std::chrono_literals;
using namespace parlune;
using plugtest::Alert;
using plugtest::takeAlerts;
using synthsim::ReplyMode;
using synthsim::SynthSim;
using testsupport::uniqueSimName;

constexpr std::uint8_t kDeviceId = 0;  // a new plug's SysEx device id
constexpr std::uint8_t kFlashBank = 1;
constexpr std::uint8_t kRamBank = 2;
const Alert kTimeoutAlert{"Parlune", "Timeout receiving sysex data, dump request cancelled"};
const Alert kNoReplyAlert{"Parlune", "Error: no handshake reply received from hardware."};
const Alert kRejectedAlert{"Parlune", "Error: hardware rejected SysEx message."};

// Record offsets of the keyboard's layout: a sound's common record and first layer record, and
// a drum kit's first key record (6 bytes a key: bank, program, pan, volume, tuning, effect bus).
constexpr std::size_t kCommon = 32;
constexpr std::size_t kLayer1 = 140;
constexpr std::size_t kLayerSize = 180;
constexpr std::size_t kKeys = 28;

// A drum kit body of the keyboard's layout named `name` (up to 16 characters), every key playing a
// program of bank `bank` with a volume and a pan of its own.
SysexBytes storedKitBody(const std::string& name, std::uint8_t bank) {
    SysexBytes body = synthsim::keyboardEditKitBody("");
    std::fill(body.begin() + 8, body.begin() + 24, 0);
    std::copy(name.begin(), name.end(), body.begin() + 8);
    body[24] = 5;  // category
    for (std::size_t k = 0; k < 64; ++k) {
        std::uint8_t* key = body.data() + kKeys + 6 * k;
        key[0] = bank;
        key[1] = static_cast<std::uint8_t>(127 - k);
        key[2] = static_cast<std::uint8_t>(static_cast<std::int8_t>(k % 2 ? -20 : 20));  // pan
        key[3] = static_cast<std::uint8_t>(static_cast<std::int8_t>(-int(k % 40)));      // vol
    }
    return body;
}

SysexBytes dumpMessage(std::uint8_t model, SysexAddress address, const SysexBytes& body) {
    SysexBytes message;
    appendDumpMessage(message, {model, kDeviceId}, address, body.data(), body.size());
    return message;
}

class ParluneSynthSimTest : public SynthSimFixture<plugtest::ParlunePlugTest, Plug> {
protected:
    void SetUp() override {
        SynthSimFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        startDevice(2, "Vexa76");
    }

    // A simulated keyboard of model byte `model` and a fresh plug set to the model `plugModel`,
    // connected to each other (any earlier pair is closed first).
    void startDevice(std::uint8_t model, const char* plugModel) {
        plug.reset();
        sim.reset();
        deviceModel = model;
        sim = std::make_unique<SynthSim>(uniqueSimName("qvsim"), kDeviceId, model);
        ASSERT_TRUE(sim->ok()) << sim->error();
        ASSERT_EQ(sim->device().model().name, "keyboard");
        connectPlug(plugModel);
    }

    void connectPlug(const char* plugModel) {
        plug = makePlug();
        selectSimulatorPorts({{"Model", plugModel}});
        if (HasFatalFailure()) return;

        // A connection carries only from a later period on: ping until a message has reached
        // the device and its answer the plug. The ping asks for a performance, which no keyboard
        // has: the device's error report comes back as the plug's alert. An answer that is not
        // back after a second never comes.
        SysexBytes ping;
        appendDumpRequest(ping, {deviceModel, kDeviceId}, kSysexRequest,
                          {kObjectPerformance, 0, 0});
        bool carries = false;
        for (int attempt = 0; attempt < 20 && !carries; ++attempt) {
            ASSERT_TRUE(plug->getMidiOut()->sendMessage(ping.data(), ping.size()));
            carries = waitFor([&] { return Alerts::instance().pendingCount() > 0; }, 1s);
        }
        ASSERT_TRUE(carries) << "the connections never carried";
        // Late answers to earlier pings are let in before the alerts are dropped.
        waitFor([] { return false; }, 100ms);
        const std::vector<Alert> alerts = takeAlerts();
        ASSERT_FALSE(alerts.empty());
        for (const Alert& alert : alerts) EXPECT_EQ(alert, kRejectedAlert);
    }

    // Moves the test clock past the sender's reply time-outs until an alert is queued.
    bool waitForTimeoutAlert() {
        return waitFor([&] {
            clock.advance(SysexSender::kDumpReplyTimeoutMs + 1);
            plug->sysexSender().recheckTime();
            return Alerts::instance().pendingCount() > 0;
        });
    }
    // A byte of a record the device holds (none when the record is missing or shorter).
    std::optional<std::uint8_t> deviceByte(SysexAddress address, std::size_t at) {
        const auto body = sim->device().object(address);
        if (!body || body->size() <= at) return std::nullopt;
        return body->at(at);
    }
    void setPlain(std::int32_t id, float plain) { ParlunePlugTest::setPlain(*plug, id, plain); }
    float plain(std::int32_t id) { return plug->getParameterPlain(id); }

    // The bank of `number` in the plug's device bank list.
    Bank& bankNumbered(int number) {
        list = Banks::instance(kBankProduct).getList(kDeviceId);
        EXPECT_TRUE(list);
        for (Bank& bank : *list)
            if (bank.number == number) return bank;
        ADD_FAILURE() << "no bank " << number;
        return list->front();
    }
    // Changes slots the way the bank manager does: holding the store.
    static void editSlots(const std::function<void()>& edit) {
        Banks& banks = Banks::instance(kBankProduct);
        while (!banks.tryLock()) std::this_thread::sleep_for(1ms);
        edit();
        banks.unlock();
    }
    static std::vector<int> allSlots() {
        std::vector<int> slots(128);
        std::iota(slots.begin(), slots.end(), 0);
        return slots;
    }
    // A sound body the way the plug's own writer makes it, from a scratch model named `name`.
    static SysexBytes scratchSound(const char* name) {
        DummyPlug scratch;
        scratch.setNameValue(kSoundName, name);
        SysexBytes message;
        scratch.buildSoundDump(message);
        SysexBytes body = testsupport::bodyOfDump(message);
        EXPECT_FALSE(body.empty()) << "the scratch dump does not parse";
        return body;
    }

    std::uint8_t deviceModel = 2;
    BankListPtr list;
};

// Edits reach the records they address: the sound's common values and layer values in the
// sound the plug's sound selectors name (slot 127 of the flash bank, which the device holds),
// a drum key in the song edit kit, and a layer that exists only once the new layer count has
// gone out as a whole sound.
TEST_F(ParluneSynthSimTest, EditsLandInTheDevicesRecords) {
    ASSERT_EQ(plain(kSoundDumpBank), kFlashBank);
    ASSERT_EQ(plain(kSoundDumpProg), 127);
    ASSERT_EQ(plain(kSoundNumLayers), 1);
    ASSERT_EQ(plain(kDrumKitDumpUseBankProg), 0);
    const SysexAddress sound = synthsim::kFlashSoundAddress;
    const SysexAddress kit = synthsim::kSongEditKitAddress;

    setPlain(kLayer1Vol, -10);
    setPlain(kLayer1Pan, 20);
    setPlain(kSoundPBUpRange, 5);  // sent as 12 - range
    setPlain(kDrumKey1Vol + 6 * 3, -7);
    EXPECT_TRUE(waitFor([&] {
        return deviceByte(sound, kLayer1 + 21) == 0xF6 && deviceByte(sound, kLayer1 + 22) == 20 &&
               deviceByte(sound, kCommon + 25) == 7 && deviceByte(kit, kKeys + 6 * 3 + 3) == 0xF9;
    })) << "the edits never all landed";

    // A second layer goes out with the whole sound, which the device takes as a two-layer sound.
    setPlain(kSoundNumLayers, 2);
    ASSERT_TRUE(waitFor([&] {
        const auto body = sim->device().object(sound);
        return body && body->size() == kLayer1 + 2 * kLayerSize;
    })) << "the two-layer sound never arrived";
    EXPECT_EQ(deviceByte(sound, kLayer1 + 21), 0xF6) << "the sound lost layer 1's volume";
    setPlain(kLayer1Vol + 112, -3);
    EXPECT_TRUE(waitFor([&] { return deviceByte(sound, kLayer1 + kLayerSize + 21) == 0xFD; }))
        << "layer 2's volume never landed";
    EXPECT_EQ(takeAlerts(), std::vector<Alert>{});
}

// Every edit a musician can make reaches the device as the message the device's tables give
// for it: each device parameter, name and waveform is changed once, and the device must have
// received, for each, the parameter message of its field (target bytes, address, width, value)
// or, for a System parameter, the whole System record holding the value. Layer fields are sent
// for all 16 layers of a sound; the insert effects play the algorithm with the most parameters.
TEST_F(ParluneSynthSimTest, EveryEditReachesTheDeviceAsItsMessage) {
    ReceivedMessages received;
    received.listen(*sim);
    const SysexHeader header{deviceModel, kDeviceId};
    // Where the messages go: the sound and the kit the dump selectors name, and the edit
    // buffer's insert effect.
    const SysexTarget soundCommon{1, 127, kFlashBank, 1, 0, 0};
    const SysexTarget songKit{3, 0, 10, 0, 0, 0};
    const SysexTarget insertFX{2, 0x7F, 0x7F, 0, 0, 0};
    const auto layerTarget = [](int n) {
        return SysexTarget{1, 127, kFlashBank, 2, static_cast<std::uint8_t>(n), 0};
    };

    // EQ~Chorus~DDL: its device code, the first of its parameters in both blocks, and where
    // the device keeps each of its 32 parameters.
    constexpr int kAlgorithm = 39;
    constexpr std::int64_t kAlgorithmCode = (17 << 16) | 0;
    constexpr std::int32_t kFirstKitParam = kKIFXAlgo1Param1 + 769;
    constexpr std::int32_t kFirstSoundParam = kSIFXAlgo1Param1 + 769;
    std::vector<int> slotOf = {0, 2, 3, 6, 7, 8, 9, 10, 11, 4, 5, 1, 31};
    for (int slot = 12; slot <= 30; ++slot) slotOf.push_back(slot);
    ASSERT_EQ(slotOf.size(), 32u);

    // The whole sound, once it has 16 layers, and the algorithms come first: the layer fields
    // and the algorithm parameters are read through them.
    setPlain(kSoundNumLayers, 16);
    ASSERT_TRUE(waitFor([&] {
        const auto body = sim->device().object(synthsim::kFlashSoundAddress);
        return body && body->size() == kLayer1 + 16 * kLayerSize;
    })) << "the 16-layer sound never arrived";
    std::vector<std::string> what;
    const auto expectMessage = [&](const SysexBytes& message, std::string name) {
        received.expect(message);
        what.push_back(std::move(name));
    };
    const auto expect = [&](const SysexTarget& target, std::int32_t address, int width,
                            std::int64_t value, std::string name) {
        SysexBytes message;
        appendParameterMessage(message, header, target, address, width, value);
        expectMessage(message, std::move(name));
    };
    for (const std::int32_t algorithm : {kKFXInsertFXAlgo, kSFXInsertFXAlgo}) {
        setPlain(algorithm, kAlgorithm);
        expect(insertFX, 830, 4, kAlgorithmCode, std::to_string(algorithm));
    }
    ASSERT_TRUE(waitFor([&] { return received.allArrived(); })) << "the algorithms never arrived";

    const auto integer = [&](std::int32_t id) {
        return static_cast<std::int32_t>(plug->getParameterPlain(id));
    };
    // An insert-effect field of the kit (`kit` its kit identifier) with the value of `id`,
    // whose side's parameters start at `firstParam`.
    const auto insertFXField = [&](std::int32_t id, std::int32_t kit, std::int32_t modDest,
                                   std::int32_t firstParam) {
        const DumpMapEntry* entry = drumKitFXParamMap.find(kit);
        ASSERT_NE(entry, nullptr) << id;
        const std::string name = std::to_string(id);
        switch (entry->conversion) {
            case DumpConversion::SlotOrder:
                expect(insertFX, entry->field.offset, 1, slotOf.at(integer(id)), name);
                break;
            case DumpConversion::DestinationRange: {
                const std::int32_t destination = firstParam + integer(modDest);
                const float value = plug->normalizedToPlain(destination, plug->getParameter(id));
                expect(insertFX, entry->field.offset, 2, static_cast<std::int32_t>(value), name);
                break;
            }
            case DumpConversion::AlgorithmParameter: {
                const int k = kit - kKFXInsertFXParam1;
                const float value = plug->normalizedToPlain(firstParam + k, plug->getParameter(id));
                expect(insertFX, 850 + 2 * slotOf.at(static_cast<std::size_t>(k)), 2,
                       static_cast<std::int32_t>(value), name);
                break;
            }
            default:
                expect(insertFX, entry->field.offset, entry->field.width, integer(id), name);
                break;
        }
    };
    // A record field: its value by the entry's conversion; the bits of a shared byte all come
    // from the model.
    const auto recordField = [&](const SysexTarget& target, const DumpRecordMap& map,
                                 std::int32_t key, std::int32_t id, std::int32_t shift,
                                 std::int32_t firstOfInstance) {
        const DumpMapEntry* entry = map.find(key);
        ASSERT_NE(entry, nullptr) << id;
        std::int64_t value = 0;
        if (entry->conversion == DumpConversion::Bit) {
            for (std::int32_t other = firstOfInstance; other < firstOfInstance + 112; ++other) {
                const DumpMapEntry* shared = map.find(key - id + other);
                if (shared && shared->field.offset == entry->field.offset &&
                    shared->conversion == DumpConversion::Bit && plug->getParameter(other) != 0)
                    value |= 1 << shared->bit;
            }
        } else if (entry->conversion == DumpConversion::TriggerMode) {
            value = plug->getParameter(id) != 0 ? 0x90 : 0x80;
        } else {
            value = dumpRawFromPlain(entry->conversion, integer(id));
        }
        expect(target, entry->field.offset + shift, entry->field.width, value, std::to_string(id));
    };

    // Each parameter from one end of its range to the other.
    const auto change = [&](std::int32_t id) {
        setPlain(id, plug->normalizedToPlain(id, plug->getParameter(id) < 0.5f ? 1.0f : 0.0f));
    };
    std::vector<std::int32_t> systemEdits;
    std::vector<std::function<void()>> later;
    for (std::int32_t id = 0; id < kNumParams; ++id) {
        // The layer count went above; the algorithms too. The device id would move the plug
        // to another device; the dump selectors and the keyboard channel are the editor's own.
        // No message carries the pressure threshold (the System record has no field for it)
        // or the kit's category (it travels with the whole kit only).
        if (id == kSoundNumLayers || id == kKFXInsertFXAlgo || id == kSFXInsertFXAlgo ||
            id == kSysSysexID || id == kSysPressThresh || id >= kDrumKitDumpBank)
            continue;
        change(id);
        // Each message is built from the values as they stand once every edit is made.
        later.push_back([&, id] {
            if (id <= kSysRewindSound) {
                systemEdits.push_back(id);
            } else if (kDrumKeyParams.contains(id)) {
                const int k = kDrumKeyParams.indexOf(id);
                recordField(songKit, drumKeyParamMap, drumKeyParamKey(id), id, 6 * k, id);
            } else if (id >= kKFXModSource && id <= kKFXInsertFXParam32) {
                insertFXField(id, id, kKFXModDest, kFirstKitParam);
            } else if (id >= kSoundPitchTable && id <= kSoundFinderCat) {
                recordField(soundCommon, soundCommonParamMap, id, id, 0, id);
            } else if (kLayerParams.contains(id)) {
                const int n = kLayerParams.indexOf(id);
                recordField(layerTarget(n), layerParamMap, layerParamKey(id), id, 0,
                            kLayer1UseLayer + 112 * n);
            } else if (id == kSFXProgFXBus) {
                recordField(soundCommon, soundCommonParamMap, id, id, 0, id);
            } else {
                // The sound's fields at the kit's addresses.
                const std::int32_t kit = id < kSFXProgFXBus ? id - kSFXModSource + kKFXModSource
                                                            : id - kSFXChorusMix + kKFXChorusMix;
                insertFXField(id, kit, kSFXModDest, kFirstSoundParam);
            }
        });
    }
    // The names of the sound and its layers, and the layers' waveforms.
    plug->setNameValue(kSoundName, "EVERY EDIT");
    plug->markNameChanged(kSoundName);
    SysexBytes soundName;
    appendNameParameterMessage(soundName, header, soundCommon, 8, "EVERY EDIT");
    expectMessage(soundName, "kSoundName");
    for (int n = 0; n < 16; ++n) {
        const std::string name = "LAYER " + std::to_string(n + 1);
        plug->setNameValue(kLayer1Name + n, name.c_str());
        plug->markNameChanged(kLayer1Name + n);
        SysexBytes layerName;
        appendNameParameterMessage(layerName, header, layerTarget(n), 32, name);
        expectMessage(layerName, "layer name " + std::to_string(n + 1));
        // Wave 5 of set 0x0102: the wave most significant byte first, then the set least
        // significant byte first.
        plug->setLayerWaveform(n, 5 + n, 0x0102, "");
        expect(layerTarget(n), 76, 4, ((5 + n) << 16) | 0x0201,
               "waveform " + std::to_string(n + 1));
    }

    for (const auto& expectation : later) expectation();
    EXPECT_TRUE(waitFor([&] { return received.allArrived(); }, 120s)) << "not every edit arrived";
    for (const std::size_t i : received.missing())
        ADD_FAILURE() << "no message, or another message, for " << what[i];

    // The System goes as the whole record each time; the last one holds every value.
    const SysexBytes system = *sim->device().object(synthsim::kSystemAddress);
    for (const std::int32_t id : systemEdits) {
        const DumpMapEntry* entry = systemParamMap.find(id);
        ASSERT_NE(entry, nullptr) << id;
        const std::uint8_t stored = system.at(static_cast<std::size_t>(entry->field.offset));
        if (entry->conversion == DumpConversion::Bit)
            EXPECT_EQ((stored >> entry->bit) & 1, plug->getParameter(id) != 0 ? 1 : 0) << id;
        else
            EXPECT_EQ(stored, dumpRawFromPlain(entry->conversion, integer(id)) & 0xFF) << id;
    }
    sim->setListener(nullptr);
    EXPECT_EQ(takeAlerts(), std::vector<Alert>{});
}

// Turning a System parameter sends nothing while the gesture is open and one whole System
// record when it ends.
TEST_F(ParluneSynthSimTest, ASystemGestureSendsOneSystemDump) {
    std::atomic<int> systemDumps{0};
    sim->setListener([&](const SysexBytes& message, synthsim::Outcome, const auto&) {
        if (message.size() > 6 && message[5] == kSysexDump && message[6] == kObjectSystem)
            ++systemDumps;
    });
    // (The answers are the host's, which has no say here.)
    plug->beginEdit(kSysFineTune);
    for (const float cents : {5.0f, 10.0f, 20.0f}) setPlain(kSysFineTune, cents);
    waitFor([] { return false; }, 300ms);
    EXPECT_EQ(systemDumps.load(), 0) << "the System went out while the gesture was open";

    plug->endEdit(kSysFineTune);
    // +20 cents is stored as 52 at offset 10 of the System record.
    EXPECT_TRUE(waitFor([&] { return deviceByte(synthsim::kSystemAddress, 10) == 52; }))
        << "the System never arrived";
    waitFor([] { return false; }, 300ms);
    EXPECT_EQ(systemDumps.load(), 1);
    sim->setListener(nullptr);
    EXPECT_EQ(takeAlerts(), std::vector<Alert>{});
}

// Requests of the sound and of the kits the plug's selectors name load the device's records
// into the plug's model: the sound of flash slot 127, both edit kits and a stored kit.
TEST_F(ParluneSynthSimTest, RequestsLoadTheDevicesSoundsAndKits) {
    plug->requestSoundDump();
    EXPECT_TRUE(waitFor([&] { return std::string(plug->getSoundName()) == "Flash Piano"; }))
        << "the sound never came; the plug shows " << plug->getSoundName();
    EXPECT_STREQ(plug->getLayerName(0), "Piano Layer");
    EXPECT_EQ(plain(kSoundNumLayers), 1);
    EXPECT_EQ(plain(kLayer1Vol), -6);
    EXPECT_EQ(plain(kSoundPBUpRange), 2);
    EXPECT_EQ(plain(kSoundDumpBank), kFlashBank);
    EXPECT_EQ(plain(kSoundDumpProg), 127);

    const struct Case {
        const char* name;
        int target;  // kDrumKitDumpUseBankProg: 0 song, 1 rhythm edit kit, 2 a stored kit
        SysexAddress address;
    } kits[] = {
        {"SongEditKit", 0, synthsim::kSongEditKitAddress},
        {"RthmEditKit", 1, synthsim::kRhythmEditKitAddress},
        {"Stored Kit 4", 2, {kObjectDrumKit, 4, 96}},
    };
    sim->device().storeObject({kObjectDrumKit, 4, 96}, storedKitBody("Stored Kit 4", 3));
    for (const Case& c : kits) {
        SCOPED_TRACE(c.name);
        setPlain(kDrumKitDumpUseBankProg, static_cast<float>(c.target));
        if (c.target == 2) {
            setPlain(kDrumKitDumpBank, 96);
            setPlain(kDrumKitDumpProg, 4);
        }
        plug->requestDrumKitDump();
        EXPECT_TRUE(waitFor([&] { return std::string(plug->getDrumKitName()) == c.name; }))
            << "the kit never came; the plug shows " << plug->getDrumKitName();
        const SysexBytes body = *sim->device().object(c.address);
        for (const std::size_t k : {0u, 17u, 63u}) {
            SCOPED_TRACE(k);
            const std::uint8_t* key = body.data() + kKeys + 6 * k;
            const auto offset = static_cast<std::int32_t>(6 * k);
            EXPECT_EQ(plain(kDrumKey1Bank + offset), key[0]);
            EXPECT_EQ(plain(kDrumKey1Prog + offset), key[1]);
            EXPECT_EQ(plain(kDrumKey1Pan + offset), static_cast<std::int8_t>(key[2]));
            EXPECT_EQ(plain(kDrumKey1Vol + offset), static_cast<std::int8_t>(key[3]));
        }
        EXPECT_EQ(plain(kDrumKitDumpUseBankProg), c.target);
    }
    EXPECT_EQ(plain(kDrumKitDumpBank), 96);
    EXPECT_EQ(plain(kDrumKitDumpProg), 4);
    EXPECT_EQ(takeAlerts(), std::vector<Alert>{});
}

// Sending the whole flash bank writes each stored slot into the device and empties the device's
// slot wherever the bank has none, with the command that empties a slot.
TEST_F(ParluneSynthSimTest, SendingTheFlashBankWritesItsSoundsAndEmptiesTheRest) {
    Bank& flash = bankNumbered(kFlashBank);
    ASSERT_EQ(flash.name, "FLS001");
    const std::vector<int> stored = {3, 64, 126};
    std::vector<SysexBytes> bodies;
    editSlots([&] {
        for (BankSound& slot : flash.sounds) slot.clear();
        for (const int slot : stored) {
            const std::string name = "LIBRARIAN " + std::to_string(slot);
            bodies.push_back(scratchSound(name.c_str()));
            flash.sounds[static_cast<std::size_t>(slot)].name = name;
            flash.sounds[static_cast<std::size_t>(slot)].data = dumpMessage(
                deviceModel, {kObjectSound, static_cast<std::uint8_t>(slot), kFlashBank},
                bodies.back());
        }
    });
    // The device holds sounds the bank does not: slot 127 from the start, and slot 5.
    sim->device().storeObject({kObjectSound, 5, kFlashBank}, synthsim::keyboardSoundBody("Old"));
    std::atomic<int> commands{0};
    sim->setListener([&](const SysexBytes& message, synthsim::Outcome outcome, const auto&) {
        if (message.size() > 5 && message[5] == kSysexCommand &&
            outcome == synthsim::Outcome::Erased)
            ++commands;
    });

    auto send = std::make_unique<BankUpdateRequest>();
    send->bank = kFlashBank;
    send->sounds = allSlots();
    send->send = true;
    send->emptyAsCommand = true;
    ASSERT_TRUE(runBankTransfer(std::move(send), 128)) << "the bank send never ended";
    sim->setListener(nullptr);
    for (int slot = 0; slot < 128; ++slot) {
        const auto found = std::find(stored.begin(), stored.end(), slot);
        const auto held =
            sim->device().object({kObjectSound, static_cast<std::uint8_t>(slot), kFlashBank});
        if (found == stored.end()) {
            EXPECT_FALSE(held) << "slot " << slot << " was not emptied";
        } else {
            EXPECT_EQ(held, bodies[static_cast<std::size_t>(found - stored.begin())])
                << "slot " << slot;
        }
    }
    EXPECT_EQ(commands.load(), 125);
    EXPECT_EQ(takeAlerts(), std::vector<Alert>{});
}

// Requesting the whole RAM bank fills the slots the device holds and empties the one the
// device reports missing (7F 43).
TEST_F(ParluneSynthSimTest, RequestingTheRamBankFillsItsSlotsAndEmptiesAMissingOne) {
    Bank& ram = bankNumbered(kRamBank);
    ASSERT_EQ(ram.name, "RAM002");
    for (const int slot : {0, 1, 2}) {
        sim->device().storeObject({kObjectSound, static_cast<std::uint8_t>(slot), kRamBank},
                                  synthsim::keyboardSoundBody("RAM SOUND " + std::to_string(slot)));
    }
    editSlots([&] {
        ram.sounds[3].name = "STALE";
        ram.sounds[3].data = dumpMessage(deviceModel, {kObjectSound, 3, kRamBank},
                                         synthsim::keyboardSoundBody("STALE"));
    });

    auto request = std::make_unique<BankUpdateRequest>();
    request->bank = kRamBank;
    request->sounds = allSlots();
    request->emptyAsCommand = true;
    ASSERT_TRUE(runBankTransfer(std::move(request), 128)) << "the bank request never ended";
    for (const int slot : {0, 1, 2}) {
        SCOPED_TRACE(slot);
        const auto address = SysexAddress{kObjectSound, static_cast<std::uint8_t>(slot), kRamBank};
        const BankSound& sound = ram.sounds[static_cast<std::size_t>(slot)];
        EXPECT_EQ(sound.name, "RAM SOUND " + std::to_string(slot));
        EXPECT_EQ(sound.layers, 1);
        EXPECT_FALSE(sound.isDrumKit);
        EXPECT_EQ(sound.data, dumpMessage(deviceModel, address, *sim->device().object(address)));
    }
    EXPECT_TRUE(ram.sounds[3].data.empty()) << "the slot the device has not was kept";
    EXPECT_EQ(ram.sounds[3].name, "");
    EXPECT_EQ(takeAlerts(), std::vector<Alert>{});
}

// A bank of 128 sounds with the handshake on, at the device's pace: requested, every sound comes
// into the bank; sent back, each dump waits for the device's ACK, and a dump the device refuses
// with NAK goes out again at once, so that the device ends up holding all 128.
TEST_F(ParluneSynthSimTest, AWholeBankGoesBothWaysWithTheHandshakeAndARefusedDumpIsSentAgain) {
    setHandshake(true);
    Bank& ram = bankNumbered(kRamBank);
    const auto address = [](int slot) {
        return SysexAddress{kObjectSound, static_cast<std::uint8_t>(slot), kRamBank};
    };
    std::vector<SysexBytes> bodies;
    for (int slot = 0; slot < 128; ++slot) {
        bodies.push_back(synthsim::keyboardSoundBody("RAM " + std::to_string(slot)));
        sim->device().storeObject(address(slot), bodies.back());
    }
    editSlots([&] {
        for (BankSound& slot : ram.sounds) slot.clear();
    });

    auto request = std::make_unique<BankUpdateRequest>();
    request->bank = kRamBank;
    request->sounds = allSlots();
    request->emptyAsCommand = true;
    ASSERT_TRUE(runBankTransfer(std::move(request), 128, 120s)) << "the bank request never ended";
    for (int slot = 0; slot < 128; ++slot)
        ASSERT_EQ(ram.sounds[static_cast<std::size_t>(slot)].name, "RAM " + std::to_string(slot))
            << "slot " << slot;
    EXPECT_EQ(takeAlerts(), std::vector<Alert>{});

    // The device forgets them all; the dump that follows the 10th it stores, and the one after the
    // 100th, are refused once each.
    for (int slot = 0; slot < 128; ++slot) sim->device().eraseObject(address(slot));
    std::atomic<int> stored{0};
    std::atomic<int> naks{0};
    sim->setListener([&](const SysexBytes&, synthsim::Outcome outcome, const auto&) {
        if (outcome == synthsim::Outcome::Refused) {
            ++naks;
            sim->device().setReplyMode(ReplyMode::Answer);
        } else if (outcome == synthsim::Outcome::Stored) {
            const int count = ++stored;
            if (count == 10 || count == 100) sim->device().setReplyMode(ReplyMode::Nak);
        }
    });
    auto send = std::make_unique<BankUpdateRequest>();
    send->bank = kRamBank;
    send->sounds = allSlots();
    send->send = true;
    send->emptyAsCommand = true;
    ASSERT_TRUE(runBankTransfer(std::move(send), 128 + 2, 120s))
        << "the bank send never ended; stored " << stored.load() << " naks " << naks.load();
    sim->setListener(nullptr);
    EXPECT_EQ(naks.load(), 2);
    EXPECT_EQ(stored.load(), 128);
    for (int slot = 0; slot < 128; ++slot)
        EXPECT_EQ(sim->device().object(address(slot)), bodies[static_cast<std::size_t>(slot)])
            << "slot " << slot;
    EXPECT_EQ(takeAlerts(), std::vector<Alert>{});
}

// With the handshake on, each message waits for the device's ACK; a device that never answers
// gets the product's alert once the wait has run out.
TEST_F(ParluneSynthSimTest, WithTheHandshakeEachMessageWaitsForItsAck) {
    setHandshake(true);
    const SysexAddress sound = synthsim::kFlashSoundAddress;
    const std::int32_t values[] = {-1, -2, -3, -4, -5};
    for (std::int32_t layerVol : values) setPlain(kLayer1Vol, static_cast<float>(layerVol));
    setPlain(kLayer1Pan, 9);
    setPlain(kLayer1Semi, 4);
    EXPECT_TRUE(waitFor([&] {
        return deviceByte(sound, kLayer1 + 21) == 0xFB && deviceByte(sound, kLayer1 + 22) == 9 &&
               deviceByte(sound, kLayer1 + 23) == 4;
    })) << "the acknowledged edits never all landed";
    // The last ACK may still be on its way.
    EXPECT_TRUE(waitFor([&] { return !plug->sysexSender().waitingForHandshake(); }));
    EXPECT_EQ(takeAlerts(), std::vector<Alert>{});

    // The device takes the next edit but does not acknowledge it.
    sim->device().setAck(false);
    setPlain(kLayer1Pan, -9);
    ASSERT_TRUE(waitFor([&] { return deviceByte(sound, kLayer1 + 22) == 0xF7; }));
    ASSERT_TRUE(waitForTimeoutAlert()) << "no alert for the missing reply";
    EXPECT_EQ(takeAlerts(), std::vector<Alert>{kNoReplyAlert});
}

// A NAK releases the handshake wait at once: the refused message goes out again, and the sender
// goes on with the next one without waiting for the time-out.
TEST_F(ParluneSynthSimTest, ARefusedMessageGoesOutAgainWithoutWaiting) {
    setHandshake(true);
    const SysexAddress sound = synthsim::kFlashSoundAddress;
    // The first message is refused with NAK; the device answers as usual from then on.
    sim->device().setReplyMode(ReplyMode::Nak);
    std::atomic<int> naks{0};
    sim->setListener([&](const SysexBytes&, synthsim::Outcome outcome, const auto&) {
        if (outcome == synthsim::Outcome::Refused && naks++ == 0)
            sim->device().setReplyMode(ReplyMode::Answer);
    });
    setPlain(kLayer1Pan, 11);
    ASSERT_TRUE(waitFor([&] { return naks.load() == 1; })) << "the device never refused";
    setPlain(kLayer1Semi, 5);
    // Well within the handshake's wait on the test clock, and without its alert.
    const std::uint64_t started = clock.nowMs();
    EXPECT_TRUE(waitFor([&] { return deviceByte(sound, kLayer1 + 23) == 5; }))
        << "the next edit never landed";
    EXPECT_LT(clock.nowMs() - started, SysexSender::kHandshakeWaitMs)
        << "the next edit waited for the handshake's time-out";
    EXPECT_EQ(deviceByte(sound, kLayer1 + 22), 11) << "the refused edit was not sent again";
    sim->setListener(nullptr);
    EXPECT_EQ(naks.load(), 1);
    EXPECT_EQ(takeAlerts(), std::vector<Alert>{});
}

// The Tavik76 (model 4) speaks as model 1: a model-1 device answers its requests; a model-2
// device does not hear them, and the request times out with the product's alert.
TEST_F(ParluneSynthSimTest, TheTavik76SpeaksAsModelOne) {
    for (const std::uint8_t model : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "device model " << int(model));
        startDevice(model, "Tavik76");
        ASSERT_EQ(plug->getModelByte(), 4);
        sim->device().storeObject({kObjectSound, 0, kRamBank},
                                  synthsim::keyboardSoundBody("TAVIK SOUND"));
        Bank& ram = bankNumbered(kRamBank);
        editSlots([&] { ram.sounds[0].clear(); });

        auto request = std::make_unique<BankUpdateRequest>();
        request->bank = kRamBank;
        request->sounds = {0};
        const std::size_t handled = sim->handledCount();
        plug->queueBankUpdateRequest(std::move(request));
        if (model == 1) {
            EXPECT_TRUE(waitFor([&] {
                return sim->handledCount() > handled && !plug->sysexSender().bankTransferActive();
            }));
            EXPECT_EQ(ram.sounds[0].name, "TAVIK SOUND");
            EXPECT_EQ(takeAlerts(), std::vector<Alert>{});
        } else {
            // The request reaches the simulator's port, and the device ignores it.
            ASSERT_TRUE(sim->waitForHandled(handled + 1, 10s)) << "the request never went out";
            ASSERT_TRUE(waitForTimeoutAlert()) << "no time-out";
            EXPECT_EQ(takeAlerts(), std::vector<Alert>{kTimeoutAlert});
            EXPECT_FALSE(plug->sysexSender().bankTransferActive());
            EXPECT_TRUE(ram.sounds[0].data.empty());
        }
    }
}

}  // namespace
