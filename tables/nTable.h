#pragma once
// The scrolling table view: up to maxRowCount rows of equal height laid out from a list of
// column records. Each shown row is an nTableRow that builds one cell control per column; the
// table owns its rows, lays them out, keeps the row selection, handles mouse and keyboard for
// the whole table, opens context menus on rows and on the "+" insert marker, and gives outside
// code a locked way to push values and texts into cells.
//
// Selection modes: 0 none; 1 single (a click outside the rows clears it); 2 single, never
// empty (row 0 is selected after a layout that finds none); 3 multiple (toggle, range,
// keyboard extension, select all); 4 multiple, never empty (the last selected row cannot be
// deselected).
//
// Threads: the GUI thread runs construction, column setup, mouse, keys, menus and the editor's
// idle calls; the render thread of the OpenGL view runs drawRect, which lays the rows out when
// a layout was requested. Both hold the frame's view-tree lock while they do so. The table lock
// (the PlugBaseMutex face, recursive) guards rows, selection bits and order and the rows' cells:
// drawRect and refreshRows only try it (a busy lock postpones the work), everything else waits
// for it. Requests between the threads are AtomicFlags changed by compare-exchange.
//
// Coordinates: mouse points and the table's own rectangle are in the parent's space; row
// rectangles in the table's own space.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "core/AtomicFlag.h"
#include "core/PlugBaseMutex.h"
#include "faces/nCanDisable.h"
#include "kit/gui/CControl.h"
#include "tables/nScrollBox.h"
#include "tables/nTableColumn.h"

class COptionMenu;
class nCanMIDILearn;
struct cJSON;
class VGEditor;
class nTableInsert;
class nTableRow;
struct TrueTypeFont;

