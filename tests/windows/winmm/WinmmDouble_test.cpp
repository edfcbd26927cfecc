// The multimedia test double through the system's own calls: this program imports winmm.dll as
// any program does, and the test's environment has Wine load the double from this folder. The
// ports come from a configuration file the tests write and from simulated synthesizers of this
// process (synthsim::SynthSim).
//
// With --hold-output <name> the program opens that output port, holds it until the event named
// by --release is set, and ends: the other process of the "already open" test.
#include <windows.h>
// After windows.h, which it needs.
#include <gtest/gtest.h>
#include <mmsystem.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "device/SysexCodec.h"
#include "tests/windows/winmm/WinmmDoubleControl.h"
#include "tools/synthsim/SynthDevice.h"
#include "tools/synthsim/SynthSim.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string configPath;  // Windows path of the configuration file
// Set in main before the tests run. writeConfig hands this path to the double as the file's log
// line, and readLog opens the same path, so both sides agree on one log.
std::string logPath;

// Replaces the whole file, so the text passed in must name the complete set of file ports wanted
// from then on; a line left out takes its port away. The log line goes first whatever the text, so
// the log stays where readLog looks. The stream closes on return, which puts the text on disk
// before the next multimedia call.
void writeConfig(const std::string& text) {
    std::ofstream file(configPath, std::ios::binary | std::ios::trunc);
    file << "log " << logPath << "\n" << text;
}

