/*
 * Runs an option menu as a modal pop-up and returns the path of entry indices the user chose,
 * empty when nothing was chosen. The COptionMenu tree is first copied into PopupEntry lists;
 * popup() then opens a window for the first level and runs the frame's modal rounds, during which
 * handle() turns window events into hover, key and choose steps. A step ends the pop-up by setting
 * a flag, and the loop in popup() sees it and does the teardown. The host can be replaced through
 * setPopupMenuHost(), and ScriptedPopupMenu answers from a prepared queue without a window.
 */
#include "kit/gui/PopupMenu.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

#include "kit/gui/CBitmap.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/TextRenderer.h"
#include "kit/vst2/AEffect.h"
#include "platform/Clock.h"
#include "platform/ModalEnd.h"
#include "platform/Window.h"

namespace {

// Copies one menu level into out and recurses into submenus. Separators are copied too, so an
// index into out equals the index in the menu, which the returned path relies on.
void collectEntries(const COptionMenu& menu, std::vector<const COptionMenu*>& above,
                    std::vector<PopupEntry>& out) {
    // above holds the menus on the path from the root to this one. If A opens B and B opens A
    // again, the inner A is found here and its entry keeps an empty submenu, which ends the
    // recursion. The same menu under two sibling entries is still copied twice, because each call
    // takes itself off the path again.
    above.push_back(&menu);
    const bool tickCurrent = (menu.getStyle() & COptionMenu::kCheckStyle) != 0;
    const bool mnemonics = (menu.getStyle() & COptionMenu::kMnemonicStyle) != 0;
    for (std::int32_t i = 0; i < menu.getNbEntries(); ++i) {
        const CMenuItem* item = menu.getEntry(i);
        PopupEntry entry;
        entry.title = item->getTitle();
        if (mnemonics && !item->isSeparator()) {
            MnemonicTitle parsed = parseMnemonicTitle(entry.title);
            entry.title = std::move(parsed.text);
            if (parsed.offset >= 0) {
                // The offset counts bytes in the text without its marks, so it is used after
                // entry.title has been replaced by parsed.text. Letters A to Z are stored in lower
                // case because key() folds the typed character the same way.
                const auto c = static_cast<unsigned char>(entry.title[std::size_t(parsed.offset)]);
                entry.mnemonicOffset = parsed.offset;
                entry.mnemonic = c >= 'A' && c <= 'Z' ? std::uint32_t(c - 'A' + 'a') : c;
            }
        }
        entry.separator = item->isSeparator();
        entry.enabled = item->isEnabled();
        entry.checked = item->isChecked() || (tickCurrent && i == menu.getCurrentIndex());
        if (const COptionMenu* sub = item->getSubmenu()) {
            entry.hasSubmenu = true;
            if (std::find(above.begin(), above.end(), sub) == above.end())
                collectEntries(*sub, above, entry.submenu);
        }
        out.push_back(std::move(entry));
    }
    above.pop_back();
}

// ---------------------------------------------------------------------------------------------
// The window host: one override-redirect window per open menu level, drawn by the kit into a
// bitmap and shown with present(). The first window holds the pointer and keyboard grabs, so
// every pointer event arrives there (in its coordinates) and is mapped to screen coordinates and
// then to whichever level lies under it.

constexpr int kEntryHeight = 20;
constexpr int kSeparatorHeight = 7;
// Also the overlap between a submenu and its parent: openSubmenu() moves the new level by this
// much so the two border lines share their pixels.
constexpr int kBorder = 1;
constexpr int kTickColumn = 20;   // left of the titles
constexpr int kArrowColumn = 18;  // right of the titles, where a submenu's arrow goes
constexpr int kMinWidth = 80;
constexpr float kFontSize = 12.0f;
// A refused grab is tried again each round for this long (another program may hold the pointer
// for a moment), then the pop-up gives up.
constexpr std::uint64_t kGrabRetryMs = 1000;
// Upper limit handed to each modal round; between rounds the loop tests its end flags and repeats
// a refused grab.
constexpr int kRoundMs = 50;

const CColor kMenuFace{240, 240, 240};
const CColor kMenuBorder{110, 110, 110};
const CColor kMenuText{20, 20, 20};
const CColor kMenuDisabledText{150, 150, 150};
const CColor kMenuHighlight{50, 100, 190};
const CColor kMenuHighlightText{255, 255, 255};
const CColor kMenuSeparator{180, 180, 180};

// One instance serves the whole process, so its members describe the pop-up in progress and are
// reset by popup(). A non-empty levels_ means that one is running.
class WindowPopupMenu final : public PopupMenuHost {
public:
    PopupPath popup(const PopupMenuRequest& request) override;
    // Just raises a flag: the windows stay until popup() leaves its loop, so this can be called
    // from inside an event handler.
    void close() override { closeRequested_ = true; }

private:
    // One open menu window. Levels sit in a vector that may move them when it grows, so nothing
    // keeps a Level pointer or reference across openLevel(); events find their level by id
    // instead.
    struct Level {
        // Borrowed: it points into the entry tree that popup() holds as a local, which outlives
        // every level.
        const std::vector<PopupEntry>* entries = nullptr;
        std::unique_ptr<platform::Window> window;
        std::unique_ptr<CBitmap> picture;
        platform::WindowRect rect;  // on the screen
        std::vector<int> tops;      // each entry's top inside the window
        // The lit entry, or -1. In a level with a submenu open above it, this is the entry that
        // submenu belongs to; choose() builds the path from it.
        int highlight = -1;
        unsigned long id = 0;
    };

