/*
 * Lays out a scrolling column of setting rows in blocks and draws brackets beside them. The
 * constructor walks the settings once, asks the editor for a control per setting and records each
 * block's height in blockHeights; drawBrackets later steps through those heights, so the spacing
 * in both must agree. Changes in a row come back through valueChanged and go on to the editor.
 * Scrolling reaches the brackets through contentOffsetY, which updateScrollY accumulates. Wheel
 * events and deep point searches first ask tableAt whether a table lies under the pointer.
 */
#include "framework/QorPreferences.h"

#include <cstring>
#include <string>

#include "core/GlobalPreferences.h"
#include "editor/EditorGlobals.h"
#include "framework/QorEd.h"
#include "kit/gui/CDrawContext.h"
#include "tables/nTable.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/DrawingServices.h"

namespace {

// Headings draw as the plain static label does: large text, its orange, left-aligned.
constexpr std::uint32_t kHeadingColour = 0xFFBE8F57u;
// The brackets beside the blocks: red 22, green 46, blue 64.
const CColor kBracketColour(22, 46, 64, 255);
// Nested containers looked through for a table; layouts nest a few.
constexpr int kMaxTableDepth = 32;

// Both sides must be positive for the size to be kept: 300 by 0 becomes the full default of 568 by
// 392 at the same corner, not 300 by 392.
CRect panelRect(const CRect& size) {
    if (size.getWidth() > 0.0f && size.getHeight() > 0.0f) return size;
    return CRect(size.left, size.top, size.left + QorPreferences::kDefaultWidth,
                 size.top + QorPreferences::kDefaultHeight);
}

}  // namespace

QorPreferences::QorPreferences(const CRect& size, CFrame* frame, CControlListener* listener,
                               QorEd* editor, TrueTypeFont* font, const char* pagesText,
                               std::int32_t pageCount)
    : nScrollBox(panelRect(size), frame, kPanelTag, this, false),
      forwardListener(listener),
      editor(editor),
      font(font) {
    // Names the text lacks stay empty: their headings show nothing.
    std::vector<std::string> names =
        pageCount > 0 ? splitTextLines(pagesText, pageCount) : std::vector<std::string>();
    // The padding makes names[page] valid for each page below pageCount, and gives names.back() an
    // element, even when the text holds fewer lines.
    if (pageCount > 0) names.resize(static_cast<std::size_t>(pageCount));

    const GlobalPreferences* prefs = editor ? editor->preferences() : nullptr;
    const std::int32_t settings = prefs ? prefs->getNumSettings() : 0;

    float y = kTopMargin;
    float blockHeight = 0.0f;
    float rowTop = y;
    std::int32_t previousPage = -1;
    for (std::int32_t i = 0; i < settings; ++i) {
        const std::int32_t page = prefs->getSettingPage(i);
        if (page != previousPage && page >= 0 && page < pageCount) {
            // With page 0 first and 44 high, the next block starts at 12 + 44 + 16 = 72. A page
            // without settings gets no block here, as only a change of page between settings
            // starts one.
            y += blockHeight + (page != 0 ? kBlockGap : 0.0f);
            blockHeight = editor->getSetupPageHeight(page);
            blockHeights.push_back(blockHeight);
            addHeading(y, blockHeight, names[static_cast<std::size_t>(page)]);
            previousPage = page;
            // The block's rows centred in it (a product may make a block taller than its rows).
            rowTop = y + (blockHeight - kRowHeight * float(prefs->countSettingsOnPage(page))) / 2;
        }
        // A setting outside the pages starts no block: its row follows the current block's.
        const CRect row(kRowLeft, rowTop, kRowLeft + kRowWidth, rowTop + kRowHeight);
        // A setting for which the editor builds nothing leaves no gap: rowTop moves on only when a
        // control was added. The tag carries the setting's index.
        if (CView* control =
                editor->buildSetupPage(i, row, this, kPreferenceTagBase + i, this, kValueWidth)) {
            addView(control);
            rowTop += kRowHeight;
        }
    }

    // The last page name heads the about block, which the editor fills.
    if (pageCount > 0 && editor) {
        y += blockHeight + kBlockGap;
        const float aboutHeight = editor->getSetupPageHeight(pageCount - 1);
        blockHeights.push_back(aboutHeight);
        addHeading(y, aboutHeight, names.back());
        editor->buildAboutPanel(this, CRect(kRowLeft, y, kRowLeft + kRowWidth, y + kRowHeight));
    }
}

QorPreferences::~QorPreferences() = default;