// Reads the log afresh from its start. A log that does not exist yet gives an empty string, so a
// caller can poll before the first line is written.
std::string readLog() {
    std::ifstream file(logPath, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Waits until the log holds a line with `text`.
bool waitForLog(const std::string& text, std::chrono::milliseconds timeout = 10s) {
    // The search covers the whole log, including lines written before this call, so a text that an
    // earlier step could have logged proves nothing about the latest one. Tests therefore look for
    // a port name, size or process id that tells their line apart.
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
        if (readLog().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// Runs the predicate at least once, even with a timeout of zero, and never again after it has
// answered true. Output::send depends on that: its predicate unprepares a header, which must not
// be repeated once it has succeeded.
template <typename Predicate>
bool waitFor(Predicate predicate, std::chrono::milliseconds timeout = 10s) {
    const auto end = Clock::now() + timeout;
    while (!predicate()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// The position of a name in the result is its device id, which is what indexOf relies on. The list
// is asked for anew on each call because ports come and go with the file and with the simulated
// synthesizers.
std::vector<std::string> inNames() {
    std::vector<std::string> names;
    const UINT count = midiInGetNumDevs();
    for (UINT i = 0; i < count; ++i) {
        MIDIINCAPSA caps{};
        EXPECT_EQ(midiInGetDevCapsA(i, &caps, sizeof caps), MMSYSERR_NOERROR);
        names.emplace_back(caps.szPname);
    }
    return names;
}

std::vector<std::string> outNames() {
    std::vector<std::string> names;
    const UINT count = midiOutGetNumDevs();
    for (UINT i = 0; i < count; ++i) {
        MIDIOUTCAPSA caps{};
        EXPECT_EQ(midiOutGetDevCapsA(i, &caps, sizeof caps), MMSYSERR_NOERROR);
        names.emplace_back(caps.szPname);
    }
    return names;
}

// A missing name marks the test as failed but does not stop it. The caller goes on to open 0xFFFF,
// an id far beyond the short lists used here, and has to cope with the refusal. If a name were
// listed twice, the first would win.
UINT indexOf(const std::vector<std::string>& names, const std::string& name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<UINT>(i);
    ADD_FAILURE() << "no port " << name;
    return 0xFFFF;
}

// The double's hold of SysEx input (qvDoubleHoldInput), found as a program finds it.
int holdInput(int milliseconds) {
    // Looked up once and kept for later calls. The step through void (*)() keeps compilers from
    // warning about a cast between unlike function types.
    static const auto hold = reinterpret_cast<QvDoubleHoldInputFn>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"winmm.dll"), "qvDoubleHoldInput")));
    EXPECT_NE(hold, nullptr) << "the double has no qvDoubleHoldInput";
    return hold ? hold(milliseconds) : 0;
}

// An input port opened with a function callback, with prepared buffers of its own; it records
// what the callback got and, when asked, queues each returned buffer again from the callback as
// RtMidi does.
class Input {
public:
    // A copy made inside the callback, because a buffer that is queued again may be overwritten
    // before the test looks at it. `first` is the packed short message for MIM_DATA and the
    // header's address for MIM_LONGDATA; `buffer` is the index the constructor stored in dwUser.
    struct Event {
        UINT message = 0;
        DWORD_PTR first = 0;
        SysexBytes bytes;  // MIM_LONGDATA: the recorded bytes
        DWORD flags = 0;
        std::size_t buffer = 0;
    };

    // Opens, prepares and queues the buffers, and only then starts the input, so nothing can
    // arrive before there is room for it. The callback gets `this` as its instance, so the object
    // must stay at its address while open. A failed open leaves a null handle, and the later steps
    // and the destructor then skip their calls.
    Input(const std::string& name, std::size_t buffers, std::size_t size, bool requeue)
        : requeue_(requeue) {
        const MMRESULT opened =
            midiInOpen(&handle_, indexOf(inNames(), name), reinterpret_cast<DWORD_PTR>(&callback),
                       reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
        EXPECT_EQ(opened, MMSYSERR_NOERROR);
        if (opened != MMSYSERR_NOERROR) handle_ = nullptr;
        // Both vectors get their final size before any address is taken. The headers point into
        // storage_, and the double keeps pointers to the headers, so growing either vector later
        // would leave those pointers dangling.
        storage_.resize(buffers, std::vector<char>(size));
        headers_.resize(buffers);
        for (std::size_t i = 0; i < buffers; ++i) {
            headers_[i] = MIDIHDR{};
            headers_[i].lpData = storage_[i].data();
            headers_[i].dwBufferLength = static_cast<DWORD>(size);
            headers_[i].dwUser = i;
            if (!handle_) continue;
            EXPECT_EQ(midiInPrepareHeader(handle_, &headers_[i], sizeof(MIDIHDR)),
                      MMSYSERR_NOERROR);
            EXPECT_EQ(midiInAddBuffer(handle_, &headers_[i], sizeof(MIDIHDR)), MMSYSERR_NOERROR);
        }
        if (handle_) {
            EXPECT_EQ(midiInStart(handle_), MMSYSERR_NOERROR);
        }
    }
    ~Input() {
        if (!handle_) return;
        // Cleared before the reset, whose callbacks hand the queued buffers back. A buffer queued
        // again at that point would make the unprepare and close calls below answer
        // MIDIERR_STILLPLAYING.
        requeue_ = false;
        midiInReset(handle_);
        midiInStop(handle_);
        // Unprepare needs the open handle, so it comes before the close. The headers, buffers and
        // lock outlive both, since members are destroyed only after this body has ended.
        for (MIDIHDR& header : headers_)
            EXPECT_EQ(midiInUnprepareHeader(handle_, &header, sizeof header), MMSYSERR_NOERROR);
        EXPECT_EQ(midiInClose(handle_), MMSYSERR_NOERROR);
    }

    HMIDIIN handle() const { return handle_; }
    MIDIHDR& header(std::size_t i) { return headers_[i]; }

    // Waits for `count` events of `message`; answers all events of it so far.
    std::vector<Event> waitFor(UINT message, std::size_t count,
                               std::chrono::milliseconds timeout = 10s) {
        std::unique_lock<std::mutex> hold(lock_);
        // Runs with lock_ held, both as the wait's condition and for the result, so the callback
        // cannot add to events_ during the scan.
        auto matching = [&] {
            std::vector<Event> found;
            for (const Event& event : events_)
                if (event.message == message) found.push_back(event);
            return found;
        };
        // The outcome of the wait is dropped on purpose: after a timeout the caller gets what has
        // come so far and must check the count itself. A count of 0 is met at once, which makes
        // waitFor(message, 0, 0ms) a plain snapshot.
        changed_.wait_for(hold, timeout, [&] { return matching().size() >= count; });
        return matching();
    }
    // The bytes of all MIM_LONGDATA events so far, joined.
    SysexBytes sysex() {
        SysexBytes all;
        for (const Event& event : waitFor(MIM_LONGDATA, 0, 0ms))
            all.insert(all.end(), event.bytes.begin(), event.bytes.end());
        return all;
    }

private:
    static void CALLBACK callback(HMIDIIN handle, UINT message, DWORD_PTR instance, DWORD_PTR first,
                                  DWORD_PTR) {
        auto* self = reinterpret_cast<Input*>(instance);
        Event event{message, first, {}, 0, 0};
        MIDIHDR* header = nullptr;
        if (message == MIM_LONGDATA) {
            header = reinterpret_cast<MIDIHDR*>(first);
            // Must be copied before the buffer is queued again at the end of this function, since
            // from then on the double may fill it with the next piece.
            event.bytes.assign(header->lpData, header->lpData + header->dwBytesRecorded);
            event.flags = header->dwFlags;
            event.buffer = header->dwUser;
        }
        {
            // The lock covers only the append. It is released before the notification and before
            // midiInAddBuffer, so no call into the double is made while holding it.
            std::lock_guard<std::mutex> hold(self->lock_);
            self->events_.push_back(event);
        }
        self->changed_.notify_all();
        // An empty buffer is one that a reset is handing back, not input. Queueing it again would
        // undo the reset.
        if (header && self->requeue_ && header->dwBytesRecorded > 0)
            midiInAddBuffer(handle, header, sizeof(MIDIHDR));
    }

    HMIDIIN handle_ = nullptr;
    std::vector<std::vector<char>> storage_;
    std::vector<MIDIHDR> headers_;
    // Atomic because the destructor clears it on the test's thread while the callback may be
    // reading it on another.
    std::atomic<bool> requeue_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

// Unlike Input, a refused open is not a failure here: the tests of busy ports expect one and read
// it from result(). A successful open must be closable at the end of the scope, so no long message
// may still be playing by then.
class Output {
public:
    explicit Output(const std::string& name) {
        result_ = midiOutOpen(&handle_, indexOf(outNames(), name), 0, 0, CALLBACK_NULL);
        if (result_ != MMSYSERR_NOERROR) handle_ = nullptr;
    }
    ~Output() {
        if (handle_) {
            EXPECT_EQ(midiOutClose(handle_), MMSYSERR_NOERROR);
        }
    }
    MMRESULT result() const { return result_; }
    HMIDIOUT handle() const { return handle_; }

    // Sends a SysEx message as RtMidi does: prepares, sends and waits until it has gone out.
    void send(SysexBytes message) {
        // The header points into `message`, which is this function's own copy, so the bytes stay
        // valid until the wait below has seen the message go out.
        MIDIHDR header{};
        header.lpData = reinterpret_cast<LPSTR>(message.data());
        header.dwBufferLength = static_cast<DWORD>(message.size());
        ASSERT_EQ(midiOutPrepareHeader(handle_, &header, sizeof header), MMSYSERR_NOERROR);
        ASSERT_EQ(midiOutLongMsg(handle_, &header, sizeof header), MMSYSERR_NOERROR);
        // With CALLBACK_NULL nothing announces the end, so unprepare serves as the poll. It
        // answers MIDIERR_STILLPLAYING while the message is queued, and the call that ends the
        // loop has also done the unpreparing.
        ASSERT_TRUE(waitFor([&] {
            return midiOutUnprepareHeader(handle_, &header, sizeof header) != MIDIERR_STILLPLAYING;
        }));
        EXPECT_TRUE(header.dwFlags & MHDR_DONE);
    }

private:
    HMIDIOUT handle_ = nullptr;
    MMRESULT result_ = MMSYSERR_ERROR;
};

SysexBytes request(std::uint8_t model, std::uint8_t id, SysexAddress address) {
    SysexBytes message;
    appendDumpRequest(message, SysexHeader{model, id}, kSysexRequest, address);
    return message;
}

// What a fresh device of this model answers to a message.
std::vector<SysexBytes> freshAnswers(std::uint8_t model, std::uint8_t id,
                                     const SysexBytes& message) {
    // The device takes the id first and the model second, the reverse of this function's
    // parameters and of the file's synth line. For "synth Rack 0 3" the model is 0 and the id 3,
    // so this becomes device(3, 0).
    synthsim::SynthDevice device(id, model);
    std::vector<SysexBytes> replies;
    device.handle(message.data(), message.size(), replies);
    return replies;
}

// Needs a size of at least 2, for the F0 and the F7. The bytes between are masked to 7 bits, as
// SysEx data must be. With size 10 and seed 0 the message runs F0 07 0E 15 and so on up to 38,
// then F7.
SysexBytes sysexOf(std::size_t size, std::uint8_t seed) {
    SysexBytes message(size);
    message.front() = 0xF0;
    for (std::size_t i = 1; i + 1 < size; ++i)
        message[i] = static_cast<std::uint8_t>((i * 7 + seed) & 0x7F);
    message.back() = 0xF7;
    return message;
}

class WinmmDouble : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so nothing is tried against
        // the system's real ports.
        ASSERT_NE(GetProcAddress(GetModuleHandleW(L"winmm.dll"), "qvDoubleVersion"), nullptr)
            << "winmm.dll is not the test double";
    }
};

TEST_F(WinmmDouble, ListsTheFilesPortsThenThisProgramsSynthesizersWithNamesCut) {
    writeConfig(
        "# ports\n"
        "synth Rack 0 3\n"
        "in LoneIn   # nothing behind it\n"
        "out LoneOut\n"
        "synth Keyboard_With_A_Name_Longer_Than_Allowed 1\n");
    synthsim::SynthSim sim("InProcess");
    ASSERT_TRUE(sim.ok()) << sim.error();
    EXPECT_EQ(sim.inPort(), "InProcess");
    // szPname has room for 32 characters with the closing zero, which leaves 31 for the name.
    const std::string cut = "Keyboard_With_A_Name_Longer_Tha";
    EXPECT_EQ(inNames(), (std::vector<std::string>{"Rack", "LoneIn", cut, "InProcess"}));
    EXPECT_EQ(outNames(), (std::vector<std::string>{"Rack", "LoneOut", cut, "InProcess"}));

    // The W forms name the same ports; a device id past the list is refused.
    MIDIOUTCAPSW wide{};
    // Id 1 among the outputs is LoneOut but among the inputs is LoneIn: the two lists are numbered
    // separately, and an "in" or "out" line adds to just one of them.
    ASSERT_EQ(midiOutGetDevCapsW(1, &wide, sizeof wide), MMSYSERR_NOERROR);
    EXPECT_EQ(std::wstring(wide.szPname), L"LoneOut");
    MIDIINCAPSA caps{};
    // Four ports have the ids 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ(midiInGetDevCapsA(4, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
    HMIDIOUT out = nullptr;
    EXPECT_EQ(midiOutOpen(&out, 4, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);

    // A second synthesizer of a name already listed is refused, and one that ends leaves.
    synthsim::SynthSim twin("Rack");
    EXPECT_FALSE(twin.ok());
    EXPECT_NE(twin.error().find("Rack"), std::string::npos);
    {
        synthsim::SynthSim brief("Brief");
        ASSERT_TRUE(brief.ok());
        EXPECT_EQ(inNames().back(), "Brief");
    }
    EXPECT_EQ(inNames().back(), "InProcess");
}

TEST_F(WinmmDouble, ADumpRequestIsAnsweredWithTheDevicesDump) {
    writeConfig("synth Rack 0 3\nsynth Keys 1 4\nreply-delay 1\n");
    for (const auto& [name, model, id] : {std::tuple{"Rack", 0, 3}, std::tuple{"Keys", 1, 4}}) {
        SCOPED_TRACE(name);
        const SysexBytes ask = request(model, id, SysexAddress{kObjectSystem, 0, 0});
        const std::vector<SysexBytes> expected = freshAnswers(model, id, ask);
        // With exactly one reply the received bytes can be compared with it as a whole.
        ASSERT_EQ(expected.size(), 1u);
        Input in(name, 4, 1024, true);
        Output out(name);
        ASSERT_EQ(out.result(), MMSYSERR_NOERROR);
        out.send(ask);
        // The number in this log line is the size of the request, not of the dump sent back.
        ASSERT_TRUE(
            waitForLog(std::string("handled ") + name + " answered " + std::to_string(ask.size())));
        // The dump may come in several buffers, so the joined bytes are counted. Surplus bytes
        // also end the wait, and the comparison that follows then catches them.
        ASSERT_TRUE(waitFor([&] { return in.sysex().size() >= expected[0].size(); }));
        EXPECT_EQ(in.sysex(), expected[0]);
    }
}

TEST_F(WinmmDouble, ALongSysExFillsTheQueuedBuffersInOrderInPieces) {
    writeConfig("");
    synthsim::SynthSim sim("Long");
    ASSERT_TRUE(sim.ok()) << sim.error();
    // Without requeueing, each buffer keeps its piece for the header checks below. Three buffers
    // of 2048 hold 6144 bytes, enough for the 5000 sent.
    Input in("Long", 3, 2048, false);
    const SysexBytes message = sysexOf(5000, 11);
    sim.send(message);
    ASSERT_TRUE(sim.waitUntilSent(20s));
    const auto pieces = in.waitFor(MIM_LONGDATA, 3);
    ASSERT_EQ(pieces.size(), 3u);
    // Two full buffers take 4096 of the 5000 bytes, which leaves 904 for the third.
    const std::size_t sizes[] = {2048, 2048, 904};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pieces[i].buffer, i);
        EXPECT_EQ(pieces[i].bytes.size(), sizes[i]);
        // These flags were copied inside the callback, so this shows that the header was already
        // marked done and out of the queue when the program was told.
        EXPECT_TRUE(pieces[i].flags & MHDR_DONE);
        EXPECT_FALSE(pieces[i].flags & MHDR_INQUEUE);
        EXPECT_EQ(in.header(i).dwBytesRecorded, sizes[i]);
    }
    EXPECT_EQ(in.sysex(), message);
    EXPECT_TRUE(waitForLog("sent Long 5000"));
}

TEST_F(WinmmDouble, ShortMessagesArriveAsMimData) {
    writeConfig("");
    synthsim::SynthSim sim("Shorts");
    ASSERT_TRUE(sim.ok());
    Input in("Shorts", 1, 256, true);
    sim.send({0x90, 0x40, 0x7F});
    sim.send({0xC3, 0x05});
    sim.send({0xF8});
    const auto events = in.waitFor(MIM_DATA, 3);
    ASSERT_EQ(events.size(), 3u);
    // The status byte sits lowest and the data bytes above it: 0x90 + (0x40 << 8) + (0x7F << 16)
    // is 0x7F4090. Shorter messages leave the upper bytes zero.
    EXPECT_EQ(events[0].first, 0x7F4090u);
    EXPECT_EQ(events[1].first, 0x05C3u);
    EXPECT_EQ(events[2].first, 0xF8u);
    // A buffer was queued all along, so this shows that short messages do not use one up.
    EXPECT_TRUE(in.waitFor(MIM_LONGDATA, 0, 0ms).empty());
}

TEST_F(WinmmDouble, WithNoBufferQueuedTheBytesAreLostAndLogged) {
    writeConfig("");
    synthsim::SynthSim sim("Bufferless");
    ASSERT_TRUE(sim.ok());
    Input in("Bufferless", 0, 0, false);
    sim.send(sysexOf(300, 1));
    // Bytes that are lost still count as sent, so this wait ends although the program receives
    // nothing.
    ASSERT_TRUE(sim.waitUntilSent(10s));
    EXPECT_TRUE(waitForLog("lost Bufferless 300 no buffer queued"));
    EXPECT_TRUE(in.waitFor(MIM_LONGDATA, 0, 0ms).empty());
}

TEST_F(WinmmDouble, UnpreparedHeadersAndBadHandlesAreRefused) {
    writeConfig("synth Rack\n");
    Output out("Rack");
    ASSERT_EQ(out.result(), MMSYSERR_NOERROR);
    char data[4] = {'\xF0', 1, 2, '\xF7'};
    MIDIHDR header{};
    header.lpData = data;
    header.dwBufferLength = sizeof data;
    // The header is filled in but was never prepared, so its flags lack MHDR_PREPARED. That alone
    // must get it refused, on output and input alike.
    EXPECT_EQ(midiOutLongMsg(out.handle(), &header, sizeof header), MIDIERR_UNPREPARED);
    Input in("Rack", 0, 0, false);
    EXPECT_EQ(midiInAddBuffer(in.handle(), &header, sizeof header), MIDIERR_UNPREPARED);

    const auto bogusOut = reinterpret_cast<HMIDIOUT>(static_cast<UINT_PTR>(0x1234));
    const auto bogusIn = reinterpret_cast<HMIDIIN>(static_cast<UINT_PTR>(0x1234));
    EXPECT_EQ(midiOutShortMsg(bogusOut, 0x90), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiOutClose(bogusOut), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiInStart(bogusIn), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiInClose(bogusIn), MMSYSERR_INVALHANDLE);
}

TEST_F(WinmmDouble, ALongMessageStillPlaysUntilItHasGoneOutAtTheByteRate) {
    writeConfig("synth Rack\nbyte-rate 3125\n");
    Output out("Rack");
    ASSERT_EQ(out.result(), MMSYSERR_NOERROR);
    // 625 bytes take 200 ms on the cable.
    SysexBytes message = sysexOf(625, 3);
    MIDIHDR header{};
    header.lpData = reinterpret_cast<LPSTR>(message.data());
    header.dwBufferLength = static_cast<DWORD>(message.size());
    ASSERT_EQ(midiOutPrepareHeader(out.handle(), &header, sizeof header), MMSYSERR_NOERROR);
    // Taken before the message is handed over, so the measured time cannot come out shorter than
    // the transfer.
    const auto start = Clock::now();
    ASSERT_EQ(midiOutLongMsg(out.handle(), &header, sizeof header), MMSYSERR_NOERROR);
    // This check and the two after it must run within the 200 ms that the message needs. The
    // refused close leaves the handle open, and the polling below goes on using it.
    EXPECT_EQ(midiOutUnprepareHeader(out.handle(), &header, sizeof header), MIDIERR_STILLPLAYING);
    EXPECT_TRUE(header.dwFlags & MHDR_INQUEUE);
    EXPECT_EQ(midiOutClose(out.handle()), MIDIERR_STILLPLAYING);
    MMRESULT result = MIDIERR_STILLPLAYING;
    ASSERT_TRUE(waitFor([&] {
        result = midiOutUnprepareHeader(out.handle(), &header, sizeof header);
        return result != MIDIERR_STILLPLAYING;
    }));
    EXPECT_EQ(result, MMSYSERR_NOERROR);
    // Ten milliseconds below the computed 200, to allow for the coarseness of timers.
    EXPECT_GE(Clock::now() - start, 190ms);
    EXPECT_TRUE(header.dwFlags & MHDR_DONE);
    EXPECT_TRUE(waitForLog("handled Rack ignored 625"));
}

// Starts this program again holding the output port `name` until `release` is set.
PROCESS_INFORMATION startHolder(const std::string& name, const std::string& release) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // Letters are widened one by one, which suits plain ASCII only. Only the program's path is
    // quoted: a space in the port name or event name would split it and break the count of five
    // arguments that main checks for.
    std::wstring command = L"\"" + std::wstring(self) + L"\" --hold-output " +
                           std::wstring(name.begin(), name.end()) + L" --release " +
                           std::wstring(release.begin(), release.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer. The null
    // environment passes on this process's variables, among them QV_WINMM_DOUBLE, so the child
    // reads the same configuration file. The caller has to close both handles returned.
    EXPECT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
    return process;
}

TEST_F(WinmmDouble, AnOutputAlreadyOpenIsRefusedInThisAndAnotherProcess) {
    writeConfig("synth Rack\nout Spare\n");
    {
        Output first("Rack");
        ASSERT_EQ(first.result(), MMSYSERR_NOERROR);
        Output second("Rack");
        EXPECT_EQ(second.result(), MMSYSERR_ALLOCATED);
        Output other("Spare");
        EXPECT_EQ(other.result(), MMSYSERR_NOERROR);
        // Inputs may be open more than once.
        Input in1("Rack", 0, 0, false), in2("Rack", 0, 0, false);
        EXPECT_TRUE(in1.handle() && in2.handle());
    }
    EXPECT_TRUE(waitForLog("refused out Rack allocated"));

    const std::string release =
        "qv-winmm-double-test-release-" + std::to_string(GetCurrentProcessId());
    // Created before the other process starts, because that one only opens the event and ends with
    // code 3 if it is missing. The process id in the name keeps test runs side by side apart.
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, release.c_str());
    ASSERT_NE(event, nullptr);
    PROCESS_INFORMATION holder = startHolder("Rack", release);
    ASSERT_NE(holder.hProcess, nullptr);
    // Refused as long as the other process holds it.
    EXPECT_TRUE(waitForLog(" " + std::to_string(holder.dwProcessId) + " open out Rack", 60s));
    EXPECT_EQ(Output("Rack").result(), MMSYSERR_ALLOCATED);
    SetEvent(event);
    // The port counts as free only once the other process has closed it, so its end is awaited
    // before the last open is tried.
    EXPECT_EQ(WaitForSingleObject(holder.hProcess, 60000), WAIT_OBJECT_0);
    // Starts as a failure, so an exit code that cannot be read does not pass for success.
    DWORD code = 1;
    GetExitCodeProcess(holder.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(holder.hProcess);
    CloseHandle(holder.hThread);
    CloseHandle(event);
    EXPECT_EQ(Output("Rack").result(), MMSYSERR_NOERROR);
}

TEST_F(WinmmDouble, PortsAppearAndDisappearWithTheFilesLines) {
    writeConfig("synth Rack\n");
    EXPECT_EQ(outNames(), (std::vector<std::string>{"Rack"}));
    // Opened while the port is still listed and held across the rewrites of the file below.
    Output held("Rack");
    ASSERT_EQ(held.result(), MMSYSERR_NOERROR);
    writeConfig("out Added\nin AddedIn\n");
    EXPECT_EQ(outNames(), (std::vector<std::string>{"Added"}));
    EXPECT_EQ(inNames(), (std::vector<std::string>{"AddedIn"}));
    // The handle to the port that went keeps working, but what it sends is dropped.
    held.send(sysexOf(10, 0));
    EXPECT_TRUE(waitForLog("dropped Rack 10 port gone"));
    writeConfig("synth Rack\nout Added\n");
    EXPECT_EQ(outNames(), (std::vector<std::string>{"Rack", "Added"}));
    writeConfig("");
    EXPECT_EQ(midiOutGetNumDevs(), 0u);
    EXPECT_EQ(midiInGetNumDevs(), 0u);
}

TEST_F(WinmmDouble, ResetHandsBackEveryQueuedBufferEmpty) {
    writeConfig("synth Rack\n");
    std::vector<Input::Event> returned;
    {
        Input in("Rack", 3, 512, false);
        // Refused because three buffers are queued. The handle stays open, so the reset and the
        // destructor can still use it.
        EXPECT_EQ(midiInClose(in.handle()), MIDIERR_STILLPLAYING);
        EXPECT_EQ(midiInUnprepareHeader(in.handle(), &in.header(0), sizeof(MIDIHDR)),
                  MIDIERR_STILLPLAYING);
        ASSERT_EQ(midiInReset(in.handle()), MMSYSERR_NOERROR);
        returned = in.waitFor(MIM_LONGDATA, 3);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(in.header(i).dwBytesRecorded, 0u);
            EXPECT_TRUE(in.header(i).dwFlags & MHDR_DONE);
            EXPECT_FALSE(in.header(i).dwFlags & MHDR_INQUEUE);
        }
    }
    ASSERT_EQ(returned.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(returned[i].buffer, i);
        EXPECT_TRUE(returned[i].bytes.empty());
    }
}

