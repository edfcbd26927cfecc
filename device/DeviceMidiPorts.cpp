#include "device/DeviceMidiPorts.h"

#include <utility>

#include "core/Alerts.h"
#include "platform/Clock.h"
#include "platform/MidiPortNames.h"

namespace {

std::atomic<MidiPortFactory*> installedFactory{nullptr};

// The watch that runs on this thread (the tick's, or the error callback's), so that an error it
// meets itself does not wait for it to end.
thread_local const DeviceMidiPorts* watchOnThisThread = nullptr;
// Port-layer errors reported on this thread so far: the port layer hands every error to the
// callback on the thread whose call raised it, so a change of this count tells a caller that its
// own calls failed.
thread_local std::uint64_t errorsOnThisThread = 0;

// A port object that stands for the port layer's and makes it when first needed: when asked for
// its port list or to open a port. Before that (and for good when the port layer cannot make it)
// it lists no port, is closed, and takes and sends nothing. The object is made once, under lock_;
// the calls that only use a made object (the process call's, the sender's) read it through
// made_ and take no lock.
template <class Interface>
class LazyPort : public Interface {
public:
    using Maker = std::function<std::unique_ptr<Interface>()>;
    explicit LazyPort(Maker make) : make_(std::move(make)) {}

    unsigned getPortCount() override {
        Interface* p = make();
        return p ? p->getPortCount() : 0;
    }
    std::string getPortName(unsigned index) override {
        Interface* p = make();
        return p ? p->getPortName(index) : std::string();
    }
    std::vector<std::string> getPortNames() override {
        Interface* p = make();
        return p ? p->getPortNames() : std::vector<std::string>();
    }
    // Names come from a list, which made the object: before that no name is this one's to
    // judge.
    bool isOwnPort(const std::string& listedName) const override {
        const Interface* p = made();
        return p && p->isOwnPort(listedName);
    }
    bool openPort(unsigned index, const std::string& portName,
                  const std::string& expected) override {
        Interface* p = make();
        return p && p->openPort(index, portName, expected);
    }
    void closePort() override {
        if (Interface* p = made()) p->closePort();
    }
    bool isPortOpen() const override {
        const Interface* p = made();
        return p && p->isPortOpen();
    }
    void setErrorCallback(platform::MidiErrorCallback callback, void* userData) override {
        std::lock_guard hold(lock_);
        callback_ = callback;
        userData_ = userData;
        if (owned_) owned_->setErrorCallback(callback, userData);
    }

protected:
    // The port layer's object; null before it was made and when it could not be.
    Interface* made() const { return made_.load(std::memory_order_acquire); }

private:
    Interface* make() {
        if (Interface* p = made()) return p;
        std::lock_guard hold(lock_);
        if (!tried_) {
            tried_ = true;
            owned_ = make_();
            if (owned_) {
                owned_->setErrorCallback(callback_, userData_);
                made_.store(owned_.get(), std::memory_order_release);
            }
        }
        return owned_.get();
    }

    const Maker make_;
    std::mutex lock_;  // held while the object is made; guards everything below but made_
    bool tried_ = false;
    std::unique_ptr<Interface> owned_;
    platform::MidiErrorCallback callback_ = nullptr;
    void* userData_ = nullptr;
    std::atomic<Interface*> made_{nullptr};  // owned_, once it is made
};

class LazyMidiIn final : public LazyPort<platform::MidiIn> {
public:
    using LazyPort::LazyPort;
    bool getMessage(std::vector<std::uint8_t>& message) override {
        platform::MidiIn* p = made();
        return p && p->getMessage(message);
    }
    std::uint64_t droppedMessages() const override {
        const platform::MidiIn* p = made();
        return p ? p->droppedMessages() : 0;
    }
};

class LazyMidiOut final : public LazyPort<platform::MidiOut> {
public:
    using LazyPort::LazyPort;
    bool sendMessage(const std::uint8_t* bytes, std::size_t count) override {
        platform::MidiOut* p = made();
        return p && p->sendMessage(bytes, count);
    }
};

class WatchScope {
public:
    explicit WatchScope(const DeviceMidiPorts* ports) : previous_(watchOnThisThread) {
        watchOnThisThread = ports;
    }
    ~WatchScope() { watchOnThisThread = previous_; }
    WatchScope(const WatchScope&) = delete;
    WatchScope& operator=(const WatchScope&) = delete;

private:
    const DeviceMidiPorts* previous_;
};

}  // namespace

