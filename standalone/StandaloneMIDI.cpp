#include "standalone/StandaloneMIDI.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "core/Alerts.h"
#include "core/JsonText.h"
#include "kit/vst2/AudioEffect.h"
#include "platform/Files.h"
#include "platform/FineTimerResolution.h"
#include "platform/KnownFolders.h"
#include "platform/MidiPortNames.h"
#include "platform/ReplaceFile.h"

namespace standalone {

namespace {

constexpr const char* kDefaultPortsValue = "defaultPorts";
// A stored "defaultPorts" text longer than this reads as no defaults.
constexpr std::size_t kMaxDefaultPortsBytes = 8192;
constexpr const char* kPathValue = "Path";
// The name this side's ports carry in the MIDI system.
constexpr const char* kOwnPortName = "RtMidi";
constexpr const char* kInputClientName = "RtMidi Input Client";
constexpr const char* kOutputClientName = "RtMidi Output Client";
#ifdef _WIN32
constexpr bool kListerIsFirstPort = true;
#else
constexpr bool kListerIsFirstPort = false;
#endif
// Longest message an input keeps while it joins SysEx pieces: the port layer's own limit.
const std::size_t kMaxInputMessageBytes = platform::MidiInputLimits{}.maxMessageBytes;

std::atomic<StandaloneMIDI*> currentHost{nullptr};

class SystemMidiPortFactory final : public MidiPortFactory {
public:
    std::unique_ptr<platform::MidiIn> createIn(const std::string& clientName,
                                               std::string* errorText) override {
        return platform::createMidiIn(platform::midiBackendFromEnvironment(), clientName, {},
                                      errorText);
    }
    std::unique_ptr<platform::MidiOut> createOut(const std::string& clientName,
                                                 std::string* errorText) override {
        return platform::createMidiOut(platform::midiBackendFromEnvironment(), clientName,
                                       errorText);
    }
    bool isOwnPort(const std::string& systemName) const override {
        return platform::isOwnMidiPort(platform::midiBackendFromEnvironment(), systemName);
    }
};

// Bytes of a MIDI event sent for its status byte.
std::size_t midiMessageLength(std::uint8_t status) {
    if (status >= 0x80 && status <= 0xEF) return (status >= 0xC0 && status <= 0xDF) ? 2 : 3;
    if (status == 0xF2) return 3;
    if (status == 0xF1 || status == 0xF3) return 2;
    return 1;
}

std::string withoutWhiteSpace(const std::string& text) {
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) out.push_back(c);
    return out;
}

// Through the platform's file functions: on Windows the file is opened by its UTF-16 name, so
// a folder named outside the system's code page is read back as it was written.
bool readWholeFile(const std::string& path, std::vector<char>& data) {
    std::vector<std::uint8_t> bytes;
    // The plug takes a chunk's size as a signed 32-bit count.
    if (platform::readRegularFile(path, bytes, static_cast<std::size_t>(INT32_MAX)) !=
        platform::FileRead::Read)
        return false;
    data.assign(bytes.begin(), bytes.end());
    return true;
}

// Where each port of the last look is listed now, -1 for one that is gone. Names that end in
// their place in the list (the multimedia API's) are paired stem by stem first: where a stem is
// listed as often as before, its ports keep their order, so two units of one name ("Syn 0",
// "Syn 1") that a device listed before both renamed ("Syn 1", "Syn 2") are followed each to its
// own new place, although the second unit's old name now names the first. The other ports go to
// the first port of their exact name that no earlier one took; otherwise to the port of the same
// stem nearest their old place (platform::findMidiPort) that no name of the last look has
// exactly, so a port that moved never takes the place of one that is still there. Names without
// a place (ALSA, JACK) only ever match exactly.
std::vector<std::int32_t> followKnownPorts(std::span<const std::string> now,
                                           std::span<const std::string> before) {
    std::vector<std::int32_t> at(before.size(), -1);
    std::vector<bool> taken(now.size(), false);
    const std::size_t count = std::min<std::size_t>(now.size(), INT32_MAX);
    std::vector<bool> stemSeen(before.size(), false);
    for (std::size_t k = 0; k < before.size(); ++k) {
        const auto split = platform::splitMidiPortPosition(before[k]);
        if (stemSeen[k] || !split) continue;
        const auto sameStem = [&](const std::string& name) {
            const auto other = platform::splitMidiPortPosition(name);
            return other && other->stem == split->stem;
        };
        std::vector<std::size_t> olds, news;
        for (std::size_t j = k; j < before.size(); ++j)
            if (sameStem(before[j])) {
                olds.push_back(j);
                stemSeen[j] = true;
            }
        for (std::size_t p = 0; p < count; ++p)
            if (sameStem(now[p])) news.push_back(p);
        if (olds.size() != news.size()) continue;
        for (std::size_t i = 0; i < olds.size(); ++i) {
            at[olds[i]] = static_cast<std::int32_t>(news[i]);
            taken[news[i]] = true;
        }
    }
    for (std::size_t k = 0; k < before.size(); ++k) {
        if (at[k] >= 0) continue;
        for (std::size_t p = 0; p < count; ++p)
            if (!taken[p] && now[p] == before[k]) {
                at[k] = static_cast<std::int32_t>(p);
                taken[p] = true;
                break;
            }
    }
    for (std::size_t p = 0; p < count; ++p)
        if (std::find(before.begin(), before.end(), now[p]) != before.end()) taken[p] = true;
    for (std::size_t k = 0; k < before.size(); ++k) {
        // A name still listed, whose ports earlier ones of that name took: this one is gone.
        if (at[k] >= 0 || std::find(now.begin(), now.end(), before[k]) != now.end()) continue;
        at[k] = platform::findMidiPort(now, before[k], taken);
        if (at[k] >= 0) taken[static_cast<std::size_t>(at[k])] = true;
    }
    return at;
}

}  // namespace

