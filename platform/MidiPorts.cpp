#include "platform/MidiPorts.h"

#include <rtmidi/RtMidi.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <tuple>

#ifdef _WIN32
#include <windows.h>
// windows.h first: the multimedia header needs its types.
#include <mmsystem.h>
#endif

namespace platform {

MidiBackend midiBackendFromEnvironment() {
    const char* value = std::getenv("QORVANE_MIDI_API");
    return value != nullptr && ::strcasecmp(value, "jack") == 0 ? MidiBackend::Jack
                                                                : MidiBackend::Alsa;
}

// ---------------------------------------------------------------------------------------------
// Error reporting

namespace {
// How many different warning texts a port remembers as already reported.
constexpr std::size_t kRememberedWarnings = 16;
}  // namespace

void MidiErrorReporter::setCallback(MidiErrorCallback callback, void* userData) noexcept {
    std::lock_guard<std::mutex> hold(lock_);
    callback_ = callback;
    userData_ = userData;
}

void MidiErrorReporter::raise(MidiErrorType type, const std::string& text) noexcept {
    try {
        std::lock_guard<std::mutex> hold(lock_);
        if (type == MidiErrorType::Warning || type == MidiErrorType::DebugWarning) {
            if (std::find(reportedWarnings_.begin(), reportedWarnings_.end(), text) !=
                reportedWarnings_.end()) {
                return;
            }
            if (reportedWarnings_.size() == kRememberedWarnings)
                reportedWarnings_.erase(reportedWarnings_.begin());
            reportedWarnings_.push_back(text);
        }
        pending_.push_back(Pending{type, text, raised_.load(std::memory_order_relaxed) + 1});
        raised_.fetch_add(1, std::memory_order_release);
    } catch (const std::bad_alloc&) {
        raised_.fetch_add(1, std::memory_order_release);  // the text is lost, the failure is not
    }
}

void MidiErrorReporter::withdrawSince(std::uint64_t mark) noexcept {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto at = pending_.begin(); at != pending_.end();) {
        if (at->serial <= mark) {
            ++at;
            continue;
        }
        const auto known = std::find(reportedWarnings_.begin(), reportedWarnings_.end(), at->text);
        if (known != reportedWarnings_.end()) reportedWarnings_.erase(known);
        at = pending_.erase(at);
    }
}

std::vector<std::string> MidiPort::getPortNames() {
    std::vector<std::string> names;
    const unsigned count = getPortCount();
    names.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        std::string name = getPortName(i);
        if (name.empty() && i >= getPortCount()) break;  // the list got shorter meanwhile
        names.push_back(std::move(name));
    }
    return names;
}

bool MidiPort::isOwnPort(const std::string& /*listedName*/) const {
    return false;
}

void MidiErrorReporter::deliver() noexcept {
    std::vector<Pending> errors;
    MidiErrorCallback callback;
    void* userData;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (pending_.empty()) return;
        errors.swap(pending_);
        callback = callback_;
        userData = userData_;
    }
    if (callback == nullptr) return;
    for (const Pending& error : errors) {
        try {
            callback(error.type, error.text, userData);
        } catch (...) {
            // The callback is the caller's; an exception from it must not leave a MIDI call.
        }
    }
}

void MidiErrorReporter::forgetRepeats() noexcept {
    std::lock_guard<std::mutex> hold(lock_);
    reportedWarnings_.clear();
}

// ---------------------------------------------------------------------------------------------
// Ports over RtMidi

