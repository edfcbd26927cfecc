#pragma once
// The pieces the code-built control sections of both editors are made of: a framed box with a
// titled header and its section-menu button, a row (caption and value control of a row kind),
// a selector strip with its sub-pages, an envelope graph, the page and section containers and
// the box grid. The sections themselves are tables of rows built from these pieces
// (PageEditorSections.cpp for the layer and insert-effect sections, the rack's part section in
// its own file).
//
// GUI thread only, inside the layout build.

#include <cstdint>
#include <span>

#include "kit/gui/GuiTypes.h"
#include "widgets/nQorControlText.h"

class CControlListener;
class CFrame;
class CGViewContainer;
class CViewContainer;
class DevicePlug;
class EnvelopeGraph;
class TrueTypeFont;
class VGEditor;
class nPage;
class roundEdgedFrame;

namespace pagesections {

// ---- Geometry ------------------------------------------------------------------------------
inline constexpr float kRowHeight = 20.0f;
inline constexpr float kHeaderHeight = 26.0f;
inline constexpr float kFirstRowTop = 35.0f;      // rows of a box without a selector strip
inline constexpr float kSubPageTop = 50.0f;       // the strip's sub-pages
inline constexpr float kSubPageRowTop = 5.0f;     // first row inside a sub-page
inline constexpr float kEnvelopePageTop = 49.0f;  // the envelope boxes' pages
inline constexpr float kEnvelopeCaptionWidth = 160.0f;

// ---- Rows ----------------------------------------------------------------------------------
// Row kinds of the compound parameter row, plus the two the sections draw themselves.
enum RowKind : std::int32_t {
    kNumber = kControlTextNumber,
    kNumberUnit = kControlTextNumberUnit,
    kButton = kControlTextButton,
    kMenu = kControlTextMenu,
    kDynamicMenu = kControlTextDynamicMenu,
    kDual = kControlTextDual,
    kFader = kControlTextFader,
    kBipolar = kControlTextBipolarFader,
    kEmpty = -1,    // an empty row
    kHeading = -2,  // the "LO" / "HI" heading over the dual rows
};

// A row's id as the tables give it: an id of the first object (part or layer; for a dual row
// the low id, the high one follows), kObjectTag for the object's own name control (the sound or
// waveform menu), or -1 for none.
inline constexpr std::int32_t kObjectTag = -3;

struct Row {
    const char* caption;
    std::int32_t id;
    RowKind kind;
    const char* labels = nullptr;  // entries separated by backslash-n
};

inline constexpr Row kEmptyRow{nullptr, -1, kEmpty};

// Where the rows of object `index` take their ids: a table id moves on by the stride per object
// from `first` (0 when the tables carry whole ids), the object's name control by one from
// `objectTag`.
struct RowIds {
    std::int32_t first;
    std::int32_t stride;
    std::int32_t index;
    std::int32_t objectTag;

    std::int32_t of(std::int32_t id) const {
        if (id == kObjectTag) return objectTag + index;
        return id < 0 ? id : first + id + stride * index;
    }
};

// ---- Label lists both editors' sections use --------------------------------------------------
inline constexpr const char* kOffOn = "OFF\\nON";
#define QV_SECTION_SYNC_STEPS                                                                \
    "NORMAL\\n1/1\\n1/1 TRIPLET\\n1/2\\n1/2 TRIPLET\\n1/4\\n1/4 TRIPLET\\n1/8\\n1/8 TRIP\\n" \
    "1/16\\n1/16 TRIPLET\\n1/32"

// ---- Building ------------------------------------------------------------------------------
// What every builder passes on to the pieces.
struct Kit {
    CControlListener* listener;
    TrueTypeFont* font;
    VGEditor* editor;
    CFrame* frame;
    DevicePlug* plug;  // may be null: no steps, empty names
    std::int32_t textSize;
    std::int32_t smallSize;
};
// The framework's control and small text sizes as they are now.
Kit kitOf(CControlListener* listener, TrueTypeFont* font, VGEditor* editor, CFrame* frame,
          DevicePlug* plug);

CRect rectAt(float left, float top, float width, float height);

// One compound row. gestureTag: the id a caption press opens its gesture on (-1: none). The
// dynamic menus (sound, waveform) step through their entries on the wheel.
nQorControlText* makeRow(const Kit& kit, const CRect& r, const char* caption, std::int32_t id,
                         RowKind kind, const char* labels, float colonX, std::int32_t gestureTag);
// Rows from `top`, one row height apart, `width` wide, with the ids of `ids`.
void addRows(const Kit& kit, CViewContainer& into, float top, float width,
             std::span<const Row> rows, const RowIds& ids);
// A framed box with its header: the title (upper case) and the button of the box's section
// menu. Answers the box; its contents are placed from the box's top-left.
roundEdgedFrame* addBox(const Kit& kit, CViewContainer& into, const CRect& r, const char* title,
                        std::int32_t menuTag);
// The selector strip under a box's header, one button per label.
void addStrip(const Kit& kit, CViewContainer& box, float width, std::int32_t tag,
              const char* labels);
nPage* addPage(CViewContainer& into, const CRect& r, CFrame* frame, std::int32_t tag, int number);
// The envelope graph of a page, `bottomGap` above the page's bottom.
EnvelopeGraph* addGraph(const Kit& kit, CViewContainer& page, float width, float height,
                        float bottomGap, std::int32_t tag);
// Box `index` of a grid of `columns` columns and two rows over a section of width x height:
// box i in column i / 2 and row i % 2, neighbouring borders on the same pixel, the last column
// and row reaching the section's edges.
CRect boxRect(float width, float height, int columns, int index);
// The see-through container of a section at `size`; its contents are placed from its top-left.
CGViewContainer* sectionContainer(const CRect& size, CFrame* frame);

}  // namespace pagesections
