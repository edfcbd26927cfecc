/*
 * Draws a fader as two cached images, one with the lit lines and one with the dark ones, and shows
 * the value by choosing how much of each to paint. A new size is only stored when it is set; the
 * next draw takes it first, drops both images and then resets the handle range. The base class
 * rebuilds its images when a state setter has marked them stale, while the derived class compares
 * image size, colour and bipolar form on each draw. The base class splits the view between the two
 * images; the derived one paints the whole track and lays the lit part over it.
 */
#include "widgets/LineFader.h"

#include <algorithm>
#include <cmath>

#include "editor/CDIB.h"
#include "editor/CGLContext.h"
#include "editor/EditorGlobals.h"

namespace {

constexpr std::uint32_t kTrackLine = 0x4A4A4A;  // (74, 74, 74)

int red(std::uint32_t rgb) {
    return int((rgb >> 16) & 0xFF);
}
int green(std::uint32_t rgb) {
    return int((rgb >> 8) & 0xFF);
}
int blue(std::uint32_t rgb) {
    return int(rgb & 0xFF);
}

// A bar across the fader at `at` along the axis (pixels from the face's top or left edge),
// from `from` to `to` across it.
void bar(CDIB* face, bool vertical, float at, float from, float to, float thickness,
         std::uint32_t rgb) {
    if (vertical)
        cdibDrawHLineAA(face, from, to, at, thickness, red(rgb), green(rgb), blue(rgb), 1.0f);
    else
        cdibDrawVLineAA(face, at, from, to, thickness, red(rgb), green(rgb), blue(rgb), 1.0f);
}

// Where marker m sits along an axis n pixels long: from the left, or from the bottom on a
// vertical fader (where the value m lights).
float markerAt(float m, float n, bool vertical) {
    // With n = 100, a marker at 0.25 lands at 25 on a horizontal fader and at 75 from the top on a
    // vertical one.
    return vertical ? n * (1.0f - m) : n * m;
}

// The first marker not yet drawn whose position lies in [a, a + pitch), or -1.
int markerIn(const std::vector<float>& markers, std::vector<bool>& drawn, float a, float pitch,
             float n, bool vertical) {
    // Slots are visited in rising order and can overlap when the pitch is fractional; the drawn
    // flag keeps a marker from appearing in two of them. Two markers in the same slot give one
    // line: the first in the list takes it.
    for (std::size_t i = 0; i < markers.size(); ++i) {
        if (drawn[i]) continue;
        const float at = markerAt(markers[i], n, vertical);
        if (at >= a && at < a + pitch) {
            drawn[i] = true;
            return int(i);
        }
    }
    return -1;
}

}  // namespace

LineFader::LineFader(const CRect& size, CControlListener* listener, std::int32_t tag,
                     const char* markers, std::int32_t style)
    : nFader(size, listener, tag, markers, nullptr, style, false), pendingRect(size) {}

// Defined here because the unique_ptr members need the complete CDIB type to delete it, and the
// header only declares the class.
LineFader::~LineFader() = default;

std::uint32_t LineFader::stateColour() const {
    // The order is the precedence: a disabled fader that is also linked or in MIDI learn shows
    // grey.
    if (disabled) return 0x808080;
    if (midiLearn) return 0x609648;
    if (linked) return 0x858132;
    return lineColour & 0xFFFFFF;
}

void LineFader::paint(CDIB* face, CDrawContext* context, const CRect& rect, const CPoint& offset) {
    // The draw methods rely on this test: at value 0 or 1 one of the two parts has no width or
    // height and is dropped here.
    if (!face || rect.getWidth() <= 0 || rect.getHeight() <= 0) return;
    const BitmapDrawHook hook = bitmapDrawHook.load();
    // The hook's result decides: false means it did not take the face, so the face draws itself.
    if (!hook || !hook(face, context, rect, offset)) face->draw(context, rect, offset);
}

