#pragma once
// The editor side of the VST 3 ABI: the view a plug-in hands its host, the frame the host gives
// the view, content scaling, parameter lookup by position, and the run loop a Linux host offers
// (there is no process-wide event loop on Linux, so timers and descriptors go through the host).

#include "kit/vst3/Base.h"
#include "kit/vst3/Component.h"

namespace Steinberg {

// A view rectangle in pixels; right and bottom are exclusive, so width = right - left.
struct ViewRect {
    int32 left = 0;
    int32 top = 0;
    int32 right = 0;
    int32 bottom = 0;

    int32 getWidth() const { return right - left; }
    int32 getHeight() const { return bottom - top; }
};

// Window system names a host passes to isPlatformTypeSupported and attached. On Linux the
// parent is an X11 window id (an XID passed in the pointer argument).
inline constexpr FIDString kPlatformTypeHWND = "HWND";
inline constexpr FIDString kPlatformTypeHIView = "HIView";
inline constexpr FIDString kPlatformTypeNSView = "NSView";
inline constexpr FIDString kPlatformTypeUIView = "UIView";
inline constexpr FIDString kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

// Modifier bits a host passes to onKeyDown and onKeyUp.
enum KeyModifier : int16 {
    kShiftKey = 1 << 0,
    kAlternateKey = 1 << 1,
    kCommandKey = 1 << 2,  // Ctrl on Linux and Windows
    kControlKey = 1 << 3,  // the Control key of a Mac keyboard
};

// Virtual key codes a host passes to onKeyDown and onKeyUp when the key has no character. The
// first run (up to KEY_EQUALS) has the same numbers as our VST 2-style virtual keys.
enum VirtualKeyCodes : int16 {
    KEY_BACK = 1,
    KEY_TAB,
    KEY_CLEAR,
    KEY_RETURN,
    KEY_PAUSE,
    KEY_ESCAPE,
    KEY_SPACE,
    KEY_NEXT,
    KEY_END,
    KEY_HOME,
    KEY_LEFT,
    KEY_UP,
    KEY_RIGHT,
    KEY_DOWN,
    KEY_PAGEUP,
    KEY_PAGEDOWN,
    KEY_SELECT,
    KEY_PRINT,
    KEY_ENTER,
    KEY_SNAPSHOT,
    KEY_INSERT,
    KEY_DELETE,
    KEY_HELP,
    KEY_NUMPAD0,
    KEY_NUMPAD1,
    KEY_NUMPAD2,
    KEY_NUMPAD3,
    KEY_NUMPAD4,
    KEY_NUMPAD5,
    KEY_NUMPAD6,
    KEY_NUMPAD7,
    KEY_NUMPAD8,
    KEY_NUMPAD9,
    KEY_MULTIPLY,
    KEY_ADD,
    KEY_SEPARATOR,
    KEY_SUBTRACT,
    KEY_DECIMAL,
    KEY_DIVIDE,
    KEY_F1,
    KEY_F2,
    KEY_F3,
    KEY_F4,
    KEY_F5,
    KEY_F6,
    KEY_F7,
    KEY_F8,
    KEY_F9,
    KEY_F10,
    KEY_F11,
    KEY_F12,
    KEY_NUMLOCK,
    KEY_SCROLL,
    KEY_SHIFT,
    KEY_CONTROL,
    KEY_ALT,
    KEY_EQUALS,
    KEY_CONTEXTMENU,
    KEY_MEDIA_PLAY,
    KEY_MEDIA_STOP,
    KEY_MEDIA_PREV,
    KEY_MEDIA_NEXT,
    KEY_VOLUME_UP,
    KEY_VOLUME_DOWN,
    KEY_F13,
    KEY_F14,
    KEY_F15,
    KEY_F16,
    KEY_F17,
    KEY_F18,
    KEY_F19,
    KEY_F20,
    KEY_F21,
    KEY_F22,
    KEY_F23,
    KEY_F24,
    KEY_SUPER,

