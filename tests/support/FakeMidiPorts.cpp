/*
 * Simulates MIDI inputs and outputs over one shared, scripted system. createIn() and createOut()
 * make port objects whose interface calls pass through Forwarding to Port, which works on the
 * system's lists. Ports enter themselves in ports_, and inputs also in inputs_, which is how
 * deliver() and the counting methods find them. One mutex, the system's lock_, guards this state;
 * methods ending in Locked expect the caller to hold it, and it is not recursive. Errors are
 * raised under the lock and handed out by errors_.deliver() after it is released.
 */
#include "support/FakeMidiPorts.h"

#include <algorithm>
#include <cstdio>

namespace testsupport {

using platform::MidiErrorType;

// The part of a fake port that does not depend on its direction.
class FakeMidiSystem::Port {
public:
    // Keeps a reference to the system and registers there, so the port can be counted from now on.
    Port(FakeMidiSystem& system, bool input) : system_(system), input_(input) {
        std::lock_guard<std::mutex> hold(system_.lock_);
        system_.ports_.push_back(this);
    }
    // Takes lock_ itself. For an input this runs after the body of ~In() has released the same
    // lock.
    virtual ~Port() {
        std::lock_guard<std::mutex> hold(system_.lock_);
        auto& ports = system_.ports_;
        ports.erase(std::remove(ports.begin(), ports.end(), this), ports.end());
    }

    unsigned count() {
        unsigned n = 0;
        {
            std::lock_guard<std::mutex> hold(system_.lock_);
            // A scripted failure is reported but does not change the answer; the count is still
            // taken.
            takeFailureLocked();
            n = countLocked();
        }
        // Outside the lock, because an error callback that asks this system anything would
        // otherwise wait for a mutex its own thread holds.
        errors_.deliver();
        return n;
    }

    std::string name(unsigned index) {
        std::string name;
        {
            std::lock_guard<std::mutex> hold(system_.lock_);
            takeFailureLocked();
            name = nameLocked(index);
        }
        errors_.deliver();
        return name;
    }

    // As the real ports: the names up to the count, ending where the list got shorter, without
    // the warning about the index.
    std::vector<std::string> names() {
        std::vector<std::string> names;
        {
            std::lock_guard<std::mutex> hold(system_.lock_);
            takeFailureLocked();
            // The count may itself remove a name, so n can exceed the list that the loop reads.
            // With A, B, C and C set to drop, n is 3 but the list is A, B: index 2 gives an empty
            // name and a warning, the warning is withdrawn, and the result is A, B.
            const unsigned n = countLocked();
            for (unsigned i = 0; i < n; ++i) {
                // Marked before the lookup, so that withdrawing takes back its warning but not a
                // scripted failure raised earlier in this call.
                const std::uint64_t mark = errors_.raisedCount();
                std::string name = nameLocked(i);
                // The index is checked too, since a listed port may have an empty name and must
                // not end the list.
                if (name.empty() && i >= listLocked().size()) {
                    errors_.withdrawSince(mark);
                    break;
                }
                names.push_back(std::move(name));
            }
        }
        errors_.deliver();
        return names;
    }

    bool open(unsigned index, const std::string& expected) {
        bool opened = false;
        {
            std::lock_guard<std::mutex> hold(system_.lock_);
            // Lets go of the old target first. A failed open therefore leaves the port closed, and
            // an output reopening its own destination does not count itself as the holder.
            target_.reset();
            const auto& list = listLocked();
            // The expected name wins over the index. If B is expected at index 1 but the list is
            // now A, C, B, the search moves the index to 2. If B is gone, find returns the end,
            // the index becomes the list size, and the InvalidDevice branch follows. An index that
            // already fits is kept, which matters when names repeat.
            if (!expected.empty() && (index >= list.size() || list[index] != expected))
                index = static_cast<unsigned>(std::find(list.begin(), list.end(), expected) -
                                              list.begin());
            // The empty branch is deliberate control flow: the scripted error has been raised by
            // the condition, opened stays false, and the remaining checks are skipped so that one
            // open reports one error.
            if (takeFailureLocked()) {
            } else if (!expected.empty() && index >= list.size()) {
                errors_.raise(MidiErrorType::InvalidDevice,
                              "Error: the MIDI port " + expected + " is not there any more.");
            } else if (index >= list.size()) {
                errors_.raise(MidiErrorType::InvalidParameter,
                              "Error: there is no MIDI port number " + std::to_string(index) + ".");
            } else if (const std::string& target = listLocked()[index];
                       !input_ && (system_.held_.count(target) != 0 ||
                                   system_.openOutputsLocked(target) != 0)) {
                errors_.raise(MidiErrorType::DriverError, platform::kMidiPortInUseText);
            } else {
                target_ = target;
                ++system_.openings_[target];
                opened = true;
                errors_.forgetRepeats();
                // Still under lock_, so deliver() cannot push bytes between setting the target and
                // an input restarting its queue.
                openedLocked();
            }
        }
        errors_.deliver();
        return opened;
    }

