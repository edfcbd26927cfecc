/*
 * Implements a vertical fader drawn as a caliper with a pointer, a label and a number that travels
 * with it. The caliper's travel follows the meter curve, with positionOf and valueOf converting
 * between the parameter value and the position. The inherited value holds either of the two, and
 * valueIsPosition says which: setValue leaves a position there, while dragging and the wheel leave
 * the parameter value for the listener to read. Code that needs the position should therefore go
 * through currentPosition. placeCaliper turns a position into rectangles and moves the attached
 * number along.
 */
#include "widgets/CaliperSlider.h"

#include <algorithm>
#include <cmath>

#include "editor/EditorGlobals.h"
#include "editor/StaticTextLabelCache.h"
#include "editor/VGEditor.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CViewContainer.h"
#include "widgets/CTTText.h"
#include "widgets/DrawingServices.h"
#include "widgets/MeterCurve.h"
#include "widgets/TextFit.h"

namespace {

// This equals CVU's default curveExponent; with another value the caliper would no longer follow
// the curve of a meter at its default scale.
constexpr double kCurveExponent = 5.6;
constexpr float kCaliperWidth = 44.0f;
constexpr float kCaliperHeight = 13.0f;
constexpr float kMirrorShift = 22.0f;

// Only ASCII letters are raised, so the bytes of multi-byte characters stay intact. Null gives an
// empty label.
std::string upperLabel(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return cutOnCharacter(s.c_str(), CaliperSlider::kMaxLabelBytes);
}

}  // namespace

CaliperSlider::CaliperSlider(const CRect& size, CControlListener* listener, std::int32_t tag,
                             VGEditor* editor, TrueTypeFont* font, float minDb, float maxDb,
                             bool mirrored, const char* label, std::int32_t zoomTag)
    : nFader(size, listener, tag, nullptr, nullptr, kBottom | kVertical, false),
      mirrored(mirrored),
      maxDb(maxDb),
      minDb(minDb),
      font(font),
      zoomTag(zoomTag),
      valueText(std::make_unique<CTTText>(CRect(0, 0, 66, 20), listener, tag, editor, font, 1, 12,
                                          0x5785A6u, false, 1.0, 0.1, 0x2E6288u, 0.0f, 0, true)) {
    setHandleRange(size.getHeight() - 28.0f);
    if (label) {
        this->label = upperLabel(label);
    } else if (editor) {
        char name[64] = {};
        editor->getParameterName(tag, name, sizeof(name));
        this->label = upperLabel(name);
    }
    valueText->setHideMouse(false);
    valueText->setNumberSplit(false);
    value = 0.0f;
    lastValue = 0.0f;
    valueText->setValue(0.0f);
    value = positionOf(0.0f);
    valueIsPosition = true;
    placeCaliper(value);
    CRect area = getMouseableArea();
    area.bottom -= 20.0f;
    setMouseableArea(area);
}

CaliperSlider::~CaliperSlider() {
    if (labelBitmap) StaticTextLabelCache::instance().releaseLocked(labelBitmap);
    labelBitmap = nullptr;
}

// The parameter is linear in dB: with a range of -60 to 12, u = 0.5 is -24 dB, a gain of about
// 0.063. The curve counts from the top, hence the 1.0 minus.
float CaliperSlider::positionOf(float u) const {
    const double gain = std::pow(10.0, (double(maxDb - minDb) * u + minDb) * 0.05);
    return float(1.0 - meterGainToPosition(gain, 1.0, kCurveExponent, false));
}

// Undoes positionOf: -24 dB in a range of -60 to 12 gives 36 / 72 = 0.5. The result can lie
// outside 0 to 1, so both callers run bounceValue afterwards.
float CaliperSlider::valueOf(float q) const {
    // A parameter without a span, or a gain of 0 (minus infinity dB), reads as the bottom.
    if (!(maxDb != minDb)) return 0.0f;
    const double gain = meterPositionToGain(1.0 - double(q), 1.0, kCurveExponent, false);
    if (!(gain > 0.0)) return 0.0f;
    const double u = (20.0 * std::log10(gain) - minDb) / double(maxDb - minDb);
    return std::isfinite(u) ? float(u) : 0.0f;
}

