/*
 * Keeps a table's columns and the headings above them in step, and paints the coloured band behind
 * those headings. A call that adds a column passes through to the table first and then to
 * addHeading, which turns the same position, left and width into a child view and a list entry. A
 * table therefore has to be set before columns are added, because without one these calls return
 * early. Resizing runs in two stages: setViewSize only records the rectangle, and the next
 * drawHeader applies it and drops the cached band bitmap.
 */
#include "tables/nTableContainer.h"

#include <algorithm>
#include <cstring>

#include "editor/CGLContext.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CDrawContext.h"
#include "tables/nTable.h"
#include "tables/nTableHeading.h"
#include "widgets/DrawingServices.h"

// pendingSize starts equal to the given size, so getViewSize answers correctly before any resize.
// The parameters hide members of the same name, which is why the tag is assigned through this.
nTableContainer::nTableContainer(const CRect& size, CFrame* frame, std::int32_t tag,
                                 CControlListener* listener, const TrueTypeFont* font,
                                 float headerHeight, float headingTop, std::uint32_t headerColour)
    : CGViewContainer(size, frame, nullptr),
      listener(listener),
      font(font),
      headerHeight(headerHeight),
      headingTop(headingTop),
      headerColour(headerColour),
      pendingSize(size) {
    this->tag = tag;
    value = 0.0f;
    viewRect = size;
    setTransparency(true);
}

// The headings are children: the container's destruction deletes them with the table.
nTableContainer::~nTableContainer() = default;

// ---- kit view ----------------------------------------------------------------------------------

void nTableContainer::draw(CDrawContext* context) {
    drawRect(context, CView::getViewSize());
}

// The band goes first so that the base class draws the children over it. drawHeader also applies a
// waiting size, so the base class already draws with the new rectangle. With a null context
// nothing is consumed: a waiting size stays waiting for the next draw.
void nTableContainer::drawRect(CDrawContext* context, const CRect& update) {
    if (!context) return;
    drawHeader(context);
    CGViewContainer::drawRect(context, update);
}

void nTableContainer::drawHeader(CDrawContext* context) {
    // This comes before the hidden test, so a hidden container still takes its new size.
    if (resizePending) {
        resizePending = false;
        // The texture is released while the bitmap still exists, since its pointer is what
        // identifies it to the context. Doing this needs a drawing context, which setViewSize does
        // not have. A context of another type skips the release.
        if (auto* gl = dynamic_cast<CGLContext*>(context); gl && headerBitmap)
            gl->releaseTexture(headerBitmap.get());
        headerBitmap.reset();
        // The base version is called by name: the override here would only mark the size as
        // pending again, and it would never be applied.
        CGViewContainer::setViewSize(pendingSize, true);
    }
    // A hidden container draws nothing at all, its band included.
    if (hidden || !context) return;
    const float width = size.getWidth();
    const float height = size.getHeight();
    if (width <= 0.0f || height <= 0.0f) return;
    // The band is built once and reused until a resize drops it. Width and height are cut to whole
    // units, so a width of 300.7 gives a bitmap 300 wide. If none could be made, the band is
    // skipped and the next draw tries again.
    if (!headerBitmap)
        headerBitmap.reset(createRoundedFrameBitmap(context, float(std::int32_t(width)),
                                                    float(std::int32_t(headerHeight)), 0.0f,
                                                    headerColour, headerColour, 3));
    if (headerBitmap)
        headerBitmap->draw(context, CRect(size.left, size.top, size.right, size.top + headerHeight),
                           CPoint(0.0f, 0.0f));
}

// While a resize waits, size is still the old rectangle, so an update that touches only the new
// area would fail the overlap test. Answering true lets that draw arrive and apply the size.
bool nTableContainer::checkUpdate(const CRect& update) const {
    return resizePending || update.rectOverlap(size);
}

// Several calls before a draw collapse into one, with the last rectangle winning. Marking the view
// dirty requests the draw that applies it, whatever the invalidate argument says.
void nTableContainer::setViewSize(const CRect& rect, bool /*invalidate*/) {
    pendingSize = rect;
    resizePending = true;
    CView::setDirty(true);
}

void nTableContainer::setDirty(bool dirtyNow) {
    CGViewContainer::setDirty(dirtyNow);
}

void nTableContainer::setMouseableArea(const CRect& rect) {
    CGViewContainer::setMouseableArea(rect);
}

void nTableContainer::setBackground(CBitmap* background) {
    CGViewContainer::setBackground(background);
}

// The null test guards strcmp, which needs a valid string.
bool nTableContainer::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "nTableContainer") == 0) || CGViewContainer::isTypeOf(name);
}

