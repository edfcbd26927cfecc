// A small VST 3 host for Windows, run under Wine by the tests: loads a product's DLL as a Windows
// host does and walks it through a host's life. It prints one line per check and exits non-zero
// when any failed.
//
//   vst3host-win <module.vst3> <product name> <parameter count> [<screenshot.png>]
//   vst3host-win --midi <module.vst3> <product name> <work folder>
//
// The module is loaded with LoadLibraryW; InitDll, the factory and its class info, a component
// with its buses, parameters and units, processing of silence and of MIDI, parameter values, a
// state round trip, the editor attached to a top-level window of ours (drawn, captured into the
// PNG), terminate, ExitDll, unload; then loaded again and left the same way. With --midi it walks
// the plug-in's own device ports instead, on the test double of winmm.dll (runMidiWalk below).
//
//   vst3host-win <module.vst3> <product name> <parameter count> <screenshot.png> <SysEx> <text>
//
// also checks the module's alert path while the editor is open: the SysEx message (hex bytes)
// goes in as a host event and must come up, at the editor's idle, as the system's warning box,
// owned by no window, captioned with the product name, showing the text, in front of the host's
// window; the host closes it.

#include <png.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "kit/vst3/Component.h"
#include "kit/vst3/Factory.h"
#include "kit/vst3/Gui.h"
#include "kit/vst3/Host.h"
#include "platform/SettingsStore.h"
#include "tests/windows/midi/DoubleLog.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

int failures = 0;

const ULONGLONG startTick = GetTickCount64();

// Each check with the milliseconds since the start, to line up with the double's log.
void check(bool ok, const std::string& what) {
    std::printf("%s: %s [%llu ms]\n", ok ? "ok" : "FAILED", what.c_str(),
                GetTickCount64() - startTick);
    std::fflush(stdout);
    if (!ok) ++failures;
}

std::wstring widen(const std::string& text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

std::string narrow(const char16* text) {
    std::string out;
    for (; text && *text; ++text) out += *text < 128 ? char(*text) : '?';
    return out;
}

// A Unix path as Wine hands it on (its Z: drive is the root folder); Windows paths stay.
std::wstring windowsPath(const std::string& path) {
    std::wstring wide = widen(path);
    if (!wide.empty() && wide[0] == L'/') wide = L"Z:" + wide;
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    return wide;
}

// Reference counting for the host's own objects, which live on the stack of the checks.
template <class Interface>
class HostObject : public Interface {
public:
    tresult PLUGIN_API queryInterface(const TUID id, void** obj) override {
        if (tuidEqual(id, FUnknown::iid) || tuidEqual(id, Interface::iid)) {
            addRef();
            *obj = static_cast<Interface*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++refs; }
    uint32 PLUGIN_API release() override { return --refs; }
    uint32 refs = 1;
};

class HostApplication : public HostObject<IHostApplication> {
public:
    tresult PLUGIN_API getName(String128 name) override {
        const char16_t text[] = u"Windows test host";
        std::memcpy(name, text, sizeof text);
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override {
        *obj = nullptr;
        return kResultFalse;
    }
};

class ComponentHandler : public HostObject<IComponentHandler> {
public:
    tresult PLUGIN_API beginEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit(ParamID, ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }
};

class MemoryStream : public HostObject<IBStream> {
public:
    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override {
        const std::size_t left = bytes.size() - std::min(bytes.size(), position);
        const std::size_t n = std::min(left, std::size_t(std::max(numBytes, 0)));
        if (n) std::memcpy(buffer, bytes.data() + position, n);
        position += n;
        if (numBytesRead) *numBytesRead = int32(n);
        return kResultOk;
    }
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override {
        if (numBytes < 0) return kInvalidArgument;
        if (position + std::size_t(numBytes) > bytes.size()) bytes.resize(position + numBytes);
        if (numBytes) std::memcpy(bytes.data() + position, buffer, std::size_t(numBytes));
        position += std::size_t(numBytes);
        if (numBytesWritten) *numBytesWritten = numBytes;
        return kResultOk;
    }
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override {
        const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? int64(position) : int64(bytes.size());
        if (base + pos < 0) return kInvalidArgument;
        position = std::size_t(base + pos);
        if (result) *result = int64(position);
        return kResultOk;
    }
    tresult PLUGIN_API tell(int64* pos) override {
        if (pos) *pos = int64(position);
        return kResultOk;
    }
    std::vector<unsigned char> bytes;
    std::size_t position = 0;
};

class EventList : public HostObject<IEventList> {
public:
    int32 PLUGIN_API getEventCount() override { return int32(events.size()); }
    tresult PLUGIN_API getEvent(int32 index, Event& e) override {
        if (index < 0 || index >= int32(events.size())) return kInvalidArgument;
        e = events[std::size_t(index)];
        return kResultOk;
    }
    tresult PLUGIN_API addEvent(Event& e) override {
        events.push_back(e);
        return kResultOk;
    }
    std::vector<Event> events;
};

// An exported function as the type it has: through void (*)() first, which every function type
// converts to without a warning.
template <class Function>
Function* entryPoint(HMODULE module, const char* name) {
    return reinterpret_cast<Function*>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The module and its three entry points.
struct Module {
    HMODULE handle = nullptr;
    bool (*initDll)() = nullptr;
    bool (*exitDll)() = nullptr;
    IPluginFactory* (*getFactory)() = nullptr;

    bool load(const std::wstring& path) {
        handle = LoadLibraryW(path.c_str());
        if (!handle) return false;
        initDll = entryPoint<bool()>(handle, "InitDll");
        exitDll = entryPoint<bool()>(handle, "ExitDll");
        getFactory = entryPoint<IPluginFactory*()>(handle, "GetPluginFactory");
        return initDll && exitDll && getFactory;
    }
    bool unload() {
        const bool ok = handle && FreeLibrary(handle);
        handle = nullptr;
        return ok;
    }
};

// Pumps the thread's messages for ms milliseconds (the editor draws from its window timer).
void pumpMessages(DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    while (GetTickCount64() < end) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Waits, pumping messages, until the condition holds or the deadline passes.
template <class Condition>
bool pumpUntil(Condition condition, DWORD deadlineMs) {
    const ULONGLONG end = GetTickCount64() + deadlineMs;
    while (!condition()) {
        if (GetTickCount64() >= end) return false;
        pumpMessages(20);
    }
    return true;
}

// The window's client area as RGB rows, written to a PNG; false when it cannot be.
bool writeScreenshot(HWND window, const std::string& path) {
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0) return false;
    HDC windowDc = GetDC(window);
    HDC memory = CreateCompatibleDC(windowDc);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // What the screen shows of the client area: the editor's child window drew itself there.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    HDC screen = GetDC(nullptr);
    BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    ReleaseDC(nullptr, screen);
    GdiFlush();
    std::vector<unsigned char> rgb(std::size_t(width) * height * 3);
    const auto* bgra = static_cast<const unsigned char*>(bits);
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
        rgb[i * 3] = bgra[i * 4 + 2];
        rgb[i * 3 + 1] = bgra[i * 4 + 1];
        rgb[i * 3 + 2] = bgra[i * 4];
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, windowDc);

    FILE* file = _wfopen(windowsPath(path).c_str(), L"wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop pngInfo = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && pngInfo && !setjmp(png_jmpbuf(png));
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, pngInfo, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, pngInfo);
        for (int y = 0; y < height; ++y) png_write_row(png, rgb.data() + std::size_t(y) * width * 3);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &pngInfo);
    std::fclose(file);
    return ok;
}

// How much of the picture is not one colour: an editor that drew shows many.
bool looksDrawn(HWND window) {
    HDC dc = GetDC(window);
    RECT r{};
    GetClientRect(window, &r);
    COLORREF first = GetPixel(dc, r.right / 2, r.bottom / 2);
    int differing = 0;
    for (int y = 8; y < r.bottom; y += r.bottom / 16 + 1)
        for (int x = 8; x < r.right; x += r.right / 16 + 1)
            if (GetPixel(dc, x, y) != first) ++differing;
    ReleaseDC(window, dc);
    return differing > 8;
}

// A message the module raises an alert for, and what the alert must say.
struct AlertCase {
    std::string product;
    std::vector<unsigned char> sysex;
    std::string text;
};

// What a warning box shows: its texts, its icon and its buttons.
struct BoxContents {
    std::wstring text;
    HICON icon = nullptr;
    int buttons = 0;
    bool ok = false;
};

BoxContents readBox(HWND box) {
    BoxContents contents;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM data) -> BOOL {
            auto* c = reinterpret_cast<BoxContents*>(data);
            wchar_t className[32] = {};
            wchar_t text[256] = {};
            GetClassNameW(child, className, int(std::size(className)));
            GetWindowTextW(child, text, int(std::size(text)));
            if (_wcsicmp(className, L"Static") == 0) {
                if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                    c->icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
                else if (text[0] != 0)
                    c->text = text;
            } else if (_wcsicmp(className, L"Button") == 0 && IsWindowVisible(child)) {
                ++c->buttons;
                if (GetDlgCtrlID(child) == IDOK) c->ok = true;
            }
            return TRUE;
        },
        LPARAM(&contents));
    return contents;
}

