#if defined(__SANITIZE_THREAD__)
// The lock-free queue orders some of its accesses with fences, which ThreadSanitizer does not
// model; g++ warns about every one of them.
#pragma GCC diagnostic ignored "-Wtsan"
#endif
#include "tools/synthsim/SynthSim.h"

#include <concurrentqueue.h>
#include <jack/midiport.h>

#include <atomic>
#include <utility>

#include "tools/synthsim/JackMidiClient.h"
#include "tools/synthsim/SynthEngine.h"

namespace synthsim {

struct SynthSim::State {
    std::string name;
    std::string error;
    SynthEngine engine;
    JackMidiClient jack;

    // Worker (and send()) -> process thread: whole messages to write. The process thread never
    // blocks and never takes a lock.
    moodycamel::ConcurrentQueue<SysexBytes> toSend;
    SysexBytes held;  // process thread: the message that did not fit the last period's buffer
    bool holding = false;
    std::atomic<std::size_t> droppedOutput{0};

    State(const std::string& clientName, std::uint8_t deviceId, std::uint8_t model)
        : name(clientName), engine(deviceId, model) {}

    bool open();
    void close();

    static int process(jack_nframes_t frames, void* self) {
        static_cast<State*>(self)->runPeriod(frames);
        return 0;
    }
    void runPeriod(jack_nframes_t frames);
};

void SynthSim::State::runPeriod(jack_nframes_t frames) {
    void* inBuffer = jack_port_get_buffer(jack.in, frames);
    const std::uint32_t count = jack_midi_get_event_count(inBuffer);
    for (std::uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, inBuffer, i) != 0) continue;
        engine.feed(SysexBytes(event.buffer, event.buffer + event.size));
    }

    void* outBuffer = jack_port_get_buffer(jack.out, frames);
    jack_midi_clear_buffer(outBuffer);
    bool wroteAny = false;
    while (holding || toSend.try_dequeue(held)) {
        holding = true;
        if (held.size() > jack_midi_max_event_size(outBuffer)) {
            // Waits for the next period, unless not even an empty buffer holds it.
            if (wroteAny) break;
            droppedOutput.fetch_add(1, std::memory_order_relaxed);
        } else {
            jack_midi_event_write(outBuffer, 0, held.data(), held.size());
            wroteAny = true;
        }
        holding = false;
        engine.answerWritten();
    }
}

bool SynthSim::State::open() {
    // Started first: the process callback feeds it from the first period on.
    if (!engine.start([this](SysexBytes answer) { toSend.enqueue(std::move(answer)); }, error))
        return false;
    return jack.open(name, &process, this, error);
}

void SynthSim::State::close() {
    jack.close();  // the process callback has returned for good after this
    engine.stop();
}

SynthSim::SynthSim(const std::string& clientName, std::uint8_t deviceId, std::uint8_t model)
    : state_(std::make_unique<State>(clientName, deviceId, model)) {
    if (!state_->open()) state_->close();
}

SynthSim::~SynthSim() {
    state_->close();
}

bool SynthSim::ok() const {
    return state_->jack.isOpen();
}

const std::string& SynthSim::error() const {
    return state_->error;
}

SynthEngine& SynthSim::engine() const {
    return state_->engine;
}

const std::string& SynthSim::clientName() const {
    return state_->name;
}

bool SynthSim::connect(const std::string& otherPort) {
    return state_->jack.connect(otherPort);
}

void SynthSim::send(SysexBytes message) {
    state_->engine.answerQueued();
    state_->toSend.enqueue(std::move(message));
}

std::size_t SynthSim::droppedOutput() const {
    return state_->droppedOutput.load(std::memory_order_relaxed);
}

void SynthSim::setListener(Listener listener) {
    state_->engine.setListener(std::move(listener));
}

}  // namespace synthsim
