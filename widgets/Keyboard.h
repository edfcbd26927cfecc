#pragma once
// The piano keyboard along the bottom of the editor window: keys for MIDI notes 24 to 108 as
// child views, played with the left button (a press and a release of the key's tag go to the
// listener, which turns them into notes) and lit while their note sounds.
//
// nKeyboard: a keyboard of notes 0 to 126 drawn as one control into an image; its value is the
// note chosen with the mouse (-1 none). It sends nothing.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/AtomicFlag.h"
#include "faces/CGViewContainer.h"
#include "faces/iControl.h"
#include "kit/gui/CControl.h"
#include "widgets/nPage.h"

class CDIB;
class PlugBase;
struct TrueTypeFont;
class Keyboard;

// The key parameter of note n has the tag kKeyboardFirstKeyTag + n (n = 0 ... 127) in the rack
// product.
constexpr std::int32_t kKeyboardFirstKeyTag = 5449;

// True for the black notes (note mod 12 of 1, 3, 6, 8, 10).
bool isBlackNote(int note);
// The number of white keys below the note; for a black note, the index of the white key above
// it. Negative notes count down from note 0.
int whiteKeyIndex(int note);

class Key : public CGViewContainer, public iControl {
public:
    // tag: the key parameter's tag, -1 for the end key.
    Key(const CRect& size, CFrame* frame, Keyboard* keyboard, std::int32_t tag);
    ~Key() override;

    // The shadow (black keys), then the lit face when lit and there is one, else the face, each
    // inside the key less one point on the left and the right.
    void drawRect(CDrawContext* context, const CRect& update) override;
    // A key paints only its faces.
    void drawBackgroundRect(CDrawContext* context, const CRect& update) override;

    void setDirty(bool value = true) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    void setMouseableArea(const CRect& rect) override;
    void setBackground(CBitmap* background) override;
    CRect& getViewSize() override { return size; }

    // Written on the GUI thread, read on the drawing thread.
    void setLit(bool on) { lit.store(on); }
    bool isLit() const { return lit.load(); }
    Keyboard* getKeyboard() const { return keyboard; }

    // Faces belong to the keyboard.
    CDIB* face = nullptr;
    CDIB* litFace = nullptr;
    CDIB* shadowFace = nullptr;

protected:
    Keyboard* keyboard;
    std::atomic<bool> lit{false};
};

class Keyboard : public nPage {
public:
    static constexpr int kLowestNote = 24;
    static constexpr int kHighestNote = 108;
    static constexpr int kWhiteKeys = 50;

    // The font and the plug-in object are kept for whoever made the keyboard; nothing here uses
    // them. firstKeyTag: the key parameter tag of note 0 in the product.
    Keyboard(const CRect& size, CFrame* frame, std::int32_t tag, CControlListener* listener,
             const TrueTypeFont* font, PlugBase* plug,
             std::int32_t firstKeyTag = kKeyboardFirstKeyTag);
    // Releases the note still held.
    ~Keyboard() override;

    void setViewSize(const CRect& rect, bool invalidate = true) override;
    // Applies a pending layout and face rebuild first (on the drawing thread).
    void drawRect(CDrawContext* context, const CRect& update) override;

    // Left button: plays the key under the point (a press and a drag alike); other buttons: 2.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;

    // The note of the key under the point (the keyboard's parent space), -1 for none (off the
    // keyboard, the end key, between keys).
    int noteAt(const CPoint& where) const;
    // The key of the note, null when there is none.
    Key* keyForNote(int note) const;
    Key* endKey() const { return end; }
    int getLastNote() const { return lastNote; }
    float getWhiteKeyWidth() const { return whiteKeyWidth; }
    float getBlackKeyWidth() const { return blackKeyWidth; }
    float getBlackKeyHeight() const { return blackKeyHeight; }
    // Asks for the faces and lit flags to be assigned again at the next draw.
    void requestFaces() { facesRequested.testAndSet(); }
    void requestLayout() { layoutRequested.testAndSet(); }
    PlugBase* getPlug() const { return plug; }
    const TrueTypeFont* getFont() const { return font; }

protected:
    void computeGeometry();
    void computeWidths();
    CRect keyRect(int note) const;
    void send(int note, float value);
    void rememberLitKeys();

    float whiteKeyWidth = 0;
    float wideWhiteWidth = 0;
    float octaveWhiteWidth = 0;
    float whiteKeyHeight = 0;
    float blackKeyWidth = 0;
    float wideBlackWidth = 0;
    float octaveBlackWidth = 0;
    float blackKeyHeight = 0;
    std::int32_t lastNote = -1;
    AtomicFlag layoutRequested;
    AtomicFlag facesRequested;
    std::unique_ptr<CDIB> whiteFace, blackFace, whiteLitFace, blackLitFace, blackShadowFace;
    std::vector<Key*> litKeys;
    CControlListener* listener;
    const TrueTypeFont* font;
    PlugBase* plug;
    std::int32_t firstKeyTag;
    std::vector<Key*> keys;  // by note - kLowestNote
    Key* end = nullptr;
};

class nKeyboard : public CControl {
public:
    // Colours 0xRRGGBB: the key under the mouse and the chosen key.
    nKeyboard(const CRect& size, CControlListener* listener, std::int32_t tag,
              std::uint32_t hoverColour, std::uint32_t valueColour);
    ~nKeyboard() override;

    void draw(CDrawContext* context) override;
    // True while a size is pending, else when the control meets update (edges included).
    bool checkUpdate(const CRect& update) const override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseOver(CPoint& where);
    // Taken at the next draw; until then getViewSize answers the new size.
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    const CRect& getViewSize() const { return pendingSize; }
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    // The note under the point: 0 left of the control, 127 right of it.
    int noteAt(const CPoint& where) const;
    int getHoverNote() const { return hoverNote; }
    CDIB* getImage() const { return image.get(); }

protected:
    void applySize();
    void fillKey(int note, std::uint32_t colour);

    float whiteWidth = 0;
    float blackWidth = 0;
    float keyHeight = 0;
    std::int32_t hoverNote = -1;
    std::uint32_t hoverColour;
    std::uint32_t valueColour;
    bool pressed = false;
    std::unique_ptr<CDIB> image;
    std::unique_ptr<CDIB> spareImage;
    bool sizePending = false;
    CRect pendingSize;
};
