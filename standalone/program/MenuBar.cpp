/*
 * Lays out one title per menu resource from left to right and turns a choice in a title's pop-up
 * into a call of onCommand. openMenuForKey() finds a title by its letter and goes through
 * openMenu() to MenuTitle::popup(), which lights the title, runs the kit's option menu and then
 * clears the current entry. The bar is the listener of its titles, so a choice comes back through
 * valueChanged(), which maps the entry's index to a command. titles_ holds bare pointers to views
 * that the container owns.
 */
#include "standalone/program/MenuBar.h"

#include <cmath>

#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/PopupMenu.h"
#include "kit/gui/TextRenderer.h"
#include "standalone/program/DialogControls.h"

namespace standalone {

namespace {

// Folds A to Z and leaves other codes alone: 'F' (70) becomes 70 - 65 + 97 = 102, 'f', while a
// digit passes through unchanged.
std::uint32_t lowerAscii(std::uint32_t c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// A menu title in the bar: draws its text with the key underlined (never the current entry's
// title) and pops its menu up below itself.
class MenuTitle final : public COptionMenu {
public:
    MenuTitle(const CRect& size, CControlListener* listener, std::int32_t tag,
              const std::string& title)
        : COptionMenu(size, listener, tag, nullptr, nullptr,
                      std::int32_t(kMnemonicStyle) | std::int32_t(kNoFrame)),
          title_(parseMnemonicTitle(title)) {}

    void draw(CDrawContext* context) override {
        const bool open = showing_ || isPopupOpen();
        context->setFillColor(open ? CColor(50, 100, 190) : kFaceColour);
        context->fillRect(size);
        const CColor ink = open ? kLightColour : kTextColour;
        context->setFont(kDefaultFontName, MenuBar::kFontSize);
        context->setFontColor(ink);
        const float x = size.left + float(MenuBar::kTitlePadding);
        // With a title 19 pixels high and a 12-pixel font the baseline lies 9.5 + 6 = 15.5 pixels
        // below the title's top.
        const float baseline = size.top + size.height() / 2.0f + MenuBar::kFontSize / 2.0f;
        context->drawString(title_.text.c_str(), CPoint(x, baseline));
        // A negative offset means the title has no key. Otherwise the line starts after the width
        // of the text before the key; for "&File" that text is empty, so it starts at x.
        if (title_.offset >= 0) {
            TextRenderer& text = textRenderer();
            const std::string_view all(title_.text);
            const std::size_t at = std::size_t(title_.offset);
            const float left =
                x + text.stringWidth(all.substr(0, at), kDefaultFontName, MenuBar::kFontSize);
            const float width =
                text.stringWidth(all.substr(at, 1), kDefaultFontName, MenuBar::kFontSize);
            context->setFrameColor(ink);
            context->moveTo(CPoint(left, baseline));
            context->lineTo(CPoint(left + width, baseline));
        }
        setDirty(false);
    }

    // Below the title.
    CPoint getPopupPosition() const override {
        CPoint p(size.left, size.bottom);
        return localToFrame(p);
    }

    bool popup() override {
        // The title shows lit while its menu is up: the frame shows nothing new until the
        // pop-up's own loop has ended.
        showing_ = true;
        invalid();
        if (CFrame* frame = getFrame()) frame->idle();
        const bool chosen = COptionMenu::popup();
        showing_ = false;
        // The bar shows titles, never a chosen entry.
        setCurrent(-1);
        invalid();
        return chosen;
    }

private:
    MnemonicTitle title_;
    bool showing_ = false;
};

}  // namespace

MenuBar::MenuBar(const CRect& size, const std::vector<MenuResource>& menus)
    : CViewContainer(size, nullptr) {
    setBackgroundColor(kFaceColour);
    float x = 0;
    for (std::size_t i = 0; i < menus.size(); ++i) {
        const MenuResource& resource = menus[i];
        const MnemonicTitle parsed = parseMnemonicTitle(resource.title);
        // Rounded up to whole pixels so the next title starts on one: a text 22.3 pixels wide
        // gives 23 + 16 = 39.
        const float width =
            std::ceil(textRenderer().stringWidth(parsed.text, kDefaultFontName, kFontSize)) +
            float(2 * kTitlePadding);
        // One pixel less than the bar's height, which leaves the bottom row to the line that
        // drawBackgroundRect() draws.
        auto* menu = new MenuTitle(CRect(x, 0, x + width, float(kHeight - 1)), this,
                                   std::int32_t(i), resource.title);
        Title title;
        title.menu = menu;
        // Entries and commands are appended in step, because valueChanged() uses the chosen
        // entry's index to look up its command.
        for (const MenuEntryResource& entry : resource.entries) {
            menu->addEntry(entry.title);
            title.commands.push_back(entry.command);
        }
        // Without a marked letter the key stays 0, which openMenuForKey() skips.
        if (parsed.offset >= 0)
            title.key =
                lowerAscii(static_cast<unsigned char>(parsed.text[std::size_t(parsed.offset)]));
        titles_.push_back(std::move(title));
        addView(menu);
        x += width;
    }
}

void MenuBar::drawBackgroundRect(CDrawContext* context, const CRect& update) {
    CViewContainer::drawBackgroundRect(context, update);
    // A line under the bar.
    context->setFrameColor(kShadowColour);
    context->moveTo(CPoint(0, size.height() - 1));
    context->lineTo(CPoint(size.width() - 1, size.height() - 1));
}

bool MenuBar::openMenuForKey(std::uint32_t character) {
    const std::uint32_t key = lowerAscii(character);
    // When two titles share a letter, the first one opens.
    for (std::size_t i = 0; i < titles_.size(); ++i)
        if (titles_[i].key != 0 && titles_[i].key == key) return openMenu(i);
    return false;
}

bool MenuBar::openMenu(std::size_t index) {
    if (index >= titles_.size()) return false;
    return titles_[index].menu->popup();
}

CRect MenuBar::titleRect(std::size_t index) const {
    if (index >= titles_.size()) return CRect();
    // The title's rectangle is relative to the bar, so the bar's own origin is added.
    CRect r = titles_[index].menu->getViewSize();
    r.offset(size.left, size.top);
    return r;
}

std::uint32_t MenuBar::titleKey(std::size_t index) const {
    return index < titles_.size() ? titles_[index].key : 0;
}

void MenuBar::valueChanged(CControl* control) {
    for (const Title& title : titles_) {
        if (title.menu != control) continue;
        const std::int32_t chosen = title.menu->getLastResult();
        // A negative result means no entry was chosen, and an index past the commands is ignored
        // too.
        if (chosen >= 0 && std::size_t(chosen) < title.commands.size() && onCommand)
            onCommand(title.commands[std::size_t(chosen)]);
        return;
    }
}

}  // namespace standalone
