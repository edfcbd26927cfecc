// The MIDI paths both products share: the host's events (learning, the on-screen keyboard and
// wheels, mapped controllers, SysEx for the receiver, the pass-through), the device's input
// port, the process call's host output, the editor's notes and program changes, and the
// pump's shared steps (name flags, dump requests).

#include <algorithm>

#include "device/DeviceEditor.h"
#include "device/DevicePlug.h"
#include "device/MIDIMap.h"
#include "device/MidiMessages.h"
#include "device/SysexSender.h"

namespace {

using namespace midi;

constexpr std::uint8_t kSysexStartByte = 0xF0;
constexpr std::uint8_t kSysexEndByte = 0xF7;
constexpr char kToHostOutput = -1;  // the port field of a record meant for the host's output
constexpr std::uint8_t kNoteVelocity = 100;
constexpr std::int32_t kBaseChannelValue = 16;  // a channel parameter's value for the base channel

}  // namespace

// ---- Events from the host ----------------------------------------------------------------------

VstInt32 DevicePlug::processEvents(VstEvents* events) {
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
void DevicePlug::handleIncomingMidi(VstMidiEvent event) {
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
            if (plugEd && passedChannel == k && product_.guiKey0Tag >= 0)
                plugEd->setParameter(product_.guiKey0Tag + data1, down ? 1 : 0);
            break;
        }
        case kPitchBendChange: {
            // The wheel's value arrived from the keyboard: it is not sent back.
            const std::int32_t v = data2 * 128 + data1 - 8192;
            rememberControllerValue(product_.pitchBendTag, v);
            rechannel();
            if (plugEd && passedChannel == k)
                plugEd->setParameter(product_.pitchBendTag, static_cast<float>(v));
            break;
        }
        case kControlChange:
            if (applyMappedController(channel, data1, data2)) return;  // the map consumed it
            rechannel();
            onUnmappedController(channel, data1, data2);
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

bool DevicePlug::applyMappedController(std::int32_t channel, std::int32_t controller,
                                       std::int32_t value) {
    const std::int32_t param = productMidiMap().parameterFor(controller);
    if (param == -1) return false;
    const float normalized = MIDIMap::controllerValue(value);
    if (applyProductMappedController(param, channel, normalized)) return true;
    const ParamBlock& layers = product_.layerParams;
    if (layerParamCCChannelLayerNum.load() && layers.contains(param)) {
        // The channel names the layer; a layer the sound does not have takes nothing.
        if (static_cast<std::int32_t>(storedPlain(product_.numLayersParam)) > channel)
            setParameterAutomated(layers.idOf(channel, layers.columnOf(param)), normalized);
    } else {
        setParameterAutomated(param, normalized);
    }
    return true;
}

bool DevicePlug::applyProductMappedController(std::int32_t, std::int32_t, float) {
    return false;
}

void DevicePlug::onUnmappedController(std::int32_t, std::int32_t, std::int32_t) {}

void DevicePlug::followKeyboardController(std::int32_t controller, std::int32_t value) {
    const auto follow = [&](std::int32_t tag) {
        rememberControllerValue(tag, value);
        if (plugEd) plugEd->setParameter(tag, static_cast<float>(value));
    };
    const std::int32_t modWheelTag = product_.pitchBendTag + 1;
    const std::int32_t ctrl1Tag = product_.pitchBendTag + 2;
    if (controller == kModWheelController) follow(modWheelTag);
    for (std::int32_t n = 0; n < 4; ++n)
        if (controller == static_cast<std::int32_t>(storedPlain(product_.sysCtrl1Param + n)))
            follow(ctrl1Tag + n);
}

void DevicePlug::handleIncomingSysex(const VstMidiSysexEvent& event) {
    insideParser = true;
    bool taken = false;
    // While the editor feeds stored data to the parser the host's SysEx is not parsed; it is
    // passed on rather than lost.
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

bool DevicePlug::receiveDeviceSysex(const std::uint8_t*, std::size_t, std::int32_t) {
    return false;
}

// ---- The device's ports and the process call -------------------------------------------------

// Only what waits at the input: the port lists are watched by the model tick, never here.
void DevicePlug::pollDevicePorts() {
    if (!devicePorts) return;
    // Only whole SysEx messages are the device's; anything else from its port is not for us.
    devicePorts->pollInput([this](const std::vector<std::uint8_t>& message) {
        if (message.size() < 2 || message.front() != kSysexStartByte ||
            message.back() != kSysexEndByte)
            return;
        // Inside before the editor's mark is read: an editor that raises the mark and then
        // finds the parser idle can rely on no parse starting behind its back.
        insideParser = true;
        if (!(plugEd && plugEd->bankEditBusy.isSet()))
            receiveDeviceSysex(message.data(), message.size(), getMidiPortIndex(true));
        insideParser = false;
        if (plugEd) plugEd->parserIdle.notify_all();
    });
}

bool DevicePlug::sysexOutputIsDevicePort() const {
    {
        std::lock_guard guard(sysexHostLock);
        if (sysexPortWriter) return true;
    }
    return getMidiPortIndex(false) >= 0;
}

void DevicePlug::sendSysexToHost() {
    if (!wakeTarget || sysexOutputIsDevicePort())
        deliverSysexToHost();
    else
        wakeTarget->runHostOutput();
}

void DevicePlug::processMidi() {
    pollDevicePorts();
    sendSysexToHost();
    sendMidiToHost();
}

void DevicePlug::processBody(float**, float** outputs, VstInt32 sampleFrames, float) {
    processMidi();
    silenceOutputs(outputs, cEffect.numOutputs, sampleFrames);
}

void DevicePlug::processDoubleBody(double**, double** outputs, VstInt32 sampleFrames, double) {
    processMidi();
    silenceOutputs(outputs, cEffect.numOutputs, sampleFrames);
}

// ---- The editor's notes and program changes ----------------------------------------------------

void DevicePlug::sendNote(std::int32_t note, bool on) {
    if (note < 0 || note > 127) return;
    const auto channel = static_cast<std::uint8_t>(keyboardChannel());
    queueMidiEvent((on ? kNoteOn : kNoteOff) | channel, static_cast<std::uint8_t>(note),
                   kNoteVelocity);
    if (plugEd && product_.guiKey0Tag >= 0)
        plugEd->setParameter(product_.guiKey0Tag + note, on ? 1.0f : 0.0f);
}

void DevicePlug::sendBankAndProgramChange(std::int32_t bank, std::int32_t program,
                                          std::int32_t channel) {
    if (channel < 0 || channel > kBaseChannelValue) return;
    const auto status = static_cast<std::uint8_t>(resolveChannel(channel));
    queueMidiEvent(kControlChange | status, kBankSelect, static_cast<std::uint8_t>(bank & 0x7F));
    queueMidiEvent(kProgramChange | status, static_cast<std::uint8_t>(program & 0x7F), 0);
}

// ---- The pump's shared steps -------------------------------------------------------------------

void DevicePlug::markNameChanged(std::int32_t nameTag) {
    if (!echoToDevice.load() || restoringState.load()) return;
    const DeviceName* entry = nameEntry(nameTag);
    if (!entry) return;
    nameChanged[static_cast<std::size_t>(entry - names.data())] = 1;
    wakeSender();
}

bool DevicePlug::takeNameChanged(std::int32_t nameTag) {
    const DeviceName* entry = nameEntry(nameTag);
    return entry && nameChanged[static_cast<std::size_t>(entry - names.data())].exchange(0) != 0;
}

bool DevicePlug::noteDumpRequest(int kind, bool sent) {
    if (sent && wakeTarget) wakeTarget->noteDumpRequested(kind);
    return sent;
}