// One block of audio with the given events, through a layout the component takes (one input and
// one output bus of the output's channel count).
bool processEvents(IComponent* component, IAudioProcessor* processor, EventList& input) {
    BusInfo info{};
    if (component->getBusInfo(kAudio, kOutput, 0, info) != kResultOk || info.channelCount < 1)
        return false;
    std::vector<std::vector<float>> in(std::size_t(info.channelCount), std::vector<float>(512));
    std::vector<std::vector<float>> out = in;
    std::vector<float*> inPointers, outPointers;
    for (auto& c : in) inPointers.push_back(c.data());
    for (auto& c : out) outPointers.push_back(c.data());
    AudioBusBuffers inBus{};
    inBus.numChannels = info.channelCount;
    inBus.channelBuffers32 = inPointers.data();
    AudioBusBuffers outBus{};
    outBus.numChannels = info.channelCount;
    outBus.channelBuffers32 = outPointers.data();
    EventList output;
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = 512;
    data.numInputs = 1;
    data.inputs = &inBus;
    data.numOutputs = 1;
    data.outputs = &outBus;
    data.inputEvents = &input;
    data.outputEvents = &output;
    return processor->process(data) == kResultOk;
}

// The alert of a host SysEx message while the editor is open in the host's window. The box is
// shown from the editor's idle on this thread and holds it until it is closed, so a second thread
// watches for it, reads it and closes it (whatever box of the caption it finds, so that a failed
// check never leaves this thread in a box).
void checkAlert(IComponent* component, HWND window, const AlertCase& alert) {
    FUnknownPtr<IAudioProcessor> processor(component);
    if (!processor.get()) return;
    ProcessSetup setup{kRealtime, kSample32, 512, 44100.0};
    processor->setupProcessing(setup);
    component->setActive(true);
    processor->setProcessing(true);

    struct Seen {
        HWND box = nullptr;
        bool systemBox = false;
        HWND owner = nullptr;
        bool foreground = false;
        bool inFront = false;
        BoxContents contents;
    } seen;
    std::atomic<bool> closed{false};
    std::atomic<bool> stop{false};
    const std::wstring caption = widen(alert.product);
    std::thread watcher([&] {
        const ULONGLONG end = GetTickCount64() + 30000;
        while (!stop.load() && GetTickCount64() < end) {
            // Any window of the caption: a box of another kind is read and closed as well.
            HWND box = FindWindowW(nullptr, caption.c_str());
            if (!box || !IsWindowVisible(box)) {
                Sleep(20);
                continue;
            }
            seen.box = box;
            wchar_t className[64] = {};
            GetClassNameW(box, className, int(std::size(className)));
            seen.systemBox = std::wstring(className) == L"#32770";
            seen.owner = GetWindow(box, GW_OWNER);
            const ULONGLONG activeBy = GetTickCount64() + 10000;
            while (GetForegroundWindow() != box && GetTickCount64() < activeBy) Sleep(20);
            seen.foreground = GetForegroundWindow() == box;
            RECT r{};
            GetWindowRect(box, &r);
            const HWND shown =
                WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            seen.inFront = shown == box || IsChild(box, shown);
            seen.contents = readBox(box);
            if (seen.systemBox)
                PostMessageW(box, WM_COMMAND, IDOK, 0);
            else
                PostMessageW(box, WM_CLOSE, 0, 0);
            const ULONGLONG goneBy = GetTickCount64() + 10000;
            while (IsWindow(box) && GetTickCount64() < goneBy) Sleep(20);
            closed.store(!IsWindow(box));
            return;
        }
    });

    EventList input;
    Event event{};
    event.type = Event::kDataEvent;
    event.data.type = DataEvent::kMidiSysEx;
    event.data.size = uint32(alert.sysex.size());
    event.data.bytes = alert.sysex.data();
    input.events.push_back(event);
    check(processEvents(component, processor.get(), input), "a block with the SysEx message");
    pumpUntil([&] { return closed.load(); }, 40000);
    stop.store(true);
    watcher.join();

    check(seen.box != nullptr, "the alert comes up in a box");
    if (seen.box) {
        check(seen.systemBox, "the box is the system's warning box");
        check(seen.owner == nullptr, "the box is owned by no window");
        check(seen.foreground, "the box is the active window");
        check(seen.inFront, "the box is in front of the host's window");
        check(seen.contents.text == widen(alert.text), "the box says '" + alert.text + "'");
        check(seen.contents.icon == LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_WARNING)),
              "the box has the warning icon");
        check(seen.contents.buttons == 1 && seen.contents.ok, "the box has one button, OK");
        check(closed.load(), "the box closes");
    }
    check(IsWindow(window) && GetWindow(window, GW_CHILD) != nullptr,
          "the editor is still in the host's window");
    processor->setProcessing(false);
    component->setActive(false);
}

LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProcW(window, message, w, l);
}

void checkEditor(IComponent* component, IEditController* controller, const std::string& screenshot,
                 const AlertCase& alert) {
    IPlugView* view = controller->createView("editor");
    check(view != nullptr, "the controller makes an editor view");
    if (!view) return;
    check(view->isPlatformTypeSupported(kPlatformTypeHWND) == kResultOk, "the view takes HWND");
    check(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultOk,
          "the view refuses X11 windows on Windows");
    ViewRect size{};
    const bool sized = view->getSize(&size) == kResultOk;
    check(sized && size.right - size.left > 100 && size.bottom - size.top > 100,
          "the view has a size (" + std::to_string(size.right - size.left) + " x " +
              std::to_string(size.bottom - size.top) + ")");

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = hostWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QorvaneTestHostWindow";
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    RegisterClassW(&windowClass);
    RECT frame{0, 0, size.right - size.left, size.bottom - size.top};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Windows test host",
                                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    check(window != nullptr, "the host makes its window");
    if (!window) {
        view->release();
        return;
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    check(view->attached(window, kPlatformTypeHWND) == kResultOk, "the view attaches to the HWND");
    check(pumpUntil([&] { return GetWindow(window, GW_CHILD) != nullptr; }, 10000),
          "the editor's window is a child of the host's");
    check(pumpUntil([&] { return looksDrawn(window); }, 20000), "the editor draws its page");
    pumpMessages(500);
    if (!screenshot.empty())
        check(writeScreenshot(window, screenshot), "screenshot written to " + screenshot);
    if (!alert.sysex.empty()) checkAlert(component, window, alert);
    check(view->removed() == kResultOk, "the view is removed");
    pumpMessages(200);
    check(GetWindow(window, GW_CHILD) == nullptr, "no editor window is left in the host's");
    view->release();
    DestroyWindow(window);
    pumpMessages(100);
}

void checkProcessing(IComponent* component) {
    FUnknownPtr<IAudioProcessor> processor(component);
    check(processor.get() != nullptr, "the component processes audio");
    if (!processor.get()) return;
    ProcessSetup setup{kRealtime, kSample32, 512, 44100.0};
    check(processor->setupProcessing(setup) == kResultOk, "setupProcessing");
    check(component->setActive(true) == kResultOk, "setActive(true)");
    check(processor->setProcessing(true) == kResultOk, "setProcessing(true)");

    const int32 outputs = component->getBusCount(kAudio, kOutput);
    std::vector<std::vector<float>> channels;
    std::vector<std::vector<float*>> pointers(std::size_t(std::max(outputs, 0)));
    std::vector<AudioBusBuffers> buses(std::size_t(std::max(outputs, 0)));
    for (int32 b = 0; b < outputs; ++b) {
        BusInfo info{};
        component->getBusInfo(kAudio, kOutput, b, info);
        for (int32 c = 0; c < info.channelCount; ++c) channels.emplace_back(512, 1.0f);
        buses[std::size_t(b)].numChannels = info.channelCount;
    }
    std::size_t next = 0;
    for (int32 b = 0; b < outputs; ++b) {
        for (int32 c = 0; c < buses[std::size_t(b)].numChannels; ++c)
            pointers[std::size_t(b)].push_back(channels[next++].data());
        buses[std::size_t(b)].channelBuffers32 = pointers[std::size_t(b)].data();
    }
    EventList input;
    EventList output;
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = 512;
    data.numOutputs = outputs;
    data.outputs = buses.empty() ? nullptr : buses.data();
    data.inputEvents = &input;
    data.outputEvents = &output;
    bool ok = true;
    for (int block = 0; block < 20; ++block) ok = ok && processor->process(data) == kResultOk;
    check(ok, "20 blocks of silence processed");
    bool finite = true;
    for (const auto& channel : channels)
        for (float v : channel) finite = finite && std::isfinite(v);
    check(finite, "the output is made of numbers");

    Event note{};
    note.type = Event::kNoteOnEvent;
    note.noteOn.channel = 0;
    note.noteOn.pitch = 60;
    note.noteOn.velocity = 0.8f;
    note.noteOn.noteId = -1;
    input.events.push_back(note);
    note.type = Event::kNoteOffEvent;
    note.sampleOffset = 256;
    note.noteOff = NoteOffEvent{0, 60, 0.0f, -1, 0.0f};
    input.events.push_back(note);
    check(processor->process(data) == kResultOk, "a block with a note on and off processed");
    input.events.clear();
    check(processor->process(data) == kResultOk, "the block after it processed");

    check(processor->setProcessing(false) == kResultOk, "setProcessing(false)");
    check(component->setActive(false) == kResultOk, "setActive(false)");
}

void checkParameters(IEditController* controller, int expectedCount) {
    const int32 count = controller->getParameterCount();
    check(count == expectedCount, "parameter count " + std::to_string(count) + " (expected " +
                                      std::to_string(expectedCount) + ")");
    int described = 0;
    ParameterInfo first{};
    for (int32 i = 0; i < count; ++i) {
        ParameterInfo info{};
        if (controller->getParameterInfo(i, info) == kResultOk && info.title[0] != 0) ++described;
        if (i == 0) first = info;
    }
    check(described == count, "every parameter has a title (" + std::to_string(described) + ")");
    if (count == 0) return;
    const double before = controller->getParamNormalized(first.id);
    const double wanted = before < 0.5 ? 1.0 : 0.0;
    check(controller->setParamNormalized(first.id, wanted) == kResultOk,
          "set parameter '" + narrow(first.title) + "'");
    check(std::fabs(controller->getParamNormalized(first.id) - wanted) < 1e-6,
          "the parameter reads back the value it was set to");
    String128 text{};
    const bool named = controller->getParamStringByValue(first.id, wanted, text) == kResultOk;
    check(named && text[0] != 0, "the parameter's value as text: '" + narrow(text) + "'");
    controller->setParamNormalized(first.id, before);
    check(controller->getParameterInfo(count, first) != kResultOk,
          "a parameter index past the end is refused");
}

void checkState(IComponent* component, IEditController* controller) {
    // Evaluated before the texts that report them are made.
    MemoryStream saved;
    const bool savedOk = component->getState(&saved) == kResultOk;
    check(savedOk && !saved.bytes.empty(),
          "the component saves its state (" + std::to_string(saved.bytes.size()) + " bytes)");
    saved.position = 0;
    check(component->setState(&saved) == kResultOk, "the saved state loads again");
    // One object is component and controller: the controller's own state calls answer too.
    MemoryStream controllerState;
    check(controller->getState(&controllerState) == kResultOk, "the controller's getState");
    MemoryStream again;
    check(component->getState(&again) == kResultOk && !again.bytes.empty(),
          "the restored component saves its state again");
    MemoryStream garbage;
    garbage.bytes.assign(64, 0xA5);
    check(component->setState(&garbage) != kResultOk, "a state of garbage is refused");
    MemoryStream after;
    check(component->getState(&after) == kResultOk && !after.bytes.empty(),
          "the component still saves its state after the refusal");
}

// One life of the module: load, use, unload.
void runModule(const std::string& path, const std::string& product, int parameterCount,
               const std::string& screenshot, const AlertCase& alert, bool full) {
    Module module;
    check(module.load(windowsPath(path)), "load " + path + " with its entry points");
    if (!module.handle) return;
    check(module.initDll(), "InitDll");
    IPluginFactory* factory = module.getFactory();
    check(factory != nullptr, "GetPluginFactory");
    if (!factory) {
        module.unload();
        return;
    }
    // Each record is filled before the text that reports it is made: the order in which a
    // call's arguments are evaluated is unspecified.
    PFactoryInfo factoryInfo{};
    const bool factoryDescribed = factory->getFactoryInfo(&factoryInfo) == kResultOk;
    check(factoryDescribed && std::strcmp(factoryInfo.vendor, "Qorvane") == 0,
          std::string("factory vendor '") + factoryInfo.vendor + "'");
    check(factory->countClasses() == 1, "one class");
    PClassInfo info{};
    const bool classDescribed = factory->getClassInfo(0, &info) == kResultOk;
    check(classDescribed && product == info.name &&
              std::strcmp(info.category, kVstAudioEffectClass) == 0,
          std::string("class '") + info.name + "' of category '" + info.category + "'");
    // The class id names the product in GUID byte order.
    char idText[64];
    std::snprintf(idText, sizeof idText, "%02X%02X%02X%02X", (unsigned char)info.cid[0],
                  (unsigned char)info.cid[1], (unsigned char)info.cid[2],
                  (unsigned char)info.cid[3]);
    // "VSEQ" as a little-endian word, then the product's name from its second letter on.
    check(std::string(idText) == "51455356" &&
              std::memcmp(info.cid + 8, product.data() + 1, std::min<std::size_t>(4, product.size() - 1)) == 0,
          std::string("class id in GUID order (first bytes ") + idText + ")");
    {
        // Released here, before the module goes.
        FUnknownPtr<IPluginFactory2> factory2(factory);
        PClassInfo2 info2{};
        const bool described = factory2.get() && factory2->getClassInfo2(0, &info2) == kResultOk;
        check(described && std::strcmp(info2.version, "1.02") == 0,
              std::string("class version '") + info2.version + "'");
    }

    if (full) {
        IComponent* component = nullptr;
        check(factory->createInstance(info.cid, IComponent::iid,
                                      reinterpret_cast<void**>(&component)) == kResultOk &&
                  component,
              "createInstance of the component");
        if (component) {
            HostApplication host;
            check(component->initialize(&host) == kResultOk, "initialize");
            std::printf("buses: audio in %d, audio out %d, event in %d, event out %d\n",
                        component->getBusCount(kAudio, kInput),
                        component->getBusCount(kAudio, kOutput),
                        component->getBusCount(kEvent, kInput),
                        component->getBusCount(kEvent, kOutput));
            check(component->getBusCount(kEvent, kInput) >= 1, "an event input bus");
            FUnknownPtr<IEditController> controller(component);
            check(controller.get() != nullptr, "the component is its own edit controller");
            FUnknownPtr<IUnitInfo> units(component);
            check(units.get() && units->getUnitCount() >= 1,
                  "units: " + std::to_string(units.get() ? units->getUnitCount() : 0));
            if (controller.get()) {
                ComponentHandler handler;
                controller->setComponentHandler(&handler);
                checkParameters(controller.get(), parameterCount);
                checkProcessing(component);
                checkState(component, controller.get());
                checkEditor(component, controller.get(), screenshot, alert);
                controller->setComponentHandler(nullptr);
            }
            check(component->terminate() == kResultOk, "terminate");
            component->release();
        }
    }
    factory->release();
    check(module.exitDll(), "ExitDll");
    check(module.unload(), "FreeLibrary");
}

// Hex digits, two a byte; false when the text is not that.
bool parseHex(const std::string& text, std::vector<unsigned char>& bytes) {
    if (text.empty() || text.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        for (std::size_t j = i; j < i + 2; ++j) {
            const char c = text[j];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return false;
            value = value * 16 + unsigned(digit);
        }
        bytes.push_back(static_cast<unsigned char>(value));
    }
    return true;
}

// ---- The MIDI walk: the plug-in's own device ports on the test double of winmm.dll ----------
//
// The double (a winmm.dll in this program's folder) shows the ports its configuration file
// names and logs what reaches them; the walk writes that file, names the double's ports as the
// plug-in's "Sysex In" and "Sysex Out" in the product's settings before the module loads, and
// follows the double's log.

// The plug-in's warning boxes (the system's message box on this process's windows), read and
// closed by a thread of their own, since the box runs its own loop inside the plug-in's timer.
class AlertWatcher {
public:
    AlertWatcher() : thread_(CreateThread(nullptr, 0, run, this, 0, nullptr)) {}
    ~AlertWatcher() {
        stop_ = true;
        if (thread_) {
            WaitForSingleObject(thread_, 5000);
            CloseHandle(thread_);
        }
    }
    std::vector<std::string> texts() {
        EnterCriticalSection(&lock_);
        std::vector<std::string> copy = texts_;
        LeaveCriticalSection(&lock_);
        return copy;
    }
    std::size_t count() { return texts().size(); }
    // Whether every box seen so far has been destroyed (its call in the plug-in returned).
    bool allClosed() {
        EnterCriticalSection(&lock_);
        const std::vector<HWND> boxes = boxes_;
        LeaveCriticalSection(&lock_);
        for (HWND box : boxes)
            if (IsWindow(box)) return false;
        return true;
    }

private:
    static DWORD WINAPI run(void* self) {
        auto* watcher = static_cast<AlertWatcher*>(self);
        while (!watcher->stop_) {
            EnumWindows(visit, LPARAM(self));
            Sleep(20);
        }
        return 0;
    }
    static BOOL CALLBACK visit(HWND window, LPARAM self) {
        auto* watcher = reinterpret_cast<AlertWatcher*>(self);
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        wchar_t name[32] = {};
        GetClassNameW(window, name, 32);
        if (pid != GetCurrentProcessId() || std::wstring(name) != L"#32770" ||
            !IsWindowVisible(window) ||
            std::find(watcher->seen_.begin(), watcher->seen_.end(), window) != watcher->seen_.end())
            return TRUE;
        std::string text;
        EnumChildWindows(
            window,
            [](HWND child, LPARAM out) -> BOOL {
                wchar_t buffer[1024] = {};
                GetWindowTextW(child, buffer, 1024);
                auto* all = reinterpret_cast<std::string*>(out);
                for (const wchar_t* c = buffer; *c; ++c) *all += *c < 128 ? char(*c) : '?';
                *all += '|';
                return TRUE;
            },
            LPARAM(&text));
        watcher->seen_.push_back(window);
        EnterCriticalSection(&watcher->lock_);
        watcher->texts_.push_back(text);
        watcher->boxes_.push_back(window);
        LeaveCriticalSection(&watcher->lock_);
        std::printf("alert: %s\n", text.c_str());
        std::fflush(stdout);
        PostMessageW(window, WM_COMMAND, IDOK, 0);
        return TRUE;
    }

    struct Lock {
        Lock() { InitializeCriticalSection(&section); }
        ~Lock() { DeleteCriticalSection(&section); }
        CRITICAL_SECTION section;
    };
    Lock lockHolder_;
    CRITICAL_SECTION& lock_ = lockHolder_.section;
    std::vector<std::string> texts_;
    std::vector<HWND> boxes_;  // under the lock
    std::vector<HWND> seen_;  // the watcher's thread only
    volatile bool stop_ = false;
    HANDLE thread_;
};

struct DoubleLog {
    std::wstring path;
    std::vector<doublelog::Line> lines() const { return doublelog::read(path); }
    // How many lines are `event` with details starting with `details`.
    int count(const std::string& event, const std::string& details) const {
        return doublelog::count(lines(), event, details);
    }
    void print() const { std::printf("the double's log:\n%s", doublelog::text(lines()).c_str()); }
};

bool writeTextFile(const std::wstring& path, const std::string& text) {
    const std::wstring part = path + L".part";
    FILE* file = _wfopen(part.c_str(), L"wb");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    std::fclose(file);
    return written && MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

class ParamQueue : public HostObject<IParamValueQueue> {
public:
    ParamQueue(ParamID id, ParamValue value) : id_(id), value_(value) {}
    ParamID PLUGIN_API getParameterId() override { return id_; }
    int32 PLUGIN_API getPointCount() override { return 1; }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, ParamValue& value) override {
        if (index != 0) return kInvalidArgument;
        offset = 0;
        value = value_;
        return kResultOk;
    }
    tresult PLUGIN_API addPoint(int32, ParamValue, int32&) override { return kResultFalse; }

private:
    ParamID id_;
    ParamValue value_;
};

class ParamChanges : public HostObject<IParameterChanges> {
public:
    int32 PLUGIN_API getParameterCount() override { return int32(queues.size()); }
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) override {
        return index >= 0 && index < int32(queues.size()) ? &queues[std::size_t(index)] : nullptr;
    }
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID&, int32&) override {
        return nullptr;
    }
    std::vector<ParamQueue> queues;
};

