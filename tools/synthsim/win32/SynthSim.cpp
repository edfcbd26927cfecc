// The simulated synthesizer on Windows: its ports are those of the multimedia test double
// (tests/windows/winmm), which the program has loaded in place of the system's winmm.dll. The
// double calls back with what the program sent to the output port and says when each answer has
// reached the program; the device, the assembler and the reply delay are SynthEngine's.
#include "tools/synthsim/SynthSim.h"

#include <windows.h>

#include <mutex>
#include <utility>

#include "tests/windows/winmm/WinmmDoubleControl.h"
#include "tools/synthsim/SynthEngine.h"

namespace synthsim {

struct SynthSim::State {
    std::string name;
    std::string error;
    SynthEngine engine;
    HMODULE winmm = nullptr;
    QvDoubleRegisterSynthFn registerSynth = nullptr;
    QvDoubleUnregisterSynthFn unregisterSynth = nullptr;
    QvDoubleSynthSendFn synthSend = nullptr;
    QvDoubleLogFn log = nullptr;
    int id = 0;
    std::mutex listenerLock;
    Listener listener;  // under listenerLock

    State(const std::string& clientName, std::uint8_t deviceId, std::uint8_t model)
        : name(clientName), engine(deviceId, model) {}

    template <typename Function>
    bool find(Function& function, const char* symbol) {
        function =
            reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(winmm, symbol)));
        return function != nullptr;
    }

    bool open();
    void close();
    void sendToProgram(SysexBytes bytes) {
        if (id == 0 || !synthSend(id, bytes.data(), bytes.size())) engine.answerWritten();
    }
};

bool SynthSim::State::open() {
    winmm = ::LoadLibraryW(L"winmm.dll");
    if (!winmm || !find(registerSynth, "qvDoubleRegisterSynth") ||
        !find(unregisterSynth, "qvDoubleUnregisterSynth") ||
        !find(synthSend, "qvDoubleSynthSend") || !find(log, "qvDoubleLog")) {
        error = "the multimedia test double is not loaded: winmm.dll is the system's";
        return false;
    }
    engine.setListener(
        [this](const SysexBytes& message, Outcome outcome, const std::vector<SysexBytes>& replies) {
            log(("handled " + name + " " + std::string(outcomeName(outcome)) + " " +
                 std::to_string(message.size()))
                    .c_str());
            std::lock_guard<std::mutex> hold(listenerLock);
            if (listener) listener(message, outcome, replies);
        });
    if (!engine.start([this](SysexBytes answer) { sendToProgram(std::move(answer)); }, error))
        return false;
    QvDoubleSynth callbacks{};
    callbacks.context = this;
    callbacks.receive = [](void* self, const unsigned char* data, size_t size) {
        static_cast<State*>(self)->engine.feed(SysexBytes(data, data + size));
    };
    callbacks.delivered = [](void* self) { static_cast<State*>(self)->engine.answerWritten(); };
    id = registerSynth(name.c_str(), &callbacks);
    if (id == 0) {
        error = "a MIDI port named \"" + name + "\" exists already";
        return false;
    }
    return true;
}

void SynthSim::State::close() {
    if (id != 0) unregisterSynth(id);  // no callback of the double runs after this
    id = 0;
    engine.stop();
    if (winmm) ::FreeLibrary(winmm);
    winmm = nullptr;
}

SynthSim::SynthSim(const std::string& clientName, std::uint8_t deviceId, std::uint8_t model)
    : state_(std::make_unique<State>(clientName, deviceId, model)) {
    if (!state_->open()) state_->close();
}

SynthSim::~SynthSim() {
    state_->close();
}

bool SynthSim::ok() const {
    return state_->id != 0;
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

bool SynthSim::connect(const std::string&) {
    return true;
}

void SynthSim::send(SysexBytes message) {
    state_->engine.answerQueued();
    state_->sendToProgram(std::move(message));
}

std::size_t SynthSim::droppedOutput() const {
    // Every answer fits the double's cable.
    return 0;
}

void SynthSim::setListener(Listener listener) {
    std::lock_guard<std::mutex> hold(state_->listenerLock);
    state_->listener = std::move(listener);
}

}  // namespace synthsim
