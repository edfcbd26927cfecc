// The rack model's MIDI input from the host: learning and mapped controllers, the synthesizer's
// own part controllers, RPN and NRPN, the on-screen keyboard and wheels following the keyboard
// channel, SysEx for the receiver, and the pass-through of everything else to the host.

#include "device/DeviceEditor.h"
#include "device/MIDIMap.h"
#include "device/MidiMessages.h"
#include "device/Plug.h"

namespace tobrace {
namespace {

using namespace midi;

constexpr char kToHostOutput = -1;  // the port field of a record meant for the host's output

}  // namespace

// ---- Events from the host -------------------------------------------------------------------

VstInt32 Plug::processEvents(VstEvents* events) {
    if (!events) return 1;
    processMidiLearn(productMidiMap(), events, this);
    passThroughEvents.clear();
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = vstEventAt(events, i);
        if (!event) continue;
        if (event->type == kVstMidiType)
            handleIncomingMidi(*reinterpret_cast<const VstMidiEvent*>(event));
        else if (event->type == kVstSysExType)
            handleIncomingSysex(*reinterpret_cast<const VstMidiSysexEvent*>(event));
        else
            passThroughEvents.addEvent(event);
    }
    if (passThroughEvents.numEvents() > 0) sendVstEventsToHost(passThroughEvents.getEvents());
    return 1;
}

// A copy of the host's record is changed and passed on; the host's own stays as it was.
void Plug::handleIncomingMidi(VstMidiEvent event) {
    const auto status = static_cast<std::uint8_t>(event.midiData[0]);
    const std::int32_t kind = status & 0xF0;
    const std::int32_t channel = status & 0x0F;
    const std::int32_t data1 = event.midiData[1] & 0x7F;
    const std::int32_t data2 = event.midiData[2] & 0x7F;
    const std::int32_t k = keyboardChannel();
    const bool keep = keepChannel.load();
    const std::int32_t passedChannel = keep ? channel : k;
    const auto rechannel = [&] {
        if (!keep) event.midiData[0] = static_cast<char>(kind | k);
    };

    switch (kind) {
        case kNoteOff:
        case kNoteOn: {
            const bool down = kind == kNoteOn && data2 > 0;
            rechannel();
            if (plugEd && passedChannel == k) plugEd->setParameter(kGUIKey0 + data1, down ? 1 : 0);
            break;
        }
        case kPitchBendChange: {
            // The wheel's value arrived from the keyboard: it is not sent back.
            const std::int32_t v = data2 * 128 + data1 - 8192;
            rememberControllerValue(kPitchBend, v);
            rechannel();
            if (plugEd && passedChannel == k)
                plugEd->setParameter(kPitchBend, static_cast<float>(v));
            break;
        }
        case kControlChange:
            if (applyMappedController(channel, data1, data2)) return;  // the map consumed it
            rechannel();
            // The device's own part controllers address the parts listening on the channel the
            // message came on, whatever channel it is passed on with.
            if (vexaMidiMapping.load()) {
                applyPartController(channel, data1, data2);
                updateIncomingRpn(channel, data1, data2);
            }
            if (passedChannel == k) followKeyboardController(data1, data2);
            break;
        case kPolyPressure:
        case kProgramChange:
        case kChannelPressure:
            rechannel();
            break;
        default:  // system messages keep their status
            break;
    }
    event.reserved1 = kToHostOutput;
    passThroughEvents.addEvent(reinterpret_cast<const VstEvent*>(&event));
}

bool Plug::applyMappedController(std::int32_t channel, std::int32_t controller,
                                 std::int32_t value) {
    const std::int32_t param = productMidiMap().parameterFor(controller);
    if (param == -1) return false;
    const float normalized = MIDIMap::controllerValue(value);
    const std::int32_t mode = partParamCCChannel.load();
    if (mode == 1 && kPartParams.contains(param)) {
        setParameterAutomated(kPartParams.idOf(channel, kPartParams.columnOf(param)), normalized);
    } else if (mode == 2 && kPartParams.contains(param)) {
        setOnPartsOfChannel(channel, kPartParams.idOf(0, kPartParams.columnOf(param)), normalized);
    } else if (layerParamCCChannelLayerNum.load() && kLayerParams.contains(param)) {
        if (static_cast<std::int32_t>(plainValueOf(kSoundNumLayers)) > channel)
            setParameterAutomated(kLayerParams.idOf(channel, kLayerParams.columnOf(param)),
                                  normalized);
    } else {
        setParameterAutomated(param, normalized);
    }
    return true;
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

void Plug::followKeyboardController(std::int32_t controller, std::int32_t value) {
    const auto follow = [&](std::int32_t tag) {
        rememberControllerValue(tag, value);
        if (plugEd) plugEd->setParameter(tag, static_cast<float>(value));
    };
    if (controller == kModWheelController) follow(kModWheel);
    for (std::int32_t n = 0; n < 4; ++n)
        if (controller == static_cast<std::int32_t>(plainValueOf(kSysCtrl1 + n)))
            follow(kCtrl1 + n);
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

void Plug::handleIncomingSysex(const VstMidiSysexEvent& event) {
    insideParser = true;
    bool taken = false;
    if (event.sysexDump && event.dumpBytes > 0 && !(plugEd && plugEd->bankEditBusy.isSet()))
        taken = receiveDeviceSysex(reinterpret_cast<const std::uint8_t*>(event.sysexDump),
                                   static_cast<std::size_t>(event.dumpBytes), -1);
    if (!taken) {
        VstMidiSysexEvent passed = event;
        passed.resvd1 = -1;
        passThroughEvents.addEvent(reinterpret_cast<const VstEvent*>(&passed));
    }
    insideParser = false;
    if (plugEd) plugEd->parserIdle.notify_all();
}

// Completed by the SysEx receiver: receiveSysex(bytes, size, any kind, no bank slot, no
// program override), answering whether the message was the device's.
bool Plug::receiveDeviceSysex(const std::uint8_t* bytes, std::size_t size, std::int32_t) {
    // Every kind, into the model; true when it was a message of the device.
    return receiveSysex(bytes, size);
}

}  // namespace tobrace