namespace {

// RtMidi's JACK output puts each message with a 4-byte length into a 16 KiB ring buffer (one
// byte of which stays free) and silently drops a message that cannot fit an empty ring.
constexpr std::size_t kJackLongestMessage = 16383 - 4;

// How often an opening follows its port to a new place in a list that keeps changing.
constexpr int kOpenAttempts = 8;

// The Windows multimedia API hands SysEx input over in buffers the program queues, one buffer
// at a time: 4 of 2048 bytes, so that a whole performance dump (1767 bytes) comes in one piece
// (RtMidi's default of 1024 would cut it in two). Longer messages still come in pieces, which
// the input queue joins.
constexpr unsigned kSysexBufferBytes = 2048;
constexpr unsigned kSysexBufferCount = 4;

RtMidi::Api rtMidiApi(MidiBackend backend) {
#ifdef _WIN32
    // Windows has one MIDI system: the multimedia API's ports.
    (void)backend;
    return RtMidi::WINDOWS_MM;
#else
    return backend == MidiBackend::Jack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA;
#endif
}

MidiErrorType errorType(RtMidiError::Type type) {
    switch (type) {
        case RtMidiError::WARNING:
            return MidiErrorType::Warning;
        case RtMidiError::DEBUG_WARNING:
            return MidiErrorType::DebugWarning;
        case RtMidiError::UNSPECIFIED:
            return MidiErrorType::Unspecified;
        case RtMidiError::NO_DEVICES_FOUND:
            return MidiErrorType::NoDevicesFound;
        case RtMidiError::INVALID_DEVICE:
            return MidiErrorType::InvalidDevice;
        case RtMidiError::MEMORY_ERROR:
            return MidiErrorType::MemoryError;
        case RtMidiError::INVALID_PARAMETER:
            return MidiErrorType::InvalidParameter;
        case RtMidiError::INVALID_USE:
            return MidiErrorType::InvalidUse;
        case RtMidiError::DRIVER_ERROR:
            return MidiErrorType::DriverError;
        case RtMidiError::SYSTEM_ERROR:
            return MidiErrorType::SystemError;
        case RtMidiError::THREAD_ERROR:
            return MidiErrorType::ThreadError;
    }
    return MidiErrorType::Unspecified;
}

// RtMidi calls this instead of throwing once it is set; it only records.
void onRtMidiError(RtMidiError::Type type, const std::string& text, void* reporter) {
    static_cast<MidiErrorReporter*>(reporter)->raise(errorType(type), text);
}

// Hands an error held back by one reporter to another.
void passOnError(MidiErrorType type, const std::string& text, void* reporter) {
    static_cast<MidiErrorReporter*>(reporter)->raise(type, text);
}

// RtMidi's input thread (the ALSA reader or the JACK process thread).
void onRtMidiInput(double /*deltaSeconds*/, std::vector<unsigned char>* message, void* queue) {
    if (message != nullptr && !message->empty())
        static_cast<MidiInputQueue*>(queue)->push(message->data(), message->size());
}

// Runs an RtMidi call. With an error callback set RtMidi reports instead of throwing, but an
// allocation can still fail inside it; nothing may leave the port layer as an exception.
template <class Call>
bool guarded(MidiErrorReporter& errors, Call&& call) noexcept {
    try {
        call();
        return true;
    } catch (const RtMidiError& e) {
        errors.raise(errorType(e.getType()), e.getMessage());
    } catch (const std::exception& e) {
        errors.raise(MidiErrorType::Unspecified, std::string("Error: MIDI port: ") + e.what());
    } catch (...) {
        errors.raise(MidiErrorType::Unspecified, "Error: MIDI port failed.");
    }
    return false;
}

std::string goneText(const std::string& port) {
    return "Error: the MIDI port " + port + " is not there any more.";
}

std::string formatText(const char* format, unsigned long long a, unsigned long long b = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Outputs of this process that are open, by backend and port name. A MIDI output belongs to one
// opener at a time; neither ALSA nor JACK enforces that, so the refusal is made here, for every
// port object of the process (two plug-in instances in one host, say).
class OpenOutputs {
public:
    static OpenOutputs& instance() {
        static OpenOutputs outputs;
        return outputs;
    }
    bool claim(const std::string& key) {
        std::lock_guard<std::mutex> hold(lock_);
        return keys_.insert(key).second;
    }
    void release(const std::string& key) {
        std::lock_guard<std::mutex> hold(lock_);
        keys_.erase(key);
    }

private:
    std::mutex lock_;
    std::set<std::string> keys_;
};

// The ports the port objects of this process have open, by backend, client name and port name
// (several objects may use the same names).
class OwnPorts {
public:
    static OwnPorts& instance() {
        static OwnPorts ports;
        return ports;
    }
    void add(MidiBackend backend, const std::string& client, const std::string& port) {
        std::lock_guard<std::mutex> hold(lock_);
        open_.insert({backend, client, port});
    }
    void remove(MidiBackend backend, const std::string& client, const std::string& port) {
        std::lock_guard<std::mutex> hold(lock_);
        const auto it = open_.find({backend, client, port});
        if (it != open_.end()) open_.erase(it);
    }
    bool holds(MidiBackend backend, const std::string& listed) const {
        std::lock_guard<std::mutex> hold(lock_);
        for (const Entry& e : open_)
            if (e.backend == backend && matches(backend, e, listed)) return true;
        return false;
    }

private:
    struct Entry {
        MidiBackend backend;
        std::string client;
        std::string port;
        bool operator<(const Entry& o) const {
            return std::tie(backend, client, port) < std::tie(o.backend, o.client, o.port);
        }
    };
    // The digits of text from `at` to `end` (at least one).
    static bool digitsOnly(const std::string& text, std::size_t at, std::size_t end) {
        if (at >= end || end > text.size()) return false;
        for (std::size_t i = at; i < end; ++i)
            if (text[i] < '0' || text[i] > '9') return false;
        return true;
    }
    static bool matches(MidiBackend backend, const Entry& e, const std::string& listed) {
        if (listed.compare(0, e.client.size(), e.client) != 0) return false;
        std::size_t at = e.client.size();
        if (backend == MidiBackend::Jack) {
            // "client:port", or "client-NN:port" when the server renamed the client.
            if (at < listed.size() && listed[at] == '-') {
                const std::size_t colon = listed.find(':', at);
                if (colon == std::string::npos || !digitsOnly(listed, at + 1, colon)) return false;
                at = colon;
            }
            return listed.compare(at, std::string::npos, ":" + e.port) == 0;
        }
        // "client:port c:p".
        const std::string head = ":" + e.port + " ";
        if (listed.compare(at, head.size(), head) != 0) return false;
        at += head.size();
        const std::size_t colon = listed.find(':', at);
        return colon != std::string::npos && digitsOnly(listed, at, colon) &&
               digitsOnly(listed, colon + 1, listed.size());
    }

    mutable std::mutex lock_;
    std::multiset<Entry> open_;
};

// What input and output share. Every public call takes lock_ for its RtMidi work and delivers
// the errors it raised after letting go of it.
template <class Rt, class Interface>
class RtMidiPort : public Interface {
public:
    RtMidiPort(MidiBackend backend, std::string clientName, std::unique_ptr<Rt> rt)
        : backend_(backend), clientName_(std::move(clientName)), rt_(std::move(rt)) {
        rt_->setErrorCallback(&onRtMidiError, &errors_);
    }
    ~RtMidiPort() override { shutDown(); }

    unsigned getPortCount() override {
        unsigned count = 0;
        {
            std::lock_guard<std::mutex> hold(lock_);
            count = countLocked();
        }
        errors_.deliver();
        return count;
    }

    std::string getPortName(unsigned index) override {
        std::string name;
        {
            std::lock_guard<std::mutex> hold(lock_);
            name = nameLocked(index);
        }
        errors_.deliver();
        return name;
    }

    bool isOwnPort(const std::string& listedName) const override {
        return OwnPorts::instance().holds(backend_, listedName);
    }

    std::vector<std::string> getPortNames() override {
        std::vector<std::string> names;
        {
            std::lock_guard<std::mutex> hold(lock_);
            const unsigned count = countLocked();
            names.reserve(count);
            for (unsigned i = 0; i < count; ++i) {
                const std::uint64_t mark = errors_.raisedCount();
                std::string name = nameLocked(i);
                if (name.empty() && i >= countLocked()) {
                    // The list got shorter since it was counted: it ends here, and RtMidi's
                    // warning about the index is no error of the caller's.
                    errors_.withdrawSince(mark);
                    break;
                }
                names.push_back(std::move(name));
            }
        }
        errors_.deliver();
        return names;
    }

    bool openPort(unsigned index, const std::string& portName,
                  const std::string& expected) override {
        bool opened = false;
        {
            std::lock_guard<std::mutex> hold(lock_);
            closeLocked();
            opened = openLocked(index, portName, expected);
        }
        errors_.deliver();
        return opened;
    }

    void closePort() override {
        {
            std::lock_guard<std::mutex> hold(lock_);
            closeLocked();
        }
        errors_.deliver();
    }

    bool isPortOpen() const override { return open_.load(std::memory_order_acquire); }

    void setErrorCallback(MidiErrorCallback callback, void* userData) override {
        errors_.setCallback(callback, userData);
    }

protected:
    // Derived destructors call this first, so that RtMidi's threads are gone before the members
    // they use (the input queue) are.
    void shutDown() noexcept {
        std::lock_guard<std::mutex> hold(lock_);
        if (!rt_) return;
        closeLocked();
        rt_.reset();  // ends RtMidi's threads and its connection to the MIDI system
    }

    // Hooks of the output: claim the target before connecting, release it after closing.
    virtual bool claimLocked(const std::string& /*target*/) { return true; }
    virtual void releaseLocked(const std::string& /*target*/) {}
    // Hook of the input: forget what arrived half-way from the last connection.
    virtual void beforeOpenLocked() {}
    // Whether the port at index, which the backend just refused to open, is held by another
    // program (RtMidi's error does not say).
    virtual bool inUseLocked(unsigned /*index*/) { return false; }

    unsigned countLocked() {
        unsigned count = 0;
        guarded(errors_, [&] { count = rt_->getPortCount(); });
        return count;
    }

    std::string nameLocked(unsigned index) {
        std::string name;
        guarded(errors_, [&] { name = rt_->getPortName(index); });
        return name;
    }

    bool openLocked(unsigned index, const std::string& portName, const std::string& expected) {
        std::string target = expected;
        if (target.empty()) {
            if (index >= countLocked()) {
                errors_.raise(MidiErrorType::InvalidParameter,
                              formatText("Error: there is no MIDI port number %llu.", index));
                return false;
            }
            // RtMidi reported why when the list changed under us and the name is gone.
            target = nameLocked(index);
            if (target.empty()) return false;
        } else if (const int now = quietly([&] { return nameLocked(index); }) == target
                                       ? static_cast<int>(index)
                                       : quietIndexLocked(target);
                   now >= 0) {
            index = static_cast<unsigned>(now);
        } else {
            errors_.raise(MidiErrorType::InvalidDevice, goneText(target));
            return false;
        }
        if (!claimLocked(target)) {
            errors_.raise(MidiErrorType::DriverError, kMidiPortInUseText);
            return false;
        }
        beforeOpenLocked();
        // RtMidi looks the index up again when it connects. Should the list have changed in
        // between, it failed or connected to whatever port is at that index now: check, and
        // follow the target to its new index. The errors of an attempt are held back until it is
        // clear that they are not just the list moving.
        for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
            MidiErrorReporter attemptErrors;
            rt_->setErrorCallback(&onRtMidiError, &attemptErrors);
            const bool connected =
                guarded(attemptErrors, [&] { rt_->openPort(index, portName); }) &&
                rt_->isPortOpen() && attemptErrors.raisedCount() == 0;
            const bool landed = connected && nameLocked(index) == target;
            rt_->setErrorCallback(&onRtMidiError, &errors_);
            if (landed) {
                target_ = target;
                ownPortName_ = portName;
                OwnPorts::instance().add(backend_, clientName_, ownPortName_);
                open_.store(true, std::memory_order_release);
                errors_.forgetRepeats();
                return true;
            }
            guarded(errors_, [&] { rt_->closePort(); });
            const int now = quietIndexLocked(target);
            if (now < 0) {
                errors_.raise(MidiErrorType::InvalidDevice, goneText(target));
                break;
            }
            if (!connected && static_cast<unsigned>(now) == index) {
                // Not the list: the backend refused, because another program holds the port,
                // or for a reason of its own, whose words go to the user.
                if (inUseLocked(index)) {
                    errors_.raise(MidiErrorType::DriverError, kMidiPortInUseText);
                    break;
                }
                attemptErrors.setCallback(&passOnError, &errors_);
                attemptErrors.deliver();
                if (attemptErrors.raisedCount() == 0)
                    errors_.raise(MidiErrorType::DriverError, "Error: cannot open MIDI port.");
                break;
            }
            index = static_cast<unsigned>(now);
            if (attempt + 1 == kOpenAttempts)
                errors_.raise(MidiErrorType::DriverError,
                              "Error: the MIDI port " + target + " keeps moving in the port list.");
        }
        releaseLocked(target);
        return false;
    }

    // Lookups that expect the list to change under them: RtMidi's warnings about an index that
    // just left the list are not for the user.
    template <class Lookup>
    auto quietly(Lookup&& lookup) {
        MidiErrorReporter ignored;
        rt_->setErrorCallback(&onRtMidiError, &ignored);
        auto result = lookup();
        rt_->setErrorCallback(&onRtMidiError, &errors_);
        return result;
    }

    // Where the named port is in the list now, -1 when it is not there.
    int quietIndexLocked(const std::string& name) {
        return quietly([&] {
            const unsigned count = countLocked();
            for (unsigned i = 0; i < count; ++i)
                if (nameLocked(i) == name) return static_cast<int>(i);
            return -1;
        });
    }

    void closeLocked() {
        if (!rt_) return;
        if (rt_->isPortOpen()) guarded(errors_, [&] { rt_->closePort(); });
        if (open_.exchange(false, std::memory_order_acq_rel)) {
            releaseLocked(target_);
            OwnPorts::instance().remove(backend_, clientName_, ownPortName_);
        }
        target_.clear();
        ownPortName_.clear();
    }

    const MidiBackend backend_;
    const std::string clientName_;  // what this object's client was called
    MidiErrorReporter errors_;
    std::mutex lock_;  // serialises the calls into rt_
    std::unique_ptr<Rt> rt_;
    std::atomic<bool> open_{false};
    std::string target_;       // name of the port connected to, while open
    std::string ownPortName_;  // this side's port name, while open
};

class RtMidiInPort final : public RtMidiPort<RtMidiIn, MidiIn> {
public:
    RtMidiInPort(MidiBackend backend, std::string clientName, std::unique_ptr<RtMidiIn> rt,
                 const MidiInputLimits& limits)
        : RtMidiPort(backend, std::move(clientName), std::move(rt)), queue_(limits) {
        guarded(errors_, [&] {
            rt_->ignoreTypes(/*midiSysex=*/false, /*midiTime=*/true, /*midiSense=*/true);
            rt_->setCallback(&onRtMidiInput, &queue_);
            // Before any port opens: RtMidi allocates the buffers as it opens one.
            if (rtMidiApi(backend) == RtMidi::WINDOWS_MM)
                rt_->setBufferSize(kSysexBufferBytes, kSysexBufferCount);
        });
    }
    ~RtMidiInPort() override { shutDown(); }

