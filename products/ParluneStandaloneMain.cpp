// Parlune-StandaloneMIDI: the keyboard editor as a program of its own, on the computer's MIDI
// ports.

#include "standalone/ProductDescription.h"
#include "standalone/program/StandaloneProgram.h"

int main() {
    return standalone::runStandaloneProgram(standalone::parluneProduct());
}
