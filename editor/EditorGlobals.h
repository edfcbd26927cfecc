#pragma once
// Values every editor and every control of the process reads: text sizes, the byte the offscreen
// buffers are cleared with, the modifier masks of clicks and drags, and the hooks that choose how
// frames are made and bitmaps drawn. Each editor's construction or settings write them; any
// thread may read them.

#include <atomic>
#include <cstdint>

class CFrame;
class CBitmap;
class CDrawContext;
class VGEditor;
struct CRect;
struct CPoint;

// Text sizes in pixels of the framework's controls (12, 11 and 10 until the first framework
// editor is built, which sets 15, 14 and 13).
extern std::atomic<float> largeTextSize;
extern std::atomic<float> standardTextSize;
extern std::atomic<float> smallTextSize;

// The 32-bit pattern offscreen pixel buffers are cleared with (each byte the same grey level).
extern std::atomic<std::uint32_t> backgroundFillValue;

// Modifier bits (kShift 16, kControl 32, kAlt 64) a click or drag is read with: a left click with
// defaultValueModifier resets a value control, a drag or wheel step with fineModifier moves it
// finely, a click with linkModifier toggles a part or layer link.
extern std::atomic<std::int32_t> defaultValueModifier;
extern std::atomic<std::int32_t> fineModifier;
extern std::atomic<std::int32_t> linkModifier;

// How an editor makes its frame. While useFrameFactory is set and a hook is installed, the hook
// makes it (and may answer null); otherwise the editor makes a CGFrame.
using FrameFactoryHook = CFrame* (*)(VGEditor* editor, const CRect& rect, void* parent,
                                     bool platformFlag);
extern std::atomic<bool> useFrameFactory;
extern std::atomic<FrameFactoryHook> frameFactoryHook;
void enableFrameFactory();

// Who draws bitmaps when the frame is drawn by another back end. The hook answers true when it
// drew the bitmap; null, or a false answer (a context it does not draw on): the kit draws it.
using BitmapDrawHook = bool (*)(CBitmap* bitmap, CDrawContext* context, const CRect& rect,
                                const CPoint& offset);
extern std::atomic<BitmapDrawHook> bitmapDrawHook;

// The OpenGL path's two hooks, in one place: on installs the frame factory and the bitmap drawer
// of the OpenGL frame (createOglFrame and drawBitmapWithGL unless replaced below), off clears
// both, so frames are plain kit frames and bitmaps are drawn by the kit. A framework editor's
// construction calls it with its OpenGL setting.
void setOpenGLHooks(bool on);
// Replaces what setOpenGLHooks(true) installs from now on (tests); null restores the OpenGL one.
void setOpenGLHooks(FrameFactoryHook frameFactory, BitmapDrawHook bitmapDraw);
