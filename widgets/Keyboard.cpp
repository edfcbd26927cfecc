/*
 * Implements two on-screen keyboards. Keyboard is a container with one Key view per note; its size
 * changes raise request flags, and the next drawRect builds the shared face images, places the
 * keys and hands them their image pointers. Its mouse handlers find the note under the pointer and
 * send the listener 1 for a press and 0 for a release, with lastNote holding the note still down.
 * nKeyboard instead paints 128 notes into one bitmap and tracks a chosen and a hovered note, and a
 * new size waits there for the next draw as well.
 */
#include "widgets/Keyboard.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/CDIB.h"
#include "faces/CTagUpdate.h"
#include "kit/gui/CDrawContext.h"
#include "widgets/DrawingServices.h"

namespace {

// White keys to the left of each semitone within its octave. For a black key this is also the
// boundary it straddles: C sharp has 1, the line between C and D.
constexpr int kWhiteBelow[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
constexpr bool kBlack[12] = {false, true,  false, true,  false, false,
                             true,  false, true,  false, true,  false};
const CColor kKeyBackground(9, 11, 13, 255);

// Kit colour words (red in the low byte).
constexpr std::uint32_t kWhiteFaceColour = 0xFF898A8Au;
constexpr std::uint32_t kBlackFaceColour = 0xFF181820u;
constexpr std::uint32_t kLitFaceColour = 0xFF887961u;
constexpr std::uint32_t kShadowFaceColour = 0xFF0D0B09u;

// Rounds towards negative infinity, for b above 0, so notes below 0 keep the octave pattern: -1 by
// 12 gives -1, and floorMod then gives 11.
int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
int floorMod(int a, int b) {
    return a - floorDiv(a, b) * b;
}

// The face is two pixels narrower than the key because Key::drawRect leaves one free on each side.
// The caller owns the result.
CDIB* keyFace(CDrawContext* context, float width, float height, std::uint32_t colour) {
    // Only the two bottom corners are rounded.
    return createRoundedFrameBitmap(context, width - 2.0f, height, 2.0f, colour, colour, 2);
}

// Draws the part of face that falls in target; the face's top-left corner sits at origin.
void drawFace(CDrawContext* context, CDIB* face, const CRect& target, const CPoint& origin) {
    if (!face || target.isEmpty()) return;
    // Starts reading the face at the target's distance from the origin, so a partial update shows
    // the right part: origin 10 and target left 14 begin at column 4.
    face->draw(context, target, CPoint(target.left - origin.x, target.top - origin.y));
}

}  // namespace

bool isBlackNote(int note) {
    return kBlack[floorMod(note, 12)];
}

int whiteKeyIndex(int note) {
    // Note 61 gives 7 * 5 + 1 = 36, note 60 gives 35.
    return 7 * floorDiv(note, 12) + kWhiteBelow[floorMod(note, 12)];
}

// ---- Key -----------------------------------------------------------------------------------

Key::Key(const CRect& size, CFrame* frame, Keyboard* keyboard, std::int32_t tag)
    : CGViewContainer(size, frame), keyboard(keyboard) {
    this->tag = tag;
    value = 0.0f;
    viewRect = size;
    setTransparency(false);
    setBackgroundColor(kKeyBackground);
}

Key::~Key() = default;

// Paints nothing, since the face images drawn by drawRect are the key's whole look.
void Key::drawBackgroundRect(CDrawContext*, const CRect&) {}

void Key::drawRect(CDrawContext* context, const CRect& update) {
    if (!context || hidden || size.isEmpty()) return;
    CRect r = size;
    r.bound(update);
    r.left += 1;
    r.right -= 1;
    CPoint origin(size.left + 1, size.top);
    // A key with a shadow draws it at full size first. The face then goes on top, two pixels in
    // from the left, right and bottom, so the shadow stays visible as an edge. Moving origin along
    // with the rectangle keeps the face's own left edge in view.
    if (shadowFace) {
        drawFace(context, shadowFace, r, origin);
        r.left += 2;
        r.right -= 2;
        r.bottom = std::min(r.bottom, size.bottom - 2);
        origin.x += 2;
    }
    // A lit key shows its normal face until a lit one has been assigned.
    CDIB* shown = (isLit() && litFace) ? litFace : face;
    drawFace(context, shown, r, origin);
    if (getFirstChild()) {
        // Child views are clipped to one pixel inside the key, and the old clip is put back for
        // whatever is drawn next.
        const CRect savedClip = context->getClipRect();
        CRect inner = size;
        inner.inset(1, 1);
        context->setClipRect(inner);
        CViewContainer::drawRect(context, update);
        context->setClipRect(savedClip);
    }
    setDirty(false);
}

void Key::setDirty(bool dirtyNow) {
    CGViewContainer::setDirty(dirtyNow);
}
void Key::setViewSize(const CRect& rect, bool invalidate) {
    CGViewContainer::setViewSize(rect, invalidate);
}
void Key::setMouseableArea(const CRect& rect) {
    CGViewContainer::setMouseableArea(rect);
}
void Key::setBackground(CBitmap* background) {
    CGViewContainer::setBackground(background);
}

// ---- Keyboard ------------------------------------------------------------------------------

Keyboard::Keyboard(const CRect& size, CFrame* frame, std::int32_t tag, CControlListener* listener,
                   const TrueTypeFont* font, PlugBase* plug, std::int32_t firstKeyTag)
    : nPage(size, frame, tag, 0, nullptr, 0),
      listener(listener),
      font(font),
      plug(plug),
      firstKeyTag(firstKeyTag) {
    setBackgroundColor(kKeyBackground);
    // The order matters: computeWidths blends the sizes from computeGeometry, and keyRect needs
    // the resulting widths.
    computeGeometry();
    computeWidths();
    keys.assign(kHighestNote - kLowestNote + 1, nullptr);
    for (int n = kLowestNote; n <= kHighestNote; ++n) {
        // Black notes are added by the white note above them. The range must therefore end on a
        // white note: a black top note would get no Key, and drawRect uses each slot without a
        // null check.
        if (isBlackNote(n)) continue;
        auto add = [&](int note) {
            Key* key = new Key(keyRect(note), frame, this, firstKeyTag + note);
            keys[std::size_t(note - kLowestNote)] = key;
            addView(key);
        };
        add(n);
        // A black key goes right after the white key above it, so it lies over both neighbours.
        if (n - 1 >= kLowestNote && isBlackNote(n - 1)) add(n - 1);
    }
    const float x = float(kWhiteKeys) * whiteKeyWidth;
    // A one-pixel strip closes the right side of the last white key. Its tag of -1 makes noteAt
    // reject it.
    end = new Key(CRect(x, 0, x + 1, whiteKeyHeight), frame, this, -1);
    addView(end);
    // Face images need a draw context, so both steps are left to the first drawRect.
    layoutRequested.testAndSet();
    facesRequested.testAndSet();
}

Keyboard::~Keyboard() {
    // Releases a note still held by the mouse, so that it does not keep sounding. The listener
    // must still exist at this point.
    if (lastNote != -1) send(lastNote, 0.0f);
    lastNote = -1;
}

// Sets the two extremes that computeWidths blends: 50 white keys across the view, or 7. A width of
// 700 gives white keys of 14 and 100, and black keys of 12 and 84.
void Keyboard::computeGeometry() {
    const float w = size.getWidth();
    const float h = size.getHeight();
    wideWhiteWidth = std::ceil(w / 50.0f);
    octaveWhiteWidth = std::floor(w / 7.0f);
    whiteKeyHeight = h;
    wideBlackWidth = std::ceil(w / 50.0f * 0.84375f);
    octaveBlackWidth = std::floor(w / 7.0f * 0.84375f);
    blackKeyHeight = h * 52.0f / 79.0f;
}

void Keyboard::computeWidths() {
    const float v = value;
    // A value of 0 gives the narrow keys and 1 the wide ones. With 14 and 100, a value of 0.5
    // gives 57. Rounding down keeps the key edges on whole pixels.
    whiteKeyWidth = std::floor(wideWhiteWidth + v * (octaveWhiteWidth - wideWhiteWidth));
    blackKeyWidth = std::floor(wideBlackWidth + v * (octaveBlackWidth - wideBlackWidth));
}

CRect Keyboard::keyRect(int note) const {
    if (isBlackNote(note)) {
        // A black key is centred on the boundary between its white neighbours: with widths 14 and
        // 12, the first C sharp runs from 8 to 20. Counting from kLowestNote fits the black-key
        // pattern only if that note is a C, a multiple of 12.
        const float x = float(whiteKeyIndex(note - kLowestNote)) * whiteKeyWidth;
        const float left = x - blackKeyWidth * 0.5f;
        return CRect(left, 0, left + blackKeyWidth, blackKeyHeight);
    }
    const float left = float(whiteKeyIndex(note - kLowestNote)) * whiteKeyWidth;
    return CRect(left, 0, left + whiteKeyWidth, whiteKeyHeight);
}

Key* Keyboard::keyForNote(int note) const {
    if (note < kLowestNote || note > kHighestNote) return nullptr;
    return keys[std::size_t(note - kLowestNote)];
}

void Keyboard::setViewSize(const CRect& rect, bool invalidate) {
    // A mere move keeps the faces and the layout.
    const bool resized = rect.getWidth() != size.getWidth() || rect.getHeight() != size.getHeight();
    nPage::setViewSize(rect, invalidate);
    if (resized) {
        computeGeometry();
        layoutRequested.testAndSet();
    }
}

void Keyboard::rememberLitKeys() {
    litKeys.clear();
    for (Key* key : keys)
        if (key && key->isLit()) litKeys.push_back(key);
}

void Keyboard::drawRect(CDrawContext* context, const CRect& update) {
    if (!context || size.getWidth() <= 0 || size.getHeight() <= 0) return;
    // The flag is taken before the work, so a request raised meanwhile stays up for the next draw.
    if (layoutRequested.testAndClear()) {
        rememberLitKeys();
        computeWidths();
        // Each reset frees an image that keys still point to. The loops below must hand out the
        // new pointers before anything is painted.
        whiteFace.reset(keyFace(context, whiteKeyWidth, whiteKeyHeight, kWhiteFaceColour));
        blackFace.reset(keyFace(context, blackKeyWidth, blackKeyHeight, kBlackFaceColour));
        whiteLitFace.reset(keyFace(context, whiteKeyWidth, whiteKeyHeight, kLitFaceColour));
        blackLitFace.reset(keyFace(context, blackKeyWidth, blackKeyHeight, kLitFaceColour));
        blackShadowFace.reset(keyFace(context, blackKeyWidth, blackKeyHeight, kShadowFaceColour));
        const float x = whiteKeyWidth * float(kWhiteKeys);
        const CRect endRect(x, 0, x + 1, whiteKeyHeight);
        end->setViewSize(endRect, true);
        end->setMouseableArea(endRect);
        for (int n = kLowestNote; n <= kHighestNote; ++n) {
            Key* key = keyForNote(n);
            const CRect rect = keyRect(n);
            key->setViewSize(rect, true);
            key->setMouseableArea(rect);
            const bool black = isBlackNote(n);
            key->face = black ? blackFace.get() : whiteFace.get();
            key->shadowFace = black ? blackShadowFace.get() : nullptr;
        }
        // The lit faces were replaced too: the keys must not keep the old ones.
        facesRequested.testAndSet();
    }
    if (facesRequested.testAndClear()) {
        // The list is already filled if the layout step found lit keys; otherwise they are
        // collected here, before the loop switches them all off.
        if (litKeys.empty()) rememberLitKeys();
        for (int n = kLowestNote; n <= kHighestNote; ++n) {
            Key* key = keyForNote(n);
            const bool black = isBlackNote(n);
            key->face = black ? blackFace.get() : whiteFace.get();
            key->litFace = black ? blackLitFace.get() : whiteLitFace.get();
            key->shadowFace = black ? blackShadowFace.get() : nullptr;
            key->setLit(false);
        }
        for (Key* key : litKeys) key->setLit(true);
        litKeys.clear();
    }
    // A hidden keyboard still serves its requests but paints nothing.
    if (!hidden) nPage::drawRect(context, update);
}

int Keyboard::noteAt(const CPoint& where) const {
    if (where.x < size.left || where.x > size.right || where.y < size.top || where.y > size.bottom)
        return -1;
    const Key* key = dynamic_cast<const Key*>(getViewAt(where, false));
    if (!key) return -1;
    const std::int32_t note = key->getTag() - firstKeyTag;
    // The tag is tested as well as the note: with a firstKeyTag below 0, the end strip's -1 could
    // otherwise pass for a note.
    if (key->getTag() < 0 || note < 0 || note > 127) return -1;
    return int(note);
}

void Keyboard::send(int note, float noteValue) {
    if (!listener) return;
    // The update lives on the stack, so the listener may use it only during the call.
    CTagUpdate update(firstKeyTag + note, noteValue);
    listener->valueChanged(&update);
}

CMouseEventResult Keyboard::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    // A press is treated as a move onto the key: with lastNote at -1, the note under the pointer
    // is sent as pressed.
    return onMouseMoved(where, buttons);
}

