// The keyboard's MIDI: the receiver behind the SysEx of the MIDI paths, and the process bodies
// (the port watch and the device input, the host's SysEx output with its pump, the host's MIDI
// output; the audio outputs of an instrument are silent).

#include "keyboard/ParlunePlug.h"

namespace parlune {

bool Plug::receiveDeviceSysex(const std::uint8_t* bytes, std::size_t size, std::int32_t) {
    // Every kind, into the model; true when it was a message of the device.
    return receiveSysex(bytes, size);
}

void Plug::processBody(float**, float** outputs, VstInt32 sampleFrames, float) {
    processMidi();
    silenceOutputs(outputs, cEffect.numOutputs, sampleFrames);
}

void Plug::processDoubleBody(double**, double** outputs, VstInt32 sampleFrames, double) {
    processMidi();
    silenceOutputs(outputs, cEffect.numOutputs, sampleFrames);
}

}  // namespace parlune