std::unique_ptr<MidiPortFactory> makeSystemMidiPortFactory() {
    return std::make_unique<SystemMidiPortFactory>();
}

std::string portDisplayName(std::span<const std::string> systemNames, std::size_t index) {
    if (index >= systemNames.size()) return {};
    const std::string& name = systemNames[index];
    const std::size_t k =
        1 + static_cast<std::size_t>(std::count(
                systemNames.begin(), systemNames.begin() + static_cast<long>(index), name));
    if (k < 2 || k >= 100) return name;
    const std::size_t keep = k < 10 ? 27 : 26;
    return name.substr(0, keep) + " (" + std::to_string(k) + ")";
}

namespace {

// The place in names of the port a MIDI Setup row names: the row's own place while its text
// still names the port there (the whole of its display name, which is the port's name or, for a
// name that repeats an earlier one, that name cut before its number); otherwise the place of the
// port whose display name the row shows, which has moved. -1 when no port has it.
std::int32_t rowPosition(std::span<const std::string> names, std::int32_t index,
                         const std::string& text) {
    if (index >= 0 && static_cast<std::size_t>(index) < names.size()) {
        const auto at = static_cast<std::size_t>(index);
        if (!names[at].empty() && text == portDisplayName(names, at)) return index;
    }
    for (std::size_t p = 0; p < names.size() && p <= INT32_MAX; ++p)
        if (portDisplayName(names, p) == text) return static_cast<std::int32_t>(p);
    return -1;
}

}  // namespace

// ---- Port bookkeeping -------------------------------------------------------------------------

struct StandaloneMIDI::PortSlot {
    std::unique_ptr<platform::MidiPort> port;
    // Inputs: a SysEx message being joined from several reads, and whether the rest of one that
    // grew too long is being skipped.
    std::vector<std::uint8_t> sysex;
    bool skipping = false;
};

// Everything of one direction; guarded by portsLock (but relist).
struct StandaloneMIDI::Direction {
    // Object i belongs to system port i; a port whose object could not be made has none yet.
    std::vector<PortSlot> ports;
    // The object made at start, under the program's client name, which answers the system's
    // port count and names. On the Windows API it becomes port 0's object the first time ports
    // show (the system names no client there); elsewhere every port gets an object of its own
    // and this one only lists.
    std::unique_ptr<platform::MidiPort> lister;
    platform::MidiPort* listing() const {
        if (lister) return lister.get();
        for (const PortSlot& slot : ports)
            if (slot.port) return slot.port.get();
        return nullptr;
    }
    std::vector<PortListEntry> list;
    // The system's names as the last look read them; ports follows them.
    std::vector<std::string> names;
    // The next tick reads the names and refills the dialog (MIDI Setup opened, or a click on a
    // port that had gone). Set on the main thread.
    std::atomic<bool> relist{false};
    // The last failure to create a port object, so one that keeps failing is reported once.
    std::string lastCreateError;
};

// ---- Life -------------------------------------------------------------------------------------

StandaloneMIDI::StandaloneMIDI(const ProductDescription& product, Options options)
    : product_(product),
      factory_(options.ports ? std::move(options.ports) : makeSystemMidiPortFactory()),
      settings_(options.settings ? std::move(options.settings)
                                 : std::make_unique<platform::SettingsStore>(
                                       platform::SettingsStore::fromEnvironment())),
      startClock_(options.startClock),
      inputs_(std::make_unique<Direction>()),
      outputs_(std::make_unique<Direction>()) {
    currentHost.store(this);
}

