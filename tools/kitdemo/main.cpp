// kitdemo: one of each kit control in a frame, a menu with a submenu, a text field and a button
// that opens a message box.
//
//   kitdemo                 a top-level window
//   kitdemo --window ID     embedded in the X window ID
//   kitdemo --png FILE      draws the frame offscreen into FILE and exits
//
// Every value change is printed as "valueChanged <tag> <value>" (and texts as
// "text <tag> <text>") on standard output, so scripts can follow what the user did.

#include "editor/CDIB.h"
#include "editor/PngWriter.h"
#include "kit/gui/CAnimKnob.h"
#include "kit/gui/CAutoAnimation.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CHorizontalSlider.h"
#include "kit/gui/CHorizontalSwitch.h"
#include "kit/gui/CKickButton.h"
#include "kit/gui/CKnob.h"
#include "kit/gui/CMovieBitmap.h"
#include "kit/gui/CMovieButton.h"
#include "kit/gui/COnOffButton.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/CParamDisplay.h"
#include "kit/gui/CRockerSwitch.h"
#include "kit/gui/CSlider.h"
#include "kit/gui/CSplashScreen.h"
#include "kit/gui/CTextEdit.h"
#include "kit/gui/CTextLabel.h"
#include "kit/gui/CVerticalSlider.h"
#include "kit/gui/CVerticalSwitch.h"
#include "kit/gui/CVuMeter.h"
#include "kit/gui/ControlStyles.h"
#include "platform/MessageBox.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The frame's size for the window and the PNG alike. build() places everything at fixed
// coordinates, so a smaller frame would cut controls off: the row of ten bitmap controls ends at x
// = 636, its last label at 656.
constexpr float kWidth = 660;
constexpr float kHeight = 420;

// These numbers are what the output lines carry, from 1 for the text field to 18 for the message
// button. A new tag put in the middle renumbers those after it, and scripts that match on the
// numbers would have to follow.
enum Tag {
    kTagText = 1,
    kTagMenu,
    kTagSubMenu,
    kTagOnOff,
    kTagKnob,
    kTagAnimKnob,
    kTagVSwitch,
    kTagHSwitch,
    kTagRocker,
    kTagMovieBitmap,
    kTagMovieButton,
    kTagAnimation,
    kTagKick,
    kTagHSlider,
    kTagVSlider,
    kTagSlider,
    kTagSplash,
    kTagMessage,
};

// A strip of `frames` pictures of w x h stacked top to bottom, each a shade of the colour with a
// bar whose length shows the frame's index.
CBitmap* makeStrip(int w, int h, int frames, CColor colour) {
    // The bitmap is returned with its creator's count still on it, which the caller has to give
    // up; withBitmaps() does that once a view has been made with it.
    auto* strip = new CBitmap(w, h * frames);
    CDrawContext context(strip);
    for (int i = 0; i < frames; ++i) {
        const float top = float(i * h);
        // Runs from 0.45 for the first frame to 1 for the last, so three frames get 0.45, 0.725
        // and 1. A strip of one frame divides by 1 instead of 0 and stays at 0.45.
        const float shade = 0.45f + 0.55f * float(i) / float(frames > 1 ? frames - 1 : 1);
        context.setFillColor(CColor(std::uint8_t(colour.red * shade),
                                    std::uint8_t(colour.green * shade),
                                    std::uint8_t(colour.blue * shade), 255));
        context.drawRect(CRect(0, top, float(w), top + float(h)), kDrawFilled);
        context.setFrameColor(CColor(20, 20, 24, 255));
        context.drawRect(CRect(0, top, float(w - 1), top + float(h - 1)), kDrawStroked);
        context.setFillColor(kWhiteCColor);
        // The longest bar leaves 4 pixels free on both sides. With w = 40 and four frames the
        // lengths are 8, 16, 24 and 32, so even frame 0 shows a bar.
        const float bar = float(w - 8) * float(i + 1) / float(frames);
        context.drawRect(CRect(4, top + float(h) - 7, 4 + bar, top + float(h) - 4), kDrawFilled);
    }
    return strip;
}

// One plain picture for handles, tracks and backgrounds, which need no frames. As with
// makeStrip(), the caller has to give up the creator's count.
CBitmap* makeFilled(int w, int h, CColor colour) {
    auto* b = new CBitmap(w, h);
    CDrawContext context(b);
    context.setFillColor(colour);
    context.drawRect(CRect(0, 0, float(w), float(h)), kDrawFilled);
    return b;
}