    bool getMessage(std::vector<std::uint8_t>& message) override { return queue_.pop(message); }
    std::uint64_t droppedMessages() const override { return queue_.droppedMessages(); }

private:
    void beforeOpenLocked() override { queue_.restart(); }

    MidiInputQueue queue_;
};

class RtMidiOutPort final : public RtMidiPort<RtMidiOut, MidiOut> {
public:
    using RtMidiPort::RtMidiPort;
    ~RtMidiOutPort() override { shutDown(); }

    bool sendMessage(const std::uint8_t* bytes, std::size_t count) override {
        if (bytes == nullptr || count == 0) return false;
        bool sent = false;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (!open_.load(std::memory_order_relaxed)) return false;
            if (backend_ == MidiBackend::Jack && count > kJackLongestMessage) {
                errors_.raise(MidiErrorType::InvalidParameter,
                              formatText("Error: a MIDI message of %llu bytes is longer than the "
                                         "port takes (%llu bytes).",
                                         count, kJackLongestMessage));
            } else {
                const std::uint64_t errorsBefore = errors_.raisedCount();
                sent = guarded(errors_, [&] { rt_->sendMessage(bytes, count); }) &&
                       errors_.raisedCount() == errorsBefore;
            }
        }
        errors_.deliver();
        return sent;
    }

private:
    std::string key(const std::string& target) const {
        return (backend_ == MidiBackend::Jack ? "jack:" : "alsa:") + target;
    }
    bool claimLocked(const std::string& target) override {
        return OpenOutputs::instance().claim(key(target));
    }
    void releaseLocked(const std::string& target) override {
        OpenOutputs::instance().release(key(target));
    }
#ifdef _WIN32
    // The multimedia API refuses an output that another program has open with
    // MMSYSERR_ALLOCATED; RtMidi reports only that the open failed. Asking again tells.
    bool inUseLocked(unsigned index) override {
        HMIDIOUT probe = nullptr;
        const MMRESULT result = midiOutOpen(&probe, index, 0, 0, CALLBACK_NULL);
        if (result == MMSYSERR_NOERROR) midiOutClose(probe);
        return result == MMSYSERR_ALLOCATED;
    }
#endif
};

