#pragma once
// The frame around one table: a transparent, hideable container that draws a coloured header
// band at its top and holds one heading per column above the table. Columns are added through
// the container, which adds the column to its table and the heading above it, so headings and
// cells stay aligned; headings move sideways with the table's content.
//
// Sizes given to the container are deferred: setViewSize keeps the rectangle and the next draw
// applies it (and rebuilds the band at the new width). getViewSize already answers the new one.
//
// Threads: built and changed on the GUI thread; drawn on the thread that draws the editor, both
// under the view-tree lock.

#include <cstdint>
#include <memory>
#include <vector>

#include "editor/CDIB.h"
#include "faces/CGViewContainer.h"
#include "faces/iControl.h"

class CControlListener;
class nTable;
class nTableHeading;
struct TrueTypeFont;

class nTableContainer : public CGViewContainer, public iControl {
public:
    // The headings' colour (0xAARRGGBB).
    static constexpr std::uint32_t kHeadingColour = 0xff6c889eu;

    // headerColour is a kit colour word (red in bits 0-7) filling and outlining the band;
    // headerHeight its height; headingTop the headings' top edge. Transparent, no table yet.
    nTableContainer(const CRect& size, CFrame* frame, std::int32_t tag, CControlListener* listener,
                    const TrueTypeFont* font, float headerHeight, float headingTop,
                    std::uint32_t headerColour);
    ~nTableContainer() override;
    nTableContainer(const nTableContainer&) = delete;
    nTableContainer& operator=(const nTableContainer&) = delete;

    // ---- kit view ------------------------------------------------------------------------------
    // The header band (after applying a deferred size), then the table and headings over it.
    void drawRect(CDrawContext* context, const CRect& update) override;
    void draw(CDrawContext* context) override;
    // True while a size waits to be applied, so the next draw reaches the container.
    bool checkUpdate(const CRect& update) const override;
    // Keeps the rectangle for the next draw (both faces).
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    // The size last given (applied or not). The present size: CView::getViewSize.
    CRect& getViewSize() override { return pendingSize; }
    using CView::getViewSize;
    void setDirty(bool value = true) override;
    void setMouseableArea(const CRect& rect) override;
    void setBackground(CBitmap* background) override;
    bool isTypeOf(const char* name) const override;

    // ---- columns: the table's column, then its heading (both skipped without a table) ---------
    virtual void addValueTextColumn(const char* title, std::int32_t position, float left,
                                    float width, std::int32_t tag, bool readOnly,
                                    bool headingEnabled, std::int32_t headingTag,
                                    std::uint32_t colour, std::uint32_t secondColour,
                                    std::int32_t alignment, bool tagPerRow);
    virtual void addSelectorColumn(const char* title, std::int32_t position, float left,
                                   float width, std::int32_t tag, bool readOnly,
                                   bool headingEnabled, std::int32_t headingTag,
                                   std::uint32_t colour, std::int32_t alignment, bool tagPerRow);
    virtual void addNameTextColumn(const char* title, std::int32_t position, float left,
                                   float width, std::int32_t tag, bool readOnly,
                                   bool headingEnabled, std::int32_t headingTag,
                                   std::uint32_t colour, std::int32_t alignment, bool tagPerRow);
    virtual void addRowNumberColumn(const char* title, std::int32_t position, float left,
                                    float width, bool headingEnabled, std::int32_t headingTag,
                                    std::uint32_t colour, std::int32_t alignment, bool fromZero);
    virtual void addLabelColumn(const char* title, std::int32_t position, float left, float width,
                                bool headingEnabled, std::int32_t headingTag, std::uint32_t colour,
                                std::int32_t alignment, const char* text, bool tagPerRow);
    // The button's second colour is 0xff808080; the heading takes headingAlignment.
    virtual void addOnOffColumn(const char* title, std::int32_t position, float left, float width,
                                std::int32_t tag, bool readOnly, bool headingEnabled,
                                std::int32_t headingTag, std::uint32_t colour,
                                std::int32_t headingAlignment, bool tagPerRow);
    // Tag per row; the link flag is the cell's second colour (0 or 1). The heading is not
    // enabled and has tag -1. `unused` has no effect.
    virtual void addLinkColumn(const char* title, std::int32_t position, float left, float width,
                               std::int32_t tag, bool readOnly, std::uint32_t colour,
                               std::int32_t unused, std::int32_t headingAlignment, bool linkFlag);
    virtual void addMenuColumn(const char* title, std::int32_t position, float left, float width,
                               std::int32_t tag, const char* entries, bool headingEnabled,
                               std::int32_t headingTag, std::uint32_t colour,
                               std::int32_t alignment, bool tagPerRow);
    virtual void addKickButtonColumn(const char* title, std::int32_t position, float left,
                                     float width, std::int32_t tag, const char* caption,
                                     bool headingEnabled, std::int32_t headingTag,
                                     std::uint32_t colour, std::int32_t alignment, bool tagPerRow);
    // The table's column goes; the heading leaves the list but stays a child and a follower.
    virtual void removeColumn(std::int32_t index);
    // The column's left and width (its cells follow at the table's next layout) and the
    // heading's size and mouseable area. Nothing without a table or outside the heading list.
    virtual void setColumnGeometry(std::int32_t index, float left, float width);
    // Heading `index` shows the mark (variant chooses the glyph), every other heading none;
    // -1 clears every mark.
    virtual void setHeadingMark(std::int32_t index, bool variant);
    virtual void setTable(nTable* table);
    virtual nTable* getTable();
    // The heading's next title, case kept; nothing outside the heading list.
    virtual void setHeadingText(std::int32_t index, const char* text);
    // The first heading with the tag, null when none.
    virtual nTableHeading* findHeading(std::int32_t tag);
    // The table's column count, 0 without a table.
    virtual std::int32_t getColumnCount();
    // The heading's left and right edges (top and bottom kept). Nothing without a table or
    // outside the heading list.
    virtual void setHeadingGeometry(std::int32_t index, float left, float width);
    // A heading over the column at left .. left + width of the table's content, inserted into
    // the list before min(position, count) (a negative position: at the front). Its height is
    // the title's, raised to the tallest heading's. Nothing without a table.
    virtual void addHeading(const char* title, std::int32_t position, float left, float width,
                            bool enabled, std::int32_t tag, std::int32_t alignment,
                            std::uint32_t colour);
    // Applies a deferred size, then draws the header band (only while shown).
    virtual void drawHeader(CDrawContext* context);

    // ---- state -----------------------------------------------------------------------------
    const std::vector<nTableHeading*>& getHeadings() const { return headings; }
    CControlListener* getListener() const { return listener; }
    const TrueTypeFont* getFont() const { return font; }
    float getHeaderHeight() const { return headerHeight; }
    float getHeadingTop() const { return headingTop; }
    std::uint32_t getHeaderColour() const { return headerColour; }
    bool isResizePending() const { return resizePending; }
    const CDIB* getHeaderBitmap() const { return headerBitmap.get(); }

private:
    CControlListener* listener;
    nTable* table = nullptr;  // a child view, not owned
    const TrueTypeFont* font;
    std::vector<nTableHeading*> headings;  // children of the container, in column order
    float headerHeight;
    float headingTop;
    std::uint32_t headerColour;
    std::unique_ptr<CDIB> headerBitmap;
    bool resizePending = false;
    CRect pendingSize;
};