// One listener serves all the controls that report; the tag tells them apart. The labels, the
// parameter display and the meter are built without it and so print nothing.
class Listener : public CControlListener {
public:
    void valueChanged(CControl* control) override {
        // The type is checked first because the cast below is unchecked: only a CTextEdit has the
        // text that is printed here, while the others report a number.
        if (control->isTypeOf("CTextEdit")) {
            std::printf("text %d %s\n", control->getTag(),
                        static_cast<CTextEdit*>(control)->getText());
        } else {
            std::printf("valueChanged %d %g\n", control->getTag(), control->getValue());
        }
        // Standard output into a pipe is buffered in blocks, so without the flush a script would
        // see the lines late. It also puts the line out before the message box is asked for.
        std::fflush(stdout);
        if (control->getTag() == kTagMessage && control->getValue() > 0.5f)
            platform::messageBoxHost().showWarning("Kit demo", "This is the kit's message box. "
                                                                "Return, Escape or OK close it.");
    }
};

void label(CFrame& frame, float x, float y, float w, const char* text) {
    auto* l = new CTextLabel(CRect(x, y, x + w, y + 16), text);
    l->setFontSize(11);
    l->setFontColor(CColor(200, 200, 210, 255));
    // Adds the flag to the style the label already has, so its other style bits stay.
    l->setStyle(l->getStyle() | kNoFrame);
    l->setTransparency(true);
    frame.addView(l);
}

// Hands a freshly made bitmap to a view: the view remembers it, the creator forgets its count.
template <typename View, typename... Args>
View* withBitmaps(CBitmap* a, CBitmap* b, Args&&... args) {
    // The view must be made before the counts are dropped: the bitmaps are also among args, and
    // forgetting them first could free them before the view holds them. The order of a and b does
    // not matter, and a control with one bitmap passes nullptr for the other.
    View* v = new View(std::forward<Args>(args)...);
    if (a) a->forget();
    if (b) b->forget();
    return v;
}