void LineFader::rebuildFaces() {
    const int w = int(size.getWidth());
    const int h = int(size.getHeight());
    // An existing face is reused whatever its size, so a size change has to drop both faces first,
    // as takePendingSize does.
    if (!trackFace) trackFace = std::make_unique<CDIB>(w, h, true);
    if (!valueFace) valueFace = std::make_unique<CDIB>(w, h, true);
    trackFace->fill(backgroundFillValue.load());
    valueFace->fill(backgroundFillValue.load());
    const bool v = vertical();
    const float n = float(v ? h : w);
    const float b = float(v ? w : h);
    const std::uint32_t colour = stateColour();
    std::vector<bool> drawn(drawnMarkers.size(), false);
    // One line per two pixels, centred on a pixel by the added 0.5; the slot is also two wide, so
    // consecutive slots leave no gap for a marker to fall through.
    for (int j = 0; float(j) <= n; j += 2) {
        if (markerIn(drawnMarkers, drawn, float(j), 2.0f, n, v) >= 0) {
            bar(trackFace.get(), v, float(j) + 0.5f, -1.0f, b + 1.0f, 3.0f, markerColour);
            bar(valueFace.get(), v, float(j) + 0.5f, -1.0f, b + 1.0f, 3.0f, markerColour);
        } else {
            bar(valueFace.get(), v, float(j) + 0.5f, 0.0f, b, 1.0f, colour);
            bar(trackFace.get(), v, float(j) + 0.5f, 0.0f, b, 1.0f, kTrackLine);
        }
    }
    trackFace->setDirty(true);
    valueFace->setDirty(true);
    setFreeClick(false);
    facesStale = false;
}

void LineFader::takePendingSize() {
    // The base class method is named explicitly because this class's own setViewSize would only
    // store the rectangle again and leave size unchanged.
    CControl::setViewSize(pendingRect, false);
    setMouseableArea(pendingRect);
    setDirty(true);
    trackFace.reset();
    valueFace.reset();
}

// Does at once what draw does for a pending size. Clearing the flag keeps the next draw from
// taking the size again, which would reset a range scaled in the meantime.
void LineFader::applyPendingSize(const CRect& rect) {
    pendingRect = rect;
    sizePending = false;
    takePendingSize();
    rebuildFaces();
    setHandleRange(axisLength());
}

float LineFader::scaleRange(float factor) {
    // Calls compound: a range of 200 scaled twice by 0.5 ends at 50. The next size change sets the
    // range afresh and discards the factor.
    setHandleRange(getHandleRange() * factor);
    return getHandleRange();
}

void LineFader::draw(CDrawContext* context) {
    // The size is taken before the empty check below, so a fader that had no area can gain one
    // here.
    if (sizePending) {
        takePendingSize();
        rebuildFaces();
        setHandleRange(axisLength());
        sizePending = false;
    }
    if (size.getWidth() <= 0 || size.getHeight() <= 0 || !context) {
        setDirty(false);
        return;
    }
    if (facesStale || !trackFace || !valueFace) rebuildFaces();
    const float v = lastValue;
    if (vertical()) {
        // The lit length is cut to whole pixels and both parts use the same edge, so they neither
        // overlap nor leave a gap. With a height of 101 and a value of 0.5, l is 50: the value
        // face fills the bottom 50 starting at its row 51, the track face the top 51.
        const float l = float(int(size.getHeight() * v));
        paint(valueFace.get(), context, CRect(size.left, size.bottom - l, size.right, size.bottom),
              CPoint(0, size.getHeight() - l));
        paint(trackFace.get(), context, CRect(size.left, size.top, size.right, size.bottom - l),
              CPoint(0, 0));
    } else {
        const float m = float(int(size.getWidth() * v));
        paint(valueFace.get(), context, CRect(size.left, size.top, size.left + m, size.bottom),
              CPoint(0, 0));
        paint(trackFace.get(), context, CRect(size.left + m, size.top, size.right, size.bottom),
              CPoint(m, 0));
    }
    setDirty(false);
}

bool LineFader::checkUpdate(const CRect& update) const {
    // A pending size is taken in draw, so any update has to count as a hit until then; the base
    // test alone knows nothing of the new rectangle.
    return sizePending || nFader::checkUpdate(update);
}

CMouseEventResult LineFader::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    // The press is consumed without asking for moves or the release, so no drag starts.
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return nFader::onMouseDown(where, buttons);
}