// A stop or a reset while the double's thread is handing a filled buffer over (held between
// taking the buffer and the callback) returns only once that callback has returned: the
// program may free its buffers as soon as the call is back, as with the system's own.
TEST_F(WinmmDouble, StopAndResetWaitForTheCallbackUnderWay) {
    writeConfig("");
    synthsim::SynthSim sim("Held");
    ASSERT_TRUE(sim.ok());
    // The two calls share one signature, so the same steps run for both with a fresh Input each
    // time.
    const struct {
        const char* what;
        MMRESULT(WINAPI* call)(HMIDIIN);
    } calls[] = {{"stop", &midiInStop}, {"reset", &midiInReset}};
    for (const auto& c : calls) {
        SCOPED_TRACE(c.what);
        Input in("Held", 2, 512, false);
        // Sets the hold and also answers the number of holds so far, the mark that the polling
        // below compares against.
        const int holds = holdInput(300);
        const SysexBytes message = sysexOf(100, 3);
        sim.send(message);
        // Asking again with the same 300 ms keeps the setting and reads the count. Once it has
        // risen, the double has taken a buffer but has not yet made the callback, and the call
        // under test falls into that gap.
        ASSERT_TRUE(waitFor([&] { return holdInput(300) > holds; }));
        EXPECT_EQ(c.call(in.handle()), MMSYSERR_NOERROR);
        // Nothing is waited for here: the piece must be in already.
        EXPECT_EQ(in.sysex(), message);
        // The setting lasts until it is changed, so it is taken back before this Input closes and
        // later tests receive SysEx.
        holdInput(0);
    }
}

