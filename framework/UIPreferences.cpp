/*
 * Shows a JSON document of settings as a scrolling list and edits it in place. layoutRows flattens
 * the document into rows and categories with their content positions; draw and the mouse methods
 * share those lists, the same scroll offset and the same row kinds. Presses change a value
 * directly, start a drag, or open an embedded menu, text edit or colour overlay, whose answers
 * return through valueChanged. Those answers find their target by an index kept in editRow,
 * colourRow or the menu's tag, so a new layout changes what an index means.
 */
#include "framework/UIPreferences.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/PlugBaseJSON.h"
#include "editor/EditorGlobals.h"
#include "framework/UiPrefsStore.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/CTextEdit.h"
#include "kit/gui/CViewContainer.h"
#include "widgets/DrawingServices.h"
#include "widgets/nColourPicker.h"
#include "widgets/nColourText.h"

namespace {

constexpr float kTextSize = 10.0f;
constexpr float kCategoryTextSize = 12.0f;
constexpr std::uint32_t kCategoryTextColour = 0x00E0E0E0u;  // 0xAARRGGBB, alpha 0 opaque
constexpr std::uint32_t kLabelColour = 0x005785A6u;         // (87, 133, 166)
constexpr std::uint32_t kChosenTextColour = 0x005D1A21u;    // (93, 26, 33)
constexpr std::uint32_t kBlackText = 0x00000000u;
constexpr CColor kBoxGrey{64, 64, 64};
constexpr CColor kTrackFrame{58, 58, 58};
constexpr CColor kThumb{87, 133, 166};

constexpr int kPickerWidth = 280;
constexpr int kPickerHeight = 180;
constexpr int kFieldLeft = 220;  // the field's place inside the picker
constexpr int kFieldTop = 138;
constexpr int kFieldWidth = 59;
constexpr int kFieldHeight = 20;

const CRect kCollapsed(0, 0, 0, 0);

// A number member of the setting, or fallback.
double numberOf(const cJSON* object, const char* name, double fallback) {
    // A missing member yields null, which cJSON_IsNumber rejects, so absent, non-numeric and
    // infinite or NaN values all give the fallback. cJSON_GetObjectItem compares names without
    // regard to case.
    const cJSON* item = cJSON_GetObjectItem(object, name);
    return cJSON_IsNumber(item) && std::isfinite(item->valuedouble) ? item->valuedouble : fallback;
}

// Sets a number member, replacing a member of another type and adding one that is missing.
void setNumber(cJSON* object, const char* name, double value) {
    // Only the member is changed or swapped. The setting's own node stays where it is, so the
    // pointers held in rows remain valid.
    cJSON* item = cJSON_GetObjectItem(object, name);
    if (cJSON_IsNumber(item))
        cJSON_SetNumberValue(item, value);
    else if (item)
        cJSON_ReplaceItemInObject(object, name, cJSON_CreateNumber(value));
    else
        cJSON_AddNumberToObject(object, name, value);
}

// Presence alone counts, whatever the value: a setting with "hidden" set to false is hidden too.
bool has(const cJSON* object, const char* name) {
    return cJSON_GetObjectItem(object, name) != nullptr;
}

// The labels of a choice ("values"), or null when the setting is none.
const cJSON* choiceLabels(const cJSON* setting) {
    const cJSON* values = cJSON_GetObjectItem(setting, "values");
    return cJSON_IsArray(values) ? values : nullptr;
}

const char* labelAt(const cJSON* labels, int index) {
    // An index outside the array, negative ones included, yields null and so an empty label. The
    // text returned belongs to the document.
    const cJSON* item = cJSON_GetArrayItem(labels, index);
    return cJSON_IsString(item) ? item->valuestring : "";
}

// The kinds are tested in a fixed order, choice, then unit, then colour, so a setting is at most
// one of them. One that is none gets just its label drawn.
bool isNumeric(const cJSON* setting) {
    return !choiceLabels(setting) && has(setting, "unit");
}

bool isColour(const cJSON* setting) {
    return !choiceLabels(setting) && !has(setting, "unit") && has(setting, "colour");
}

// The packed colour value of a colour setting (only the 24 colour bits).
std::int32_t colourOf(const cJSON* setting) {
    const double v = numberOf(setting, "value", 0);
    // The bounds come before the cast because converting a double outside the integer's range is
    // undefined: -5 gives 0 and 0x1000000 gives 0xFFFFFF.
    if (v <= 0 || v > double(0xFFFFFF)) return v > 0 ? 0xFFFFFF : 0;
    return std::int32_t(v) & 0xFFFFFF;
}

// The setting's range, lower bound first.
void rangeOf(const cJSON* setting, double& low, double& high) {
    low = numberOf(setting, "min", 0);
    high = numberOf(setting, "max", 0);
    // std::clamp, which the callers feed with these bounds, needs low <= high. A setting with
    // neither bound gets 0 to 0, so an edit stores 0.
    if (high < low) std::swap(low, high);
}

// A typed number: the whole text (spaces around it aside) must read as a finite number.
bool parseNumber(const char* text, double& out) {
    if (!text) return false;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // strtod read nothing here, as with an empty text. Below, "12 px" fails on the leftover
    // letters and "1e999" on being infinite; out is written only on success.
    if (end == text) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

// ---- backdrop -----------------------------------------------------------------------------------

UIPrefsBackdrop::UIPrefsBackdrop(const CRect& size, CControlListener* listener)
    : CControl(size, listener, 0) {
    setTransparency(true);
}

// A press on the backdrop is one that missed the picker; the panel's valueChanged answers it by
// closing the overlay.
CMouseEventResult UIPrefsBackdrop::onMouseDown(CPoint&, const std::int32_t&) {
    if (listener) listener->valueChanged(this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// ---- construction -------------------------------------------------------------------------------

UIPreferences::UIPreferences(const CRect& size, CControlListener* listener, std::int32_t tag,
                             const TrueTypeFont* font, PlugBaseJSON& owner, CBitmap* background)
    : nControl(size, listener, tag),
      valuesMenu(std::make_unique<COptionMenu>(kCollapsed, this, tag)),
      loadSaveMenu(std::make_unique<COptionMenu>(kCollapsed, this, tag)),
      categoryMenu(std::make_unique<COptionMenu>(kCollapsed, this, tag)),
      valueEdit(std::make_unique<CTextEdit>(kCollapsed, this, tag, "")),
      font(font),
      owner(owner) {
    if (background) setBackground(background);
    // The control's value is the scroll position, 0 at the top and 1 at the bottom; the settings'
    // values live in the document.
    setMin(0.0f);
    setMax(1.0f);
    setValue(0.0f);
    // The order of these entries is the numbering of the cases in onCategoryMenu.
    categoryMenu->addEntry("Copy settings");
    categoryMenu->addEntry("Paste settings");
    categoryMenu->addEntry("Apply to all categories");
    makeColourOverlay();
}

// Builds the three overlay views collapsed. They belong to this object until attached hands them
// to the parent, which overlayInParent records; attached calls this again after removed has
// dropped them.
void UIPreferences::makeColourOverlay() {
    colourBackdrop = new UIPrefsBackdrop(kCollapsed, this);
    colourPicker = new nColourPicker(kCollapsed, this, getTag(), 0);
    colourField =
        new nColourText(kCollapsed, this, getTag(), nullptr, const_cast<TrueTypeFont*>(font), 1, 12,
                        0x00E0E0E0u, false, 1.0, 1.0, 0x00E0E0E0u, 0.0f, 0, false);
    // The field's value is a packed colour held in a float, which represents whole numbers up to
    // 2^24 exactly, so 0xFFFFFF fits without loss.
    colourField->setMax(float(0xFFFFFF));
    overlayInParent = false;
}

UIPreferences::~UIPreferences() {
    if (valueEdit->isAttached()) valueEdit->removed(getParentView());
    for (COptionMenu* menu : {valuesMenu.get(), loadSaveMenu.get(), categoryMenu.get()})
        if (menu->isAttached()) menu->removed(getParentView());
    // Never given to a parent: still ours.
    if (!overlayInParent) {
        delete colourBackdrop;
        delete colourPicker;
        delete colourField;
    }
}

bool UIPreferences::attached(CView* parent) {
    if (isAttached()) return false;
    const bool result = nControl::attached(parent);
    // The menus and the text edit pop up from the parent without being its children.
    for (CView* view :
         {static_cast<CView*>(valuesMenu.get()), static_cast<CView*>(loadSaveMenu.get()),
          static_cast<CView*>(categoryMenu.get()), static_cast<CView*>(valueEdit.get())}) {
        // Not being children, these views are given their frame and their attach call here;
        // removed and the destructor undo the attachment.
        view->setParentFrame(getFrame());
        view->attached(parent);
    }
    if (!colourPicker) makeColourOverlay();
    if (!overlayInParent && parent && parent->isContainer()) {
        auto* container = static_cast<CViewContainer*>(parent);
        // From here the parent owns the overlay views and the destructor leaves them alone. They
        // go in from back to front: backdrop, picker, then the field that lies over the picker.
        overlayInParent = true;
        container->addView(colourBackdrop);
        container->addView(colourPicker);
        container->addView(colourField);
    }
    return result;
}

bool UIPreferences::removed(CView* parent) {
    CFrame* frame = getFrame();
    // Focus is given up before the text edit is detached, so the frame is not left with a focus
    // view that has gone.
    if (frame && frame->getFocusView() == valueEdit.get()) frame->setFocusView(nullptr);
    if (valueEdit->isAttached()) valueEdit->removed(parent);
    for (COptionMenu* menu : {valuesMenu.get(), loadSaveMenu.get(), categoryMenu.get()})
        if (menu->isAttached()) menu->removed(parent);
    if (overlayInParent && parent && parent->isContainer()) {
        // The parent may have removed (and deleted) them already as it empties itself: only
        // views it still holds are taken out.
        auto* container = static_cast<CViewContainer*>(parent);
        for (CView* view : {static_cast<CView*>(colourField), static_cast<CView*>(colourPicker),
                            static_cast<CView*>(colourBackdrop)})
            if (container->isChild(view)) container->removeView(view, true);
        // Either way the views are gone, so the pointers are cleared; attached sees the null
        // picker and builds a new set.
        colourBackdrop = nullptr;
        colourPicker = nullptr;
        colourField = nullptr;
        overlayInParent = false;
        colourRow = -1;
    }
    return nControl::removed(parent);
}

bool UIPreferences::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "UIPreferences") == 0) || nControl::isTypeOf(name);
}

CView* UIPreferences::newCopy() const {
    return nullptr;
}

// ---- document and layout ------------------------------------------------------------------------

void UIPreferences::setDocument(cJSON* newDocument) {
    // The same pointer again does nothing, so the recorded defaults survive, and a document
    // altered in place is not laid out anew by this call.
    if (newDocument == document) return;
    document = newDocument;
    copiedCategory = nullptr;
    dragRow = -1;
    editRow = -1;
    closeColourOverlay();
    // Records each setting's present value as its "default", overwriting one the document brought;
    // a press with a reset modifier returns to it. Hidden settings and categories not shown are
    // included. A value that is no number records 0.
    for (cJSON* category = document ? document->child : nullptr; category;
         category = category->next) {
        if (!cJSON_IsObject(category)) continue;
        for (cJSON* setting = category->child; setting; setting = setting->next)
            if (cJSON_IsObject(setting))
                setNumber(setting, "default", numberOf(setting, "value", 0));
    }
    layoutRows();
}

void UIPreferences::setShowAllCategories(bool all) {
    showOnlyMiscAndMeters = !all;
    layoutRows();
}

void UIPreferences::layoutRows() {
    rows.clear();
    rowY.clear();
    categories.clear();
    categoryY.clear();
    std::int32_t y = 0;
    for (cJSON* category = document ? document->child : nullptr; category;
         category = category->next) {
        if (!cJSON_IsObject(category) || !category->string) continue;
        if (showOnlyMiscAndMeters && std::strcmp(category->string, "Misc") != 0 &&
            std::strcmp(category->string, "Meters") != 0)
            continue;
        categories.push_back(category);
        // The heading's anchor is 12 below the top of its band; hit tests subtract the 12 again.
        // Each list of pointers runs parallel to its list of positions.
        categoryY.push_back(y + 12);
        y += kCategoryHeight;
        for (cJSON* setting = category->child; setting; setting = setting->next) {
            if (!cJSON_IsObject(setting) || has(setting, "hidden")) continue;
            rows.push_back(setting);
            rowY.push_back(y);
            y += kRowHeight;
        }
        y += kCategoryGap;
    }
    contentHeight = y;
    invalid();
}

// ---- scrolling ----------------------------------------------------------------------------------

float UIPreferences::scrollOffset() const {
    // With 1000 of content in a panel 400 high, value 0.5 gives (1000 - 400) * 0.5 = 300, and
    // value 1 brings the last 400 into view.
    const float h = size.getHeight();
    if (float(contentHeight) <= h) return 0.0f;
    return (float(contentHeight) - h) * getValue();
}

float UIPreferences::trackHeight() const {
    return std::trunc(size.bottom - 4 - (size.top + 4));
}

float UIPreferences::visibleRatio() const {
    if (contentHeight <= 0) return 1.0f;
    return std::min(1.0f, size.getHeight() / float(contentHeight));
}

CRect UIPreferences::thumbRect() const {
    if (float(contentHeight) <= size.getHeight()) return CRect();
    // For a panel from 0 to 400 with 1000 of content the track is 392 and the ratio 0.4, so the
    // thumb is 156 high. At value 1 its top is 4 + 235 = 239 and its end 395, just short of the
    // track's end at 396.
    const float track = trackHeight();
    const float ratio = visibleRatio();
    const float height = std::trunc(track * ratio);
    const float top = std::trunc(size.top + 4) - std::trunc(track * getValue() * (ratio - 1.0f));
    return CRect(size.right - 9, top, size.right - 4, top + height);
}

bool UIPreferences::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                            const std::int32_t& buttons) {
    if (axis != kMouseWheelAxisY) return false;
    return onWheel(where, distance, buttons);
}