bool LineFader::onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) {
    if (disabled) return false;
    return nFader::onWheel(where, distance, buttons);
}

void LineFader::setViewSize(const CRect& rect, bool /*invalidate*/) {
    // Only the latest rectangle is kept, so several calls before a draw cost one rebuild. size
    // keeps its old value until then.
    pendingRect = rect;
    sizePending = true;
}

void LineFader::setDisabled(bool on) {
    if (on != disabled) facesStale = true;
    disabled = on;
    setDirty(true);
}

void LineFader::setMIDILearn(bool on) {
    midiLearn = on;
    facesStale = true;
    setDirty(true);
}

void LineFader::setLinked(bool on) {
    linked = on;
    facesStale = true;
    setDirty(true);
}

// ---- SLineFader ----------------------------------------------------------------------------

SLineFader::SLineFader(const CRect& size, CControlListener* listener, std::int32_t tag,
                       const char* markers, std::uint32_t backColour, std::int32_t style,
                       bool bipolar, std::uint32_t lineColour)
    : LineFader(size, listener, tag, markers, style),
      backColour(backColour),
      bipolarDrawn(bipolar),
      bipolar(bipolar),
      savedDefault(getDefaultValue()) {
    this->lineColour = lineColour & 0xFFFFFF;
    markerColour = 0x4A210C;
}

void SLineFader::setBipolar() {
    // Without this return a second call would overwrite the saved default with 0.5.
    if (bipolar) return;
    bipolar = true;
    savedDefault = getDefaultValue();
    setDefaultValue(0.5f);
    setDirty(true);
}

void SLineFader::setMarkers(const char* text) {
    parseMarkers(text, drawnMarkers);
    setDirty(true);
}

void SLineFader::buildFaces(int width, int height, float pixelScale, float texelsPerPoint,
                            std::uint32_t colour) {
    bipolarDrawn = bipolar;
    // Packed with blue high and red low, so 0x4E9ACC becomes 0xCC9A4E. draw packs its key the same
    // way, and the two must stay alike or the faces would be rebuilt on each draw.
    faceKey = std::uint32_t(blue(colour)) << 16 | std::uint32_t(green(colour)) << 8 |
              std::uint32_t(red(colour));
    trackFace = std::make_unique<CDIB>(width, height, true);
    valueFace = std::make_unique<CDIB>(width, height, true);
    for (CDIB* face : {trackFace.get(), valueFace.get()}) {
        // Texels per point, so whoever paints the face maps it one texel to one device pixel.
        face->setScale(texelsPerPoint);
        face->setSnapToPixels(1);
        face->setSnapOutward(1);
    }
    // Nothing is filled between the lit lines, since this face is laid over the track face, which
    // carries the background colour.
    valueFace->fill(0);
    trackFace->fill(backColour);

    // One line per two points: thickness one point in device pixels.
    const float w = pixelScale;
    const bool v = vertical();
    const float n = float(v ? height : width);
    const float b = float(v ? width : height);
    const float centre = n * 0.5f;
    bool centreDrawn = false;
    std::vector<bool> drawn(drawnMarkers.size(), false);
    // A pitch below one pixel still advances by one.
    auto next = [&](float a) { return std::max(a + 1.0f, float(int(a + 2.0f * w))); };
    for (float a = 0.0f; a < n; a = next(a)) {
        if (markerIn(drawnMarkers, drawn, a, 2.0f * w, n, v) >= 0) {
            bar(trackFace.get(), v, a + 0.5f, -1.0f, b + 1.0f, 3.0f, markerColour);
            bar(valueFace.get(), v, a + 0.5f, -1.0f, b + 1.0f, 3.0f, markerColour);
            continue;
        }
        bar(valueFace.get(), v, a + w / 2.0f, 0.0f, b, w, colour);
        // The first plain line at or past the middle is lit on the track, so the centre shows
        // whatever the value. With n = 100 and w = 1 that is the line at 50; if a marker takes
        // that slot, the line at 52 gets it instead.
        const bool isCentre = bipolar && !centreDrawn && a >= centre;
        if (isCentre) centreDrawn = true;
        bar(trackFace.get(), v, a + w / 2.0f, 0.0f, b, w, isCentre ? colour : kTrackLine);
    }
    trackFace->setDirty(true);
    valueFace->setDirty(true);
    facesStale = false;
}