    bool openLevel(const std::vector<PopupEntry>& entries, int x, int y, int besideLeft);
    void closeLevelsAbove(std::size_t count);
    void draw(Level& level);
    void handle(unsigned long window, const platform::WindowEvent& event);
    void pointer(const platform::WindowEvent& event, int screenX, int screenY);
    void key(int virtualKey, std::uint32_t character);
    // The level and entry under a screen point; false when the point is on no level.
    bool hit(int x, int y, std::size_t& level, int& entry) const;
    void hover(std::size_t level, int entry);
    void openSubmenu(std::size_t level, int entry, bool highlightFirst);
    int nextSelectable(const Level& level, int from, int step) const;
    void choose(std::size_t level, int entry);
    void finish() { done_ = true; }

    CFrame* frame_ = nullptr;
    platform::WindowConnection* connection_ = nullptr;
    std::vector<Level> levels_;
    PopupPath result_;
    platform::WindowRect monitor_;
    bool done_ = false;
    bool closeRequested_ = false;
    bool pressedInside_ = false;  // a press on a level since the pop-up opened
    bool dragChoice_ = false;     // the opening press was dragged onto an entry
};

// Blocks until the user chooses, the menu is dismissed, close() is called, the connection breaks
// or the program has to end. Missing request parts, an empty menu and a call while another pop-up
// runs give an empty path at once.
PopupPath WindowPopupMenu::popup(const PopupMenuRequest& request) {
    if (!request.menu || !request.frame || !request.frame->getConnection() ||
        !request.frame->getWindow())
        return {};
    if (!levels_.empty()) return {};  // one pop-up at a time
    const std::vector<PopupEntry> entries = popupEntries(*request.menu);
    if (entries.empty()) return {};

    frame_ = request.frame;
    connection_ = frame_->getConnection();
    std::lock_guard guard(frame_->getViewLock());
    result_.clear();
    // Flags left over from an earlier pop-up, including a close() that came when none was open,
    // must not end this one.
    done_ = closeRequested_ = pressedInside_ = dragChoice_ = false;

    const int x = int(std::lround(request.screenPoint.x));
    const int y = int(std::lround(request.screenPoint.y));
    monitor_ = connection_->monitorAt(x, y);
    // Passing x as besideLeft too makes a first level that does not fit on the right open to the
    // left of the requested point.
    if (openLevel(entries, x, y, x)) {
        // The first level is the one window that stays open for the whole pop-up, so the grabs
        // survive submenus opening and closing. The reference stays valid when levels_ grows,
        // since the window itself is held by pointer.
        platform::Window& grabber = *levels_.front().window;
        const std::uint64_t giveUpMs = platform::tickCountMs() + kGrabRetryMs;
        bool pointerGrabbed = grabber.grabPointer();
        bool keyboardGrabbed = grabber.grabKeyboard();
        while (!done_ && !closeRequested_ && !connection_->broken() &&
               !platform::modalEndRequested()) {
            // The two grabs are tracked apart, so a retry asks just for the one still refused, and
            // the release below gives back just what was obtained.
            if (!pointerGrabbed || !keyboardGrabbed) {
                if (platform::tickCountMs() >= giveUpMs) break;
                if (!pointerGrabbed) pointerGrabbed = grabber.grabPointer();
                if (!keyboardGrabbed) keyboardGrabbed = grabber.grabKeyboard();
            }
            frame_->runModalRound(kRoundMs);
        }
        if (pointerGrabbed) grabber.ungrabPointer();
        if (keyboardGrabbed) grabber.ungrabKeyboard();
    }
    // This has to run before frame_ and connection_ are cleared, as it uses both to flush and to
    // repaint what the menu covered.
    closeLevelsAbove(0);
    connection_->flush();
    // finish() without choose() leaves result_ empty, so a dismissed menu also returns an empty
    // path. A close() discards a choice made in the same round.
    PopupPath result = done_ && !closeRequested_ ? result_ : PopupPath();
    frame_ = nullptr;
    connection_ = nullptr;
    result_.clear();
    return result;
}

// Measures the entries, places the window on the monitor and appends the level. On failure nothing
// has been added to levels_. besideLeft is the right edge to use when the menu has to open
// leftwards.
bool WindowPopupMenu::openLevel(const std::vector<PopupEntry>& entries, int x, int y,
                                int besideLeft) {
    Level level;
    level.entries = &entries;
    int textWidth = 0;
    // Tops are running sums that start below the border: entry, separator, entry gives tops 1, 21
    // and 28 and a height of 1 + 20 + 7 + 20 + 1 = 49.
    int height = kBorder;
    for (const PopupEntry& e : entries) {
        level.tops.push_back(height);
        height += e.separator ? kSeparatorHeight : kEntryHeight;
        if (!e.separator)
            textWidth = std::max(
                textWidth,
                int(std::ceil(textRenderer().stringWidth(e.title, kDefaultFontName, kFontSize))));
    }
    height += kBorder;
    // A widest title of 100 pixels gives 1 + 20 + 100 + 18 + 1 = 140. Short titles are raised to
    // the minimum width, and the monitor's width then limits the result.
    int width = std::max(kMinWidth, kBorder + kTickColumn + textWidth + kArrowColumn + kBorder);
    if (monitor_.width > 0) width = std::min(width, monitor_.width);

    // Kept on the monitor: a menu that would leave it on the right opens to the left of
    // besideLeft (its parent's left edge for a submenu), one that would leave it at the bottom
    // moves up.
    const int monitorRight = monitor_.x + monitor_.width;
    const int monitorBottom = monitor_.y + monitor_.height;
    // On a monitor from 0 to 1920, a 200 pixel menu asked for at 1900 goes to 1700. Its submenu,
    // also 200 wide, would start at 1899, so it takes besideLeft 1701 and goes to 1501,
    // overlapping the parent by one pixel.
    if (monitor_.width > 0 && x + width > monitorRight)
        x = std::min(besideLeft, monitorRight) - width;
    if (monitor_.height > 0 && y + height > monitorBottom) y = monitorBottom - height;
    // These come last, so a menu larger than the monitor keeps its top left corner on it and loses
    // its far end instead.
    x = std::max(x, monitor_.x);
    y = std::max(y, monitor_.y);
    level.rect = {x, y, width, height};

    platform::WindowOptions options;
    options.rect = level.rect;
    options.overrideRedirect = true;
    options.closeButton = false;
    level.window = connection_->createWindow(options);
    if (!level.window) return false;
    level.picture = std::make_unique<CBitmap>(width, height);
    level.picture->setNoAlpha(true);
    level.id = level.window->id();
    // The handler captures the id by value, because level is a local about to be moved into the
    // vector.
    const unsigned long id = level.id;
    level.window->onEvent = [this, id](const platform::WindowEvent& event) { handle(id, event); };
    levels_.push_back(std::move(level));
    Level& added = levels_.back();
    added.window->show();
    draw(added);
    return true;
}

// Closes levels from the topmost down until count remain; 0 closes the whole menu. Each rectangle
// is saved before its level is destroyed, for the repaint below.
void WindowPopupMenu::closeLevelsAbove(std::size_t count) {
    std::vector<platform::WindowRect> uncovered;
    while (levels_.size() > count) {
        Level& top = levels_.back();
        top.window->hide();
        uncovered.push_back(top.rect);
        levels_.pop_back();
    }
    if (connection_) connection_->flush();
    if (uncovered.empty() || !frame_ || !frame_->getWindow()) return;
    // The frame's window may not repaint by itself while the pop-up runs (an OpenGL frame's
    // render thread waits for the view lock the pop-up holds), so what the closed levels covered
    // is shown again at once. Asking where the window is also waits until the server has taken
    // the levels away, so the frame's drawing is not hidden under them.
    const platform::WindowRect window = frame_->getWindow()->screenRect();
    CRect area;  // window pixels: all the closed levels covered of the frame's window
    // Each closed rectangle is clipped to the frame's window and shifted into its coordinates.
    // With the window at 100,100 and 400 x 300 large, a level at 450,150 of 200 x 100 leaves
    // 350,50 to 400,150. Levels beside the window add nothing.
    for (const platform::WindowRect& r : uncovered) {
        const int left = std::max(r.x, window.x);
        const int top = std::max(r.y, window.y);
        const int right = std::min(r.x + r.width, window.x + window.width);
        const int bottom = std::min(r.y + r.height, window.y + window.height);
        if (right <= left || bottom <= top) continue;
        const CRect covered(float(left - window.x), float(top - window.y), float(right - window.x),
                            float(bottom - window.y));
        if (area.isEmpty())
            area = covered;
        else
            area.unite(covered);
    }
    if (!area.isEmpty()) frame_->showAgainAfterModalWindow(area);
}

// Redraws the whole level into its picture and presents it. It serves both exposures and highlight
// changes, so the picture follows level.highlight without any partial update.
void WindowPopupMenu::draw(Level& level) {
    CBitmap& picture = *level.picture;
    const float w = float(picture.getWidth());
    const float h = float(picture.getHeight());
    {
        CDrawContext context(&picture);
        context.setFillColor(kMenuFace);
        context.fillRect(CRect(0, 0, w, h));
        context.setFrameColor(kMenuBorder);
        context.drawRect(CRect(0, 0, w - 1, h - 1));
        context.setFont(kDefaultFontName, kFontSize);
        const std::vector<PopupEntry>& entries = *level.entries;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const PopupEntry& e = entries[i];
            const float top = float(level.tops[i]);
            if (e.separator) {
                const float mid = top + float(kSeparatorHeight / 2);
                context.setFrameColor(kMenuSeparator);
                context.moveTo(CPoint(float(kBorder + 4), mid));
                context.lineTo(CPoint(w - float(kBorder + 5), mid));
                continue;
            }
            const float mid = top + float(kEntryHeight / 2);
            // A highlight is painted just for a selectable entry; the ink below puts disabled
            // first, so a disabled title stays grey in any case.
            const bool lit = int(i) == level.highlight && e.selectable();
            if (lit) {
                context.setFillColor(kMenuHighlight);
                context.fillRect(
                    CRect(float(kBorder), top, w - float(kBorder), top + float(kEntryHeight)));
            }
            const CColor ink = !e.enabled ? kMenuDisabledText
                               : lit      ? kMenuHighlightText
                                          : kMenuText;
            context.setFrameColor(ink);
            context.setFillColor(ink);
            context.setFontColor(ink);
            if (e.checked) {
                // Points are taken in pairs, two per line: the short stroke down and the long
                // stroke up meet at (9, mid + 3), which is why that point appears twice.
                const CPoint tick[] = {CPoint(6, mid), CPoint(9, mid + 3), CPoint(9, mid + 3),
                                       CPoint(14, mid - 4)};
                context.drawLines(tick, 2);
            }
            context.drawString(e.title.c_str(),
                               CPoint(float(kBorder + kTickColumn), mid + kFontSize / 2.0f));
            if (e.mnemonicOffset >= 0) {
                const std::size_t at = std::size_t(e.mnemonicOffset);
                // Steps over UTF-8 continuation bytes (binary 10xxxxxx), so the underline spans
                // the whole character: for one coded as C3 A9, end becomes at + 2.
                std::size_t end = at + 1;
                while (end < e.title.size() && (e.title[end] & 0xC0) == 0x80) ++end;
                const std::string_view title(e.title);
                TextRenderer& text = textRenderer();
                const float left =
                    float(kBorder + kTickColumn) +
                    text.stringWidth(title.substr(0, at), kDefaultFontName, kFontSize);
                const float width =
                    text.stringWidth(title.substr(at, end - at), kDefaultFontName, kFontSize);
                const float underline = mid + kFontSize / 2.0f;
                context.moveTo(CPoint(left, underline));
                context.lineTo(CPoint(left + width, underline));
            }
            if (e.hasSubmenu) {
                const CPoint arrow[] = {CPoint(w - 13, mid - 4), CPoint(w - 9, mid),
                                        CPoint(w - 13, mid + 4)};
                context.drawPolygon(arrow, 3, kDrawFilled);
            }
        }
    }
    level.window->present(picture.getPixels(), picture.getWidth(), picture.getHeight(),
                          picture.getStride(), {{0, 0, picture.getWidth(), picture.getHeight()}});
    connection_->flush();
}

