#pragma once
// A mix-in for controls that show whether their parameter is bound to a MIDI controller (or is
// waiting for one while MIDI learn is armed). Subclasses redraw when the flag changes.
// A learnable control offers a right or modified press to its listener first (the editor's
// MIDI-learn menu opens from it); the kit's containers make the offer.

#include "kit/gui/CControl.h"

class nCanMIDILearn : public CModifierClickOffer {
public:
    virtual ~nCanMIDILearn() = default;
    virtual void setMIDILearn(bool on) { midiLearn = on; }
    bool getMIDILearn() const { return midiLearn; }

protected:
    bool midiLearn = false;
};