bool UIPreferences::onWheel(const CPoint&, const float& distance, const std::int32_t&) {
    // A distance of 1 moves a tenth of the scroll range, and a positive one moves towards the top:
    // 0.5 with distance 2 becomes 0.3.
    setValue(std::clamp(getValue() - distance * 0.1f, getMin(), getMax()));
    invalid();
    return true;
}

void UIPreferences::trackScrollBar(const CPoint& point, bool continuing) {
    const float track = trackHeight();
    const float ratio = visibleRatio();
    // Nothing scrolls while the content fits (and the drag below would divide by zero).
    if (float(contentHeight) <= size.getHeight() || track <= 0 || ratio >= 1.0f) return;
    float position = getValue();
    // The thumb travels only the track less its own height. With a track of 392 and a ratio of 0.4
    // that is 235.2 pixels, so dragging 117 down from the top gives about 0.5. The position is
    // worked out from the press, not from the last move, so rounding does not add up.
    if (continuing) {
        position =
            scrollDragStartPosition +
            (float(std::trunc(point.y)) - float(scrollDragStartY)) / ((1.0f - ratio) * track);
    } else {
        // A press on the thumb keeps the position; one elsewhere on the strip jumps to its share
        // of the track, so in a panel from 0 to 400 a press at 200 gives (200 - 4) / 392 = 0.5.
        if (!thumbRect().pointInside(point) || point.x < size.right - 9 ||
            point.x >= size.right - 4)
            position = (point.y - std::trunc(size.top + 4)) / track;
        position = std::clamp(position, 0.0f, 1.0f);
        // A drag after a jump goes on from where the thumb landed.
        scrollDragStartPosition = position;
        scrollDragStartY = std::int32_t(std::trunc(point.y));
    }
    setValue(std::clamp(position, 0.0f, 1.0f));
    invalid();
}

