#if defined(__SANITIZE_THREAD__)
// The lock-free queue orders some of its accesses with fences, which ThreadSanitizer does not
// model; g++ warns about every one of them.
#pragma GCC diagnostic ignored "-Wtsan"
#endif
#include "support/JackMidiPeer.h"

#include <concurrentqueue.h>
#include <fcntl.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "tools/synthsim/JackGuards.h"
#include "tools/synthsim/JackMidiClient.h"

#if defined(__SANITIZE_THREAD__)
// libjack is not built with ThreadSanitizer. Its lock-free ring buffers (RtMidi's JACK output
// uses one) synchronise through plain loads and barriers the tool cannot see, so it would take
// the copies in and out of the ring for a race. Likewise, two JACK clients of one process (the
// peer and a simulated device) take turns on each other's port buffers in the server's graph
// order, which libjack keeps with futexes the tool does not see. Programs that link the peer run
// against JACK.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
    return "race:jack_ringbuffer_\n"
           "race:jack_midi_event_write\n";
}
#endif

namespace testsupport {

namespace {

// The process's xrun counter, opened by the first look for a server and kept until the test main
// closes it: a client that opens is the proof that a server answers.
std::unique_ptr<synthsim::JackXrunCounter>& xrunCounter() {
    static std::unique_ptr<synthsim::JackXrunCounter> counter;
    return counter;
}

bool probeServer(std::string* why) {
    auto counter = std::make_unique<synthsim::JackXrunCounter>(JackMidiPeer::uniqueName("qvxruns"));
    if (!counter->ok()) {
        const char* server = std::getenv("JACK_DEFAULT_SERVER");
        *why = std::string("no JACK server answers (server \"") +
               (server != nullptr ? server : "default") + "\": " + counter->error() +
               "); scripts/test.sh starts one";
        return false;
    }
    xrunCounter() = std::move(counter);
    return true;
}

// Port lists are indexed, and every port another test adds or removes moves the indices under a
// test that opens by index. So the tests that use a peer take turns on the server, across
// processes: the first peer of a process takes an exclusive lock on a file named after the
// server, the last one to go gives it back.
class ServerTurn {
public:
    static void take() {
        std::lock_guard<std::mutex> hold(lock());
        if (holders()++ > 0) return;
        const char* server = std::getenv("JACK_DEFAULT_SERVER");
        const std::string path = std::string("/tmp/qorvane-jack-tests-") +
                                 (server != nullptr ? server : "default") + ".lock";
        fd() = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd() >= 0) {
            while (::flock(fd(), LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    static void give() {
        std::lock_guard<std::mutex> hold(lock());
        if (--holders() > 0 || fd() < 0) return;
        ::close(fd());  // releases the lock
        fd() = -1;
    }

private:
    static std::mutex& lock() {
        static std::mutex m;
        return m;
    }
    static int& holders() {
        static int n = 0;
        return n;
    }
    static int& fd() {
        static int descriptor = -1;
        return descriptor;
    }
};

}  // namespace

struct JackMidiPeer::State {
    std::string name;
    std::string error;
    synthsim::JackMidiClient jack;

    // Test thread -> process thread, and back. The process thread never blocks.
    moodycamel::ConcurrentQueue<MidiBytes> toSend;
    moodycamel::ConcurrentQueue<MidiBytes> arrived;
    std::atomic<std::size_t> queuedToSend{0};
    MidiBytes held;  // process thread: the event that did not fit the last period's buffer
    bool holding = false;

    std::mutex receivedLock;
    std::vector<MidiBytes> received;  // under receivedLock

    bool open();
    void close();
    void drainArrived() {
        std::lock_guard<std::mutex> hold(receivedLock);
        MidiBytes event;
        while (arrived.try_dequeue(event)) received.push_back(std::move(event));
    }

    static int process(jack_nframes_t frames, void* self) {
        static_cast<State*>(self)->runPeriod(frames);
        return 0;
    }

    void runPeriod(jack_nframes_t frames) {
        void* inBuffer = jack_port_get_buffer(jack.in, frames);
        const std::uint32_t count = jack_midi_get_event_count(inBuffer);
        for (std::uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, inBuffer, i) == 0)
                arrived.enqueue(MidiBytes(event.buffer, event.buffer + event.size));
        }
        void* outBuffer = jack_port_get_buffer(jack.out, frames);
        jack_midi_clear_buffer(outBuffer);
        for (bool first = true;; first = false) {
            if (!holding && !toSend.try_dequeue(held)) break;
            holding = true;
            // What does not fit waits for the next period; what fits no empty buffer is lost.
            if (held.size() > jack_midi_max_event_size(outBuffer) && !first) break;
            jack_midi_event_write(outBuffer, 0, held.data(), held.size());
            holding = false;
            queuedToSend.fetch_sub(1, std::memory_order_release);
        }
    }
};

bool JackMidiPeer::State::open() {
    return jack.open(name, &process, this, error);
}

void JackMidiPeer::State::close() {
    if (!jack.isOpen()) return;
    jack.close();  // the process callback has returned for good after this
    drainArrived();
}

bool JackMidiPeer::serverRunning(std::string* why) {
    static std::string reason;
    static const bool running = probeServer(&reason);
    if (why != nullptr) *why = reason;
    return running;
}

std::uint64_t JackMidiPeer::xrunsSeen() {
    const auto& counter = xrunCounter();
    return counter ? counter->count() : 0;
}

void JackMidiPeer::closeXrunCounter() {
    xrunCounter().reset();
}

std::string JackMidiPeer::uniqueName(const std::string& prefix) {
    static std::atomic<int> next{0};
    return prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(next++);
}

JackMidiPeer::JackMidiPeer(const std::string& clientName) : state_(std::make_unique<State>()) {
    ServerTurn::take();
    state_->name = clientName;
    state_->open();
}

JackMidiPeer::~JackMidiPeer() {
    state_->close();
    ServerTurn::give();
}

bool JackMidiPeer::ok() const {
    return state_->jack.isOpen();
}
const std::string& JackMidiPeer::error() const {
    return state_->error;
}
const std::string& JackMidiPeer::clientName() const {
    return state_->name;
}

void JackMidiPeer::send(const MidiBytes& event) {
    state_->queuedToSend.fetch_add(1, std::memory_order_relaxed);
    state_->toSend.enqueue(event);
}

bool JackMidiPeer::waitUntilSent(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (state_->queuedToSend.load(std::memory_order_acquire) != 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<MidiBytes> JackMidiPeer::waitForEvents(std::size_t count,
                                                   std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        state_->drainArrived();
        {
            std::lock_guard<std::mutex> hold(state_->receivedLock);
            if (state_->received.size() >= count || std::chrono::steady_clock::now() > end)
                return state_->received;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::vector<MidiBytes> JackMidiPeer::received() {
    state_->drainArrived();
    std::lock_guard<std::mutex> hold(state_->receivedLock);
    return state_->received;
}

void JackMidiPeer::clearReceived() {
    state_->drainArrived();
    std::lock_guard<std::mutex> hold(state_->receivedLock);
    state_->received.clear();
}

bool JackMidiPeer::connect(const std::string& otherPort) {
    return state_->jack.connect(otherPort);
}

int JackMidiPeer::connectionCount(const std::string& port) const {
    if (!ok() || jack_port_by_name(state_->jack.client, port.c_str()) == nullptr) return -1;
    return static_cast<int>(connections(port).size());
}

std::vector<std::string> JackMidiPeer::connections(const std::string& port) const {
    std::vector<std::string> names;
    if (!ok()) return names;
    jack_port_t* found = jack_port_by_name(state_->jack.client, port.c_str());
    if (found == nullptr) return names;
    const char** connected = jack_port_get_all_connections(state_->jack.client, found);
    if (connected != nullptr) {
        for (int i = 0; connected[i] != nullptr; ++i) names.emplace_back(connected[i]);
        jack_free(connected);
    }
    return names;
}

int JackMidiPeer::clientsNamed(const std::string& base) const {
    if (!ok()) return 0;
    int count = 0;
    for (int n = 0; n < 100; ++n) {
        char suffix[8] = "";
        if (n > 0) std::snprintf(suffix, sizeof suffix, "-%02d", n);
        // The server answers a client's id for its name, whether it has ports or not.
        char* uuid = jack_get_uuid_for_client_name(state_->jack.client, (base + suffix).c_str());
        if (uuid != nullptr) {
            ++count;
            jack_free(uuid);
        }
    }
    return count;
}

int JackMidiPeer::waitForConnectionCount(const std::string& port, int expected,
                                         std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const int count = connectionCount(port);
        if (count == expected || std::chrono::steady_clock::now() > end) return count;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void JackMidiPeer::disappear() {
    state_->close();
}

bool JackMidiPeer::reappear() {
    return ok() || state_->open();
}

}  // namespace testsupport