void setMidiPortFactoryForTesting(MidiPortFactory* factory) {
    installedFactory.store(factory);
}

DeviceMidiPorts::DeviceMidiPorts(DeviceMidiPortHooks hooks) : hooks_(std::move(hooks)) {
    MidiPortFactory* const factory = installedFactory.load();
    const platform::MidiBackend backend = platform::midiBackendFromEnvironment();
    in_ = std::make_unique<LazyMidiIn>([factory, backend]() -> std::unique_ptr<platform::MidiIn> {
        if (factory) return factory->createIn(kInputClientName);
        return platform::createMidiIn(backend, kInputClientName);
    });
    out_ =
        std::make_unique<LazyMidiOut>([factory, backend]() -> std::unique_ptr<platform::MidiOut> {
            if (factory) return factory->createOut(kOutputClientName);
            return platform::createMidiOut(backend, kOutputClientName);
        });
    in_->setErrorCallback(&DeviceMidiPorts::onMidiPortError, this);
    out_->setErrorCallback(&DeviceMidiPorts::onMidiPortError, this);
}

DeviceMidiPorts::~DeviceMidiPorts() {
    // Closing reports nothing any more: the object the callback would reach is going.
    for (platform::MidiPort* p : {port(true), port(false)}) {
        if (!p) continue;
        p->setErrorCallback(nullptr, nullptr);
        if (p->isPortOpen()) p->closePort();
    }
    in_.reset();
    out_.reset();
}

platform::MidiPort* DeviceMidiPorts::port(bool input) const {
    return input ? static_cast<platform::MidiPort*>(in_.get()) : out_.get();
}

void DeviceMidiPorts::alert(const std::string& text) const {
    Alerts::instance().add(hooks_.alertCaption.c_str(), text.c_str());
}

// ---- Opening -----------------------------------------------------------------------------------

void DeviceMidiPorts::openPort(std::int32_t index, const std::string& name, bool input,
                               bool nested) {
    if (!nested && openInProgress_.exchange(1) != 0) return;
    platform::MidiPort* p = port(input);
    Direction& d = state(input);
    if (index < 0 || !p) {
        if (p && p->isPortOpen()) p->closePort();
        d.selected = -1;
    } else {
        const bool alreadyOpen = p->isPortOpen() && d.selected.load() == index &&
                                 static_cast<unsigned>(index) < p->getPortCount() &&
                                 p->getPortName(static_cast<unsigned>(index)) == name;
        if (!alreadyOpen) {
            // The name is also this side's port name; as the expected name it makes the port
            // layer open that port even when the list moved since the caller read it.
            if (p->openPort(static_cast<unsigned>(index), name, name)) {
                d.selected = index;
                if (!input && hooks_.outputOpened) hooks_.outputOpened();
            } else {
                openPort(-1, "", input, true);
            }
        }
    }
    if (!nested) openInProgress_ = 0;
}

void DeviceMidiPorts::selectPortByName(bool input, const char* name) {
    if (hooks_.selectPortMenu && hooks_.selectPortMenu(input, name)) return;
    openPort(-1, "", input);
}

// ---- The watch -----------------------------------------------------------------------------

void DeviceMidiPorts::reopenPorts() {
    if (watchOnThisThread == this) return;
    std::lock_guard hold(watchLock_);
    watchLocked();
}

void DeviceMidiPorts::watchLocked() {
    WatchScope scope(this);
    watch(true);
    watch(false);
}

void DeviceMidiPorts::watchWhenDue() {
    const std::uint64_t now = platform::tickCountMs();
    if (tickWatched_.load() && now - lastTickWatchMs_.load() < kWatchPeriodMs) return;
    if (watchOnThisThread == this) return;
    std::unique_lock hold(watchLock_, std::try_to_lock);
    if (!hold.owns_lock()) return;  // an error callback runs the watch; a later tick follows
    lastTickWatchMs_ = now;
    tickWatched_ = true;
    watchLocked();
}

