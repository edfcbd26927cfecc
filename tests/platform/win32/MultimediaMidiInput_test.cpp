// SysEx input over the Windows multimedia API, on a scripted input device: the test program's own
// imports of the multimedia MIDI input functions are pointed at a device of this file (Wine has
// none), which behaves as Windows documents it: SysEx goes into the buffers the program queued,
// one buffer at a time, each handed back through the program's callback as MIM_LONGDATA with the
// bytes it holds; with no buffer queued the bytes are lost.

#include <windows.h>
#include <mmsystem.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/MidiPorts.h"

namespace {

// ---- The scripted device ----------------------------------------------------------------------

struct Device {
    std::mutex lock;
    bool open = false;
    DWORD_PTR callback = 0;
    DWORD_PTR instance = 0;
    std::deque<MIDIHDR*> queued;      // buffers the program added, oldest first
    std::vector<DWORD> addedLengths;  // dwBufferLength of every buffer added, in order
    int deliveries = 0;               // buffers handed back with data
};
Device gDevice;
const HMIDIIN kHandle = reinterpret_cast<HMIDIIN>(std::uintptr_t{0x5150});
constexpr const char* kDeviceName = "Scripted Synth";

UINT WINAPI fakeGetNumDevs() {
    return 1;
}

MMRESULT WINAPI fakeGetDevCapsA(UINT_PTR id, LPMIDIINCAPSA caps, UINT size) {
    if (id != 0 || !caps || size < sizeof(MIDIINCAPSA)) return MMSYSERR_BADDEVICEID;
    std::memset(caps, 0, size);
    std::strcpy(caps->szPname, kDeviceName);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fakeGetDevCapsW(UINT_PTR id, LPMIDIINCAPSW caps, UINT size) {
    if (id != 0 || !caps || size < sizeof(MIDIINCAPSW)) return MMSYSERR_BADDEVICEID;
    std::memset(caps, 0, size);
    for (int i = 0; kDeviceName[i]; ++i) caps->szPname[i] = wchar_t(kDeviceName[i]);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fakeOpen(LPHMIDIIN handle, UINT id, DWORD_PTR callback, DWORD_PTR instance,
                         DWORD flags) {
    std::lock_guard guard(gDevice.lock);
    if (id != 0) return MMSYSERR_BADDEVICEID;
    if (gDevice.open) return MMSYSERR_ALLOCATED;
    if ((flags & CALLBACK_TYPEMASK) != CALLBACK_FUNCTION) return MMSYSERR_INVALFLAG;
    gDevice.open = true;
    gDevice.callback = callback;
    gDevice.instance = instance;
    *handle = kHandle;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fakePrepare(HMIDIIN handle, LPMIDIHDR header, UINT size) {
    if (handle != kHandle || !header || size < sizeof(MIDIHDR)) return MMSYSERR_INVALPARAM;
    header->dwFlags |= MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fakeUnprepare(HMIDIIN handle, LPMIDIHDR header, UINT size) {
    if (handle != kHandle || !header || size < sizeof(MIDIHDR)) return MMSYSERR_INVALPARAM;
    if (header->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
    header->dwFlags &= ~DWORD(MHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fakeAddBuffer(HMIDIIN handle, LPMIDIHDR header, UINT size) {
    if (handle != kHandle || !header || size < sizeof(MIDIHDR)) return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
    std::lock_guard guard(gDevice.lock);
    header->dwFlags = (header->dwFlags | MHDR_INQUEUE) & ~DWORD(MHDR_DONE);
    header->dwBytesRecorded = 0;
    gDevice.queued.push_back(header);
    gDevice.addedLengths.push_back(header->dwBufferLength);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fakeStartOrStop(HMIDIIN handle) {
    return handle == kHandle ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

// Hands every queued buffer back, empty, as Windows does.
MMRESULT WINAPI fakeReset(HMIDIIN handle) {
    if (handle != kHandle) return MMSYSERR_INVALHANDLE;
    std::deque<MIDIHDR*> returned;
    DWORD_PTR callback = 0, instance = 0;
    {
        std::lock_guard guard(gDevice.lock);
        returned.swap(gDevice.queued);
        callback = gDevice.callback;
        instance = gDevice.instance;
    }
    for (MIDIHDR* header : returned) {
        header->dwBytesRecorded = 0;
        header->dwFlags = (header->dwFlags & ~DWORD(MHDR_INQUEUE)) | MHDR_DONE;
        reinterpret_cast<LPMIDICALLBACK>(callback)(reinterpret_cast<HDRVR>(kHandle), MIM_LONGDATA,
                                                   instance, DWORD_PTR(header), 0);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fakeClose(HMIDIIN handle) {
    if (handle != kHandle) return MMSYSERR_INVALHANDLE;
    std::lock_guard guard(gDevice.lock);
    if (!gDevice.queued.empty()) return MIDIERR_STILLPLAYING;
    gDevice.open = false;
    return MMSYSERR_NOERROR;
}

// The device receives a SysEx message: it fills one queued buffer after the other, handing each
// back as it is full or the message ends. Answers the number of bytes that found no buffer.
std::size_t receive(const std::vector<std::uint8_t>& message) {
    std::size_t at = 0;
    while (at < message.size()) {
        MIDIHDR* header = nullptr;
        DWORD_PTR callback = 0, instance = 0;
        {
            std::lock_guard guard(gDevice.lock);
            if (gDevice.queued.empty()) break;
            header = gDevice.queued.front();
            gDevice.queued.pop_front();
            callback = gDevice.callback;
            instance = gDevice.instance;
            ++gDevice.deliveries;
        }
        const std::size_t piece =
            std::min<std::size_t>(header->dwBufferLength, message.size() - at);
        std::memcpy(header->lpData, message.data() + at, piece);
        at += piece;
        header->dwBytesRecorded = DWORD(piece);
        header->dwFlags = (header->dwFlags & ~DWORD(MHDR_INQUEUE)) | MHDR_DONE;
        reinterpret_cast<LPMIDICALLBACK>(callback)(reinterpret_cast<HDRVR>(kHandle), MIM_LONGDATA,
                                                   instance, DWORD_PTR(header), 0);
    }
    return message.size() - at;
}

// ---- Pointing the program's imports at the device ---------------------------------------------

struct Replacement {
    const char* name;
    void* function;
};

// Replaces the named functions in this program's import table of winmm.dll; answers how many
// were found there. What they replaced goes into `previous`, if given, to be put back.
int replaceImports(const std::vector<Replacement>& replacements,
                   std::vector<Replacement>* previous = nullptr) {
    auto* base = reinterpret_cast<std::uint8_t*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    int replaced = 0;
    for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         import->Name != 0; ++import) {
        if (_stricmp(reinterpret_cast<const char*>(base + import->Name), "winmm.dll") != 0)
            continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            for (const Replacement& r : replacements) {
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), r.name) != 0) continue;
                if (previous)
                    previous->push_back({r.name, reinterpret_cast<void*>(slots->u1.Function)});
                DWORD was = 0;
                VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE,
                               &was);
                slots->u1.Function = reinterpret_cast<ULONG_PTR>(r.function);
                VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, was, &was);
                ++replaced;
            }
        }
    }
    return replaced;
}

class MultimediaMidiInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const int replaced = replaceImports(
            {
                {"midiInGetNumDevs", reinterpret_cast<void*>(&fakeGetNumDevs)},
                {"midiInGetDevCapsA", reinterpret_cast<void*>(&fakeGetDevCapsA)},
                {"midiInGetDevCapsW", reinterpret_cast<void*>(&fakeGetDevCapsW)},
                {"midiInOpen", reinterpret_cast<void*>(&fakeOpen)},
                {"midiInPrepareHeader", reinterpret_cast<void*>(&fakePrepare)},
                {"midiInUnprepareHeader", reinterpret_cast<void*>(&fakeUnprepare)},
                {"midiInAddBuffer", reinterpret_cast<void*>(&fakeAddBuffer)},
                {"midiInStart", reinterpret_cast<void*>(&fakeStartOrStop)},
                {"midiInStop", reinterpret_cast<void*>(&fakeStartOrStop)},
                {"midiInReset", reinterpret_cast<void*>(&fakeReset)},
                {"midiInClose", reinterpret_cast<void*>(&fakeClose)},
            },
            &systems());
        ASSERT_GE(replaced, 8) << "this program does not import the multimedia MIDI input";
    }

    // The other tests of the program see the system's MIDI again.
    static void TearDownTestSuite() {
        replaceImports(systems());
        systems().clear();
    }

    static std::vector<Replacement>& systems() {
        static std::vector<Replacement> functions;
        return functions;
    }

    void SetUp() override {
        std::string why;
        in = platform::createMidiIn(platform::MidiBackend::Alsa, "Tobrace", {}, &why);
        ASSERT_NE(in, nullptr) << why;
        ASSERT_EQ(in->getPortCount(), 1u);
        ASSERT_EQ(in->getPortName(0).rfind(kDeviceName, 0), 0u) << in->getPortName(0);
        ASSERT_TRUE(in->openPort(0, "Tobrace In"));
    }

    void TearDown() override {
        if (in) in->closePort();
        in.reset();
        std::lock_guard guard(gDevice.lock);
        EXPECT_TRUE(gDevice.queued.empty()) << "buffers left with the device after the close";
        EXPECT_FALSE(gDevice.open);
        gDevice.addedLengths.clear();
        gDevice.deliveries = 0;
    }

    static std::vector<std::uint8_t> sysex(std::size_t length) {
        std::vector<std::uint8_t> message(length);
        message.front() = 0xF0;
        for (std::size_t i = 1; i + 1 < length; ++i) message[i] = std::uint8_t(i % 0x80);
        message.back() = 0xF7;
        return message;
    }

    std::unique_ptr<platform::MidiIn> in;
};

TEST_F(MultimediaMidiInput, FourBuffersOf2048BytesAreQueuedAsThePortOpens) {
    std::lock_guard guard(gDevice.lock);
    EXPECT_EQ(gDevice.addedLengths, (std::vector<DWORD>{2048, 2048, 2048, 2048}));
    EXPECT_EQ(gDevice.queued.size(), 4u);
}

TEST_F(MultimediaMidiInput, APerformanceDumpComesInOneBufferAndLongerMessagesAreJoined) {
    struct Case {
        std::size_t length;
        int buffers;  // the buffers the device fills with it
    };
    // A performance dump (1767 bytes), a message that fills one buffer exactly, and longer ones
    // that take two and three buffers.
    for (const Case& c : {Case{1767, 1}, Case{2048, 1}, Case{2049, 2}, Case{5000, 3}}) {
        SCOPED_TRACE(c.length);
        const int before = gDevice.deliveries;
        const std::vector<std::uint8_t> message = sysex(c.length);
        ASSERT_EQ(receive(message), 0u) << "bytes found no buffer";
        EXPECT_EQ(gDevice.deliveries - before, c.buffers);
        std::vector<std::uint8_t> got;
        ASSERT_TRUE(in->getMessage(got));
        EXPECT_EQ(got, message);
        EXPECT_FALSE(in->getMessage(got)) << "more than one message came of it";
        // Every buffer handed back went back into the queue.
        std::lock_guard guard(gDevice.lock);
        EXPECT_EQ(gDevice.queued.size(), 4u);
    }
    EXPECT_EQ(in->droppedMessages(), 0u);
}

}  // namespace