// One instance of the plug-in with its editor open in a window of ours (the editor's idle shows
// the plug-in's alerts), processing blocks as a host's audio thread would while the walk waits.
class MidiSession {
public:
    MidiSession(IPluginFactory* factory, const TUID cid) {
        factory->createInstance(cid, IComponent::iid, reinterpret_cast<void**>(&component));
        if (!component) return;
        initialized = component->initialize(&host) == kResultOk;
        controller = FUnknownPtr<IEditController>(component);
        processor = FUnknownPtr<IAudioProcessor>(component);
        if (!controller.get() || !processor.get()) return;
        controller->setComponentHandler(&handler);
        openEditor();
        ProcessSetup setup{kRealtime, kSample32, 256, 44100.0};
        processing = processor->setupProcessing(setup) == kResultOk &&
                     component->setActive(true) == kResultOk &&
                     processor->setProcessing(true) == kResultOk;
    }
    ~MidiSession() {
        if (processor.get() && processing) {
            processor->setProcessing(false);
            component->setActive(false);
        }
        if (view) {
            view->removed();
            view->release();
        }
        if (window) DestroyWindow(window);
        pumpMessages(100);
        if (controller.get()) controller->setComponentHandler(nullptr);
        controller = FUnknownPtr<IEditController>();
        processor = FUnknownPtr<IAudioProcessor>();
        if (component) {
            component->terminate();
            component->release();
        }
    }
    bool ok() const { return component && initialized && processing && view; }
    // The plug-in's own window inside ours.
    HWND editorWindow() const { return window ? GetWindow(window, GW_CHILD) : nullptr; }

