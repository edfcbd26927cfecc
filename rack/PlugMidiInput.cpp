// The rack model's own parts of the MIDI input from the host (DevicePlug runs the rest): mapped
// controllers by part, the synthesizer's own part controllers, RPN and NRPN, and the receiver
// behind the SysEx of the MIDI paths.

#include "device/DeviceEditor.h"
#include "device/MIDIMap.h"
#include "device/MidiMessages.h"
#include "rack/Plug.h"

namespace tobrace {
namespace {

using namespace midi;

}  // namespace

// ---- The rack's hooks on the shared MIDI input --------------------------------------------

bool Plug::applyProductMappedController(std::int32_t param, std::int32_t channel,
                                        float normalized) {
    if (!kPartParams.contains(param)) return false;
    const std::int32_t mode = partParamCCChannel.load();
    if (mode == 1) {
        setParameterAutomated(kPartParams.idOf(channel, kPartParams.columnOf(param)), normalized);
        return true;
    }
    if (mode == 2) {
        setOnPartsOfChannel(channel, kPartParams.idOf(0, kPartParams.columnOf(param)), normalized);
        return true;
    }
    return false;
}

// The device's own part controllers address the parts listening on the channel the message came
// on, whatever channel it is passed on with.
void Plug::onUnmappedController(std::int32_t channel, std::int32_t controller, std::int32_t value) {
    if (!vexaMidiMapping.load()) return;
    applyPartController(channel, controller, value);
    updateIncomingRpn(channel, controller, value);
}

void Plug::applyPartController(std::int32_t channel, std::int32_t controller, std::int32_t value) {
    const std::int32_t part1Id = ccToPartParam(controller);
    if (part1Id < 0) return;
    float plain = static_cast<float>(value);
    if (isCentredPartColumn(part1Id)) plain -= 64.0f;
    if (part1Id == kPart1GlideMode) {
        if (value < 64) return;  // below the switch point no part changes
        plain = 2.0f;
    }
    IncomingController mark(*this, channel);
    setOnPartsOfChannel(channel, part1Id, plainToNormalized(part1Id, plain));
}

void Plug::setOnPartsOfChannel(std::int32_t channel, std::int32_t part1Id, float normalized) {
    for (std::int32_t part = 0; part < kNumParts; ++part)
        if (partChannel(part) == channel)
            setParameterAutomated(kPartParams.idFor(part, part1Id), normalized);
}

// States: 0 idle; 1 RPN LSB seen; 2 NRPN LSB seen; 3 RPN MSB seen; 4 NRPN MSB (0) seen; 5 number
// complete, waiting for the data entry; 6 (unused) returns to idle.
void Plug::updateIncomingRpn(std::int32_t channel, std::int32_t controller, std::int32_t value) {
    const bool same = channel == rpnChannel;
    switch (rpnState) {
        case 0:
            rpnNumber = -1;
            nrpnNumber = -1;
            rpnChannel = -1;
            if (controller == kRpnLsb) {
                rpnNumber = value;
                rpnState = 1;
            } else if (controller == kRpnMsb) {
                rpnNumber = value * 128;
                rpnState = 3;
            } else if (controller == kNrpnLsb) {
                nrpnNumber = value;
                rpnState = 2;
            } else if (controller == kNrpnMsb && value == 0) {
                nrpnNumber = 0;
                rpnState = 4;
            }
            if (rpnState != 0) rpnChannel = channel;
            return;
        case 1:
        case 3:
            if (same && controller == (rpnState == 1 ? kRpnMsb : kRpnLsb)) {
                rpnNumber += rpnState == 1 ? value * 128 : value;
                rpnState = rpnNumber == kNullRpn ? 0 : 5;
                return;
            }
            break;
        case 2:
            if (same && controller == kNrpnMsb && value == 0) {
                rpnState = 5;
                return;
            }
            break;
        case 4:
            if (same && controller == kNrpnLsb) {
                nrpnNumber = value;
                rpnState = 5;
                return;
            }
            break;
        case 5:
            if (same && controller == kDataEntry) applyIncomingRpn(value);
            break;
        default:
            break;
    }
    rpnState = 0;  // an unexpected message ends the sequence without starting another
}

void Plug::applyIncomingRpn(std::int32_t value) {
    const std::int32_t target =
        rpnNumber != -1 ? rpnToPartParam(rpnNumber) : nrpnToPartParam(nrpnNumber);
    if (target < 0) return;

    float x = static_cast<float>(value);
    if (isCentredPartColumn(target))
        x -= 64.0f;
    else if (target == kPart1FineTune)
        x = x * 2.0f - 128.0f;

    IncomingController mark(*this, rpnChannel);
    if (rpnNumber == 0) {
        // The pitch-bend sensitivity sets both ranges.
        const float up = plainToNormalized(kPart1PBUpRange, 12.0f - x);
        const float down = plainToNormalized(kPart1PBDownRange, 12.0f - x);
        for (std::int32_t part = 0; part < kNumParts; ++part) {
            if (partChannel(part) != rpnChannel) continue;
            setParameterAutomated(kPartParams.idFor(part, kPart1PBUpRange), up);
            setParameterAutomated(kPartParams.idFor(part, kPart1PBDownRange), down);
        }
        return;
    }
    float plain = x;
    if (target == kPart1PBUpRange || target == kPart1PBDownRange) plain = 26.0f - x;
    if (target == kPart1GlideMode) {
        if (x < 64.0f) return;
        plain = 2.0f;
    }
    setOnPartsOfChannel(rpnChannel, target, plainToNormalized(target, plain));
}

// Completed by the SysEx receiver: receiveSysex(bytes, size, any kind, no bank slot, no
// program override), answering whether the message was the device's.
bool Plug::receiveDeviceSysex(const std::uint8_t* bytes, std::size_t size, std::int32_t) {
    // Every kind, into the model; true when it was a message of the device.
    return receiveSysex(bytes, size);
}

}  // namespace tobrace