StandaloneMIDI::~StandaloneMIDI() {
    shutdown();
    closePorts();
    StandaloneMIDI* self = this;
    currentHost.compare_exchange_strong(self, nullptr);
}

StandaloneMIDI* StandaloneMIDI::current() {
    return currentHost.load();
}

AEffect* StandaloneMIDI::effect() const {
    return plug_ ? plug_->getAeffect() : nullptr;
}

StartResult StandaloneMIDI::init() {
    shutDown_ = false;
    plug_ = product_.createPlug ? product_.createPlug(&standaloneHostCallback) : nullptr;
    if (!plug_) {
        Alerts::instance().add(kNoPlugCaption, "Error: could not allocate Plug.");
        shutdown();
        return StartResult::NoPlug;
    }
    AEffect* record = plug_->getAeffect();
    record->dispatcher(record, effOpen, 0, 0, nullptr, 0.0f);

    char text[256] = {};
    plug_->getProductString(text, sizeof text);
    productName_ = text;
    std::memset(text, 0, sizeof text);
    plug_->getVendorString(text, sizeof text);
    vendorName_ = text;

    std::vector<char> state;
    bool refused = false;
    if (loadStandaloneState(*settings_, vendorName_, productName_, statePath_, state, &refused) &&
        !state.empty()) {
        record->dispatcher(record, effSetChunk, 0, static_cast<VstIntPtr>(state.size()),
                           state.data(), 0.0f);
    }
    if (refused)
        showError(
            "Warning: the path of the state file is too long; the state is neither read "
            "nor saved.");

    clientName_ = vendorName_ + " " + productName_ + " client";
    {
        std::lock_guard guard(portsLock);
        std::string inWhy, outWhy;
        if (auto in = factory_->createIn(clientName_, &inWhy)) {
            in->setErrorCallback(&rtMidiErrorCallback, this);
            inputs_->lister = std::move(in);
        } else {
            showError(inWhy);
        }
        if (auto out = factory_->createOut(clientName_, &outWhy)) {
            out->setErrorCallback(&rtMidiErrorCallback, this);
            outputs_->lister = std::move(out);
        } else if (inputs_->lister || outWhy != inWhy) {
            // Without a MIDI system both objects fail for the same reason: it is said once.
            showError(outWhy);
        }
    }
    syncPorts(true);
    syncPorts(false);
    lastPortPoll_ = 0;  // the clock's time starts now: its first look is kPortPollMs away

    if (startClock_ && !startClockThread()) {
        showError("Error: could not start MIDI thread.");
        shutdown();
        return StartResult::NoClock;
    }
    return StartResult::Running;
}

bool StandaloneMIDI::shutdown() {
    if (shutDown_) return true;
    shutDown_ = true;
    stopClockThread();
    bool saved = true;
    if (plug_) {
        AEffect* record = plug_->getAeffect();
        void* data = nullptr;
        const VstIntPtr size = record->dispatcher(record, effGetChunk, 0, 0, &data, 0.0f);
        if (data && size > 0 && !statePath_.empty()) {
            if (!platform::writeFileReplacing(statePath_, data, static_cast<std::size_t>(size),
                                              platform::kPrivateFileMode)) {
                showError("Error: could not save the state file " + statePath_ +
                          ". The previous file is kept.");
                saved = false;
            }
        }
        record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);  // deletes the plug
        plug_ = nullptr;
    }
    return saved;
}

void StandaloneMIDI::closePorts() {
    stopClockThread();
    std::lock_guard guard(portsLock);
    for (Direction* direction : {inputs_.get(), outputs_.get()}) {
        for (PortSlot& slot : direction->ports)
            if (slot.port && slot.port->isPortOpen()) slot.port->closePort();
        direction->ports.clear();
        direction->lister.reset();
        direction->list.clear();
        direction->names.clear();
    }
}

// ---- The clock --------------------------------------------------------------------------------

bool StandaloneMIDI::startClockThread() {
    if (clock_.joinable()) return false;  // already running
    {
        std::lock_guard guard(clockLock_);
        clockStop_ = false;
    }
    try {
        clock_ = std::thread([this] { clockThreadMain(); });
    } catch (...) {
        return false;
    }
    return true;
}

void StandaloneMIDI::stopClockThread() {
    if (!clock_.joinable()) return;
    {
        std::lock_guard guard(clockLock_);
        clockStop_ = true;
    }
    clockWake_.notify_all();
    clock_.join();
}