// Searches from the topmost level down, so where a submenu overlaps its parent the submenu wins.
// On the border the answer is true with entry -1, so a click there does not count as outside.
bool WindowPopupMenu::hit(int x, int y, std::size_t& level, int& entry) const {
    for (std::size_t l = levels_.size(); l-- > 0;) {
        const Level& L = levels_[l];
        if (x < L.rect.x || y < L.rect.y || x >= L.rect.x + L.rect.width ||
            y >= L.rect.y + L.rect.height)
            continue;
        level = l;
        entry = -1;
        const int local = y - L.rect.y;
        const std::vector<PopupEntry>& entries = *L.entries;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const int bottom = L.tops[i] + (entries[i].separator ? kSeparatorHeight : kEntryHeight);
            if (local >= L.tops[i] && local < bottom) entry = int(i);
        }
        return true;
    }
    return false;
}

// Looks the level up by window id and ignores events for a window that is no longer listed, and
// all events once the pop-up is done, so a later event in the same round cannot change the choice.
void WindowPopupMenu::handle(unsigned long window, const platform::WindowEvent& event) {
    auto it = std::find_if(levels_.begin(), levels_.end(),
                           [window](const Level& l) { return l.id == window; });
    if (it == levels_.end() || done_) return;
    using T = platform::WindowEventType;
    switch (event.type) {
        case T::Expose:
            draw(*it);
            break;
        case T::ButtonDown:
        case T::ButtonUp:
        case T::Motion:
            // Event positions are relative to the window that received them. With the pointer
            // grabbed that may be the first level although the pointer is over a submenu, hence
            // the way through screen coordinates.
            pointer(event, it->rect.x + event.x, it->rect.y + event.y);
            break;
        case T::KeyDown:
            key(event.virtualKey, event.character);
            break;
        // A level we close ourselves is gone from the list before its own events arrive, so
        // these come from outside: the pop-up ends.
        case T::GrabLost:
        case T::Close:
        case T::Unmap:
            finish();
            break;
        default:
            break;
    }
}