// ---- drawing ------------------------------------------------------------------------------------

void UIPreferences::drawBox(CDrawContext* context, const CRect& box, const CColor& fill) {
    context->setFillColor(fill);
    context->fillRect(box);
    context->setFrameColor(kBlackCColor);
    context->setLineWidth(1.0f);
    context->drawRect(box, kDrawStroked);
}

void UIPreferences::drawArrow(CDrawContext* context, float x, float y, float scale) {
    // A triangle pointing down: at (100, 50) and scale 1 its corners are (98, 49), (104, 49) and
    // (101, 53).
    const float x0 = std::trunc(x - 2 * scale);
    const float y0 = std::trunc(y - scale);
    const CPoint corners[3] = {CPoint(x0, y0), CPoint(x0 + 6 * scale, y0),
                               CPoint(x0 + 3 * scale, y0 + 4 * scale)};
    context->setFillColor(kBlackCColor);
    context->drawPolygon(corners, 3, kDrawFilled);
}

void UIPreferences::drawChoiceButton(CDrawContext* context, float x, float y, float width,
                                     float scale, const char* label, bool chosen) {
    const float w = std::trunc(width * scale);
    drawBox(context, CRect(x, y + 2, x + w, y + 20), chosen ? kWhiteCColor : kBoxGrey);
    const float centre = x + std::trunc(w / 2);
    drawText(context, CRect(centre - 100, y + 8, centre + 100, y + 8 + 2 * kTextSize), font, label,
             kTextSize * scale, kTextCentre, false, chosen ? kChosenTextColour : kBlackText,
             nullptr);
}