// Without an ALSA sequencer (a container) every client object fails the same way, and ALSA and
// RtMidi each print a line for every attempt: each plug-in instance and each start would repeat
// them. The first such failure is remembered for the process, and later objects fail at once
// with its reason, so that it is said once.
struct MissingSequencer {
    std::mutex lock;
    std::optional<std::string> why;  // guarded by lock
};

MissingSequencer& missingSequencer() {
    static MissingSequencer state;
    return state;
}

template <class Rt>
std::unique_ptr<Rt> createRtMidi(MidiBackend backend, const std::string& clientName,
                                 std::string* errorText) {
    std::unique_lock<std::mutex> alsa;
    if (backend == MidiBackend::Alsa) {
        MissingSequencer& missing = missingSequencer();
        alsa = std::unique_lock<std::mutex>(missing.lock);
        if (missing.why) {
            if (errorText != nullptr) *errorText = *missing.why;
            return nullptr;
        }
    }
    try {
        return std::make_unique<Rt>(rtMidiApi(backend), clientName);
    } catch (const RtMidiError& e) {
        // The constructors fail with a driver error when the sequencer cannot be opened.
        if (alsa.owns_lock() && e.getType() == RtMidiError::DRIVER_ERROR)
            missingSequencer().why = e.getMessage();
        if (errorText != nullptr) *errorText = e.getMessage();
    } catch (const std::exception& e) {
        if (errorText != nullptr) *errorText = std::string("Error: MIDI port: ") + e.what();
    }
    return nullptr;
}

}  // namespace

bool isOwnMidiPort(MidiBackend backend, const std::string& listedName) {
    return OwnPorts::instance().holds(backend, listedName);
}

std::unique_ptr<MidiIn> createMidiIn(MidiBackend backend, const std::string& clientName,
                                     const MidiInputLimits& limits, std::string* errorText) {
    auto rt = createRtMidi<RtMidiIn>(backend, clientName, errorText);
    if (!rt) return nullptr;
    return std::make_unique<RtMidiInPort>(backend, clientName, std::move(rt), limits);
}

std::unique_ptr<MidiOut> createMidiOut(MidiBackend backend, const std::string& clientName,
                                       std::string* errorText) {
    auto rt = createRtMidi<RtMidiOut>(backend, clientName, errorText);
    if (!rt) return nullptr;
    return std::make_unique<RtMidiOutPort>(backend, clientName, std::move(rt));
}

}  // namespace platform