void StandaloneMIDI::clockThreadMain() {
    // The system's timers wake the thread to the millisecond while it runs.
    const platform::FineTimerResolution fineTimers;
    using Clock = std::chrono::steady_clock;
    constexpr auto kPeriod = std::chrono::milliseconds(1);
    const Clock::time_point start = Clock::now();
    Clock::time_point deadline = start + kPeriod;
    std::unique_lock guard(clockLock_);
    for (;;) {
        // Absolute deadlines keep the period from drifting by the time each tick takes.
        if (clockWake_.wait_until(guard, deadline, [this] { return clockStop_; })) return;
        guard.unlock();
        const Clock::time_point now = Clock::now();
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start);
        tick(static_cast<std::uint64_t>(elapsed.count()));
        deadline += kPeriod;
        // A late wake is not made up in a burst of ticks: the next one comes a period from now.
        const Clock::time_point after = Clock::now();
        if (deadline <= after) deadline = after + kPeriod;
        guard.lock();
    }
}

void StandaloneMIDI::tick(std::uint64_t elapsedMs) {
    // A clock that went back (a test's) starts the interval again.
    const bool pollDue = elapsedMs < lastPortPoll_ || elapsedMs - lastPortPoll_ >= kPortPollMs;
    if (pollDue) lastPortPoll_ = elapsedMs;
    // A click in the dialog, or its opening, is answered at the next tick, not at the next look.
    const bool inputsChanged =
        (pollDue || inputRequests.waiting() || inputs_->relist.load()) && syncPorts(true);
    const bool outputsChanged =
        (pollDue || outputRequests.waiting() || outputs_->relist.load()) && syncPorts(false);
    if (inputsChanged || outputsChanged) notifyPortsChanged();

    // 44.1 samples a millisecond, truncated; in integers, so no count is ever off by rounding.
    const std::uint64_t frames = elapsedMs * 441 / 10;
    if (frames != lastFrames_ && plug_) {
        AEffect* record = plug_->getAeffect();
        // The events are copies, taken out under portsLock; the plug is called without it.
        if (VstEventList* events = pollInputs())
            record->dispatcher(record, effProcessEvents, 0, 0, events->getEvents(), 0.0f);
        const std::uint64_t step = frames > lastFrames_ ? frames - lastFrames_ : 0;
        if (record->processDoubleReplacing)
            record->processDoubleReplacing(
                record, nullptr, nullptr,
                static_cast<VstInt32>(std::min<std::uint64_t>(step, INT32_MAX)));
    }
    lastFrames_ = frames;
}

void StandaloneMIDI::notifyPortsChanged() {
    if (portsChanged_.testAndSet() == 0) portsWake_.raise();
    if (portsChangedCallback_) portsChangedCallback_();
}

bool StandaloneMIDI::takePortsChanged() {
    portsWake_.take();
    return portsChanged_.testAndClear() == 1;
}

// ---- Host callback ----------------------------------------------------------------------------

VstIntPtr StandaloneMIDI::standaloneHostCallback(AEffect* effect, VstInt32 opcode, VstInt32,
                                                 VstIntPtr, void* ptr, float) {
    StandaloneMIDI* host = current();
    switch (opcode) {
        case audioMasterVersion:
            return 2048;
        case audioMasterProcessEvents:
            return host ? host->sendEvents(static_cast<const VstEvents*>(ptr)) : 0;
        case audioMasterSizeWindow:
            if (host) {
                std::function<void(AEffect*)> callback;
                {
                    std::lock_guard guard(host->sizeWindowLock_);
                    callback = host->sizeWindowCallback_;
                }
                if (callback) callback(effect);
            }
            return 0;
        default:
            return 0;
    }
}

void StandaloneMIDI::setPortsChangedCallback(std::function<void()> callback) {
    portsChangedCallback_ = std::move(callback);
}

void StandaloneMIDI::setSizeWindowCallback(std::function<void(AEffect*)> callback) {
    std::lock_guard guard(sizeWindowLock_);
    sizeWindowCallback_ = std::move(callback);
}

// ---- Errors -----------------------------------------------------------------------------------

void StandaloneMIDI::showError(const std::string& text) const {
    const std::string caption = vendorName_ + " " + productName_;
    Alerts::instance().add(caption.c_str(), text.c_str());
}

void StandaloneMIDI::rtMidiErrorCallback(platform::MidiErrorType, const std::string& text,
                                         void* userData) {
    if (auto* host = static_cast<StandaloneMIDI*>(userData)) host->showError(text);
}

// ---- Ports ------------------------------------------------------------------------------------