// The handshake's settings: NAK for the next dumps, and the reply modes.
TEST_F(WinmmDouble, TheFilesReplySettingsReachTheSynthesizers) {
    const SysexAddress slot{kObjectSound, 0, 5};
    // The system record a fresh device answers with, as a dump to store.
    const auto answers = freshAnswers(0, 2, request(0, 2, SysexAddress{kObjectSystem, 0, 0}));
    ASSERT_EQ(answers.size(), 1u);
    // Makes sure that the answer is a dump, since it is sent back below as one to be stored.
    ASSERT_EQ(answers[0][5], kSysexDump);
    const SysexBytes& dump = answers[0];
    writeConfig("synth Rack 0 2\nnak-dumps 1\nreply-delay 0\n");
    Input in("Rack", 4, 1024, true);
    Output out("Rack");
    // The same bytes go out twice. The first time they are turned down for a bad checksum and the
    // second time stored, so the refusal comes from nak-dumps 1 and not from the dump itself.
    out.send(dump);
    ASSERT_TRUE(waitForLog("handled Rack bad checksum"));
    out.send(dump);
    ASSERT_TRUE(waitForLog("handled Rack stored"));
    writeConfig("synth Rack 0 2\nreply-mode reject\n");
    EXPECT_EQ(outNames().size(), 1u);  // read again
    out.send(request(0, 2, slot));
    ASSERT_TRUE(waitForLog("handled Rack refused"));
}

}  // namespace