// Fills the frame for both the window and the PNG, so the picture shows the same controls with the
// same starting values. The listener's address goes to the controls, so it has to outlive the
// frame.
void build(CFrame& frame, Listener& listener) {
    frame.setBackgroundColor(CColor(38, 40, 46, 255));
    label(frame, 20, 14, 300, "kitdemo: one of each kit control");

    auto* text = new CTextEdit(CRect(20, 50, 220, 76), &listener, kTagText, "Init Sound");
    frame.addView(text);
    label(frame, 20, 78, 200, "CTextEdit");

    auto* menu = new COptionMenu(CRect(240, 50, 400, 76), &listener, kTagMenu, nullptr, nullptr,
                                 COptionMenu::kCheckStyle);
    menu->addEntry("Saw");
    menu->addEntry("Square");
    menu->addEntry("Triangle");
    menu->addEntry("-");
    menu->addEntry("Noise");
    // The submenu gets an empty rectangle because it is never added to the frame; it is reached
    // through the "More" entry of the menu. Its own tag keeps it apart from the parent in the
    // output.
    auto* more = new COptionMenu(CRect(0, 0, 0, 0), &listener, kTagSubMenu);
    more->addEntry("Pulse");
    more->addEntry("Sine");
    menu->addEntry(more, "More");
    // Only after addEntry() has handed the submenu to its parent may the creator's count go.
    more->forget();
    // Comes after the entries are added, since it picks one of them by index: 0 is "Saw".
    menu->setCurrent(0);
    frame.addView(menu);
    label(frame, 240, 78, 160, "COptionMenu");

    auto* display = new CParamDisplay(CRect(420, 50, 520, 76));
    display->setValue(0.5f);
    frame.addView(display);
    label(frame, 420, 78, 100, "CParamDisplay");

    // Two frames of 100 x 26, the size of the button's rectangle; the 26.0f passed below is the
    // height of one frame, not of the 52 pixel strip.
    CBitmap* msgFace = makeStrip(100, 26, 2, CColor(180, 120, 60, 255));
    frame.addView(withBitmaps<CKickButton>(msgFace, nullptr, CRect(540, 50, 640, 76), &listener,
                                           kTagMessage, 26.0f, msgFace, CPoint()));
    label(frame, 540, 78, 110, "message box");

    // Row of bitmap controls, 40 x 40 each.
    float x = 20;
    const float y = 120;
    // Labels the control just placed and then moves x on, so it has to be called once after each
    // control, which reads the same x. The step of 64 leaves 4 pixels between labels 60 wide.
    auto next = [&](const char* name) {
        label(frame, x, y + 44, 60, name);
        x += 64;
    };
    const CColor blue(70, 130, 200, 255), green(80, 170, 90, 255), red(200, 80, 70, 255);

    CBitmap* b = makeStrip(40, 40, 2, blue);
    frame.addView(withBitmaps<COnOffButton>(b, nullptr, CRect(x, y, x + 40, y + 40), &listener,
                                            kTagOnOff, b, 0));
    next("OnOff");
    CBitmap* knobBack = makeFilled(40, 40, CColor(60, 64, 72, 255));
    CBitmap* knobHandle = makeFilled(6, 6, kWhiteCColor);
    auto* knob = withBitmaps<CKnob>(knobBack, knobHandle, CRect(x, y, x + 40, y + 40), &listener,
                                    kTagKnob, knobBack, knobHandle, CPoint());
    knob->setValue(0.3f);
    frame.addView(knob);
    next("Knob");
    // The variable can be used again because withBitmaps() has already dropped the creator's count
    // of the bitmap before.
    b = makeStrip(40, 40, 8, green);
    frame.addView(withBitmaps<CAnimKnob>(b, nullptr, CRect(x, y, x + 40, y + 40), &listener,
                                         kTagAnimKnob, b, CPoint()));
    next("AnimKnob");
    b = makeStrip(40, 40, 3, red);
    frame.addView(withBitmaps<CVerticalSwitch>(b, nullptr, CRect(x, y, x + 40, y + 40), &listener,
                                               kTagVSwitch, b, CPoint()));
    next("VSwitch");
    b = makeStrip(40, 40, 3, blue);
    frame.addView(withBitmaps<CHorizontalSwitch>(b, nullptr, CRect(x, y, x + 40, y + 40),
                                                 &listener, kTagHSwitch, b, CPoint()));
    next("HSwitch");
    b = makeStrip(40, 40, 3, green);
    frame.addView(withBitmaps<CRockerSwitch>(b, nullptr, CRect(x, y, x + 40, y + 40), &listener,
                                             kTagRocker, b, CPoint(), kHorizontal));
    next("Rocker");
    b = makeStrip(40, 40, 4, red);
    auto* movie = withBitmaps<CMovieBitmap>(b, nullptr, CRect(x, y, x + 40, y + 40), &listener,
                                            kTagMovieBitmap, b, CPoint());
    movie->setValue(0.6f);
    frame.addView(movie);
    next("Movie");
    b = makeStrip(40, 40, 2, green);
    frame.addView(withBitmaps<CMovieButton>(b, nullptr, CRect(x, y, x + 40, y + 40), &listener,
                                            kTagMovieButton, 40.0f, b, CPoint()));
    next("MovieBtn");
    b = makeStrip(40, 40, 5, blue);
    frame.addView(withBitmaps<CAutoAnimation>(b, nullptr, CRect(x, y, x + 40, y + 40), &listener,
                                              kTagAnimation, b, CPoint()));
    next("AutoAnim");
    b = makeStrip(40, 40, 2, red);
    frame.addView(withBitmaps<CKickButton>(b, nullptr, CRect(x, y, x + 40, y + 40), &listener,
                                           kTagKick, 40.0f, b, CPoint()));
    next("Kick");

    // Sliders, a meter and a splash screen.
    const float y2 = 210;
    CBitmap* track = makeFilled(200, 24, CColor(56, 60, 68, 255));
    CBitmap* handle = makeFilled(16, 24, CColor(220, 170, 80, 255));
    // The track and handle are named twice: first to have their counts dropped, then in the order
    // the slider takes them, handle before track. The range 0 to 200 is the width of the rectangle
    // and of the track.
    auto* hs = withBitmaps<CHorizontalSlider>(track, handle, CRect(20, y2, 220, y2 + 24),
                                              &listener, kTagHSlider, 0, 200, handle, track,
                                              CPoint(), kLeft);
    hs->setValue(0.25f);
    frame.addView(hs);
    label(frame, 20, y2 + 28, 200, "CHorizontalSlider");

    track = makeFilled(24, 150, CColor(56, 60, 68, 255));
    handle = makeFilled(24, 16, CColor(120, 200, 120, 255));
    // Here the range follows the height: 0 to 150, as tall as the rectangle and the track.
    auto* vs = withBitmaps<CVerticalSlider>(track, handle, CRect(250, y2, 274, y2 + 150),
                                            &listener, kTagVSlider, 0, 150, handle,
                                            track, CPoint(), kBottom);
    vs->setValue(0.7f);
    frame.addView(vs);
    label(frame, 222, y2 + 154, 80, "VSlider");

    track = makeFilled(200, 24, CColor(56, 60, 68, 255));
    handle = makeFilled(16, 24, CColor(90, 160, 230, 255));
    // Unlike the two classes above, CSlider is told its direction, so kHorizontal is passed along
    // with kLeft.
    auto* s = withBitmaps<CSlider>(track, handle, CRect(20, y2 + 60, 220, y2 + 84), &listener,
                                   kTagSlider, 0, 200, handle, track, CPoint(),
                                   kLeft | kHorizontal);
    s->setValue(0.6f);
    frame.addView(s);
    label(frame, 20, y2 + 88, 200, "CSlider");

    CBitmap* on = makeFilled(24, 150, CColor(90, 220, 110, 255));
    CBitmap* off = makeFilled(24, 150, CColor(30, 50, 34, 255));
    auto* vu = withBitmaps<CVuMeter>(on, off, CRect(320, y2, 344, y2 + 150), on, off, 10,
                                     kVertical);
    vu->setValue(0.65f);
    frame.addView(vu);
    label(frame, 310, y2 + 154, 60, "CVuMeter");

    // A single frame, drawn in the darkest shade. Its 120 x 80 pixels match the second rectangle
    // below, while the control itself takes up only 40 x 40.
    CBitmap* splash = makeStrip(120, 80, 1, CColor(150, 110, 190, 255));
    frame.addView(withBitmaps<CSplashScreen>(splash, nullptr, CRect(380, y2, 420, y2 + 40),
                                             &listener, kTagSplash, splash,
                                             CRect(380, y2, 500, y2 + 80), CPoint()));
    label(frame, 370, y2 + 44, 80, "Splash");
}