// Turns a screen position into hovering, choosing or dismissing. Two ways of using the menu are
// served: click to open and click again to choose, or press, drag and release on an entry.
void WindowPopupMenu::pointer(const platform::WindowEvent& event, int x, int y) {
    using T = platform::WindowEventType;
    std::size_t level = 0;
    int entry = -1;
    const bool onMenu = hit(x, y, level, entry);
    switch (event.type) {
        case T::Motion:
            if (!onMenu) return;
            hover(level, entry);
            // A button held while moving over a selectable entry means the opening press is being
            // dragged, so its release may choose.
            if (entry >= 0 && (event.buttons & kButtonMask) != 0 &&
                (*levels_[level].entries)[std::size_t(entry)].selectable())
                dragChoice_ = true;
            break;
        case T::ButtonDown:
            if (!onMenu) {
                finish();  // a click outside every level dismisses the menu
                return;
            }
            pressedInside_ = true;
            hover(level, entry);
            break;
        case T::ButtonUp: {
            // The release of the click that opened the menu arrives here too. Without a press on a
            // level or a drag onto an entry it is ignored, so a plain click leaves the menu open
            // instead of choosing whatever lies under the pointer.
            const bool armed = pressedInside_ || dragChoice_;
            pressedInside_ = false;
            if (!onMenu || entry < 0 || !armed) return;
            const PopupEntry& e = (*levels_[level].entries)[std::size_t(entry)];
            // Releasing on an entry with a submenu does nothing: its submenu was opened by
            // hover(), and the menu stays up.
            if (e.selectable() && !e.hasSubmenu) choose(level, entry);
            break;
        }
        default:
            break;
    }
}

