// The rack model's channel messages for the host's MIDI output: part parameters as the
// synthesizer's own controllers (the on-screen keyboard and program changes are DevicePlug's).
// Everything is queued with DevicePlug::queueMidiEvent (any thread) and handed to the host by the
// process call.

#include <algorithm>
#include <vector>

#include "core/ValueCurve.h"
#include "device/DeviceEditor.h"
#include "device/MidiMessages.h"
#include "rack/Plug.h"

namespace tobrace {
namespace {

using namespace midi;

// The incoming controller being applied on this thread, and the object whose part controller
// output runs on this thread (the values it sets do not send again).
thread_local const Plug* incomingPlug = nullptr;
thread_local std::int32_t incomingChannel = -1;
thread_local const Plug* sendingPartMidi = nullptr;

std::uint8_t dataByte(std::int32_t value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 127));
}

// The number a Part 1 parameter has in one of the part controller maps, -1 when none.
template <std::size_t N>
std::int32_t numberIn(const std::array<PartControllerPair, N>& map, std::int32_t part1Id) {
    for (const PartControllerPair& pair : map)
        if (pair.param == part1Id) return pair.number;
    return -1;
}

// The data byte of a part column's plain value, as the synthesizer reads it: the signed columns
// centred on 64, fine tuning halved onto 0..127, the pitch-bend ranges counted down from 26.
std::uint8_t partControllerData(std::int32_t part1Id, float plain) {
    double e = plain;
    if (isCentredPartColumn(part1Id))
        e += 64.0;
    else if (part1Id == kPart1FineTune)
        e = (e + 128.0) * 0.5;
    else if (part1Id == kPart1PBUpRange || part1Id == kPart1PBDownRange)
        e = 26.0 - e;
    return dataByte(static_cast<std::int32_t>(e));
}

}  // namespace

Plug::IncomingController::IncomingController(const Plug& plug, std::int32_t channel)
    : previousPlug_(incomingPlug), previousChannel_(incomingChannel) {
    incomingPlug = &plug;
    incomingChannel = channel;
}

Plug::IncomingController::~IncomingController() {
    incomingPlug = previousPlug_;
    incomingChannel = previousChannel_;
}

std::int32_t Plug::incomingControllerChannel() const {
    return incomingPlug == this ? incomingChannel : -1;
}

std::int32_t Plug::partChannel(std::int32_t part) const {
    return resolveChannel(static_cast<std::int32_t>(plainValueOf(kPartParams.idOf(part, 0))));
}

void Plug::sendPartParamMidi(std::int32_t id, float value) {
    if (!kPartParams.contains(id) || !isPartMidiParam(id) || sendingPartMidi == this) return;
    const Plug* const outer = sendingPartMidi;
    sendingPartMidi = this;

    const std::int32_t column = kPartParams.columnOf(id);
    const std::int32_t part = kPartParams.indexOf(id);
    const std::int32_t part1Id = kPartParams.idOf(0, column);
    const auto channelValue = [this](std::int32_t q) {
        return static_cast<std::int32_t>(plainValueOf(kPartParams.idOf(q, 0)));
    };
    const std::int32_t r = channelValue(part);
    const bool linking = !linkingUiOnly.load();
    // The link flags of the edited column decide which other parts take the edit with it. (The
    // flag of each part's own column is the one that links it; a part's channel link says
    // nothing about this column.)
    const auto flagOf = [&](std::int32_t q) {
        return linking && isParamLinked(kPartParams.idOf(q, column));
    };

    // Parts listening on the edited part's channel take the value the message will give them.
    bool anyFlag = flagOf(part);
    for (std::int32_t q = 0; q < kNumParts; ++q) {
        if (q == part || channelValue(q) != r) continue;
        anyFlag = anyFlag || flagOf(q);
        setParameterWithEdit(kPartParams.idOf(q, column), value, true);
    }
    // The edited part's channel first, then the channels of the linked parts in part order.
    std::vector<std::int32_t> channels{resolveChannel(r)};
    if (anyFlag) {
        for (std::int32_t q = 0; q < kNumParts; ++q) {
            if (!flagOf(q)) continue;
            const std::int32_t f = channelValue(q);
            if (f != r) setParameterWithEdit(kPartParams.idOf(q, column), value, true);
            channels.push_back(resolveChannel(f));
        }
    }
    channels.erase(std::unique(channels.begin(), channels.end()), channels.end());

    const std::uint8_t data = partControllerData(part1Id, plainValueOf(id));
    const std::int32_t skip = incomingControllerChannel();
    for (const std::int32_t x : channels) {
        if (x == skip) continue;
        const auto status = static_cast<std::uint8_t>(kControlChange | x);
        if (isPartCCParam(id)) {
            queueMidiEvent(status, dataByte(numberIn(kPartCCMap, part1Id)), data);
        } else if (isPartRPNParam(id)) {
            queueMidiEvent(status, kRpnMsb, 0);
            queueMidiEvent(status, kRpnLsb, dataByte(numberIn(kPartRPNMap, part1Id)));
            queueMidiEvent(status, kDataEntry, data);
        } else if (const std::int32_t nrpn = numberIn(kPartNRPNMap, part1Id); nrpn >= 0) {
            queueMidiEvent(status, kNrpnMsb, 0);
            queueMidiEvent(status, kNrpnLsb, dataByte(nrpn));
            queueMidiEvent(status, kDataEntry, data);
        }
    }
    sendingPartMidi = outer;
}

}  // namespace tobrace
