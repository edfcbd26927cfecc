// The editor's UI settings (modifier masks, wheel, hidden pointer, slider tooltips), its window
// state in the state document, zoom and the free resize.

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "core/GlobalPreferences.h"
#include "editor/OGLFrame.h"
#include "framework/QorEd.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/GuiTypes.h"

namespace {

// Window sizes go to the host in ERect's 16-bit fields.
constexpr float kMaxWindowPixels = 32767.0f;

bool isText(const GlobalPreferences* prefs, const char* name, const char* text) {
    return prefs && prefs->isText(name, text);
}

// Wheel steps per unit of a control's range: "Broad" 4, "Med" 1, any other text ("Fine") 0.1;
// without a text 1.
float wheelSensitivityOf(const GlobalPreferences* prefs) {
    const std::optional<std::string> text =
        prefs ? prefs->getString("MouseWheel Sensitivity") : std::nullopt;
    if (!text || text->empty()) return 1.0f;
    if (::strcasecmp(text->c_str(), "Broad") == 0) return 4.0f;
    if (::strcasecmp(text->c_str(), "Med") == 0) return 1.0f;
    return 0.1f;
}

// A number member of the state's "settings" object as an int when it is a finite number in
// [lo, hi] (its integer part); nothing otherwise, so a hostile state keeps the field.
std::optional<std::int32_t> intMember(const cJSON* object, const char* name, double lo, double hi) {
    const cJSON* item = jsonNumberMember(object, name);
    if (!item) return std::nullopt;
    const double d = item->valuedouble;
    if (!std::isfinite(d) || d < lo || d > hi) return std::nullopt;
    return static_cast<std::int32_t>(d);
}

}  // namespace

// ---- UI settings
// ---------------------------------------------------------------------------------

void QorEd::applyUiPreferences() {
    GlobalPreferences* prefs = preferences();

    // One preference value and one dirty bit per setting of the schema: the arrays exist from
    // the construction on and never move; the count follows the schema, which a product may load
    // after making its editor.
    countPreferences();

    // Pro Tools users expect Alt to reset and Control to drag finely.
    const bool proTools = isText(prefs, "ProTools Opt/Shift", "On");
    defaultValueModifier.store(proTools ? kAlt : kControl);
    fineModifier.store(proTools ? kControl : kShift);
    linkModifier.store(proTools ? kShift : kAlt);

    const float wheel = wheelSensitivityOf(prefs);
    if (wheelSensitivity.exchange(wheel) != wheel) wheelDirty.store(true);

    const bool hide = isText(prefs, "Hide Mouse", "On");
    if (hideMouse.exchange(hide) != hide) hideMouseDirty.store(true);

    sliderTooltipsOn.store(isText(prefs, "Slider Tooltips", "On"));
}

// ---- Window state in the state document ------------------------------------------------------

void QorEd::writeUiState(cJSON* root) {
    if (!root) return;
    cJSON* settings = cJSON_CreateObject();
    if (!settings) return;
    cJSON_AddNumberToObject(settings, "uimode", appliedUiMode.load());
    cJSON_AddNumberToObject(settings, "zoomState", zoomState.load());
    cJSON_AddNumberToObject(settings, "freeWidth", freeWidth.load());
    cJSON_AddNumberToObject(settings, "freeHeight", freeHeight.load());
    cJSON_AddItemToObject(root, "settings", settings);
}

void QorEd::readUiState(const cJSON* root) {
    const cJSON* settings = jsonMember(root, "settings");
    if (!cJSON_IsObject(settings)) return;
    constexpr double kIntMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kIntMax = std::numeric_limits<std::int32_t>::max();
    if (auto v = intMember(settings, "uimode", kIntMin, kIntMax)) uiMode.store(*v);
    if (auto v = intMember(settings, "zoomState", kIntMin, kIntMax)) zoomState.store(*v);
    // Presets and undo snapshots carry the window size too, but only a host restore applies it.
    if (!applyingState.load()) {
        if (auto v = intMember(settings, "freeWidth", 1, kMaxWindowPixels)) freeWidth.store(*v);
        if (auto v = intMember(settings, "freeHeight", 1, kMaxWindowPixels)) freeHeight.store(*v);
        userZoom.store(fitZoom(static_cast<float>(freeWidth.load()) / designWidth));
    }
    layoutDirty.store(true);
}