// Moves the highlight of a level to the entry under the pointer and lets the submenus follow.
// Separators, disabled entries and the border count as no entry: they clear the highlight and
// close the levels above.
void WindowPopupMenu::hover(std::size_t level, int entry) {
    Level& L = levels_[level];
    const bool selectable = entry >= 0 && (*L.entries)[std::size_t(entry)].selectable();
    const int wanted = selectable ? entry : -1;
    // The pointer still moves within the entry whose submenu is open; going on would close and
    // reopen that submenu at every motion.
    if (L.highlight == wanted && levels_.size() > level + 1) return;  // its submenu stays
    if (L.highlight != wanted || levels_.size() > level + 1) {
        closeLevelsAbove(level + 1);
        L.highlight = wanted;
        draw(levels_[level]);
    }
    if (selectable && (*levels_[level].entries)[std::size_t(entry)].hasSubmenu)
        openSubmenu(level, entry, false);
}

// Replaces whatever is open above the level by the entry's submenu. highlightFirst is set for the
// keyboard, which needs a lit entry to go on from; the mouse lights one itself.
void WindowPopupMenu::openSubmenu(std::size_t level, int entry, bool highlightFirst) {
    closeLevelsAbove(level + 1);
    const Level& L = levels_[level];
    const PopupEntry& e = (*L.entries)[std::size_t(entry)];
    // An empty submenu can be a menu that contains itself, cut short by collectEntries(); no
    // window is opened for it.
    if (!e.hasSubmenu || !e.selectable() || e.submenu.empty()) return;
    const int x = L.rect.x + L.rect.width - kBorder;
    const int y = L.rect.y + L.tops[std::size_t(entry)] - kBorder;
    const int parentLeft = L.rect.x + kBorder;
    if (!openLevel(e.submenu, x, y, parentLeft)) return;
    if (highlightFirst) {
        // Taken afresh from levels_, since openLevel() may have moved the vector's elements and
        // made L dangle.
        Level& added = levels_.back();
        added.highlight = nextSelectable(added, -1, 1);
        draw(added);
    }
}