// ---- columns -----------------------------------------------------------------------------------

void nTableContainer::addValueTextColumn(const char* title, std::int32_t position, float left,
                                         float width, std::int32_t tag, bool readOnly,
                                         bool headingEnabled, std::int32_t headingTag,
                                         std::uint32_t colour, std::uint32_t secondColour,
                                         std::int32_t alignment, bool tagPerRow) {
    // Stops before either half is added, so no heading appears without its column.
    if (!table) return;
    table->addValueTextColumn(position, left, width, tag, readOnly, colour, secondColour, alignment,
                              tagPerRow);
    addHeading(title, position, left, width, headingEnabled, headingTag, alignment, kHeadingColour);
}

void nTableContainer::addSelectorColumn(const char* title, std::int32_t position, float left,
                                        float width, std::int32_t tag, bool readOnly,
                                        bool headingEnabled, std::int32_t headingTag,
                                        std::uint32_t colour, std::int32_t alignment,
                                        bool tagPerRow) {
    if (!table) return;
    table->addSelectorColumn(position, left, width, tag, readOnly, colour, alignment, tagPerRow);
    addHeading(title, position, left, width, headingEnabled, headingTag, alignment, kHeadingColour);
}

void nTableContainer::addNameTextColumn(const char* title, std::int32_t position, float left,
                                        float width, std::int32_t tag, bool readOnly,
                                        bool headingEnabled, std::int32_t headingTag,
                                        std::uint32_t colour, std::int32_t alignment,
                                        bool tagPerRow) {
    if (!table) return;
    table->addNameTextColumn(position, left, width, tag, readOnly, colour, alignment, tagPerRow);
    addHeading(title, position, left, width, headingEnabled, headingTag, alignment, kHeadingColour);
}

void nTableContainer::addRowNumberColumn(const char* title, std::int32_t position, float left,
                                         float width, bool headingEnabled, std::int32_t headingTag,
                                         std::uint32_t colour, std::int32_t alignment,
                                         bool fromZero) {
    if (!table) return;
    // A row number column takes no cell tag or read-only flag; headingTag belongs to the heading
    // alone.
    table->addRowNumberColumn(position, left, width, colour, alignment, fromZero);
    addHeading(title, position, left, width, headingEnabled, headingTag, alignment, kHeadingColour);
}

void nTableContainer::addLabelColumn(const char* title, std::int32_t position, float left,
                                     float width, bool headingEnabled, std::int32_t headingTag,
                                     std::uint32_t colour, std::int32_t alignment, const char* text,
                                     bool tagPerRow) {
    if (!table) return;
    // The column keeps the text pointer without copying it, so the caller must keep the string
    // alive as long as the table. The same holds for menu entries and button captions.
    table->addLabelColumn(position, left, width, colour, alignment, text, tagPerRow);
    addHeading(title, position, left, width, headingEnabled, headingTag, alignment, kHeadingColour);
}

void nTableContainer::addOnOffColumn(const char* title, std::int32_t position, float left,
                                     float width, std::int32_t tag, bool readOnly,
                                     bool headingEnabled, std::int32_t headingTag,
                                     std::uint32_t colour, std::int32_t headingAlignment,
                                     bool tagPerRow) {
    if (!table) return;
    table->addOnOffColumn(position, left, width, tag, readOnly, colour, 0xff808080u, tagPerRow);
    addHeading(title, position, left, width, headingEnabled, headingTag, headingAlignment,
               kHeadingColour);
}

void nTableContainer::addLinkColumn(const char* title, std::int32_t position, float left,
                                    float width, std::int32_t tag, bool readOnly,
                                    std::uint32_t colour, std::int32_t /*unused*/,
                                    std::int32_t headingAlignment, bool linkFlag) {
    if (!table) return;
    // The flag travels in the second colour argument as 1 or 0, not as a real colour. The final
    // true makes tags count by row: with tag 100, data row 3 gets 103.
    table->addLinkColumn(position, left, width, tag, readOnly, colour, linkFlag ? 1u : 0u, true);
    addHeading(title, position, left, width, false, -1, headingAlignment, kHeadingColour);
}

void nTableContainer::addMenuColumn(const char* title, std::int32_t position, float left,
                                    float width, std::int32_t tag, const char* entries,
                                    bool headingEnabled, std::int32_t headingTag,
                                    std::uint32_t colour, std::int32_t alignment, bool tagPerRow) {
    if (!table) return;
    table->addMenuColumn(position, left, width, tag, entries, colour, alignment, tagPerRow);
    addHeading(title, position, left, width, headingEnabled, headingTag, alignment, kHeadingColour);
}