float CaliperSlider::currentPosition() const {
    return valueIsPosition ? float(value) : positionOf(value);
}

// q is a position, 1 at the top. With size.top 10 and a range of 200, q = 0.25 puts the caliper's
// top at 160. The number is moved only while attached, so attached has to call this again.
void CaliperSlider::placeCaliper(float q) {
    const float shift = mirrored ? kMirrorShift : 0.0f;
    const float top = size.top + float(int((1.0f - q) * rangeHandle));
    caliperRect =
        CRect(size.left + shift, top, size.left + shift + kCaliperWidth, top + kCaliperHeight);
    if (valueText->isAttached()) {
        const CRect r(caliperRect.left, caliperRect.top + 16, caliperRect.right,
                      caliperRect.bottom + 23);
        valueText->setViewSize(r, false);
        valueText->setMouseableArea(r);
    }
    setDirty(true);
}

void CaliperSlider::setValue(float u) {
    value = u;
    lastValue = u;
    valueText->setValue(u);
    // The number field and lastValue take the parameter value before value turns into a position;
    // onWheel relies on lastValue being in parameter units.
    value = positionOf(u);
    valueIsPosition = true;
    placeCaliper(value);
}

void CaliperSlider::setDefaultValue(float v) {
    nFader::setDefaultValue(v);
    valueText->setDefaultValue(v);
}

void CaliperSlider::setMIDILearn(bool on) {
    midiLearn = on;
    valueText->setMIDILearn(on);
    setDirty(true);
}

void CaliperSlider::setLinked(bool on) {
    linked = on;
    valueText->setLinked(on);
    setDirty(true);
}

std::uint32_t CaliperSlider::labelColour() const {
    if (midiLearn) return 0x489660;
    if (linked) return 0x858132;
    return 0x5785A6;
}

void CaliperSlider::drawCaliper(CDrawContext* context) {
    // Mirroring counts the same offsets leftwards from the right edge. With size.left 100 the
    // plain pointer line ends at 166. The mirrored caliper starts at 122, so its right edge is 166
    // and its line ends at 100, within the same 66 columns.
    const float s = mirrored ? -1.0f : 1.0f;
    const float a = mirrored ? caliperRect.left + kCaliperWidth : caliperRect.left;
    const float t = caliperRect.top;
    context->setFrameColor(dragging ? CColor(141, 162, 178, 255) : CColor(28, 71, 102, 255));
    const float x0 = a + 0.5f * s, x1 = a + 43.5f * s;
    context->moveTo(CPoint(x0, t));
    context->lineTo(CPoint(x1, t));
    context->lineTo(CPoint(x1, t + 12));
    context->lineTo(CPoint(x0, t + 12));
    context->lineTo(CPoint(x0, t));
    const CColor pointer(80, 161, 221, 255);
    context->setFrameColor(pointer);
    context->setFillColor(pointer);
    const CPoint triangle[] = {CPoint(a + 46 * s, t + 3.5f), CPoint(a + 52 * s, t + 6),
                               CPoint(a + 46 * s, t + 8.5f)};
    context->drawPolygon(triangle, 3, kDrawFilled);
    context->moveTo(CPoint(a + 51 * s, t + 6));
    context->lineTo(CPoint(a + 66 * s, t + 6));
}

void CaliperSlider::draw(CDrawContext* context) {
    if (context) {
        drawCaliper(context);
        drawText(context, caliperRect, font, label.c_str(), 9.5f, kTextCentre, true,
                 0xFF000000u | labelColour(), &labelBitmap);
        if (valueText->isAttached()) valueText->draw(context);
    }
    setDirty(false);
}