void QorPreferences::addHeading(float top, float height, const std::string& name) {
    const auto label = [this](const CRect& rect, const std::string& text) {
        addView(new CStaticTextLabel(rect, text.c_str(), font, 0,
                                     static_cast<std::int32_t>(largeTextSize.load()),
                                     kHeadingColour));
    };
    const float right = kHeadingLeft + kHeadingWidth;
    // Only the first backslash splits; a later one stays in the second line. For a block at 12 and
    // 60 high the middle is 42, so the lines take 24 to 42 and 42 to 60.
    const std::size_t split = name.find('\\');
    if (split == std::string::npos) {
        label(CRect(kHeadingLeft, top, right, top + height), name);
        return;
    }
    // Two lines around the block's middle.
    const float middle = top + height / 2;
    label(CRect(kHeadingLeft, middle - kHeadingLineHeight, right, middle), name.substr(0, split));
    label(CRect(kHeadingLeft, middle, right, middle + kHeadingLineHeight), name.substr(split + 1));
}

void QorPreferences::valueChanged(CControl* control) {
    if (editor && control) editor->preferenceControlChanged(control);
}

void QorPreferences::drawRect(CDrawContext* context, const CRect& update) {
    nScrollBox::drawRect(context, update);
    if (!hidden) drawBrackets(context);
}

void QorPreferences::drawBrackets(CDrawContext* context) {
    // The context is in the parent's coordinates here, as the panel's rectangle is.
    const CRect savedClip = context->getClipRect();
    CRect visible = size;
    visible.bound(savedClip);
    if (visible.isEmpty()) return;
    context->setClipRect(visible);
    context->setFrameColor(kBracketColour);
    context->setLineWidth(1.0f);
    const float left = size.left + kBracketX;
    const float right = size.left + kRowLeft;
    const auto inside = [this](float y) { return y >= size.top && y <= size.bottom; };
    // Starts where the constructor put the first block, moved by the scroll: an offset of -50 puts
    // the first bracket 38 above the panel's top.
    float top = size.top + kTopMargin + contentOffsetY;
    for (const float height : blockHeights) {
        const float bottom = top + height;
        if (bottom >= size.top && top <= size.bottom) {
            context->moveTo(CPoint(left, top));
            context->lineTo(CPoint(left, bottom));
        }
        for (const float y : {top, bottom}) {
            if (!inside(y)) continue;
            context->moveTo(CPoint(left, y));
            context->lineTo(CPoint(right, y));
        }
        top = bottom + kBlockGap;
    }
    context->setClipRect(savedClip);
}

nTable* QorPreferences::tableAt(const CPoint& where) const {
    const CViewContainer* container = this;
    CPoint point = where;
    for (int depth = 0; depth < kMaxTableDepth; ++depth) {
        // The qualified call skips overrides, among them this class's getViewAt, which itself
        // calls tableAt.
        CView* view = container->CViewContainer::getViewAt(point, false);
        if (!view) return nullptr;
        if (auto* table = dynamic_cast<nTable*>(view)) return table;
        auto* inner = dynamic_cast<CViewContainer*>(view);
        if (!inner) return nullptr;
        const CRect& frame = container->getViewSize();
        // getViewAt takes a point in the coordinates of the container's parent, so stepping inward
        // subtracts the container's corner: (300, 90) in a panel at (100, 50) becomes (200, 40).
        point = CPoint(point.x - frame.left, point.y - frame.top);
        container = inner;
    }
    return nullptr;
}

CView* QorPreferences::getViewAt(const CPoint& where, bool deep) const {
    if (deep) {
        if (nTable* table = tableAt(where)) return table;
    } else if (auto* table = dynamic_cast<nTable*>(CViewContainer::getViewAt(where, false))) {
        return table;
    }
    return nScrollBox::getViewAt(where, deep);
}

bool QorPreferences::onWheel(const CPoint& where, const CMouseWheelAxis& axis,
                             const float& distance, const std::int32_t& buttons) {
    if (hidden) return false;
    if (tableAt(where)) {
        // The table scrolls, not the panel.
        forwardingWheel = true;
        // The result is held so that the flag is lowered again before returning; it stays up just
        // for this one pass to the children.
        const bool result = CGViewContainer::onWheel(where, axis, distance, buttons);
        forwardingWheel = false;
        return result;
    }
    return nScrollBox::onWheel(where, axis, distance, buttons);
}

bool QorPreferences::onWheel(const CPoint& where, const float& distance,
                             const std::int32_t& buttons) {
    return onWheel(where, kMouseWheelAxisY, distance, buttons);
}

void QorPreferences::updateScrollY() {
    // The base must run first: the delta read below is then the one of this update, and adding it
    // keeps the brackets level with the moved rows.
    nScrollBox::updateScrollY();
    contentOffsetY += lastScrollDeltaY;
}

bool QorPreferences::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "QorPreferences") == 0) || nScrollBox::isTypeOf(name);
}