void UIPreferences::drawScrollBar(CDrawContext* context) {
    if (float(contentHeight) <= size.getHeight()) return;
    const CRect track(size.right - kScrollBarWidth, size.top, size.right, size.bottom);
    context->setFillColor(kBlackCColor);
    context->fillRect(track);
    context->setFrameColor(kTrackFrame);
    context->setLineWidth(1.0f);
    context->drawRect(track, kDrawStroked);
    context->setFillColor(kThumb);
    context->fillRect(thumbRect());
}

void UIPreferences::draw(CDrawContext* context) {
    if (CBitmap* bitmap = getBackground()) context->drawBitmap(*bitmap, size);
    drawScrollBar(context);

    // Rows scrolled out of the panel never draw over its neighbours: the clip is the panel (less
    // its 1-pixel edge over a background) within the current clip.
    const CRect oldClip = context->getClipRect();
    CRect clip = size;
    if (getBackground()) clip.inset(1, 1);
    clip.bound(oldClip);
    context->setClipRect(clip);

    const float left = size.left;
    // Truncated so that rows land on whole pixels. onMouseDown uses the same expression, so a
    // press meets the row that was drawn there.
    const float top = std::trunc(size.top - scrollOffset());

    for (std::size_t i = 0; i < categories.size(); ++i) {
        const float cy = top + categoryY[i];
        drawText(context, CRect(left + 10, cy - 2, left + 110, cy + 15), font,
                 categories[i]->string, kCategoryTextSize, kTextLeft, false, kCategoryTextColour,
                 nullptr);
        drawBox(context, CRect(left + 288, cy - 8, left + 420, cy + 10), kBoxGrey);
        drawText(context, CRect(left + 254, cy - 2, left + 454, cy - 2 + 2 * kTextSize), font,
                 "Load/Save...", kTextSize, kTextCentre, false, kBlackText, nullptr);
        drawArrow(context, left + 410.5f, cy + 0.5f, 1.0f);
    }

    char text[128];
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const cJSON* setting = rows[i];
        const float ry = top + rowY[i];
        drawText(context, CRect(left + 10, ry + 8, left + kValueX - 4, ry + 8 + 2 * kTextSize),
                 font, setting->string ? setting->string : "", kTextSize, kTextLeft, false,
                 kLabelColour, nullptr);
        if (const cJSON* labels = choiceLabels(setting)) {
            const int count = cJSON_GetArraySize(labels);
            const int chosen = int(numberOf(setting, "value", 0));
            if (count <= kMaxChoiceButtons) {
                for (int j = 0; j < count; ++j)
                    drawChoiceButton(context, left + kValueX + kChoiceStep * j, ry, 64, 1.0f,
                                     labelAt(labels, j), j == chosen);
            } else {
                drawChoiceButton(context, left + kValueX, ry, 64, 1.0f, labelAt(labels, chosen),
                                 true);
                drawArrow(context, left + 204.5f, ry + 10.5f, 1.0f);
            }
        } else if (isNumeric(setting)) {
            drawBox(context, CRect(left + kValueX, ry + 2, left + 216, ry + 20), kBoxGrey);
            const cJSON* unit = cJSON_GetObjectItem(setting, "unit");
            std::snprintf(text, sizeof text, "%.0f %s", numberOf(setting, "value", 0),
                          cJSON_IsString(unit) ? unit->valuestring : "");
            drawText(context, CRect(left + 84, ry + 8, left + 284, ry + 8 + 2 * kTextSize), font,
                     text, kTextSize, kTextCentre, false, kBlackText, nullptr);
        } else if (isColour(setting)) {
            drawBox(context, CRect(left + kValueX, ry + 2, left + 216, ry + 20),
                    CColor::fromUint32(std::uint32_t(colourOf(setting)) | 0xFF000000u));
        }
    }
    context->setClipRect(oldClip);
    // The text edit is no child of the parent: its open entry field is drawn here, over its row.
    if (valueEdit->isEntryFieldOpen()) valueEdit->draw(context);
    setDirty(false);
}