CMouseEventResult Keyboard::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (!(buttons & kLButton)) return kMouseEventHandled;
    const int note = noteAt(where);
    // Dragging from 60 to 62 sends 60 off, then 62 on. Leaving the keys gives -1 and sends the
    // release alone, and staying on one key sends nothing.
    if (listener && note != lastNote) {
        // Every release comes before the next press.
        if (lastNote != -1) send(lastNote, 0.0f);
        if (note != -1) send(note, 1.0f);
    }
    lastNote = note;
    return kMouseEventHandled;
}

CMouseEventResult Keyboard::onMouseUp(CPoint&, const std::int32_t&) {
    if (lastNote != -1) {
        // Releases the note that was sent, wherever the pointer is now.
        send(lastNote, 0.0f);
        lastNote = -1;
    }
    return kMouseEventHandled;
}

// ---- nKeyboard -----------------------------------------------------------------------------

nKeyboard::nKeyboard(const CRect& size, CControlListener* listener, std::int32_t tag,
                     std::uint32_t hoverColour, std::uint32_t valueColour)
    : CControl(size, listener, tag),
      hoverColour(hoverColour),
      valueColour(valueColour),
      sizePending(true),
      pendingSize(size) {
    // -1 stands for no chosen note; draw highlights 0 to 127 only.
    value = -1.0f;
    applySize();
}