void DeviceMidiPorts::watch(bool input) {
    platform::MidiPort* p = port(input);
    Direction& d = state(input);
    const std::int32_t selected = d.selected.load();
    if (!p || selected < 0) return;

    // The editor's port, found at index found, is selected under its listed name. Listed under
    // another name than the editor's, it is the open port itself at a new place (on the
    // multimedia API the name carries the place): only its index follows, so the menu's opening
    // finds it open there and leaves it open.
    std::string listed;
    const auto follow = [&](std::int32_t found, const std::string& stored) {
        if (listed != stored) d.selected = found;
        selectPortByName(input, listed.c_str());
    };
    const std::uint64_t errorsBefore = errorsOnThisThread;
    const unsigned count = p->getPortCount();
    if (errorsOnThisThread == errorsBefore) {
        const std::int64_t lastCount = d.lastCount.load();
        const std::optional<std::string> stored =
            hooks_.storedPortName ? hooks_.storedPortName(input) : std::nullopt;
        if (!p->isPortOpen()) {
            selectPortByName(input, nullptr);
        } else if (lastCount >= 0 && lastCount != static_cast<std::int64_t>(count)) {
            if (stored) {
                const std::int32_t found = findPort(*p, *stored, listed);
                if (found >= 0 && found != selected) {
                    follow(found, *stored);
                } else if (found < 0) {
                    // The device went away: the user learns why the port changed to the host.
                    if (!stored->empty() && *stored != kHostPortName)
                        alert("Error: the MIDI port " + *stored + " is not there any more.");
                    selectPortByName(input, nullptr);
                }
            }
        } else {
            const auto second = static_cast<std::int64_t>(platform::tickCountMs() / 1000);
            if (stored && d.lastNameCheckSecond.exchange(second) != second) {
                const std::string now = p->getPortName(static_cast<unsigned>(selected));
                if (errorsOnThisThread == errorsBefore && now != *stored) {
                    // The editor's port is followed to where it moved; when it is not in the
                    // list, the editor takes the name of the port at the selected index.
                    const std::int32_t found = findPort(*p, *stored, listed);
                    if (found >= 0)
                        follow(found, *stored);
                    else
                        selectPortByName(input, now.c_str());
                }
            }
        }
    }
    if (errorsOnThisThread != errorsBefore) {
        // The callback told the user; the last count stays as it was.
        selectPortByName(input, nullptr);
        return;
    }
    d.lastCount = static_cast<std::int64_t>(count);
}

// The exact name first; on the multimedia API, where a port's name ends in its place in the list,
// a port that another device now precedes (or no longer does) is found under the same name with
// the nearest position.
std::int32_t DeviceMidiPorts::findPort(platform::MidiPort& p, const std::string& name,
                                       std::string& listed) {
    const std::vector<std::string> names = p.getPortNames();
    const std::int32_t found = platform::findMidiPort(names, name);
    listed = found >= 0 ? names[static_cast<std::size_t>(found)] : std::string();
    return found;
}

void DeviceMidiPorts::pollInput(
    const std::function<void(const std::vector<std::uint8_t>&)>& handle) {
    if (!in_) return;
    while (in_->getMessage(message_)) handle(message_);
}

void DeviceMidiPorts::onMidiPortError(platform::MidiErrorType, const std::string& text,
                                      void* userData) {
    ++errorsOnThisThread;
    auto* ports = static_cast<DeviceMidiPorts*>(userData);
    Alerts::instance().add(ports ? ports->hooks_.alertCaption.c_str() : "", text.c_str());
    // Inside the watch on this thread (the tick's, or this callback's own), the watch meets the
    // error itself: waiting for it to end would wait for this very thread.
    if (!ports || watchOnThisThread == ports) return;
    std::int32_t expected = 0;
    if (!ports->maintenance_.compare_exchange_strong(expected, 1)) return;  // one already runs
    ports->reopenPorts();  // once a watch of the tick has ended
    ports->maintenance_ = 0;
}
