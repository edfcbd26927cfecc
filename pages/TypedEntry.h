#pragma once
// What a text typed into a value field stands for: note names, numbers and MIDI channels.

#include <cstdint>
#include <optional>

// The MIDI note a typed text names, or -1. A letter A-G (either case), then optionally '#' (a
// semitone up) or 'b' (one down), then the octave's digits (0-8; larger octaves count as 8):
// C3 is 60, A0 is 33, c#4 is 73, Eb2 is 51. A text starting with a digit is the note number
// itself. Anything else, a missing octave or another accidental gives -1.
std::int32_t parseNoteName(const char* text);

// What a typed text stands for; none when it stands for nothing (no number, no note name, no
// text at all): typed entry then leaves the value as it is and sends nothing.

// The typed number as a finite value.
std::optional<double> typedNumber(const char* text);

// The note a text names, kept to low .. high.
std::optional<std::int32_t> typedNote(const char* text, std::int32_t low, std::int32_t high);

// A MIDI channel typed 1-16 as the plain value 0-15, or baseWord (any case) for the base
// channel 16; not kept to a range (the parameter's own range limits it).
std::optional<std::int32_t> typedChannel(const char* text, const char* baseWord);