nKeyboard::~nKeyboard() = default;

void nKeyboard::applySize() {
    sizePending = false;
    CControl::setViewSize(pendingSize, true);
    // Negative sizes become 0, and draw then returns early if the image has no pixels.
    const int w = std::max(0, int(pendingSize.getWidth()));
    const int h = std::max(0, int(pendingSize.getHeight()));
    image = std::make_unique<CDIB>(w, h, true);
    spareImage = std::make_unique<CDIB>(w, h, true);
    // Notes 0 to 127 contain 75 white keys, as note 127 has the white index 74. A width of 750
    // gives white keys of 10 and black keys of about 4.4.
    whiteWidth = float(w) / 75.0f;
    blackWidth = float(w) * 0.75f / 128.0f;
    keyHeight = float(h);
    setDirty(true);
}

// The visible size and the key widths change together in applySize, so noteAt keeps matching the
// picture on screen until then.
void nKeyboard::setViewSize(const CRect& rect, bool) {
    pendingSize = rect;
    sizePending = true;
}

bool nKeyboard::checkUpdate(const CRect& update) const {
    // Until draw has applied the new size, the old rectangle says nothing about where the view
    // will be, so any update must reach draw.
    if (sizePending) return true;
    return update.left <= size.right && update.right >= size.left && update.top <= size.bottom &&
           update.bottom >= size.top;
}