// ---- mouse --------------------------------------------------------------------------------------

int UIPreferences::rowAt(int contentY) const {
    // Each row owns its top edge but not its bottom one, so a point on a border belongs to the
    // lower row. Headings and gaps give -1.
    int found = -1;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (contentY >= rowY[i] && contentY < rowY[i] + kRowHeight) found = int(i);
    return found;
}

int UIPreferences::categoryAt(int contentY) const {
    // A category's settings run from below its heading to where the next category's heading
    // band begins; the last one's reach to the end of the content.
    for (std::size_t i = 0; i < categories.size(); ++i) {
        // Taking off the 12 added by layoutRows gives the band's top, so from is the first row's
        // position. A point on the heading itself belongs to no category.
        const int from = categoryY[i] + kCategoryHeight - 12;
        const int to = i + 1 < categories.size() ? categoryY[i + 1] - 12 : contentHeight;
        if (contentY >= from && contentY < to) return int(i);
    }
    return -1;
}

int UIPreferences::documentIndexOf(int category) const {
    if (category < 0 || std::size_t(category) >= categories.size() || !document) return -1;
    // The count includes categories the filter leaves out, as the store's group calls take a
    // document index: if only the document's second category is shown, category 0 gives 1.
    int index = 0;
    for (const cJSON* c = document->child; c; c = c->next, ++index)
        if (c == categories[std::size_t(category)]) return index;
    return -1;
}

