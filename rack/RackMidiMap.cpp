// The rack product's MIDI controller map, in an object of its own: a program of the other
// product links the shared map code without it.

#include "core/QorGlobalPreferences.h"
#include "device/MIDIMap.h"
#include "rack/RackParamIds.h"

namespace tobrace {

MIDIMap& midiMap() {
    return MIDIMap::instance(QorGlobalPreferences::kTobraceKeyPath, kNumParams);
}

}  // namespace tobrace