void nKeyboard::fillKey(int note, std::uint32_t colour) {
    const int red = int((colour >> 16) & 0xFF), green = int((colour >> 8) & 0xFF),
              blue = int(colour & 0xFF);
    // For a black key x is its centre line, for a white key its left edge. Keys are painted as
    // vertical lines as thick as the key.
    const float x = float(whiteKeyIndex(note)) * whiteWidth;
    if (isBlackNote(note))
        drawThickLine(image.get(), x, 0, x, (keyHeight + 1) / 2, blackWidth, red, green, blue, 1);
    else
        drawThickLine(image.get(), x + whiteWidth / 2, 0, x + whiteWidth / 2, keyHeight, whiteWidth,
                      red, green, blue, 1);
}

void nKeyboard::draw(CDrawContext* context) {
    if (sizePending) applySize();
    if (!image || !image->hasPixels()) {
        setDirty(false);
        return;
    }
    image->fill(0xBBBBBBBBu);
    const int note = int(value);
    // Highlights go in before the black keys, which then cover the upper part of a highlighted
    // white key. The chosen note's colour wins when both notes are the same.
    if (hoverNote != -1 && hoverNote != note) fillKey(hoverNote, hoverColour);
    if (note >= 0 && note <= 127) fillKey(note, valueColour);
    const float half = (keyHeight + 1) / 2;
    int whites = 0;
    // whites counts the white keys up to and including i, so x is the right edge of the last one.
    // Note 127 needs no line, because its right edge is the image's border.
    for (int i = 0; i <= 126; ++i) {
        if (!isBlackNote(i)) ++whites;
        const float x = float(whites) * whiteWidth;
        if (isBlackNote(i)) {
            // A highlighted black key was already filled and must not be painted over.
            if (i != note && i != hoverNote)
                drawThickLine(image.get(), x, 0, x, half, blackWidth, 0, 0, 0, 1);
            drawThickLine(image.get(), x, half, x, keyHeight, 1, 0, 0, 0, 1);
        }
        const int semitone = i % 12;
        // E and B have no black key above them, so their right edge gets a full-height line.
        if (semitone == 4 || semitone == 11)
            drawThickLine(image.get(), x, 0, x, keyHeight, 1, 0, 0, 0, 1);
    }
    drawThickLine(image.get(), 0, 0.5f, float(image->getWidth()), 0.5f, 1, 0, 0, 0, 1);
    image->setDirty(true);
    if (context) image->draw(context, size);
    setDirty(false);
}