CMouseEventResult CaliperSlider::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (buttons & kDoubleClick) return valueText->onMouseDown(where, buttons);
    if (auto* parent = dynamic_cast<CViewContainer*>(getParentView())) {
        // Views under the caliper (the strip it is drawn over) see the press as a plain click.
        for (int i = 0; i < parent->getNbViews(); ++i) {
            CView* other = parent->getView(i);
            // Passing the press to this slider itself would recurse without end.
            if (!other || other == this || other == valueText.get()) continue;
            if (other->hitTest(where, kLButton)) {
                CPoint p = where;
                other->onMouseDown(p, kLButton);
            }
        }
    }
    if (!valueIsPosition) {
        value = positionOf(value);
        valueIsPosition = true;
    }
    const bool defaultClick = (buttons & kLButton) && (buttons & defaultValueModifier.load());
    const CMouseEventResult result = nFader::onMouseDown(where, buttons);
    if (defaultClick) valueIsPosition = false;  // the kit value is the default value now
    return result;
}

CMouseEventResult CaliperSlider::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (!(buttons & kLButton) || keepCursorInFrame(where)) return kMouseEventHandled;
    const float position = currentPosition();
    const std::int32_t mode = modeOf(buttons);
    if (mode != dragMode) {
        // When the mode changes, the anchors are set so that the present cursor gives the present
        // position and the caliper does not jump. With position 0.5, a range of 200 and x = 30,
        // anchorX is -70 and (30 + 70) / 200 is 0.5 again.
        anchorY = where.y;
        anchorX = where.x - float(int(position * rangeHandle));
        fineAnchor = position;
    } else if (!(mode & 0x10)) {
        fineAnchor = position;
    }
    dragMode = mode;
    // Moving right or up raises the position: 10 right and 10 up on a range of 200 add 0.1.
    float q = rangeHandle > 0 ? ((where.x - anchorX) - (where.y - anchorY)) / rangeHandle : 0.0f;
    if (mode & 0x10) q = (q - fineAnchor) / zoomFactor + fineAnchor;
    q = std::clamp(q, 0.0f, 1.0f);
    const float old = value;
    value = valueOf(q);
    valueIsPosition = false;
    bounceValue();
    // The position is worked out again from the limited value, so the caliper stops at the
    // parameter's range even when the cursor goes on.
    placeCaliper(positionOf(value));
    if ((value != old || isDirty()) && listener) listener->valueChanged(this);
    return kMouseEventHandled;
}

bool CaliperSlider::onWheel(const CPoint& /*where*/, const float& distance,
                            const std::int32_t& buttons) {
    if (!getMouseEnabled()) return false;
    // The step is added to the position, not the parameter value, so equal turns ask for equal
    // travel along the curve.
    const float q0 = positionOf(lastValue);
    const float q = q0 + ((buttons & kShift) ? 0.1f : 1.0f) * distance * getWheelInc();
    const float old = valueIsPosition ? lastValue : float(value);
    value = valueOf(q);
    valueIsPosition = false;
    bounceValue();
    if (value != old && listener) {
        beginWheelEdit();
        listener->valueChanged(this);
        endWheelEdit();
    }
    return true;
}

bool CaliperSlider::attached(CView* parent) {
    if (!isAttached()) nFader::attached(parent);
    valueText->attached(parent);
    placeCaliper(currentPosition());
    return true;
}

bool CaliperSlider::removed(CView* parent) {
    // The number leaves first, while the slider is still attached to the same parent.
    if (valueText->isAttached()) valueText->removed(parent);
    return nFader::removed(parent);
}

void TintableCaliperSlider::setTinted(bool on) {
    tinted = on;
    setDirty(true);
}

std::uint32_t TintableCaliperSlider::labelColour() const {
    // MIDI learn takes precedence over the tint, and the linked state does not affect the colour
    // here.
    if (midiLearn) return 0x489660;
    if (tinted) return tintColour;
    return 0x5785A6;
}