void nTableContainer::addKickButtonColumn(const char* title, std::int32_t position, float left,
                                          float width, std::int32_t tag, const char* caption,
                                          bool headingEnabled, std::int32_t headingTag,
                                          std::uint32_t colour, std::int32_t alignment,
                                          bool tagPerRow) {
    if (!table) return;
    table->addKickButtonColumn(position, left, width, tag, caption, colour, alignment, tagPerRow);
    addHeading(title, position, left, width, headingEnabled, headingTag, alignment, kHeadingColour);
}

// Later headings move down one index, so after removing 1 the former heading 2 answers to 1. The
// erased pointer is not deleted here, as the container still owns the view, but findHeading no
// longer finds it.
void nTableContainer::removeColumn(std::int32_t index) {
    if (table) table->removeColumn(index);
    if (index >= 0 && index < std::int32_t(headings.size()))
        headings.erase(headings.begin() + index);
}

void nTableContainer::setColumnGeometry(std::int32_t index, float left, float width) {
    if (!table || index < 0 || index >= std::int32_t(headings.size())) return;
    // The table takes left as given, while the heading needs the margin added: with left 40, width
    // 60 and a margin of 10, it spans 50 to 110. The separate count check covers a heading list
    // longer than the table's columns.
    if (index < table->getColumnCount()) table->setColumnGeometry(index, left, width);
    nTableHeading* heading = headings[std::size_t(index)];
    const CRect& old = heading->CView::getViewSize();
    const float x = left + table->getMarginLeft();
    const CRect r(x, old.top, x + width, old.bottom);
    heading->setViewSize(r, true);
    heading->setMouseableArea(r);
}

// Every heading is visited, so the previous mark is cleared in the same pass. Any index outside
// the list, not just -1, leaves none marked.
void nTableContainer::setHeadingMark(std::int32_t index, bool variant) {
    for (std::size_t i = 0; i < headings.size(); ++i)
        headings[i]->setMark(std::int32_t(i) == index, variant);
}

// Only the pointer is stored. The table is not added as a child here, and headings that already
// exist are not registered as followers of the new table.
void nTableContainer::setTable(nTable* value) {
    table = value;
}

nTable* nTableContainer::getTable() {
    return table;
}

void nTableContainer::setHeadingText(std::int32_t index, const char* text) {
    if (index < 0 || index >= std::int32_t(headings.size())) return;
    headings[std::size_t(index)]->setTitle(text);
}

// Tags need not be unique: link column headings all carry -1, so searching for -1 gives the first
// such heading in list order.
nTableHeading* nTableContainer::findHeading(std::int32_t tag) {
    for (nTableHeading* heading : headings)
        if (heading->getTag() == tag) return heading;
    return nullptr;
}

std::int32_t nTableContainer::getColumnCount() {
    return table ? table->getColumnCount() : 0;
}

// Moves the heading alone; the table's column keeps its left and width, unlike in
// setColumnGeometry.
void nTableContainer::setHeadingGeometry(std::int32_t index, float left, float width) {
    if (!table || index < 0 || index >= std::int32_t(headings.size())) return;
    nTableHeading* heading = headings[std::size_t(index)];
    const CRect& old = heading->CView::getViewSize();
    const float x = left + table->getMarginLeft();
    heading->setViewSize(CRect(x, old.top, x + width, old.bottom), true);
}

void nTableContainer::addHeading(const char* title, std::int32_t position, float left, float width,
                                 bool enabled, std::int32_t tag, std::int32_t alignment,
                                 std::uint32_t colour) {
    if (!table) return;
    float height = 0.0f;
    measureText(font, standardTextSize.load(), title, nullptr, &height);
    // A title measuring 12 beside an existing heading of 14 gets 14. Headings already present are
    // not raised when a taller one arrives.
    for (const nTableHeading* heading : headings)
        height = std::max(height, heading->CView::getViewSize().getHeight());

    const float x = table->getMarginLeft() + left;
    auto* heading = new nTableHeading(CRect(x, headingTop, x + width, headingTop + height),
                                      listener, tag, font, title, colour, alignment, enabled);
    // From here the container owns the heading and deletes it with its other children; the list
    // holds plain pointers.
    addView(heading);
    // Registers the heading with the table so that it moves sideways along with the content.
    table->addHorizontalFollower(heading);
    // A negative position puts the heading first; one past the end appends it.
    const auto count = std::int32_t(headings.size());
    // With three headings, position -1 becomes 0, 1 stays 1 and 7 becomes 3. The clamp keeps the
    // insert iterator valid, and headings from that index on move up by one.
    const std::int32_t at = std::clamp(position, 0, count);
    headings.insert(headings.begin() + at, heading);
}