void SLineFader::draw(CDrawContext* context) {
    // The range follows a size change only, so a range scaled by the fader's owner stays.
    if (sizePending) {
        takePendingSize();
        sizePending = false;
        setHandleRange(axisLength());
    }
    if (size.getWidth() <= 0 || size.getHeight() <= 0 || !context) {
        setDirty(false);
        return;
    }
    const std::uint32_t colour = stateColour();
    float p = 1.0f, z = 1.0f;
    if (auto* gl = dynamic_cast<CGLContext*>(context)) {
        p = gl->getPixelScale();
        z = gl->getDrawScale();
    }
    // Rounded up so the face covers the whole view: 101 points at z = 1.25 and p = 1 give 126.25,
    // so 127 texels.
    const int W = int(std::ceil(size.getWidth() * z * p));
    const int H = int(std::ceil(size.getHeight() * z * p));
    const std::uint32_t key = std::uint32_t(blue(colour)) << 16 |
                              std::uint32_t(green(colour)) << 8 | std::uint32_t(red(colour));
    // These comparisons stand in for the stale flag: a zoom or size change shows in W and H, a
    // state change in the key.
    if (!trackFace || !valueFace || trackFace->getWidth() != W || trackFace->getHeight() != H ||
        valueFace->getWidth() != W || valueFace->getHeight() != H || key != faceKey ||
        bipolar != bipolarDrawn)
        buildFaces(W, H, p, z * p, colour);

    paint(trackFace.get(), context, size, CPoint(0, 0));

    // The lit part; its moving edge is snapped to the two-point line pitch so the value face
    // lines up with the track face's lines.
    const float v = lastValue;
    const float d = getDefaultValue();
    const float D = 2.0f;
    // The pitch is two points before zoom, so 2 / z in view units. At z = 1.5 an edge 10 from the
    // origin moves back to 9.33, the start of the line it would have cut.
    auto snap = [&](float edge, float origin) {
        return std::floor((edge - origin) * z / D) * D / z + origin;
    };
    // The value's and the middle's edges on whole device pixels, the ones OpenGL's fill rule
    // picks, so the kit's bitmap drawing (which rounds down) ends the lit part on the same pixel.
    const auto column = [z](float x) { return std::ceil(x * z - 0.5f) / z; };
    // Exact halves go opposite ways on the two axes: at z = 1 an edge at 10.5 becomes 10 as a
    // column and 11 as a row.
    const auto row = [z](float y) { return std::floor(y * z + 0.5f) / z; };
    CRect lit;
    bool any = true;
    if (!vertical()) {
        const float at = column(size.left + v * size.getWidth());
        const float mid = column(size.left + size.getWidth() / 2.0f);
        // A bipolar fader compares the value with the default to pick the side but measures from
        // the middle of the view. At exactly the default nothing is lit except the track's centre
        // line.
        if (!bipolar)
            lit = CRect(size.left, size.top, at, size.bottom);
        else if (v < d)
            lit = CRect(at, size.top, mid, size.bottom);
        else if (v > d)
            lit = CRect(mid, size.top, at, size.bottom);
        else
            any = false;
        // Only the left edge is snapped, here and the top edge below. In the bipolar form that is
        // the value's edge on one side of the default and the middle on the other; a left edge on
        // the origin does not move.
        lit.left = snap(lit.left, size.left);
    } else {
        const float at = row(size.bottom - v * size.getHeight());
        const float mid = row(size.top + size.getHeight() / 2.0f);
        if (!bipolar)
            lit = CRect(size.left, at, size.right, size.bottom);
        else if (v < d)
            lit = CRect(size.left, mid, size.right, at);
        else if (v > d)
            lit = CRect(size.left, at, size.right, mid);
        else
            any = false;
        lit.top = snap(lit.top, size.top);
    }
    // The value face is laid over the view as the track face is, so its markers stay in place.
    if (any) paint(valueFace.get(), context, lit, CPoint(lit.left - size.left, lit.top - size.top));
    setDirty(false);
}