int drawPng(const char* path) {
    // Declared before the frame, so it is destroyed after the controls that were given its
    // address.
    Listener listener;
    CFrame frame(CRect(0, 0, kWidth, kHeight), nullptr, nullptr);
    build(frame, listener);
    CDIB image(int(kWidth), int(kHeight), false);
    {
        // The inner scope destroys the context before writePng() reads the image.
        COffscreenContext context(&image);
        frame.drawInto(&context);
    }
    if (!writePng(image, path)) {
        std::fprintf(stderr, "kitdemo: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

int runWindow(unsigned long parent) {
    // The order of these locals matters: the frame is given the address of windowParent, which
    // points to the loop, so the frame must be destroyed first and the loop last.
    platform::EventLoop loop;
    platform::WindowParent windowParent{parent, &loop};
    Listener listener;
    CFrame frame(CRect(0, 0, kWidth, kHeight), &windowParent, nullptr);
    // A constructor cannot return a failure, so this is asked before anything uses the window.
    if (!frame.isOpen()) {
        std::fprintf(stderr, "kitdemo: no window (is DISPLAY set?)\n");
        return 1;
    }
    // Only a window of its own gets a title; an embedded one sits inside another program's window.
    if (parent == 0) frame.getWindow()->setTitle("kitdemo");
    build(frame, listener);
    frame.onWindowClose = [&loop] { loop.quit(); };
    // Drives the frame's idle() from the loop. The callback refers to the local frame, so the loop
    // must not run once this function has returned.
    loop.addTimer(10, [&frame] { frame.idle(); });
    // Printed when the controls are in place and before the loop blocks, so that a script can read
    // the window's id and go on.
    std::printf("window %lu\n", frame.getSystemWindow());
    std::fflush(stdout);
    loop.run();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long parent = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Draws at once and returns, so arguments after the file name are not looked at and an
        // earlier --window has no effect. Without a file name the option falls through to the
        // usage message.
        if (arg == "--png" && i + 1 < argc) return drawPng(argv[i + 1]);
        if (arg == "--window" && i + 1 < argc) {
            char* end = nullptr;
            // Base 0 takes decimal and 0x notation, so 0x1a is 26. An id of 0 means a top-level
            // window, as without the option.
            parent = std::strtoul(argv[++i], &end, 0);
            // Characters left after the number refuse the whole id: 12x ends with status 2 instead
            // of being read as 12.
            if (!end || *end) {
                std::fprintf(stderr, "kitdemo: bad window id %s\n", argv[i]);
                return 2;
            }
            continue;
        }
        std::fprintf(stderr, "usage: kitdemo [--window ID] [--png FILE]\n");
        return 2;
    }
    return runWindow(parent);
}