    // A click of the left button at `at` of the editor, as the system's input (the pointer
    // moves there, then the button goes down and up), with blocks processed between.
    bool click(POINT at) {
        HWND editor = editorWindow();
        if (!editor || !ClientToScreen(editor, &at)) return false;
        const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = LONG(at.x * 65535 / std::max(1, width - 1));
        input.mi.dy = LONG(at.y * 65535 / std::max(1, height - 1));
        for (const DWORD flags : {DWORD(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE),
                                  DWORD(MOUSEEVENTF_LEFTDOWN), DWORD(MOUSEEVENTF_LEFTUP)}) {
            input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
            if (SendInput(1, &input, sizeof input) != 1) return false;
            const ULONGLONG settle = GetTickCount64() + 60;
            until([&] { return GetTickCount64() >= settle; });
        }
        return true;
    }

    // One block, with the parameter change when given; then the window's messages.
    void step(ParamChanges* changes = nullptr) {
        std::vector<float> left(256), right(256);
        float* outs[2] = {left.data(), right.data()};
        float* ins[2] = {left.data(), right.data()};
        AudioBusBuffers in{}, out{};
        in.numChannels = out.numChannels = 2;
        in.channelBuffers32 = ins;
        out.channelBuffers32 = outs;
        EventList input, output;
        ProcessData data{};
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = 256;
        data.numInputs = component->getBusCount(kAudio, kInput) > 0 ? 1 : 0;
        data.inputs = data.numInputs ? &in : nullptr;
        data.numOutputs = 1;
        data.outputs = &out;
        data.inputEvents = &input;
        data.outputEvents = &output;
        data.inputParameterChanges = changes;
        processor->process(data);
        pumpMessages(6);
    }