void UIPreferences::openMenuAt(COptionMenu* menu, const CPoint& where, std::int32_t tag) {
    // The tag carries the target through the menu: callers pass the complement of an index, so row
    // 3 travels as -4 and valueChanged turns it back with ~.
    menu->setTag(tag);
    const CRect at(where.x, where.y, where.x + 1, where.y + 1);
    menu->setViewSize(at, false);
    menu->setMouseableArea(at);
    CPoint press = where;
    menu->onMouseDown(press, kLButton);
}

void UIPreferences::closeColourOverlay() {
    for (CView* view : {static_cast<CView*>(colourBackdrop), static_cast<CView*>(colourPicker),
                        static_cast<CView*>(colourField)}) {
        if (!view) continue;
        // Invalidated before it shrinks, so that the area it covered is redrawn.
        view->invalid();
        view->setViewSize(kCollapsed, false);
        view->setMouseableArea(kCollapsed);
    }
    colourRow = -1;
}

CMouseEventResult UIPreferences::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (colourRow >= 0 && (buttons & kLButton)) {
        closeColourOverlay();
        invalid();
        return kMouseEventHandled;
    }
    // Focus is taken away before the press acts, so a change the text edit reports on losing it
    // still finds editRow naming its own row.
    if (CFrame* frame = getFrame(); frame && frame->getFocusView() == valueEdit.get())
        frame->setFocusView(nullptr);

    if ((buttons & kLButton) && where.x >= size.right - kScrollBarWidth &&
        float(contentHeight) > size.getHeight()) {
        scrollDragging = true;
        trackScrollBar(where, false);
        return kMouseEventHandled;
    }

    // From here on positions are in content coordinates: with the panel's top at 100 and 300
    // scrolled away, a press at 150 gives cy = 150 + 200 = 350.
    const int cx = int(std::trunc(where.x - size.left));
    const int cy = int(std::trunc(where.y - std::trunc(size.top - scrollOffset())));

    // Tested before the rows, so this press opens the category menu even over a row. With fewer
    // than two categories it is skipped, the menu being about copying between them.
    if ((buttons & (kRButton | kApple)) && categories.size() >= 2) {
        const int category = categoryAt(cy);
        if (category >= 0) {
            openMenuAt(categoryMenu.get(), where, ~category);
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
    }

    const int row = rowAt(cy);
    if (row >= 0) {
        if (!(buttons & kLButton)) return kMouseEventNotHandled;
        cJSON* setting = rows[std::size_t(row)];
        // Either modifier a user may have chosen to reset values with.
        if (buttons & (kControl | kAlt | defaultValueModifier.load())) {
            // The default is the value setDocument recorded, and the reset applies to any kind of
            // row.
            setNumber(setting, "value", numberOf(setting, "default", 0));
            notify();
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
        // Presses left of the value boxes are on the label: they choose nothing.
        const int n = cx >= kValueX ? (cx - kValueX) / kChoiceStep : -1;
        if (const cJSON* labels = choiceLabels(setting)) {
            const int count = cJSON_GetArraySize(labels);
            // Up to kMaxChoiceButtons labels, the column pressed is the new value and a press past
            // the last button changes nothing. Beyond that there is one button, column 0, which
            // opens the menu.
            if (count <= kMaxChoiceButtons) {
                if (n >= 0 && n < count) {
                    setNumber(setting, "value", n);
                    notify();
                }
            } else if (n == 0) {
                // One menu serves all the choice rows, so it is filled anew for each opening.
                valuesMenu->removeAllEntry();
                for (int j = 0; j < count; ++j) valuesMenu->addEntry(labelAt(labels, j));
                openMenuAt(valuesMenu.get(), where, ~row);
            }
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
        if (isNumeric(setting)) {
            const float ry = std::trunc(size.top - scrollOffset()) + rowY[std::size_t(row)];
            if (buttons & kDoubleClick) {
                const CRect box(size.left + kValueX, ry + 2, size.left + 216, ry + 20);
                valueEdit->setViewSize(box, false);
                valueEdit->setMouseableArea(box);
                // Set before the edit gets its text and the focus, because valueChanged writes to
                // the row named here.
                editRow = row;
                char text[64];
                std::snprintf(text, sizeof text, "%g", numberOf(setting, "value", 0));
                valueEdit->setText(text);
                valueEdit->takeFocus();
                return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
            }
            // The drag is anchored to the press. The first onMouseMoved call has moved = 0, so it
            // only brings a value outside the range back in: 150 in a range of 0 to 100 becomes
            // 100 at once.
            dragRow = row;
            dragStartY = std::int32_t(std::trunc(where.y));
            dragStartValue = numberOf(setting, "value", 0);
            return onMouseMoved(where, buttons);
        }
        if (isColour(setting) && colourPicker && colourField && colourBackdrop) {
            const std::int32_t colour = colourOf(setting);
            colourPicker->setColour(colour);
            colourField->setValue(float(colour));
            colourField->setDefaultValue(float(colour));
            colourRow = row;
            // Centred on the press: (300, 200) gives 160 to 440 across and 110 to 290 down. If the
            // panel ends at 400, the picker then moves left to 120 to 400.
            CRect picker(0, 0, kPickerWidth, kPickerHeight);
            picker.offset(std::trunc(where.x - kPickerWidth / 2),
                          std::trunc(where.y - kPickerHeight / 2));
            // Inside the panel, the size kept: right and bottom edges first so that a panel
            // smaller than the picker keeps its top-left corner in view.
            if (picker.right > size.right) picker.offset(size.right - picker.right, 0);
            if (picker.bottom > size.bottom) picker.offset(0, size.bottom - picker.bottom);
            if (picker.left < size.left) picker.offset(size.left - picker.left, 0);
            if (picker.top < size.top) picker.offset(0, size.top - picker.top);
            const CRect field(picker.left + kFieldLeft, picker.top + kFieldTop,
                              picker.left + kFieldLeft + kFieldWidth,
                              picker.top + kFieldTop + kFieldHeight);
            colourBackdrop->setViewSize(size, false);
            colourBackdrop->setMouseableArea(size);
            colourPicker->setViewSize(picker, false);
            colourPicker->setMouseableArea(picker);
            colourField->setViewSize(field, false);
            colourField->setMouseableArea(field);
            colourBackdrop->invalid();
            colourPicker->invalid();
            colourField->invalid();
        }
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }

    if (buttons & kLButton) {
        for (std::size_t i = 0; i < categories.size(); ++i) {
            if (cy < categoryY[i] - 8 || cy >= categoryY[i] + 10 || cx <= 319) continue;
            const char* name = categories[i]->string;
            loadSaveMenu->removeAllEntry();
            loadSaveMenu->addEntry("Save settings for " + std::string(name) + " as default");
            loadSaveMenu->addEntry("Restore settings for " + std::string(name) + " to default");
            // The separator counts as entry 2, so the two entries below are 3 and 4 in
            // onLoadSaveMenu.
            loadSaveMenu->addEntry("-");
            loadSaveMenu->addEntry("Save all UI settings as Default");
            loadSaveMenu->addEntry("Restore all UI settings to Default");
            openMenuAt(loadSaveMenu.get(), where, ~std::int32_t(i));
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult UIPreferences::onMouseMoved(CPoint& where, const std::int32_t&) {
    if (scrollDragging) trackScrollBar(where, true);
    if (dragRow >= 0 && std::size_t(dragRow) < rows.size()) {
        cJSON* setting = rows[std::size_t(dragRow)];
        double low = 0, high = 0;
        rangeOf(setting, low, high);
        // Moving up raises the value, and kDragPixels of travel covers the whole range: from 20 in
        // 0 to 100, going up half of that gives 20 + 50 = 70. Starting from the value at the press
        // keeps rounding from adding up.
        const double moved = std::trunc(where.y - float(dragStartY));
        const double v = dragStartValue - (high - low) * moved / kDragPixels;
        setNumber(setting, "value", std::clamp(v, low, high));
        // During the drag the panel just redraws; the listener is told once, on release.
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult UIPreferences::onMouseUp(CPoint&, const std::int32_t&) {
    scrollDragging = false;
    if (dragRow >= 0) {
        // Cleared before the listener is told, so a move event coming from within that call no
        // longer changes the row.
        dragRow = -1;
        notify();
    }
    return kMouseEventHandled;
}

// ---- embedded controls --------------------------------------------------------------------------

void UIPreferences::notify() {
    if (listener) listener->valueChanged(this);
    invalid();
}

void UIPreferences::valueChanged(CControl* control) {
    if (!control) return;
    if (control == valueEdit.get()) {
        // The rows may have been laid out again since the field opened, so the index is checked
        // before use.
        if (editRow < 0 || std::size_t(editRow) >= rows.size()) return;
        cJSON* setting = rows[std::size_t(editRow)];
        double v = 0;
        // A text that is no number leaves the setting as it was.
        if (!parseNumber(valueEdit->getText(), v)) return;
        double low = 0, high = 0;
        rangeOf(setting, low, high);
        setNumber(setting, "value", std::clamp(v, low, high));
        notify();
        return;
    }
    if (control == colourPicker || control == colourField || control == colourBackdrop) {
        const bool open = colourRow >= 0 && std::size_t(colourRow) < rows.size();
        // A picker value of 0 reports a colour; any other one closes the overlay, as does the
        // backdrop. A pick and a typed colour each update the other view, so the two stay in step.
        if (control == colourPicker && colourPicker->getValue() == 0.0f && open) {
            const std::int32_t colour = colourPicker->getPickedColour() & 0xFFFFFF;
            setNumber(rows[std::size_t(colourRow)], "value", colour);
            colourField->setValue(float(colour));
            colourField->invalid();
        } else if (control == colourField && open) {
            const std::int32_t colour = std::int32_t(
                std::clamp(std::trunc(colourField->getValue()), 0.0f, float(0xFFFFFF)));
            setNumber(rows[std::size_t(colourRow)], "value", colour);
            colourPicker->setColour(colour);
            colourPicker->invalid();
        } else {
            closeColourOverlay();
        }
        invalid();
        return;
    }
    if (control == valuesMenu.get()) {
        const int row = ~valuesMenu->getTag();
        const int chosen = valuesMenu->getCurrentIndex();
        if (row < 0 || std::size_t(row) >= rows.size() || chosen < 0) return;
        setNumber(rows[std::size_t(row)], "value", chosen);
        notify();
        return;
    }
    if (control == categoryMenu.get()) {
        onCategoryMenu(~categoryMenu->getTag(), categoryMenu->getCurrentIndex());
        return;
    }
    if (control == loadSaveMenu.get()) {
        onLoadSaveMenu(~loadSaveMenu->getTag(), loadSaveMenu->getCurrentIndex());
        return;
    }
}

void UIPreferences::onCategoryMenu(int category, int entry) {
    if (category < 0 || std::size_t(category) >= categories.size() || !document) return;
    cJSON* group = categories[std::size_t(category)];
    UiPrefsStore store(owner, document);
    switch (entry) {
        case 0:
            // Copying keeps only a pointer, so pasting takes the values the category has at that
            // later moment. setDocument clears it.
            copiedCategory = group;
            break;
        case 1:
            if (copiedCategory) store.propagateCategoryValue(copiedCategory, group);
            break;
        case 2:
            store.propagateCategoryValue(group);
            break;
        default:
            return;
    }
    notify();
}

void UIPreferences::onLoadSaveMenu(int category, int entry) {
    const int index = documentIndexOf(category);
    if (index < 0) return;
    // The store is handed notify as its callback, so this method ends with a plain redraw, while
    // onCategoryMenu, which passes none, calls notify itself.
    UiPrefsStore store(owner, document, [this] { notify(); });
    switch (entry) {
        case 0:
            store.saveGroupUiPrefs(index);
            break;
        case 1:
            store.loadGroupUiPrefs(index);
            break;
        case 3:
            store.saveAllUiPrefs();
            break;
        case 4:
            store.loadAllUiPrefs();
            break;
        default:
            return;
    }
    invalid();
}
