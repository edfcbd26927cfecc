#pragma once
// Note names as the user types them into key and breakpoint fields.

#include <cstdint>

namespace tobrace {

// The MIDI note a typed text names, or -1. A letter A-G (either case), then optionally '#' (a
// semitone up) or 'b' (one down), then the octave's digits (0-8; larger octaves count as 8):
// C3 is 60, A0 is 33, c#4 is 73, Eb2 is 51. A text starting with a digit is the note number
// itself. Anything else, a missing octave or another accidental gives -1.
std::int32_t parseNoteName(const char* text);

}  // namespace tobrace