    // Steps until the condition holds or the deadline passed.
    template <class Condition>
    bool until(Condition condition, DWORD deadlineMs = 30000) {
        const ULONGLONG end = GetTickCount64() + deadlineMs;
        while (!condition()) {
            if (GetTickCount64() >= end) return false;
            step();
        }
        return true;
    }

    // A host edit of the parameter: the value it does not have now.
    void edit(ParamID id) {
        ParamChanges changes;
        const double now = controller->getParamNormalized(id);
        changes.queues.emplace_back(id, now < 0.5 ? 1.0 : 0.0);
        step(&changes);
    }

    void restoreOwnState() {
        MemoryStream saved;
        component->getState(&saved);
        saved.position = 0;
        loaded = component->setState(&saved) == kResultOk;
    }

    IComponent* component = nullptr;
    FUnknownPtr<IEditController> controller;
    FUnknownPtr<IAudioProcessor> processor;
    bool initialized = false;
    bool processing = false;
    bool loaded = false;

private:
    void openEditor() {
        view = controller->createView("editor");
        if (!view) return;
        ViewRect size{};
        view->getSize(&size);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = hostWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"QorvaneTestHostMidiWindow";
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, windowClass.lpszClassName, L"Windows test host MIDI",
                                 WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                                 size.right - size.left + 16, size.bottom - size.top + 40, nullptr,
                                 nullptr, windowClass.hInstance, nullptr);
        if (!window || view->attached(window, kPlatformTypeHWND) != kResultOk) {
            view->release();
            view = nullptr;
            return;
        }
        ShowWindow(window, SW_SHOW);
    }

    HostApplication host;
    ComponentHandler handler;
    IPlugView* view = nullptr;
    HWND window = nullptr;
};

bool anyContains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& t : texts)
        if (t.find(part) != std::string::npos) return true;
    return false;
}

