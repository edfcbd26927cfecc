// What SynthSim only forwards to its engine, the same on every transport.
#include "tools/synthsim/SynthEngine.h"
#include "tools/synthsim/SynthSim.h"

namespace synthsim {

SynthDevice& SynthSim::device() {
    return engine().device();
}

void SynthSim::setReplyDelay(std::chrono::milliseconds delay) {
    engine().setReplyDelay(delay);
}

std::chrono::milliseconds SynthSim::replyDelay() const {
    return engine().replyDelay();
}

// Takes the same engine().feed() path that the JACK process callback uses for each arriving event,
// so the bytes are cut into messages just as port input is.
void SynthSim::feedInput(SysexBytes event) {
    engine().feed(std::move(event));
}

bool SynthSim::waitForHandled(std::size_t count, std::chrono::milliseconds timeout) {
    return engine().waitForHandled(count, timeout);
}

std::size_t SynthSim::handledCount() const {
    return engine().handledCount();
}

std::size_t SynthSim::pendingReplies() const {
    return engine().pendingReplies();
}

// On JACK, runPeriod() calls answerWritten() for a message it drops as too large as well as for
// one it writes, so check droppedOutput() too.
bool SynthSim::waitUntilSent(std::chrono::milliseconds timeout) const {
    return engine().waitUntilSent(timeout);
}

std::size_t SynthSim::droppedInput() const {
    return engine().droppedInput();
}

}  // namespace synthsim
