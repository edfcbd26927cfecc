#pragma once
// A self-drawing panel that shows and edits a JSON tree of UI-only settings, grouped in
// categories, one row per setting, with a scroll bar, a "Load/Save..." menu per category that
// keeps settings in the default-state file (UiPrefsStore) and a per-category menu that copies
// linked values between categories.
//
// The tree (not owned): the root's members are the categories, each an object named by its
// title; a category's members are its settings, objects named by their labels. A setting may
// hold "value" (number), "default" (number, set from "value" when the tree is assigned), "min"
// and "max", "unit" (string: a numeric setting), "values" (array of strings: a choice whose
// "value" is the index), "colour" (a colour setting whose "value" packs red in bits 0-7, green
// 8-15, blue 16-23), "hidden" (no row, whatever its value) and "category" (a link number).
//
// Layout in pixels relative to the panel's left and the scrolled top: a category takes 24 for
// its heading, 22 per shown setting and 4 after its settings. The control's value (0..1) is the
// vertical scroll position. The colour overlay (a picker, a hexadecimal field and a transparent
// backdrop) lives in the panel's parent as three children collapsed to empty rectangles while no
// colour is edited.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/JsonText.h"
#include "kit/gui/CControl.h"
#include "widgets/nControl.h"

class COptionMenu;
class CTextEdit;
class CBitmap;
class nColourPicker;
class nColourText;
class PlugBaseJSON;
struct TrueTypeFont;

// A transparent control that draws nothing and tells its listener of every press.
class UIPrefsBackdrop : public CControl {
public:
    UIPrefsBackdrop(const CRect& size, CControlListener* listener);
    void draw(CDrawContext*) override {}
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
};

class UIPreferences : public nControl, public CControlListener {
public:
    static constexpr int kCategoryHeight = 24;
    static constexpr int kRowHeight = 22;
    static constexpr int kCategoryGap = 4;
    static constexpr int kScrollBarWidth = 13;
    static constexpr int kDragPixels = 200;  // a drag this long moves a setting by its range
    static constexpr int kValueX = 152;      // where a row's value box starts
    static constexpr int kChoiceStep = 68;   // distance between the buttons of a choice
    static constexpr int kMaxChoiceButtons = 4;

    // font: the text font (not owned); owner: whose default-state file the Load/Save menu uses;
    // background may be null.
    UIPreferences(const CRect& size, CControlListener* listener, std::int32_t tag,
                  const TrueTypeFont* font, PlugBaseJSON& owner, CBitmap* background);
    ~UIPreferences() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const std::int32_t& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    bool attached(CView* parent) override;
    // Takes the overlay out of the parent as well, so that nothing there keeps a listener that
    // is gone.
    bool removed(CView* parent) override;
    bool isTypeOf(const char* name) const override;
    // A panel is not copied (its overlay and menus belong to one parent): null.
    CView* newCopy() const override;

    // Holds the tree (not owned), forgets a copied category, sets every setting's "default" to
    // its "value" (0 without one) and lays the rows out. Nothing when it is the tree held.
    virtual void setDocument(cJSON* document);
    // false: only the categories named exactly "Misc" and "Meters" are shown.
    virtual void setShowAllCategories(bool all);
    virtual void layoutRows();
    virtual void drawScrollBar(CDrawContext* context);
    // A press (continuing false) or a drag on the scroll bar; point in parent coordinates.
    virtual void trackScrollBar(const CPoint& point, bool continuing);

    void valueChanged(CControl* control) override;
    std::int32_t controlModifierClicked(CControl*, std::int32_t) override { return 0; }

    // ---- what the panel holds (tests and owners read it) -------------------------------------
    cJSON* getDocument() const { return document; }
    const std::vector<cJSON*>& getRows() const { return rows; }
    const std::vector<std::int32_t>& getRowY() const { return rowY; }
    const std::vector<cJSON*>& getCategories() const { return categories; }
    const std::vector<std::int32_t>& getCategoryY() const { return categoryY; }
    std::int32_t getContentHeight() const { return contentHeight; }
    const cJSON* getCopiedCategory() const { return copiedCategory; }
    std::int32_t getColourRow() const { return colourRow; }
    bool isColourOverlayOpen() const { return colourRow >= 0; }
    // How far the content is shifted up, in pixels.
    float scrollOffset() const;

    COptionMenu* getValuesMenu() const { return valuesMenu.get(); }
    COptionMenu* getLoadSaveMenu() const { return loadSaveMenu.get(); }
    COptionMenu* getCategoryMenu() const { return categoryMenu.get(); }
    CTextEdit* getValueEdit() const { return valueEdit.get(); }
    nColourPicker* getColourPicker() const { return colourPicker; }
    nColourText* getColourField() const { return colourField; }
    UIPrefsBackdrop* getColourBackdrop() const { return colourBackdrop; }

protected:
    void notify();
    void makeColourOverlay();
    void closeColourOverlay();
    // The row whose band holds the content y, the last match winning; -1 for none.
    int rowAt(int contentY) const;
    // The shown category whose settings hold the content y; -1 for none.
    int categoryAt(int contentY) const;
    // The shown category's index among the tree's members (what the store counts); -1.
    int documentIndexOf(int category) const;
    void openMenuAt(COptionMenu* menu, const CPoint& where, std::int32_t tag);
    void onCategoryMenu(int category, int entry);
    void onLoadSaveMenu(int category, int entry);
    void drawChoiceButton(CDrawContext* context, float x, float y, float width, float scale,
                          const char* label, bool chosen);
    void drawArrow(CDrawContext* context, float x, float y, float scale);
    void drawBox(CDrawContext* context, const CRect& box, const CColor& fill);
    // Thumb of the scroll bar in parent coordinates (empty when the content fits).
    CRect thumbRect() const;
    float trackHeight() const;
    float visibleRatio() const;

    std::unique_ptr<COptionMenu> valuesMenu;
    std::unique_ptr<COptionMenu> loadSaveMenu;
    std::unique_ptr<COptionMenu> categoryMenu;
    std::unique_ptr<CTextEdit> valueEdit;
    // Children of the parent once attached (the parent owns and deletes them).
    nColourPicker* colourPicker = nullptr;
    nColourText* colourField = nullptr;
    UIPrefsBackdrop* colourBackdrop = nullptr;
    bool overlayInParent = false;

    bool showOnlyMiscAndMeters = false;
    const TrueTypeFont* font;
    PlugBaseJSON& owner;
    cJSON* document = nullptr;
    const cJSON* copiedCategory = nullptr;

    std::vector<cJSON*> rows;
    std::vector<std::int32_t> rowY;
    std::vector<cJSON*> categories;
    std::vector<std::int32_t> categoryY;
    std::int32_t contentHeight = 0;

    std::int32_t dragRow = -1;
    std::int32_t dragStartY = 0;
    double dragStartValue = 0;
    std::int32_t editRow = -1;
    std::int32_t colourRow = -1;
    bool scrollDragging = false;
    std::int32_t scrollDragStartY = 0;
    float scrollDragStartPosition = 0;
};