bool StandaloneMIDI::openPort(platform::MidiPort& port, unsigned index,
                              const std::string& expected) {
    port.setErrorCallback(&rtMidiErrorCallback, this);
    return port.openPort(index, kOwnPortName, expected);
}

bool StandaloneMIDI::syncPorts(bool isInput) {
    std::lock_guard guard(portsLock);
    return syncDirection(isInput ? *inputs_ : *outputs_, isInput);
}

bool StandaloneMIDI::syncDirection(Direction& direction, bool isInput) {
    const bool relist = direction.relist.exchange(false);
    if (!direction.listing()) return false;
    PortRequestQueue& queue = isInput ? inputRequests : outputRequests;
    const bool missing = std::any_of(direction.ports.begin(), direction.ports.end(),
                                     [](const PortSlot& slot) { return !slot.port; });
    // The system's names, read at most once per synchronisation: when the count changed, while
    // MIDI Setup is open (a port swapped for another between two looks leaves the count as it
    // was), for a click (which must find its port) and to make an object that could not be made.
    // Otherwise the count alone is read, for cost. Ports may come and go between the count and
    // the names: the names as read are the list.
    std::vector<std::string> names;
    bool namesRead = false;
    const auto readNames = [&] {
        names = direction.listing()->getPortNames();
        if (names.size() > INT32_MAX) names.resize(INT32_MAX);
        namesRead = true;
    };
    if (relist || missing || portListShown_.load() || queue.waiting()) {
        readNames();
    } else if (std::min<std::size_t>(direction.listing()->getPortCount(), INT32_MAX) !=
               direction.names.size()) {
        readNames();
    }

    bool changed = relist;
    if (namesRead && (missing || names != direction.names)) {
        followPorts(direction, names, isInput);
        changed = true;
    }

    PortRequest request;
    while (queue.pop(request))
        if (applyPortRequest(direction, request)) changed = true;

    if (changed) rebuildList(direction);
    return changed;
}

// The objects follow the system's list: a port still listed (under its name, or on the
// multimedia API under its name's stem at another place) keeps its object, open or not; a port
// no longer listed has its object closed and deleted; a port new in the list gets an object,
// opened when it is a saved default.
void StandaloneMIDI::followPorts(Direction& direction, const std::vector<std::string>& names,
                                 bool isInput) {
    auto& ports = direction.ports;
    const std::size_t n = names.size();
    const std::vector<std::int32_t> at = followKnownPorts(names, direction.names);
    const bool nothingKnown = direction.names.empty();
    std::vector<PortSlot> next(n);
    std::vector<std::unique_ptr<platform::MidiPort>> gone;
    for (std::size_t k = 0; k < ports.size(); ++k) {
        if (!ports[k].port) continue;
        const std::int32_t p = k < at.size() ? at[k] : -1;
        if (p >= 0) {
            next[static_cast<std::size_t>(p)] = std::move(ports[k]);
            continue;
        }
        if (ports[k].port->isPortOpen()) ports[k].port->closePort();
        gone.push_back(std::move(ports[k].port));
    }

    // Saved defaults open, found by their names as listed now (platform::matchMidiPorts: on the
    // multimedia API a saved port another device now precedes is listed under its new place).
    std::optional<std::vector<bool>> isDefault;
    const auto opensAsDefault = [&](std::size_t p) {
        if (!isDefault) {
            const std::vector<std::string> defaults = enumDefaultPorts(isInput);
            isDefault.emplace(n, false);
            for (const std::int32_t found : platform::matchMidiPorts(names, defaults))
                if (found >= 0) (*isDefault)[static_cast<std::size_t>(found)] = true;
            // Every port listed under a saved name opens, when several are.
            for (std::size_t i = 0; i < n; ++i)
                if (std::find(defaults.begin(), defaults.end(), names[i]) != defaults.end())
                    (*isDefault)[i] = true;
        }
        return (*isDefault)[p];
    };
    bool createFailed = false;
    for (std::size_t p = 0; p < n; ++p) {
        if (next[p].port) continue;
        std::unique_ptr<platform::MidiPort> object;
        if (kListerIsFirstPort && nothingKnown && p == 0) {
            // On the Windows API the listing object becomes port 0's when nothing was listed.
            if (direction.lister) {
                object = std::move(direction.lister);
            } else if (!gone.empty()) {
                object = std::move(gone.back());
                gone.pop_back();
            }
        }
        if (!object && !createFailed) {
            std::string why;
            if (isInput)
                object = factory_->createIn(kInputClientName, &why);
            else
                object = factory_->createOut(kOutputClientName, &why);
            if (!object) {
                // The rest waits for the next synchronisation, which tries again.
                if (why != direction.lastCreateError) showError(why);
                direction.lastCreateError = why;
                createFailed = true;
                continue;
            }
            direction.lastCreateError.clear();
            object->setErrorCallback(&rtMidiErrorCallback, this);
        }
        if (!object) continue;
        next[p].port = std::move(object);
        platform::MidiPort& port = *next[p].port;
        if (opensAsDefault(p) && !factory_->isOwnPort(names[p]) && !port.isPortOpen())
            openPort(port, static_cast<unsigned>(p), names[p]);
    }
    // Where the objects list the ports (the Windows API), one object stays when none is left.
    if (!direction.lister && !gone.empty() &&
        std::none_of(next.begin(), next.end(),
                     [](const PortSlot& slot) { return slot.port != nullptr; })) {
        if (n == 0) next.emplace_back();
        next.front().port = std::move(gone.back());
    }
    ports = std::move(next);
    direction.names = names;
}