class nTable : public nScrollBox,
               public PlugBaseMutex,
               public CControlListener,
               public nCanDisable {
public:
    // The scroll box with horizontal scrolling allowed. With canAddRows the table makes its
    // insert marker. Colours of the table are 0xAARRGGBB.
    nTable(const CRect& size, CFrame* frame, std::int32_t tag, CControlListener* contentListener,
           VGEditor* editor, TrueTypeFont* font, std::int32_t maxRowCount, bool canAddRows,
           float rowPitch, float rowGap, std::int32_t selectionMode);
    // Releases the menus and the insert marker, deletes the rows.
    ~nTable() override;
    nTable(const nTable&) = delete;
    nTable& operator=(const nTable&) = delete;

    // ---- kit operations ------------------------------------------------------------------------
    // Lays the rows out when requested (never waiting for the table lock), then the scroll box's
    // drawing; after a layout with the vertical bar shown, the rows end at the bar.
    void drawRect(CDrawContext* context, const CRect& update) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    // Drag feedback is off unless a product table overrides these.
    void onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    void onDragMove(CDragContainer* drag, const CPoint& where) override;
    // 1 handled, -1 not handled.
    std::int32_t onKeyDown(VstKeyCode& keyCode) override;
    // The table itself (searches end at the table), except while the scroll box forwards a wheel
    // event off the bar strips: then the cell under the point.
    CView* getViewAt(const CPoint& where, bool deep = false) const override;
    // Tab navigation stays inside the table once it reached a cell.
    bool advanceNextFocusView(CView* oldFocus, bool reverse = false) override;
    // rowCount x rowPitch + top and bottom margins, plus a slot for the insert marker.
    void computeContentHeight() override;
    bool isTypeOf(const char* name) const override;

    // ---- listener face -------------------------------------------------------------------------
    // A menu choice reached the table: the menu is closed.
    void valueChanged(CControl* control) override;
    std::int32_t controlModifierClicked(CControl* control, std::int32_t buttons) override;
    void controlBeginEdit(CControl* control) override;
    void controlEndEdit(CControl* control) override;

    // ---- disable face --------------------------------------------------------------------------
    // Stores the flag; every row's cells follow (a cell is disabled when read-only or disabled).
    void setDisabled(bool on) override;

    // ---- columns (a position past count + 1 or below 0 is ignored; count and count + 1 append)
    virtual void addValueTextColumn(std::int32_t position, float left, float width,
                                    std::int32_t tag, bool readOnly, std::uint32_t colour,
                                    std::uint32_t secondColour, std::int32_t alignment,
                                    bool tagPerRow);
    virtual void addSelectorColumn(std::int32_t position, float left, float width, std::int32_t tag,
                                   bool readOnly, std::uint32_t colour, std::int32_t alignment,
                                   bool tagPerRow);
    virtual void addNameTextColumn(std::int32_t position, float left, float width, std::int32_t tag,
                                   bool readOnly, std::uint32_t colour, std::int32_t alignment,
                                   bool tagPerRow);
    virtual void addRowNumberColumn(std::int32_t position, float left, float width,
                                    std::uint32_t colour, std::int32_t alignment, bool fromZero);
    virtual void addLabelColumn(std::int32_t position, float left, float width,
                                std::uint32_t colour, std::int32_t alignment, const char* text,
                                bool tagPerRow);
    virtual void addOnOffColumn(std::int32_t position, float left, float width, std::int32_t tag,
                                bool readOnly, std::uint32_t colour, std::uint32_t secondColour,
                                bool tagPerRow);
    virtual void addLinkColumn(std::int32_t position, float left, float width, std::int32_t tag,
                               bool readOnly, std::uint32_t colour, std::uint32_t secondColour,
                               bool tagPerRow);
    // entries: pieces separated by the two characters backslash and n; "-" is a separator.
    virtual void addMenuColumn(std::int32_t position, float left, float width, std::int32_t tag,
                               const char* entries, std::uint32_t colour, std::int32_t alignment,
                               bool tagPerRow);
    virtual void addKickButtonColumn(std::int32_t position, float left, float width,
                                     std::int32_t tag, const char* caption, std::uint32_t colour,
                                     std::int32_t alignment, bool tagPerRow);
    // 0 for an index outside the list.
    virtual float getColumnWidth(std::int32_t index);
    // An index outside 0..count - 1 is ignored.
    virtual void removeColumn(std::int32_t index);

    // ---- rows ----------------------------------------------------------------------------------
    // keepState: the next layouts keep the selection and the scroll positions. now: lay out at
    // once under the table lock; else at the next draw.
    virtual void invalidateRows(bool keepState, bool now);
    // Every row refreshes its cells; false at once when the table lock is busy.
    virtual bool refreshRows();
    // -1 clears the selection; a row outside -1 .. maxRowCount - 1 is ignored.
    virtual void selectRow(std::int32_t row);
    virtual void setRowSelected(std::int32_t row, bool selected);
    // The row's bit; false outside 0..rowCount - 1.
    virtual bool isRowSelected(std::int32_t row);
    // Clamped to 0..maxRowCount; takes effect at the next layout.
    virtual void setRowCount(std::int32_t count);
    virtual std::int32_t countSelectedRows();
    virtual std::int32_t getRowCount();
    // The row the open context menu belongs to (rowCount for the insert menu), else -1.
    virtual std::int32_t getMenuRow();
    // Under the table lock; a row without a row object is ignored.
    virtual void setRowValue(std::int32_t row, float value);
    virtual void setCellValue(std::int32_t row, std::int32_t tag, float value);
    virtual void setCellDefaultValue(std::int32_t row, std::int32_t tag, float value);
    virtual void setCellText(std::int32_t row, std::int32_t tag, const char* text);
    virtual void clearPendingSelection();
    // The row's top comes to the top margin as far as the range allows, at the next draw.
    virtual void scrollToRow(std::int32_t row);
    virtual void setActiveRow(std::int32_t row);
    virtual std::int32_t getActiveRow();
    // The row object lies wholly inside 0..W x 0..H (bars not subtracted).
    virtual bool isRowVisible(std::int32_t row);
    virtual void setHideMouse(bool hide);
    virtual void setWheelIncrement(float increment);
    virtual void setKeyNavigation(bool on);
    // Always with the table lock held.
    virtual void layoutRows(bool rebuildCells);
    // The per-row step of a layout: reuses row object index or makes it.
    virtual nTableRow* updateRowAt(const CRect& rect, std::int32_t index, std::int32_t tag,
                                   bool rebuildCells);
    // The row factory; product tables make their own row classes here.
    virtual nTableRow* createRow(const CRect& rect, std::int32_t tag, std::int32_t index);
    // Hooks called before the row menu or the insert menu opens.
    virtual void prepareRowMenu();
    virtual void prepareInsertMenu();
    virtual CMouseEventResult openInsertMenu(CPoint& where);
    // Whether a press holding the toggle or the range modifier at `where` (parent space) on
    // `row` is meant for the cell under it: the modifier then selects nothing, the press selects
    // as an unmodified one and reaches the cell once. The model's answer: never.
    virtual bool modifiedPressReachesCell(nTableRow& row, const CPoint& where);
    // The press on rows, bars and the marker, laid out plainly or windowed.
    CMouseEventResult pressTable(CPoint& where, const std::int32_t& buttons, bool windowed);
    // The end of both layouts: first selection, order, anchor, kept scroll positions.
    void finishLayout(float keptX, float keptY);
    // Selects or deselects row (modes 1-4); shownBy finds the row object showing it, if any.
    void setRowSelectedShownBy(std::int32_t row, bool selected,
                               const std::function<nTableRow*(std::int32_t)>& shownBy);

    // ---- view state, MIDI-learn walks and column geometry -------------------------------------
    // With vertical scrolling: sets the member named after the table tag's registered name to
    // {"scroll": scrollY}, replacing a member of that name (any letter case) where there is one.
    // Nothing without vertical scrolling, without a registered name or for no object.
    virtual void writeStateJSON(cJSON* object);
    // With vertical scrolling: scrollY = the "scroll" number of the table's member (names found
    // in any letter case), clamped to 0..1 (not finite: 0), then a redraw. The rows move at the
    // next layout that keeps the state.
    virtual void readStateJSON(const cJSON* object);
    // Under the table lock, rows in order and cells in order: the learnable face of every cell
    // that is a control and MIDI-learnable and carries the tag.
    virtual void collectMIDILearnControls(std::vector<nCanMIDILearn*>& list, std::int32_t tag);
    virtual void setMIDILearnForTag(std::int32_t tag, bool on);
    // Every learnable control cell of every row unmarked.
    virtual void clearMIDILearn();
    // Column `index` takes left and width; its cells follow at the next layout (the column
    // change is raised, no layout is requested). Nothing outside the column list.
    virtual void setColumnGeometry(std::int32_t index, float left, float width);

    // ---- menus (the table owns one reference of each; a new menu releases the old one) -------
    void setRowMenu(COptionMenu* menu);
    void setInsertMenu(COptionMenu* menu);
    COptionMenu* getRowMenu() const { return rowMenu; }
    COptionMenu* getInsertMenu() const { return insertMenu; }

    // ---- what rows and product tables read -----------------------------------------------------
    // The column list; read it with the table lock held while another thread may change it.
    const std::vector<nTableColumn>& getColumns() const { return columns; }
    std::int32_t getColumnCount() const { return std::int32_t(columns.size()); }
    VGEditor* getEditor() const { return editor; }
    TrueTypeFont* getFont() const { return font; }
    float getRowPitch() const { return rowPitch; }
    float getRowGap() const { return rowGap; }
    float getWheelIncrement() const { return wheelIncrement; }
    bool getHideMouse() const { return hideMouse; }
    std::int32_t getSelectionMode() const { return selectionMode; }
    std::int32_t getMaxRowCount() const { return maxRowCount; }
    bool getCanAddRows() const { return canAddRows; }
    bool getKeyNavigation() const { return keyNavigation; }
    std::int32_t getAnchorRow() const { return anchorRow; }
    std::int32_t getPendingSelectRow() const { return pendingSelectRow; }
    bool wasLaidOutThisDraw() const { return laidOutThisDraw; }
    // Selected rows in the order they were selected (a copy, taken under the table lock).
    std::vector<std::int32_t> getSelectionOrder();
    // The row object showing data row index (null when none); with the table lock held.
    nTableRow* getRowObject(std::int32_t index) const;
    std::int32_t getRowObjectCount() const { return std::int32_t(rows.size()); }
    nTableInsert* getInsertMarker() const { return insertMarker; }
    std::uint32_t getSelectedTextColour() const { return selectedTextColour; }
    std::uint32_t getSelectionColour() const { return selectionColour; }
    std::uint32_t getSeparatorColour() const { return separatorColour; }
    void setSelectedTextColour(std::uint32_t colour) { selectedTextColour = colour; }
    void setSelectionColour(std::uint32_t colour) { selectionColour = colour; }
    void setSeparatorColour(std::uint32_t colour) { separatorColour = colour; }
    void setInsertMarkerTag(std::int32_t tag);
    std::int32_t getInsertMarkerTag() const { return insertMarkerTag; }
    bool isLayoutRequested() const { return layoutRequested.isSet(); }
    float getMarginLeft() const { return marginLeft; }
    float getMarginRight() const { return marginRight; }
    float getMarginTop() const { return marginTop; }
    float getMarginBottom() const { return marginBottom; }

    // ---- windowed rows -------------------------------------------------------------------------
    // A second set of operations for a table that keeps row objects only for the rows that fit
    // its height (the pool: ceil(H / rowPitch) + 1 of them) and renumbers them while the content
    // scrolls. A table adopting them routes layoutRows to layoutWindowedRows, updateScrollY to
    // updateScrollYWindowed and onMouseDown to handleMouseDownWindowed. Data rows are addressed
    // by number; a pool row whose number is at or beyond rowCount is hidden.
public:
    // Called at the start of every windowed layout.
    virtual void prepareWindowedLayout(bool rebuildCells);
    // Makes the pool size ceil(H / rowPitch) + 1; surplus rows are deleted, new ones hidden.
    void ensureRowPool();
    // The windowed layoutRows (table lock held): pool row k shows data row k, nothing is made
    // or deleted.
    void layoutWindowedRows(bool rebuildCells);
    // The windowed updateScrollY: moves the pool by less than one pitch and renumbers it.
    // Drawing never waits for the table lock: a busy lock leaves the request for the next draw.
    void updateScrollYWindowed();
    // Moves the keyboard focus to the data row above (up) or below; true at the ends (nothing
    // moves). When that row lies out of view, the scroll is applied at once under the table
    // lock: the caller holds the view-tree lock, so waiting for the render thread would never
    // end.
    bool focusNeighbourRow(CView* rowView, bool up);
    // A pool row shows it and lies wholly inside 0..W x 0..H.
    bool isDataRowVisible(std::int32_t dataRow);
    // Requests the position that brings the data row's top to the top margin (0 when nothing
    // is hidden); ignored outside 0..rowCount - 1.
    void scrollToDataRow(std::int32_t dataRow);
    // setRowSelected on the pool row showing the data row; without one only the bit and the
    // order change.
    void setDataRowSelected(std::int32_t dataRow, bool selected);
    CMouseEventResult handleMouseDownWindowed(CPoint& where, const std::int32_t& buttons);
    // The tag of the kit control under a frame point; -1 on a bar strip or off any control.
    std::int32_t getTagAtPoint(const CPoint& framePoint);
    // The pool row showing a data row (null when none); with the table lock held.
    nTableRow* getPoolRowShowing(std::int32_t dataRow) const;

protected:
    // Signalled (one waiter) after every windowed vertical update that found a vertical bar.
    std::condition_variable scrollApplied;
    std::mutex scrollAppliedMutex;
    // ---- end of windowed rows ------------------------------------------------------------------

protected:
    // Inserts the record before min(position, count); raises the column and layout requests.
    void insertColumn(std::int32_t position, const nTableColumn& column);
    // True when the point (parent space) lies on a shown bar strip.
    bool onBarStrip(const CPoint& where);
    // The lowest set bit among 0..rowCount - 1, -1 when none.
    std::int32_t firstSelectedRow();
    // Before a row or cell that holds the frame's focus or the mouse-down view is deleted.
    void releaseFocusAndCapture();
    void setBit(std::int32_t row, bool on);
    void removeFromOrder(std::int32_t row);
    // Puts row last in the selection order, once: the order names each selected row once.
    void appendToOrder(std::int32_t row);
    // Makes the frame's focus view the table (keyboard navigation on).
    void takeKeyFocus();

    VGEditor* editor;
    TrueTypeFont* font;
    std::vector<nTableColumn> columns;
    CPoint lastMousePoint;
    float rowPitch;
    float rowGap;
    float wheelIncrement = 1.0f;
    std::int32_t rowCount = 0;
    std::int32_t maxRowCount;
    std::uint32_t selectedTextColour = 0xffccccccu;
    std::uint32_t selectionColour = 0xff164813u;
    std::uint32_t separatorColour = 0xff101c26u;
    AtomicFlag layoutRequested;
    AtomicFlag columnsChanged;
    AtomicFlag layoutInProgress;
    AtomicFlag menuOpen;
    AtomicFlag mouseEventInProgress;
    bool canAddRows;
    bool keepStateOnLayout = false;
    bool hideMouse = false;
    std::int32_t pendingSelectRow = -1;
    std::int32_t selectionMode;
    nTableInsert* insertMarker = nullptr;
    std::vector<std::int32_t> selectionOrder;
    COptionMenu* insertMenu = nullptr;
    COptionMenu* rowMenu = nullptr;
    std::atomic<std::int32_t> menuRow{-1};
    std::atomic<std::int32_t> activeRow{-1};
    std::int32_t anchorRow = -1;
    std::vector<bool> selectedRows;
    bool laidOutThisDraw = false;
    bool keyNavigation = false;
    std::int32_t insertMarkerTag = -1;
    std::vector<nTableRow*> rows;
    // The buttons of the last press, release or move the table saw: what a layout hands to the
    // release it sends to a child still holding the mouse (any thread may read it).
    std::atomic<std::int32_t> mouseButtonsSnapshot{0};
};