    void close() {
        {
            std::lock_guard<std::mutex> hold(system_.lock_);
            // A scripted failure is reported, yet the port closes all the same.
            takeFailureLocked();
            target_.reset();
        }
        errors_.deliver();
    }

    // Asks without taking a scripted failure, so a state check does not use up the error meant for
    // the next real call.
    bool isOpen() const {
        std::lock_guard<std::mutex> hold(system_.lock_);
        return target_.has_value();
    }

    void setCallback(platform::MidiErrorCallback callback, void* userData) {
        errors_.setCallback(callback, userData);
    }

    bool isOwn(const std::string& listedName) const {
        std::lock_guard<std::mutex> hold(system_.lock_);
        return system_.own_.count(listedName) != 0;
    }

    // Empty while the port is closed, and an empty optional equals no name, so closed ports drop
    // out of comparisons. The reference is valid to read just while lock_ is held.
    const std::optional<std::string>& targetLocked() const { return target_; }
    bool isInput() const { return input_; }

protected:
    // Called by open() with lock_ held, so an override must not take it again.
    virtual void openedLocked() {}

    unsigned countLocked() {
        ++system_.listings_;
        // Read before the drop below, so the caller gets the old length while later lookups see
        // the shorter list.
        const auto n = static_cast<unsigned>(listLocked().size());
        if (system_.dropAfterCount_) {
            for (auto* list : {&system_.sources_, &system_.destinations_})
                list->erase(std::remove(list->begin(), list->end(), *system_.dropAfterCount_),
                            list->end());
            // Cleared after both lists are done, because the erasing reads the name from it. It
            // works for one count.
            system_.dropAfterCount_.reset();
        }
        return n;
    }

    // An index past the end gives an empty name and raises a warning.
    std::string nameLocked(unsigned index) {
        if (index < listLocked().size()) return listLocked()[index];
        errors_.raise(MidiErrorType::Warning,
                      "Fake MIDI: the port number " + std::to_string(index) + " is invalid.");
        return {};
    }

    // Raises the scripted failure, if one is waiting; true when it did.
    bool takeFailureLocked() {
        // The failure belongs to the system, so whichever port calls first uses it up.
        if (!system_.nextFailure_) return false;
        errors_.raise(system_.nextFailure_->first, system_.nextFailure_->second);
        system_.nextFailure_.reset();
        return true;
    }
    const std::vector<std::string>& listLocked() const {
        return input_ ? system_.sources_ : system_.destinations_;
    }

    FakeMidiSystem& system_;
    const bool input_;
    platform::MidiErrorReporter errors_;
    // Holds the name rather than an index, so changes to the lists neither close an open port nor
    // redirect it.
    std::optional<std::string> target_;  // under system_.lock_
};

namespace {
// The interface's common calls, forwarded to the direction-independent part.
template <class Interface, class Core>
class Forwarding : public Interface, public Core {
public:
    using Core::Core;
    // The this-> is needed: Core is a template parameter, and its members are not found by an
    // unqualified name.
    unsigned getPortCount() override { return this->count(); }
    std::string getPortName(unsigned index) override { return this->name(index); }
    std::vector<std::string> getPortNames() override { return this->names(); }
    bool isOwnPort(const std::string& listedName) const override { return this->isOwn(listedName); }
    // The second argument is ignored; the index and the expected name decide.
    bool openPort(unsigned index, const std::string&, const std::string& expected) override {
        return this->open(index, expected);
    }
    void closePort() override { this->close(); }
    bool isPortOpen() const override { return this->isOpen(); }
    void setErrorCallback(platform::MidiErrorCallback callback, void* userData) override {
        this->setCallback(callback, userData);
    }
};
}  // namespace

// An input port: deliver() pushes bytes into queue_, and getMessage() pops them later without
// taking lock_.
class FakeMidiSystem::In final : public Forwarding<platform::MidiIn, Port> {
public:
    In(FakeMidiSystem& system, const platform::MidiInputLimits& limits)
        : Forwarding(system, true), queue_(limits) {
        // Registered in the constructor body, when queue_ already exists, so deliver() cannot
        // reach an input without one.
        std::lock_guard<std::mutex> hold(system_.lock_);
        system_.inputs_.push_back(this);
    }
    ~In() override {
        // Before the queue goes: deliver() must not find this input any more.
        std::lock_guard<std::mutex> hold(system_.lock_);
        auto& inputs = system_.inputs_;
        inputs.erase(std::remove(inputs.begin(), inputs.end(), this), inputs.end());
    }

    bool getMessage(std::vector<std::uint8_t>& message) override { return queue_.pop(message); }
    std::uint64_t droppedMessages() const override { return queue_.droppedMessages(); }