// Finds the next entry that can be lit, wrapping at both ends. At most n tries are made, so a
// level with nothing selectable gives -1, and one whose single selectable entry is already lit
// gives that entry again.
int WindowPopupMenu::nextSelectable(const Level& level, int from, int step) const {
    const int n = int(level.entries->size());
    if (n == 0) return -1;
    int i = from;
    for (int tries = 0; tries < n; ++tries) {
        // From -1 the search starts at the first entry going down and at the last going up.
        // Otherwise n is added before the remainder so that it never goes negative: with 4
        // entries, up from 0 gives (0 - 1 + 4) % 4 = 3.
        i = from < 0 && tries == 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
        if ((*level.entries)[std::size_t(i)].selectable()) return i;
    }
    return -1;
}

// Keys act on the topmost level. A character without a virtual key is tried as an entry's
// mnemonic; anything else goes to the navigation switch.
void WindowPopupMenu::key(int virtualKey, std::uint32_t character) {
    if (levels_.empty()) return;
    const std::size_t top = levels_.size() - 1;
    Level& L = levels_[top];
    if (virtualKey == 0 && character != 0) {
        // An entry's key chooses it (or opens its submenu); the first of several wins.
        if (character >= 'A' && character <= 'Z') character = character - 'A' + 'a';
        const std::vector<PopupEntry>& entries = *L.entries;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const PopupEntry& e = entries[i];
            if (e.mnemonicOffset < 0 || e.mnemonic != character || !e.selectable()) continue;
            // The highlight is set before the submenu opens, because choose() later reads this
            // level's part of the path from it.
            L.highlight = int(i);
            draw(L);
            if (e.hasSubmenu)
                openSubmenu(top, int(i), true);
            else
                choose(top, int(i));
            return;
        }
        return;
    }
    const PopupEntry* lit = L.highlight >= 0 ? &(*L.entries)[std::size_t(L.highlight)] : nullptr;
    switch (virtualKey) {
        case VKEY_DOWN:
        case VKEY_UP: {
            const int next = nextSelectable(L, L.highlight, virtualKey == VKEY_DOWN ? 1 : -1);
            if (next != L.highlight) {
                L.highlight = next;
                draw(L);
            }
            break;
        }
        case VKEY_RIGHT:
            if (lit && lit->hasSubmenu) openSubmenu(top, L.highlight, true);
            break;
        case VKEY_RETURN:
        case VKEY_ENTER:
            if (!lit) break;
            if (lit->hasSubmenu)
                openSubmenu(top, L.highlight, true);
            else
                choose(top, L.highlight);
            break;
        case VKEY_LEFT:
            // top is the index of the last level, so keeping top levels closes exactly that one.
            // In the first level Left does nothing, while Escape ends the pop-up.
            if (top > 0) closeLevelsAbove(top);
            break;
        case VKEY_ESCAPE:
            if (top > 0)
                closeLevelsAbove(top);
            else
                finish();
            break;
        default:
            break;
    }
}