// vst3host-win --midi <module> <product> <work folder>
// The plug-in's device ports on the double's simulated synthesizer: the state load's request,
// a host edit, a rejection, the editor's transfer buttons clicked (dumps and a whole bank with
// the handshake), a vanished port and an output another program holds.
int runMidiWalk(const std::string& path, const std::string& product, const std::string& folder) {
    const std::wstring work = windowsPath(folder);
    CreateDirectoryW(work.c_str(), nullptr);
    const std::wstring config = work + L"\\double.conf";
    DoubleLog log{work + L"\\double.log"};
    DeleteFileW(log.path.c_str());
    std::string logUtf8;
    for (wchar_t c : log.path) logUtf8 += char(c);
    const std::string synth = product + "Dev" + std::to_string(GetCurrentProcessId() % 100000);
    const std::string listed = synth + " 0";  // RtMidi numbers the names by their place
    // The model bytes of a fresh instance: the rack's 0, the keyboard's 2 (its default model).
    const std::string model = product == "Parlune" ? " 2" : " 0";
    // The module reads the settings once: the handshake is on for the whole walk.
    const std::string globals = "{\"Sysex In\":\"" + listed + "\",\"Sysex Out\":\"" + listed +
                                "\",\"Send Sys Params On Load\":\"On\",\"Use Handshake\":\"On\"}";
    const auto configure = [&](const std::string& lines) {
        check(writeTextFile(config, lines + "log " + logUtf8 + "\n"),
              "the double's configuration written");
    };
    // The double reads a changed file at the program's next look at the port lists (the
    // plug-in's timer looks); it logs each reading.
    const auto configureAndWait = [&](MidiSession& session, const std::string& lines) {
        const int readings = log.count("config", "");
        configure(lines);
        check(session.until([&] { return log.count("config", "") > readings; }),
              "the double reads its new configuration");
    };
    configure("synth " + synth + model + "\n");
    SetEnvironmentVariableW(L"QV_WINMM_DOUBLE", config.c_str());
    platform::SettingsStore store = platform::SettingsStore::fromEnvironment();
    const std::string key = "SOFTWARE\\Qorvane\\" + product;
    check(store.writeString(key, "globals", globals),
          "the settings name the double's ports as the plug-in's device ports");

    AlertWatcher alerts;
    Module module;
    check(module.load(windowsPath(path)), "load " + path);
    if (!module.handle) return 1;
    module.initDll();
    IPluginFactory* factory = module.getFactory();
    PClassInfo info{};
    if (!factory || factory->getClassInfo(0, &info) != kResultOk) {
        check(false, "the factory describes its class");
        return 1;
    }
    {
        MidiSession session(factory, info.cid);
        check(session.ok(), "an instance with its editor open, processing");
        if (!session.ok()) {
            log.print();
            return 1;
        }
        check(session.until([&] {
            return log.count("open", "out " + synth) >= 1 && log.count("open", "in " + synth) >= 1;
        }),
              "the plug-in opens the double's output and input " + synth);

        // The first state load asks the device for its system settings, and the answer comes
        // back through the double's input.
        session.restoreOwnState();
        check(session.loaded, "the state loads");
        check(session.until([&] { return log.count("handled", synth + " answered") >= 1; }),
              "the load request reaches the device, which answers it");
        check(session.until([&] { return log.count("sent", synth) >= 1; }),
              "the answer is delivered into the plug-in's input buffers");
        check(log.count("lost", synth) == 0, "no byte of the answer is lost");

        // A host edit goes to the device. The first parameter is a System one, which travels
        // as a whole System dump that the device stores.
        ParameterInfo parameter{};
        session.controller->getParameterInfo(0, parameter);
        const int storedBefore = log.count("handled", synth + " stored");
        session.edit(parameter.id);
        check(session.until([&] { return log.count("handled", synth + " stored") > storedBefore; }),
              "a host edit of '" + narrow(parameter.title) +
                  "' reaches the device as a System dump");
        check(alerts.count() == 0, "no alert so far");

        // A device that rejects: the one edit gives one alert.
        configureAndWait(session, "synth " + synth + model + "\nreply-mode reject\n");
        const int refusedBefore = log.count("handled", synth + " refused");
        session.edit(parameter.id);
        check(session.until([&] { return log.count("handled", synth + " refused") > refusedBefore; }),
              "the device rejects the next edit");
        check(session.until([&] { return alerts.count() >= 1; }), "the rejection gives an alert");
        check(anyContains(alerts.texts(), "Error: hardware rejected SysEx message."),
              "the alert says the hardware rejected the message");
        // The alerts come from the timer's idle, one box after the other: once the box has
        // gone, a few more passes of it show no second one.
        check(session.until([&] { return alerts.allClosed(); }), "the alert's box closes");
        const ULONGLONG settle = GetTickCount64() + 500;
        session.until([&] { return GetTickCount64() >= settle; });
        check(alerts.count() == 1, "one alert for the one rejection (" +
                                       std::to_string(alerts.count()) + ")");

        // The device goes away: the plug-in says so and closes nothing it cannot.
        configure("");
        check(session.until([&] { return alerts.count() >= 2; }),
              "the port that disappeared is reported");
        check(anyContains(alerts.texts(), "is not there any more"),
              "the alert names the missing port");
    }

    // The editor's own buttons, clicked as a user would, with the handshake on: the performance
    // (the keyboard's drum kit) and a sound requested and sent back, then a whole bank of 128
    // sounds requested, and sent back to the emptied device, which refuses one dump once.
    {
        const doublelog::EditorButtons& buttons = doublelog::editorButtons(product);
        std::string memory = "synth " + synth + model + "\n";
        for (const std::string& line : doublelog::deviceMemory(buttons)) memory += line + "\n";
        configure(memory);
        store.writeString(key, "globals", globals);
        const std::size_t alertsBefore = alerts.count();
        const int opened = log.count("open", "out " + synth);
        MidiSession session(factory, info.cid);
        check(session.ok(), "an instance with its editor open, for the editor's buttons");
        check(session.until([&] { return log.count("open", "out " + synth) > opened; }),
              "the plug-in opens the double's output again");
        const auto click = [&](POINT at, const std::string& what) {
            check(session.click(at), "a click on " + what);
            const ULONGLONG settle = GetTickCount64() + 150;
            session.until([&] { return GetTickCount64() >= settle; });
        };
        const auto dumpOf = [&](const char* outcome, const SysexAddress& address) {
            return doublelog::dumpOf(log.lines(), synth, outcome, address);
        };
        const auto roundTrip = [&](POINT page, POINT request, const SysexAddress& address,
                                   const std::string& name, bool exact) {
            click(page, "the page of " + name);
            click(request, "the request button of " + name);
            std::string answered, stored;
            check(session.until([&] { return !(answered = dumpOf("answered", address)).empty(); }),
                  "the request button asks the device for " + name);
            check(doublelog::nameIn(answered) == name, "the device answers with " + name);
            check(session.until([&] { return doublelog::answerDelivered(log.lines(), synth); }),
                  "the answer reaches the plug-in");
            click(POINT{request.x + 20, request.y}, "the send button of " + name);
            check(session.until([&] { return !(stored = dumpOf("stored", address)).empty(); }),
                  "the send button sends " + name + " to the device");
            check(exact ? stored == answered : doublelog::nameIn(stored) == name,
                  "what went back is what came (" + answered + " / " + stored + ")");
        };
        roundTrip(buttons.objectPage, buttons.objectRequest, buttons.object, buttons.objectName,
                  buttons.objectExact);
        if (buttons.object.kind == kObjectPerformance)
            check(log.count("sent", synth + " 1767") >= 1 &&
                      log.count("handled", synth + " stored 1767") >= 1,
                  "the performance dump of 1767 bytes both ways");
        roundTrip(buttons.soundPage, buttons.soundRequest, {kObjectSound, 127, 1}, "WINE127", true);

        const auto allOf = [&](const char* outcome, std::vector<std::string>& dumps) {
            const std::vector<doublelog::Line> lines = log.lines();
            for (int i = 0; i < 128; ++i)
                if (dumps[std::size_t(i)].empty() &&
                    (dumps[std::size_t(i)] = doublelog::dumpOf(lines, synth, outcome,
                                                               doublelog::bankSlot(buttons, i)))
                        .empty())
                    return false;
            return true;
        };
        click(buttons.bankPage, "the bank page");
        if (buttons.bankRow.x) click(buttons.bankRow, "the first bank");
        click(buttons.bankRequest, "the bank's request button");
        std::vector<std::string> answered(128), stored(128);
        check(session.until([&] { return allOf("answered", answered); }, 120000),
              "the bank request asks for each of the 128 sounds");
        // The rack then asks for the bank's performances, which the device does not hold; the
        // transfer is over once the last answer has gone and the device hears nothing more.
        check(session.until(
                  [&] { return log.count("handled", synth + " missing") >= buttons.bankPerformances; },
                  60000),
              "the bank request asks for the bank's performances");
        std::size_t lines = 0;
        ULONGLONG since = GetTickCount64();
        check(session.until(
                  [&] {
                      if (const std::size_t now = log.lines().size(); now != lines) {
                          lines = now;
                          since = GetTickCount64();
                      }
                      return GetTickCount64() - since >= 2000;
                  },
                  120000),
              "the bank request ends");
        configureAndWait(session, "synth " + synth + model + "\nempty " +
                                      std::to_string(buttons.bank) + "\nnak-dumps 1\n");
        click(POINT{buttons.bankRequest.x + buttons.bankSendOffset, buttons.bankRequest.y},
              "the bank's send button");
        check(session.until([&] { return allOf("stored", stored); }, 120000),
              "the bank send stores each of the 128 sounds");
        check(stored == answered, "the bank came back unchanged");
        check(log.count("handled", synth + " bad checksum") == 1,
              "the refused dump was sent again, once");
        check(log.count("lost", synth) == 0, "no byte lost");
        check(alerts.count() == alertsBefore, "no alert for the transfers");
    }

    // Each port's name ends in its place in the list: another device listed before the
    // synthesizer's moves its ports to "<synth> 1". While an instance runs its open ports stay
    // open (no alert that the port went) and a host edit still reaches the device; a new
    // instance finds the "<synth> 0" of its settings at the new place and opens it.
    {
        configure("synth " + synth + model + "\n");
        store.writeString(key, "globals", globals);
        const std::size_t alertsBefore = alerts.count();
        const int openedOut = log.count("open", "out " + synth);
        const int openedIn = log.count("open", "in " + synth);
        ParameterInfo parameter{};
        {
            MidiSession session(factory, info.cid);
            check(session.ok(), "an instance with its editor open, for a port that moves");
            check(session.until([&] {
                return log.count("open", "out " + synth) > openedOut &&
                       log.count("open", "in " + synth) > openedIn;
            }),
                  "the plug-in opens the double's output and input");
            const int closedOut = log.count("close", "out " + synth);
            const int closedIn = log.count("close", "in " + synth);
            const std::string other = product + "First";
            configureAndWait(session,
                             "in " + other + "\nout " + other + "\nsynth " + synth + model + "\n");
            // The watch looks every quarter second and checks names once a second.
            const ULONGLONG settle = GetTickCount64() + 2500;
            session.until([&] { return GetTickCount64() >= settle; });
            check(alerts.count() == alertsBefore, "no alert when the ports only moved");
            check(log.count("close", "out " + synth) == closedOut &&
                      log.count("close", "in " + synth) == closedIn,
                  "the ports that moved stay open");
            check(log.count("open", "out " + other) == 0 && log.count("open", "in " + other) == 0,
                  "the device now listed first is not opened");
            session.controller->getParameterInfo(0, parameter);
            const int storedBefore = log.count("handled", synth + " stored");
            session.edit(parameter.id);
            check(session.until(
                      [&] { return log.count("handled", synth + " stored") > storedBefore; }),
                  "a host edit reaches the device through the port that moved");
        }
        std::string kept;
        store.readString(platform::Hive::CurrentUser, key, "globals", kept);
        check(kept.find("\"Sysex Out\":\"" + listed + "\"") != std::string::npos,
              "the setting still names " + listed + " (" + kept + ")");
        const int reopenedOut = log.count("open", "out " + synth);
        const int reopenedIn = log.count("open", "in " + synth);
        {
            MidiSession session(factory, info.cid);
            check(session.ok(), "a new instance with the other device listed first");
            check(session.until([&] {
                return log.count("open", "out " + synth) > reopenedOut &&
                       log.count("open", "in " + synth) > reopenedIn;
            }),
                  "the new instance opens the synthesizer's ports at their new place");
            const int storedBefore = log.count("handled", synth + " stored");
            session.edit(parameter.id);
            check(session.until(
                      [&] { return log.count("handled", synth + " stored") > storedBefore; }),
                  "a host edit of the new instance reaches the device");
            check(alerts.count() == alertsBefore, "no alert for the ports that moved");
        }
    }

    // Another program holds the output: a new instance cannot open it and says so. (The port's
    // departure may have left the settings on the host's MIDI: they name the port again.)
    configure("synth " + synth + model + "\n");
    store.writeString(key, "globals", globals);
    HMODULE winmm = GetModuleHandleW(L"winmm.dll");
    using OpenFunction = MMRESULT(WINAPI*)(LPHMIDIOUT, UINT, DWORD_PTR, DWORD_PTR, DWORD);
    using CloseFunction = MMRESULT(WINAPI*)(HMIDIOUT);
    const auto openOut = winmm ? entryPoint<std::remove_pointer_t<OpenFunction>>(winmm, "midiOutOpen")
                               : nullptr;
    const auto closeOut =
        winmm ? entryPoint<std::remove_pointer_t<CloseFunction>>(winmm, "midiOutClose") : nullptr;
    HMIDIOUT holder = nullptr;
    const bool held = openOut && closeOut && openOut(&holder, 0, 0, 0, CALLBACK_NULL) == MMSYSERR_NOERROR;
    check(held, "the host holds the double's output");
    if (held) {
        const std::size_t before = alerts.count();
        MidiSession session(factory, info.cid);
        check(session.ok(), "a second instance with its editor open");
        check(session.until([&] { return alerts.count() > before; }),
              "the output in use gives an alert");
        check(anyContains(alerts.texts(), "Error: cannot open MIDI port as it is already in use.\n."),
              "the alert says the port is in use");
        check(log.count("refused", "out " + synth + " allocated") >= 1,
              "the double refused the plug-in's open");
        closeOut(holder);
    }
    factory->release();
    module.exitDll();
    module.unload();
    if (failures) log.print();
    std::printf("%d check(s) failed\n", failures);
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--midi") == 0)
        return runMidiWalk(argv[2], argv[3], argv[4]);
    if (argc < 4 || argc == 6 || argc > 7) {
        std::fprintf(stderr,
                     "usage: vst3host-win <module.vst3> <product> <parameter count> "
                     "[<png> [<SysEx as hex> <alert text>]]\n");
        return 2;
    }
    const std::string path = argv[1];
    const std::string product = argv[2];
    const int parameters = std::atoi(argv[3]);
    const std::string screenshot = argc > 4 ? argv[4] : "";
    AlertCase alert{product, {}, ""};
    if (argc == 7) {
        if (!parseHex(argv[5], alert.sysex)) {
            std::fprintf(stderr, "vst3host-win: '%s' is not SysEx bytes in hex\n", argv[5]);
            return 2;
        }
        alert.text = argv[6];
    }
    runModule(path, product, parameters, screenshot, alert, true);
    // A host may load the module again after unloading it.
    runModule(path, product, parameters, "", alert, false);
    std::printf("%d check(s) failed\n", failures);
    return failures == 0 ? 0 : 1;
}
