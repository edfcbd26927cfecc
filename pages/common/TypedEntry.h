#pragma once
// What a text typed into a value field stands for: note names, numbers and MIDI channels.

#include <cstdint>

// The MIDI note a typed text names, or -1. A letter A-G (either case), then optionally '#' (a
// semitone up) or 'b' (one down), then the octave's digits (0-8; larger octaves count as 8):
// C3 is 60, A0 is 33, c#4 is 73, Eb2 is 51. A text starting with a digit is the note number
// itself. Anything else, a missing octave or another accidental gives -1.
std::int32_t parseNoteName(const char* text);

// The typed number as a finite value (anything else, and no text, counts as 0).
double typedNumber(const char* text);

// The note a text names, kept to low .. high (a text that names none gives low).
std::int32_t typedNote(const char* text, std::int32_t low, std::int32_t high);

// A MIDI channel typed 1-16 as the plain value 0-15, or baseWord (any case) for the base
// channel 16; not kept to a range (the parameter's own range limits it).
std::int32_t typedChannel(const char* text, const char* baseWord);