bool StandaloneMIDI::applyPortRequest(Direction& direction, const PortRequest& request) {
    const std::vector<std::string>& names = direction.names;
    // The port the row names, at its place or where it moved since the dialog showed it. A port
    // gone since is not there: the rows are made again.
    const std::int32_t at = rowPosition(names, request.index, request.name);
    if (at < 0) return true;
    const auto index = static_cast<std::size_t>(at);
    // The program's own ports are not offered; connecting one would loop its output back in.
    if (index >= direction.ports.size() || !direction.ports[index].port ||
        factory_->isOwnPort(names[index]))
        return false;
    platform::MidiPort& port = *direction.ports[index].port;
    if (request.enable) {
        if (!port.isPortOpen() && !openPort(port, static_cast<unsigned>(index), names[index]))
            return false;
    } else if (port.isPortOpen()) {
        port.closePort();
    }
    return true;
}

void StandaloneMIDI::rebuildList(Direction& direction) {
    direction.list.clear();
    const std::vector<std::string>& names = direction.names;
    for (std::size_t i = 0; i < names.size() && i < direction.ports.size(); ++i) {
        // The program's own ports are left out: ticking one would feed its output into its
        // own input. A port whose object could not be made yet has no row.
        if (factory_->isOwnPort(names[i]) || !direction.ports[i].port) continue;
        direction.list.push_back(PortListEntry{portDisplayName(names, i),
                                               direction.ports[i].port->isPortOpen(),
                                               static_cast<std::int32_t>(i)});
    }
}

std::vector<PortListEntry> StandaloneMIDI::portList(bool isInput) const {
    std::lock_guard guard(portsLock);
    return (isInput ? inputs_ : outputs_)->list;
}

void StandaloneMIDI::setPortListShown(bool shown) {
    portListShown_.store(shown);
    if (!shown) return;
    inputs_->relist.store(true);
    outputs_->relist.store(true);
}

VstEventList* StandaloneMIDI::pollInputs() {
    std::lock_guard guard(portsLock);
    inputEvents.clear();
    const auto add = [this](const std::vector<std::uint8_t>& bytes, std::size_t port) {
        inputEvents.addEvent(buildInputEvent(bytes, static_cast<std::int32_t>(port)));
        inputEventsUsed_ = true;
    };
    std::vector<std::uint8_t> message;
    for (std::size_t i = 0; i < inputs_->ports.size(); ++i) {
        PortSlot& slot = inputs_->ports[i];
        if (!slot.port) continue;
        auto& in = static_cast<platform::MidiIn&>(*slot.port);
        if (!in.isPortOpen()) continue;
        while (in.getMessage(message) && !message.empty()) {
            const std::uint8_t first = message.front();
            const bool ends = message.back() == 0xF7;
            if (first == 0xF0) {
                slot.sysex.clear();
                slot.skipping = false;
                if (ends) {
                    add(message, i);
                } else if (message.size() > kMaxInputMessageBytes) {
                    ++droppedInput_;
                    slot.skipping = true;
                } else {
                    slot.sysex = message;
                }
                continue;
            }
            const bool realTime = first >= 0xF8;
            const bool status = first >= 0x80 && first != 0xF7;
            if (realTime) {
                add(message, i);  // may arrive in the middle of a SysEx without ending it
                continue;
            }
            if (!status && (slot.skipping || !slot.sysex.empty())) {
                // More of a SysEx message.
                if (slot.skipping) {
                    if (ends) slot.skipping = false;
                    continue;
                }
                if (slot.sysex.size() + message.size() > kMaxInputMessageBytes) {
                    ++droppedInput_;
                    slot.sysex.clear();
                    slot.skipping = !ends;
                    continue;
                }
                slot.sysex.insert(slot.sysex.end(), message.begin(), message.end());
                if (ends) {
                    add(slot.sysex, i);
                    slot.sysex.clear();
                }
                continue;
            }
            if (!slot.sysex.empty() || slot.skipping) {
                // Another status byte abandons an unfinished SysEx message.
                ++droppedInput_;
                slot.sysex.clear();
                slot.skipping = false;
            }
            if (status) add(message, i);  // stray data bytes are no message
        }
    }
    return inputEventsUsed_ ? &inputEvents : nullptr;
}