// The other process of the "already open" test.
int holdOutput(const std::string& name, const std::string& release) {
    // The result becomes the exit code: 0 when the port was held and closed, 1 when no port has
    // the name, 2 when the open was refused, 3 when the event is missing, 4 when the close failed.
    const auto names = outNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] != name) continue;
        HMIDIOUT out = nullptr;
        if (midiOutOpen(&out, static_cast<UINT>(i), 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
            return 2;
        HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, release.c_str());
        if (!event) return 3;
        // Limited to two minutes, so this process does not linger if the test ends without setting
        // the event.
        WaitForSingleObject(event, 120000);
        CloseHandle(event);
        return midiOutClose(out) == MMSYSERR_NOERROR ? 0 : 4;
    }
    return 1;
}

int main(int argc, char** argv) {
    // Comes before the folder and the variable are set up: the second process must use the
    // configuration it inherits and must not delete files at its end.
    if (argc == 5 && std::string(argv[1]) == "--hold-output") return holdOutput(argv[2], argv[4]);
    // One configuration file for the process, in a folder of its own; the double reads the
    // variable when it loads, the first time a multimedia function is called.
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder =
        std::string(temp) + "qv-winmm-double-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    configPath = folder + "\\ports.txt";
    logPath = folder + "\\double.log";
    // With no buffer given, the call answers the size needed, closing zero included, or 0 when the
    // variable is not set.
    if (GetEnvironmentVariableA("QV_WINMM_DOUBLE", nullptr, 0) == 0) {
        writeConfig("");
        SetEnvironmentVariableA("QV_WINMM_DOUBLE", configPath.c_str());
    } else {
        char given[MAX_PATH];
        GetEnvironmentVariableA("QV_WINMM_DOUBLE", given, MAX_PATH);
        // A file named by the environment is used in place: the tests overwrite it, and it is
        // deleted at the end like one of their own. The log stays in this process's folder.
        configPath = given;
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    DeleteFileA(configPath.c_str());
    DeleteFileA(logPath.c_str());
    // Works only on an empty folder, hence after the two deletions.
    RemoveDirectoryA(folder.c_str());
    return result;
}
