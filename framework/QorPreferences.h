#pragma once
// The settings panel of the setup page: every setting of the product's settings schema as one
// row (caption and value control), grouped in blocks by the setting's page, each block with its
// heading at the left, on one vertically scrolling box. The rows come from the editor's
// buildSetupPage, so a product's own control types and block heights apply.
//
// Geometry, in the panel's own coordinates (its top-left corner is 0, 0): blocks start 12 below
// the top and are 16 apart; headings span x 16..128, rows x 160..552, 22 high, centred in their
// block. The last block (the about page) holds what the editor's buildAboutPanel adds.
//
// The rows report to the panel, which hands every change to the editor's
// preferenceControlChanged (the settings store keeps it).

#include <cstdint>
#include <string>
#include <vector>

#include "kit/gui/CControl.h"
#include "tables/nScrollBox.h"

class QorEd;
class nTable;
struct TrueTypeFont;

class QorPreferences : public nScrollBox, public CControlListener {
public:
    static constexpr float kHeadingLeft = 16.0f;
    static constexpr float kHeadingWidth = 112.0f;
    static constexpr float kRowLeft = 160.0f;
    static constexpr float kRowWidth = 392.0f;
    static constexpr float kValueWidth = 187.0f;  // the rows' caption colon
    static constexpr float kDefaultWidth = 568.0f;
    static constexpr float kDefaultHeight = 392.0f;
    static constexpr float kTopMargin = 12.0f;
    static constexpr float kRowHeight = 22.0f;
    static constexpr float kBlockGap = 16.0f;
    static constexpr float kHeadingLineHeight = 18.0f;  // each line of a two-line heading
    static constexpr float kBracketX = 144.0f;
    // The panel's tag, whatever its element's tag: kGUIPrefsChange.
    static constexpr std::int32_t kPanelTag = 3504;

    // pagesText: the page names separated by backslash-n; a name holding a single backslash is
    // shown on two lines, split there. Names the text lacks show as empty headings. An empty
    // size takes the default size at its top-left corner. listener: the editor's listener face.
    QorPreferences(const CRect& size, CFrame* frame, CControlListener* listener, QorEd* editor,
                   TrueTypeFont* font, const char* pagesText, std::int32_t pageCount);
    ~QorPreferences() override;

    // A row's change: the editor's preferenceControlChanged.
    void valueChanged(CControl* control) override;

    // The scroll box's drawing, then a bracket of 1-pixel lines left of each block's rows.
    void drawRect(CDrawContext* context, const CRect& update) override;
    // A table under the point is answered as such; then the scroll bars' strips (the panel);
    // then the container's search.
    CView* getViewAt(const CPoint& where, bool deep = false) const override;
    // Over a table the wheel goes to the children (the table scrolls); elsewhere it scrolls
    // the panel.
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const std::int32_t& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    // The scroll box's update; the content's offset follows it.
    void updateScrollY() override;
    bool isTypeOf(const char* name) const override;

    // Block heights in block order (the about block last).
    const std::vector<float>& getBlockHeights() const { return blockHeights; }
    // How far the content has moved vertically (negative once scrolled down).
    float getContentOffsetY() const { return contentOffsetY; }
    CControlListener* getForwardListener() const { return forwardListener; }
    QorEd* getEditor() const { return editor; }

protected:
    // The table under the point (parent coordinates), looked for through nested containers.
    nTable* tableAt(const CPoint& where) const;
    void addHeading(float top, float height, const std::string& name);
    void drawBrackets(CDrawContext* context);

    CControlListener* forwardListener;
    QorEd* editor;
    TrueTypeFont* font;
    std::vector<float> blockHeights;
    float contentOffsetY = 0.0f;
};
