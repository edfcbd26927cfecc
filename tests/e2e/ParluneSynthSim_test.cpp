// The keyboard plug-in object against a keyboard model of the simulated synthesizer over real
// JACK MIDI ports: the plug's own device ports (the port layer's JACK backend) are connected to
// the simulator's client; what the plug sends has to land in the device's records, and what the
// device holds has to come back into the plug's model and bank lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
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
#include "device/SysexCodec.h"
#include "keyboard/ParluneBanks.h"
#include "keyboard/ParlunePlug.h"
#include "platform/Clock.h"
#include "platform/RunLoop.h"
#include "support/DumpMessageBody.h"
#include "support/JackMidiPeer.h"
#include "support/TestEnvironment.h"
#include "tools/synthsim/SynthSim.h"

namespace {

using namespace std::chrono_literals;
using namespace parlune;
using plugtest::Alert;
using plugtest::takeAlerts;
using synthsim::ReplyMode;
using synthsim::SynthSim;
using testsupport::JackMidiPeer;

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
        sim = std::make_unique<SynthSim>(JackMidiPeer::uniqueName("qvsim"), kDeviceId, model);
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