int nKeyboard::noteAt(const CPoint& where) const {
    // Points beyond the sides give the outermost notes instead of -1, so a drag past an edge stays
    // on 0 or 127.
    if (where.x < size.left) return 0;
    if (where.x > size.right) return 127;
    if (whiteWidth <= 0) return 0;
    const float dx = where.x - size.left;
    const int d = int(dx / whiteWidth);
    const int w = d % 7;
    const int octave = int(dx / (7 * whiteWidth));
    static constexpr int kBase[7] = {0, 2, 4, 5, 7, 9, 11};
    int offset = 0;
    // Only the upper half has black keys. With a width of 750, dx 358 lies on C (60) but within
    // 2.2 of the boundary at 360, so it gives 61; dx 362 lies on D (62) and is lowered to 61 too.
    if (where.y - size.top < (keyHeight + 1) / 2) {
        const bool blackAbove = w == 0 || w == 1 || w == 3 || w == 4 || w == 5;
        const bool blackBelow = w == 1 || w == 2 || w == 4 || w == 5 || w == 6;
        if (blackAbove && dx > float(d + 1) * whiteWidth - blackWidth / 2)
            offset = 1;
        else if (blackBelow && dx < float(d) * whiteWidth + blackWidth / 2)
            offset = -1;
    }
    // The last white key is G9 and the right edge lies beyond it: stay inside 0 ... 127.
    return std::clamp(octave * 12 + kBase[w] + offset, 0, 127);
}

CMouseEventResult nKeyboard::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    value = float(noteAt(where));
    pressed = true;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult nKeyboard::onMouseMoved(CPoint& where, const std::int32_t&) {
    // The buttons are ignored: the pressed flag decides whether a move also changes the value.
    return onMouseOver(where);
}

CMouseEventResult nKeyboard::onMouseOver(CPoint& where) {
    hoverNote = noteAt(where);
    if (pressed) value = float(hoverNote);
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult nKeyboard::onMouseUp(CPoint&, const std::int32_t&) {
    pressed = false;
    return kMouseEventHandled;
}

CMouseEventResult nKeyboard::onMouseExited(CPoint&, const std::int32_t&) {
    // Only the hover ends. The value and the pressed flag stay, so a drag that comes back carries
    // on.
    hoverNote = -1;
    setDirty(true);
    return kMouseEventHandled;
}

bool nKeyboard::isTypeOf(const char* name) const {
    return std::strcmp(name, "nKeyboard") == 0 || CControl::isTypeOf(name);
}

CView* nKeyboard::newCopy() const {
    // Uses pendingSize, so a resize that has not been drawn yet reaches the copy. The pressed
    // state is not carried over.
    auto* copy = new nKeyboard(pendingSize, listener, tag, hoverColour, valueColour);
    copy->value = value;
    copy->hoverNote = hoverNote;
    return copy;
}