const VstEvent* StandaloneMIDI::buildInputEvent(const std::vector<std::uint8_t>& bytes,
                                                std::int32_t port) {
    if (!bytes.empty() && bytes.front() == 0xF0) {
        sysexRecord_ = VstMidiSysexEvent{};
        sysexRecord_.type = kVstSysExType;
        // The record's own size, as this build lays it out (32 or 64-bit); nothing reads it.
        sysexRecord_.byteSize = static_cast<VstInt32>(sizeof(VstMidiSysexEvent));
        sysexRecord_.dumpBytes = static_cast<VstInt32>(bytes.size());
        sysexRecord_.resvd1 = port;
        // The event list copies the bytes; nobody writes through this pointer.
        sysexRecord_.sysexDump = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
        return reinterpret_cast<const VstEvent*>(&sysexRecord_);
    }
    midiRecord_ = VstMidiEvent{};
    midiRecord_.type = kVstMidiType;
    midiRecord_.byteSize = static_cast<VstInt32>(sizeof(VstMidiEvent));
    midiRecord_.flags = 1;  // real time
    for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i)
        midiRecord_.midiData[i] = static_cast<char>(bytes[i]);
    if (bytes.size() == 3 && (bytes[0] & 0xF0) == 0x80)
        midiRecord_.noteOffVelocity = static_cast<char>(bytes[2]);
    midiRecord_.reserved1 = static_cast<char>(port);
    return reinterpret_cast<const VstEvent*>(&midiRecord_);
}

VstInt32 StandaloneMIDI::sendEvents(const VstEvents* events) {
    if (!events) return 1;
    std::lock_guard guard(portsLock);
    auto& outputs = outputs_->ports;
    for (VstInt32 e = 0; e < events->numEvents; ++e) {
        const VstEvent* event = vstEventAt(events, e);
        if (!event) continue;
        const std::uint8_t* bytes = nullptr;
        std::size_t count = 0;
        std::intptr_t port = -1;
        if (event->type == kVstSysExType) {
            const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*>(event);
            bytes = reinterpret_cast<const std::uint8_t*>(sysex->sysexDump);
            count = sysex->dumpBytes > 0 && bytes ? static_cast<std::size_t>(sysex->dumpBytes) : 0;
            port = sysex->resvd1;
        } else {
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
            bytes = reinterpret_cast<const std::uint8_t*>(midi->midiData);
            count = midiMessageLength(static_cast<std::uint8_t>(midi->midiData[0]));
            port = static_cast<signed char>(midi->reserved1);
        }
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            if ((port >= 0 && static_cast<std::size_t>(port) != i) || !outputs[i].port) continue;
            auto& out = static_cast<platform::MidiOut&>(*outputs[i].port);
            if (!out.isPortOpen()) continue;
            // An empty message is refused without an error; a refused send stops the list.
            if (!out.sendMessage(bytes, count)) return 0;
        }
    }
    return 1;
}

// ---- Requests and saved defaults --------------------------------------------------------------

bool StandaloneMIDI::requestPort(bool isInput, std::int32_t index, const std::string& name,
                                 bool enable) {
    // The port the row names, in the system's list as it is now.
    std::vector<std::string> names;
    std::int32_t at = -1;
    {
        std::lock_guard guard(portsLock);
        Direction& direction = isInput ? *inputs_ : *outputs_;
        if (direction.listing()) names = direction.listing()->getPortNames();
        at = rowPosition(names, index, name);
        if (at < 0) {
            // Gone since the dialog was filled: nothing to open or close, and its name is not
            // saved; the dialog gets the list as it is.
            direction.relist.store(true);
            return false;
        }
    }
    const bool queued = requests(isInput).push(PortRequest{at, name, enable});
    // The alert names the list whose queue is full, not what the click asked for.
    if (!queued)
        showError(isInput ? "Error: could not process MIDI port enable request."
                          : "Error: could not process MIDI port disable request.");
    // The saved defaults follow the click even when the port cannot be opened or closed now.
    if (enable) {
        addDefaultPort(name, isInput);
    } else {
        removeDefaultPort(name, isInput);
        // A saved name that finds this port at another place (platform::matchMidiPorts) goes
        // too, or the port would open again at the next start.
        const std::vector<std::string> saved = enumDefaultPorts(isInput);
        const std::vector<std::int32_t> found = platform::matchMidiPorts(names, saved);
        for (std::size_t i = 0; i < saved.size(); ++i)
            if (found[i] == at) removeDefaultPort(saved[i], isInput);
    }
    return queued;
}

