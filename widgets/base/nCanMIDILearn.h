#pragma once
// A mix-in for controls that show whether their parameter is bound to a MIDI controller (or is
// waiting for one while MIDI learn is armed). Subclasses redraw when the flag changes.

class nCanMIDILearn {
public:
    virtual ~nCanMIDILearn() = default;
    virtual void setMIDILearn(bool on) { midiLearn = on; }
    bool getMIDILearn() const { return midiLearn; }

protected:
    bool midiLearn = false;
};