// Builds the path from the root: the highlights of the levels below, then the entry itself. With
// entry 2 lit in the first level and entry 4 chosen in its submenu the result is {2, 4}.
void WindowPopupMenu::choose(std::size_t level, int entry) {
    result_.clear();
    for (std::size_t l = 0; l < level; ++l) result_.push_back(levels_[l].highlight);
    result_.push_back(entry);
    finish();
}

// Not owned: whoever installs a host keeps it alive until it is replaced. Null stands for the
// window host.
std::atomic<PopupMenuHost*> installedHost{nullptr};

PopupMenuHost& windowHost() {
    static WindowPopupMenu host;
    return host;
}

}  // namespace

// Splits a title into the text to show and the byte offset of its marked character, -1 when none
// is marked. "Cut && &Paste" gives "Cut & Paste" with offset 6.
MnemonicTitle parseMnemonicTitle(const std::string& title) {
    MnemonicTitle out;
    out.text.reserve(title.size());
    for (std::size_t i = 0; i < title.size(); ++i) {
        if (title[i] != '&') {
            out.text.push_back(title[i]);
            continue;
        }
        if (i + 1 >= title.size()) break;  // a lone "&" at the end marks nothing
        if (title[i + 1] == '&') {
            out.text.push_back('&');
            ++i;
            continue;
        }
        // The first mark counts; later ones are dropped from the text without effect, so "&a&b"
        // gives "ab" with offset 0. The marked character is appended in the next round, so the
        // offset points at an existing byte.
        if (out.offset < 0) out.offset = int(out.text.size());
    }
    return out;
}

std::vector<PopupEntry> popupEntries(const COptionMenu& menu) {
    std::vector<PopupEntry> out;
    std::vector<const COptionMenu*> above;
    collectEntries(menu, above, out);
    return out;
}

PopupMenuHost& popupMenuHost() {
    PopupMenuHost* host = installedHost.load();
    return host ? *host : windowHost();
}

// Null brings the window host back. A pop-up already running goes on in the host that started it.
void setPopupMenuHost(PopupMenuHost* host) {
    installedHost.store(host);
}

// -- ScriptedPopupMenu ------------------------------------------------------------------------

PopupPath ScriptedPopupMenu::popup(const PopupMenuRequest& request) {
    // The entries are copied at the time of the call, so the record keeps what the menu held then
    // even if it changes later.
    Shown shown;
    shown.menu = request.menu;
    shown.frame = request.frame;
    shown.framePoint = request.framePoint;
    shown.screenPoint = request.screenPoint;
    if (request.menu) shown.entries = popupEntries(*request.menu);
    shown_.push_back(std::move(shown));
    open_ = true;
    // Cleared before whileOpen runs, so a close() from inside that callback counts for this pop-up
    // and an earlier one does not.
    closed_ = false;
    if (whileOpen) whileOpen(request);
    open_ = false;
    PopupPath answer;
    if (!answers_.empty()) {
        // An answer is used up even when the pop-up was closed meanwhile, which keeps later
        // answers in step with later pop-ups. An empty queue acts like a dismissed menu.
        answer = std::move(answers_.front());
        answers_.pop_front();
    }
    if (closed_) return {};
    return answer;
}

void ScriptedPopupMenu::close() {
    // Every call is counted, but one that comes while no pop-up is open has no effect on the next.
    ++closes_;
    if (open_) closed_ = true;
}