std::string StandaloneMIDI::readDefaultPortsText() const {
    std::string text;
    if (!settings_->readString(platform::Hive::CurrentUser, product_.settingsKey,
                               kDefaultPortsValue, text, kMaxDefaultPortsBytes))
        text.clear();
    return text;
}

void StandaloneMIDI::writeDefaultPortsText(const std::string& text) {
    if (!settings_->writeString(product_.settingsKey, kDefaultPortsValue, text))
        showError("Error: could not save the default MIDI ports.");
}

namespace {

const char* directionKey(bool isInput) {
    return isInput ? "inputs" : "outputs";
}

bool equalsName(const cJSON* item, const std::string& name) {
    return cJSON_IsString(item) && item->valuestring && name == item->valuestring;
}

}  // namespace

void StandaloneMIDI::addDefaultPort(const std::string& name, bool isInput) {
    JsonPtr root = parseJson(readDefaultPortsText());
    if (!cJSON_IsObject(root.get())) root.reset(cJSON_CreateObject());
    if (!root) return;
    cJSON* list = cJSON_GetObjectItemCaseSensitive(root.get(), directionKey(isInput));
    if (list && !cJSON_IsArray(list)) {
        cJSON_DeleteItemFromObjectCaseSensitive(root.get(), directionKey(isInput));
        list = nullptr;
    }
    if (list) {
        const cJSON* item = nullptr;
        cJSON_ArrayForEach(item, list) {
            if (equalsName(item, name)) return;
        }
    } else {
        list = cJSON_AddArrayToObject(root.get(), directionKey(isInput));
        if (!list) return;
    }
    cJSON_AddItemToArray(list, cJSON_CreateString(name.c_str()));
    writeDefaultPortsText(printJson(root.get(), false));
}

void StandaloneMIDI::removeDefaultPort(const std::string& name, bool isInput) {
    JsonPtr root = parseJson(readDefaultPortsText());
    if (!cJSON_IsObject(root.get())) return;
    cJSON* list = cJSON_GetObjectItemCaseSensitive(root.get(), directionKey(isInput));
    if (!cJSON_IsArray(list)) return;
    for (int i = cJSON_GetArraySize(list) - 1; i >= 0; --i)
        if (equalsName(cJSON_GetArrayItem(list, i), name)) cJSON_DeleteItemFromArray(list, i);
    writeDefaultPortsText(printJson(root.get(), false));
}

std::vector<std::string> StandaloneMIDI::enumDefaultPorts(bool isInput) const {
    std::vector<std::string> names;
    JsonPtr root = parseJson(readDefaultPortsText());
    if (!cJSON_IsObject(root.get())) return names;
    const cJSON* list = cJSON_GetObjectItemCaseSensitive(root.get(), directionKey(isInput));
    if (!cJSON_IsArray(list)) return names;
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, list) {
        if (cJSON_IsString(item) && item->valuestring) names.emplace_back(item->valuestring);
    }
    return names;
}

// ---- State ------------------------------------------------------------------------------------

bool StandaloneMIDI::loadStandaloneState(const platform::SettingsStore& store,
                                         const std::string& vendor, const std::string& product,
                                         std::string& pathOut, std::vector<char>& dataOut,
                                         bool* refused) {
    pathOut.clear();
    dataOut.clear();
    if (refused) *refused = false;
    const std::string key = "SOFTWARE\\" + vendor + "\\" + product;
    std::string folder;
    if (!store.readString(platform::Hive::CurrentUser, key, kPathValue, folder) || folder.empty())
        return false;
    // A value an earlier version wrote with "/" is read as before, in the system's spelling.
    folder = platform::withTrailingSeparator(platform::toNativePath(folder));
    std::string path = folder + "StandaloneState." + withoutWhiteSpace(product) + "Preset";
    // The file is replaced through a temporary file beside it, whose name is longer.
    if (path.size() + platform::kTemporaryNameExtraBytes > platform::kMaxPathBytes ||
        path.find('\0') != std::string::npos) {
        if (refused) *refused = true;
        return false;
    }
    pathOut = std::move(path);
    return readWholeFile(pathOut, dataOut);
}

}  // namespace standalone
