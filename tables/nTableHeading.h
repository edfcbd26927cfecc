#pragma once
// A column heading above a table: a captioned kick button whose title is upper-cased when the
// heading is made, with an optional mark glyph after the title (a sort or menu mark). Pressing
// it reports to its listener like any kick button.
//
// Threads: the title set through setTitle travels to the drawing thread through an atomic
// hand-over and is taken over at its next draw, so the drawing thread never waits for it.
// Everything else runs under the view-tree lock.

#include <atomic>
#include <cstdint>
#include <string>

#include "widgets/nKickButton.h"

class CDIB;
struct TrueTypeFont;

class nTableHeading : public nTTKickButton {
public:
    // The mark glyph's colour (0xAARRGGBB) and the title's colour while MIDI learn is marked.
    static constexpr std::uint32_t kMarkColour = 0xffbe8f57u;
    static constexpr std::uint32_t kMIDILearnColour = 0x489660u;

    // The title's ASCII letters a-z are upper-cased (only here: later titles keep their case);
    // colour (0xAARRGGBB) serves enabled and disabled; text size: the standard control size.
    nTableHeading(const CRect& size, CControlListener* listener, std::int32_t tag,
                  const TrueTypeFont* font, const char* title, std::uint32_t colour,
                  std::int32_t alignment, bool enabled);
    // Frees a title still pending and gives the mark's bitmap back to the label cache.
    ~nTableHeading() override;

    // Takes a pending title over, then draws the title (one pixel lower while pressed and
    // enabled) and, when shown, the mark glyph after it.
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;

    // Which heading shows the mark, and which of the two glyphs; no redraw.
    virtual void setMark(bool shown, bool variant);
    // Hands a copy of the text over to the next draw (case kept) and redraws.
    virtual void setTitle(const char* text);

    bool isMarkShown() const { return markShown; }
    bool isMarkVariant() const { return markVariant; }
    float getMarkTop() const { return markTop; }
    bool hasPendingTitle() const { return pendingTitle.load() != nullptr; }

private:
    bool markShown = false;
    bool markVariant = false;
    float markTop = 5.0f;  // y of the mark glyph's top edge, in the heading's parent space
    CDIB* markCache = nullptr;
    std::atomic<std::string*> pendingTitle{nullptr};
};