    void pushLocked(const MidiBytes& bytes) { queue_.push(bytes.data(), bytes.size()); }
    using Port::targetLocked;

private:
    void openedLocked() override { queue_.restart(); }
    platform::MidiInputQueue queue_;
};

class FakeMidiSystem::Out final : public Forwarding<platform::MidiOut, Port> {
public:
    explicit Out(FakeMidiSystem& system) : Forwarding(system, false) {}

    bool sendMessage(const std::uint8_t* bytes, std::size_t count) override {
        // Refused before the lock, so an empty message neither reports an error nor uses up a
        // scripted failure.
        if (bytes == nullptr || count == 0) return false;
        bool sent = false;
        {
            std::lock_guard<std::mutex> hold(system_.lock_);
            // The target is tested first: sending on a closed port returns false and leaves a
            // scripted failure waiting.
            if (target_ && !takeFailureLocked()) {
                system_.sent_.emplace_back(*target_, MidiBytes(bytes, bytes + count));
                sent = true;
            }
        }
        errors_.deliver();
        return sent;
    }
};

FakeMidiSystem::FakeMidiSystem() = default;
FakeMidiSystem::~FakeMidiSystem() = default;

std::unique_ptr<platform::MidiIn> FakeMidiSystem::createIn(
    const platform::MidiInputLimits& limits) {
    return std::make_unique<In>(*this, limits);
}

std::unique_ptr<platform::MidiOut> FakeMidiSystem::createOut() {
    return std::make_unique<Out>(*this);
}

// Replaces the list for later counts, names and opens; ports that are already open keep their
// target.
void FakeMidiSystem::setSources(std::vector<std::string> names) {
    std::lock_guard<std::mutex> hold(lock_);
    sources_ = std::move(names);
}

void FakeMidiSystem::setDestinations(std::vector<std::string> names) {
    std::lock_guard<std::mutex> hold(lock_);
    destinations_ = std::move(names);
}

void FakeMidiSystem::setOwnPorts(std::set<std::string> names) {
    std::lock_guard<std::mutex> hold(lock_);
    own_ = std::move(names);
}

// Affects later opens only; an output that has the destination open goes on sending. Holding twice
// needs just one release, since the names form a set.
void FakeMidiSystem::holdDestination(const std::string& name, bool held) {
    std::lock_guard<std::mutex> hold(lock_);
    if (held)
        held_.insert(name);
    else
        held_.erase(name);
}

void FakeMidiSystem::failNextCall(MidiErrorType type, const std::string& text) {
    std::lock_guard<std::mutex> hold(lock_);
    // Replaces a failure still waiting, so at most one is pending.
    nextFailure_.emplace(type, text);
}

void FakeMidiSystem::dropAfterNextCount(const std::string& name) {
    std::lock_guard<std::mutex> hold(lock_);
    dropAfterCount_ = name;
}

bool FakeMidiSystem::deliver(const std::string& source, const MidiBytes& bytes) {
    std::lock_guard<std::mutex> hold(lock_);
    bool any = false;
    for (In* in : inputs_) {
        // Compares with the input's own target, not with sources_, so a source that has left the
        // list still reaches the inputs holding it.
        if (in->targetLocked() != source) continue;
        in->pushLocked(bytes);
        any = true;
    }
    return any;
}

// Nothing clears sent_, so the result covers everything since the system was made, in sending
// order.
std::vector<MidiBytes> FakeMidiSystem::sent(const std::string& destination) const {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<MidiBytes> messages;
    for (const auto& [name, bytes] : sent_)
        if (name == destination) messages.push_back(bytes);
    return messages;
}

int FakeMidiSystem::openCount(const std::string& name) const {
    std::lock_guard<std::mutex> hold(lock_);
    // Inputs and outputs both count, so a name found in both lists adds up over the two
    // directions.
    return static_cast<int>(std::count_if(ports_.begin(), ports_.end(), [&](const Port* port) {
        return port->targetLocked() == name;
    }));
}

int FakeMidiSystem::openings(const std::string& name) const {
    std::lock_guard<std::mutex> hold(lock_);
    // Looks up with find because operator[] would insert an entry and cannot be used in a const
    // method.
    const auto found = openings_.find(name);
    return found == openings_.end() ? 0 : found->second;
}

int FakeMidiSystem::listings() const {
    std::lock_guard<std::mutex> hold(lock_);
    return listings_;
}

// The caller must hold lock_. open() calls this under the lock, where openCount() would lock the
// mutex a second time.
int FakeMidiSystem::openOutputsLocked(const std::string& name) const {
    return static_cast<int>(std::count_if(ports_.begin(), ports_.end(), [&](const Port* port) {
        return !port->isInput() && port->targetLocked() == name;
    }));
}

}  // namespace testsupport