    VKEY_FIRST_CODE = KEY_BACK,
    VKEY_LAST_CODE = KEY_SUPER,
    VKEY_FIRST_ASCII = 128,
};

class IPlugFrame;

// The plug-in's editor as the host sees it. Called on the host's UI thread only. The boolean
// argument of onFocus is a one-byte TBool (0 or 1).
class IPlugView : public FUnknown {
public:
    virtual tresult PLUGIN_API isPlatformTypeSupported(FIDString type) = 0;
    // parent: the host's window (on Linux an X11 window id); type: one of kPlatformType*.
    virtual tresult PLUGIN_API attached(void* parent, FIDString type) = 0;
    virtual tresult PLUGIN_API removed() = 0;
    virtual tresult PLUGIN_API onWheel(float distance) = 0;
    // key: the UTF-16 character or 0; keyCode: a VirtualKeyCodes value or 0; modifiers: KeyModifier
    // bits.
    virtual tresult PLUGIN_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult PLUGIN_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult PLUGIN_API getSize(ViewRect* size) = 0;
    virtual tresult PLUGIN_API onSize(ViewRect* newSize) = 0;
    virtual tresult PLUGIN_API onFocus(TBool state) = 0;
    virtual tresult PLUGIN_API setFrame(IPlugFrame* frame) = 0;
    virtual tresult PLUGIN_API canResize() = 0;
    virtual tresult PLUGIN_API checkSizeConstraint(ViewRect* rect) = 0;
    static constexpr const TUID& iid =
        InterfaceId<0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29>::value;
};

// The host's side of a view: the view asks it for a new size. On Linux hosts the same object
// usually also answers Linux::IRunLoop through queryInterface.
class IPlugFrame : public FUnknown {
public:
    virtual tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) = 0;
    static constexpr const TUID& iid =
        InterfaceId<0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3>::value;
};

// Offered by a view that draws at a host-chosen scale (1.0 = 100 %).
class IPlugViewContentScaleSupport : public FUnknown {
public:
    using ScaleFactor = float;
    virtual tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) = 0;
    static constexpr const TUID& iid =
        InterfaceId<0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F>::value;
};

namespace Vst {

// Offered by a view: which host parameter is under the point (view coordinates in pixels)?
class IParameterFinder : public FUnknown {
public:
    virtual tresult PLUGIN_API findParameter(int32 xPos, int32 yPos, ParamID& resultTag) = 0;
    static constexpr const TUID& iid =
        InterfaceId<0x0F618302, 0x215D4587, 0xA512073C, 0x77B9D383>::value;
};

}  // namespace Vst

namespace Linux {

using TimerInterval = uint64;  // milliseconds
using FileDescriptor = int;

// Implemented by the plug-in: called on the host's UI thread when the descriptor is readable.
class IEventHandler : public FUnknown {
public:
    virtual void PLUGIN_API onFDIsSet(FileDescriptor fd) = 0;
    static constexpr const TUID& iid =
        InterfaceId<0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983>::value;
};

// Implemented by the plug-in: called on the host's UI thread each time its interval passes.
class ITimerHandler : public FUnknown {
public:
    virtual void PLUGIN_API onTimer() = 0;
    static constexpr const TUID& iid =
        InterfaceId<0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9>::value;
};

// The host's UI-thread run loop, reached from the plug frame or from the host context. A
// handler is identified by its pointer, so one object serves one timer or one descriptor.
class IRunLoop : public FUnknown {
public:
    virtual tresult PLUGIN_API registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    virtual tresult PLUGIN_API unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult PLUGIN_API registerTimer(ITimerHandler* handler,
                                             TimerInterval milliseconds) = 0;
    virtual tresult PLUGIN_API unregisterTimer(ITimerHandler* handler) = 0;
    static constexpr const TUID& iid =
        InterfaceId<0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389>::value;
};

}  // namespace Linux

}  // namespace Steinberg
