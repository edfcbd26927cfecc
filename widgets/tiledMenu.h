#pragma once
// Option menus on a tiled face (see nTiledButton.h): the open face while the menu holds the
// frame's focus (its pop-up is up), the closed face otherwise, with a short upper-case caption.
// Captions use the menu colours: disabled 0x8B3A0F, MIDI learn 0x489660, else 0x87A7BF.

#include <cstdint>
#include <string>
#include <vector>

#include "kit/gui/COptionMenu.h"
#include "widgets/nTiledButton.h"

// Entries from a text: pieces split at each backslash followed by "n", a piece "-" a separator.
// The caption is the current entry's piece in upper case.
class tiledMenu : public COptionMenu, public nTiledButton {
public:
    // An empty or null entry text gives one empty entry.
    tiledMenu(const CRect& size, CControlListener* listener, std::int32_t tag, const CDIB* strip,
              const TrueTypeFont* font, const char* entryText, bool inverted);
    ~tiledMenu() override;

    // inverted swaps the faces. No current entry shows the first label.
    void draw(CDrawContext* context) override;
    // A right click or one with the Apple modifier is taken (3) and opens nothing.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;

    const std::vector<std::string>& getLabels() const { return labels; }
    bool isInverted() const { return inverted; }

protected:
    std::vector<std::string> labels;
    bool inverted;
};

// The side-chain source: "Int", "Ext" and, with MIDI, "MIDI".
class tiledSCMenu : public COptionMenu, public nTiledButton {
public:
    tiledSCMenu(const CRect& size, CControlListener* listener, std::int32_t tag, const CDIB* strip,
                const TrueTypeFont* font, bool withMidi);
    ~tiledSCMenu() override;

    void draw(CDrawContext* context) override;
};

// A menu captioned by a letter ('A' + value) whose right clicks report under a second tag.
class tiledSOptionMenu : public COptionMenu, public nTiledButton {
public:
    tiledSOptionMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                     const CDIB* strip, const TrueTypeFont* font, std::int32_t altTag);
    ~tiledSOptionMenu() override;

    // A value whose letter is not a printable ASCII character shows no caption.
    void draw(CDrawContext* context) override;
    // Right button or Apple with an altTag other than 0: the listener hears the value under
    // altTag (the tag is restored after), 3. Otherwise the kit's pop-up.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;

    std::int32_t getAltTag() const { return altTag; }

protected:
    std::int32_t altTag;
};

// The "COPY TO" menu; its entries come from the layout.
class tiledCopyToMenu : public COptionMenu, public nTiledButton {
public:
    tiledCopyToMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                    const CDIB* strip, const TrueTypeFont* font);
    ~tiledCopyToMenu() override;

    void draw(CDrawContext* context) override;
};

// Whether the menu is its frame's focus view (its pop-up is open).
bool tiledMenuHasFocus(const COptionMenu& menu);

// What the fixed-caption menus draw: the open face while focused, else the closed one, and
// captions[current index mod count] in the menu colours (no current entry shows the first).
void drawTiledMenuCaption(COptionMenu& menu, nTiledButton& tiles, CDrawContext* context,
                          const char* const* captions, int count);