// ---- Zoom ------------------------------------------------------------------------------------

float QorEd::fitZoom(float zoom) const {
    const float largest = kMaxWindowPixels / std::max(designWidth, designHeight + helpBarHeight);
    if (!(zoom <= largest)) return largest;  // NaN as well
    return zoom;
}

float QorEd::clampZoom() {
    const CRect monitor = getMonitorRect(frame);
    const int width = static_cast<int>(monitor.width());
    const int height = static_cast<int>(monitor.height());
    if (width == 0 || height == 0) return std::max(userZoom.load(), 1.0f);
    // The window keeps 100 pixels of the monitor free each way; the help bar is not counted.
    const float limit = std::min(static_cast<float>(width - 100) / designWidth,
                                 static_cast<float>(height - 100) / designHeight);
    float zoom = userZoom.load();
    if (zoom > limit) zoom = limit;
    if (zoom < 1.0f) zoom = 1.0f;
    userZoom.store(zoom);
    return zoom;
}

CRect QorEd::getMonitorRect(CFrame* frame) {
    if (!frame || !frame->getWindow() || !frame->getConnection()) return CRect();
    const CRect monitor = frame->getMonitorRect();
    return CRect(0, 0, monitor.width(), monitor.height());
}

// The GDI frame has no scale of its own: the host's content scale changes nothing, and the
// window is sized at scale 1. Only the OpenGL frame takes either: the content scale (the
// render view's base scale included) becomes the scale the frame draws and reads input with,
// and the next idle resizes frame and host window by it.
void QorEd::setZoom(float factor) {
    auto* gl = dynamic_cast<OGLFrame*>(frame);
    if (!gl || !(factor > 0.0f) || !std::isfinite(factor)) return;
    const float scale = factor * gl->getContentScale();
    if (OGLRender* view = gl->getRenderView()) view->contentScale.store(scale);
    gl->setFrameContentScale(scale);
    sizeDirty.store(true);
}

float QorEd::getZoom() {
    const auto* gl = dynamic_cast<const OGLFrame*>(frame);
    if (!gl) return 1.0f;
    return gl->getFrameContentScale() / gl->getContentScale();
}

void QorEd::freeResize() {
    if (!frame) return;
    // The grip's own value means nothing: the window's new width is where the pointer is.
    CPoint where;
    frame->getCurrentMouseLocation(where);
    // The OpenGL frame reports layout units of its zoomed drawing: back to the zoomed size.
    auto* gl = dynamic_cast<OGLFrame*>(frame);
    if (gl) {
        const float base = gl->getContentScale();
        const float scale = gl->getFrameScale() * base * base;
        where.x *= scale;
        where.y *= scale;
    }
    const float x = std::clamp(where.x, -kMaxWindowPixels, kMaxWindowPixels);
    freeWidth.store(static_cast<std::int32_t>(x));
    userZoom.store(fitZoom(static_cast<float>(freeWidth.load()) / designWidth));
    // Without a monitor size clampZoom leaves the zoom as it is; the window still never gets
    // smaller than the layout.
    const float zoom = clampZoom();
    userZoom.store(zoom);
    if (gl) gl->setZoom(zoom / gl->getContentScale());

    const int width = static_cast<int>(designWidth);
    const int height = static_cast<int>(designHeight + (helpBarShown ? helpBarHeight : 0.0f));
    const int newWidth = static_cast<int>(zoom * static_cast<float>(width));
    freeWidth.store(newWidth);
    rect.right = static_cast<VstInt16>(newWidth);
    rect.bottom = static_cast<VstInt16>(static_cast<int>(zoom * static_cast<float>(height)));
    sizeDirty.store(true);
}
