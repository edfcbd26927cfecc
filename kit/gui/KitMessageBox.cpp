#include "kit/gui/KitMessageBox.h"

#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/KitModalWindow.h"
#include "kit/gui/TextRenderer.h"
#include "kit/vst2/AEffect.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct OpenFrame {
    CFrame* frame;
    std::thread::id thread;
};

std::mutex registryLock;
std::vector<OpenFrame> registry;  // frames with an open window, in opening order
bool installed = false;           // the kit's box is the host because the frames put it there

void closeBoxOf(CFrame* frame);

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Length of the longest prefix of word (cut between characters, at least one character) that
// measure() fits into maxWidth.
std::size_t fittingPrefix(std::string_view word, float maxWidth,
                          const std::function<float(std::string_view)>& measure) {
    std::size_t best = 0;
    std::size_t end = 0;
    while (end < word.size()) {
        std::size_t next = end + 1;
        while (next < word.size() && isContinuationByte(word[next])) ++next;
        if (best > 0 && measure(word.substr(0, next)) > maxWidth) break;
        best = next;
        end = next;
    }
    return best;
}

void wrapParagraph(std::string_view paragraph, float maxWidth,
                   const std::function<float(std::string_view)>& measure,
                   std::vector<std::string>& lines) {
    std::string line;
    std::size_t pos = 0;
    while (pos < paragraph.size()) {
        while (pos < paragraph.size() && (paragraph[pos] == ' ' || paragraph[pos] == '\t')) ++pos;
        if (pos >= paragraph.size()) break;
        std::size_t end = pos;
        while (end < paragraph.size() && paragraph[end] != ' ' && paragraph[end] != '\t') ++end;
        std::string_view word = paragraph.substr(pos, end - pos);
        pos = end;

        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (measure(candidate) <= maxWidth) {
            line = std::move(candidate);
            continue;
        }
        if (!line.empty()) lines.push_back(std::move(line));
        line.clear();
        // The word alone: cut it while it is too wide (measuring only what a line can hold,
        // so a huge word costs no more than its lines).
        while (true) {
            const std::size_t cut = fittingPrefix(word, maxWidth, measure);
            if (cut >= word.size()) break;
            lines.emplace_back(word.substr(0, cut));
            word.remove_prefix(cut);
        }
        line = std::string(word);
    }
    lines.push_back(std::move(line));
}

float measureText(std::string_view text) {
    return textRenderer().stringWidth(text, kDefaultFontName, KitMessageBox::kFontSize);
}

}  // namespace

std::vector<std::string> wrapText(std::string_view text, float maxWidth,
                                  const std::function<float(std::string_view)>& measure) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t feed = text.find('\n', start);
        std::string_view paragraph = text.substr(
            start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        wrapParagraph(paragraph, maxWidth, measure, lines);
        if (feed == std::string_view::npos) break;
        start = feed + 1;
    }
    return lines;
}

KitMessageBox& KitMessageBox::instance() {
    static KitMessageBox box;
    return box;
}

KitMessageBox::~KitMessageBox() {
    if (&platform::messageBoxHost() == this) platform::setMessageBoxHost(nullptr);
}

void KitMessageBox::frameOpened(CFrame* frame) {
    std::lock_guard guard(registryLock);
    registry.push_back({frame, std::this_thread::get_id()});
    if (!installed &&
        dynamic_cast<platform::StderrMessageBox*>(&platform::messageBoxHost()) != nullptr) {
        platform::setMessageBoxHost(&instance());
        installed = true;
    }
}

void KitMessageBox::frameClosed(CFrame* frame) {
    {
        std::lock_guard guard(registryLock);
        registry.erase(std::remove_if(registry.begin(), registry.end(),
                                      [frame](const OpenFrame& f) { return f.frame == frame; }),
                       registry.end());
        if (registry.empty() && installed) {
            installed = false;
            // Only our own installation is undone; a host installed meanwhile stays.
            if (&platform::messageBoxHost() == &instance()) platform::setMessageBoxHost(nullptr);
        }
    }
    // A box on the frame's connection goes before the connection does (the boxes after it show
    // over another open frame of the thread, if there is one).
    closeBoxOf(frame);
}

KitMessageBox::Layout KitMessageBox::layoutFor(const std::string& text) {
    Layout layout;
    const float textWidth = float(kMaxWidth - 2 * kMargin);
    // More text than the box can show is cut first, so a huge text costs no more than a full box
    // (no line holds more than this many bytes of even the narrowest characters).
    constexpr std::size_t kMaxBytes = std::size_t(kMaxLines) * 256;
    if (text.size() > kMaxBytes) {
        std::size_t cut = kMaxBytes;
        while (cut > 0 && isContinuationByte(text[cut])) --cut;
        layout.lines = wrapText(text.substr(0, cut) + "\xE2\x80\xA6", textWidth, measureText);
    } else {
        layout.lines = wrapText(text, textWidth, measureText);
    }
    if (int(layout.lines.size()) > kMaxLines) {
        layout.lines.resize(kMaxLines - 1);
        layout.lines.emplace_back("\xE2\x80\xA6");  // an ellipsis
    }
    float widest = 0.0f;
    for (const std::string& line : layout.lines) widest = std::max(widest, measureText(line));
    layout.width = std::clamp(int(std::ceil(widest)) + 2 * kMargin, kMinWidth, kMaxWidth);
    layout.height =
        kMargin + int(layout.lines.size()) * kLineHeight + kMargin + kButtonHeight + kMargin;
    return layout;
}

namespace {

// What a box shows and where its button is.
struct BoxPicture {
    KitMessageBox::Layout layout;
    CRect button;
    bool pressed = false;  // the left button went down on OK and is held
};

BoxPicture boxPicture(const std::string& text) {
    BoxPicture box;
    box.layout = KitMessageBox::layoutFor(text);
    const int width = box.layout.width;
    const int height = box.layout.height;
    box.button = CRect(float((width - KitMessageBox::kButtonWidth) / 2),
                       float(height - KitMessageBox::kMargin - KitMessageBox::kButtonHeight),
                       float((width + KitMessageBox::kButtonWidth) / 2),
                       float(height - KitMessageBox::kMargin));
    return box;
}

// Makes the window draw the box and answer its keys and clicks: `answer` runs when the user
// closed it, as the last thing the event handler does (it may destroy the window and the box).
void dressBox(KitModalWindow& window, BoxPicture& box, std::function<void()> answer) {
    window.draw = [&box](CDrawContext& context) {
        const KitMessageBox::Layout& layout = box.layout;
        const CRect& button = box.button;
        context.setFillColor(CColor(236, 236, 236));
        context.fillRect(CRect(0, 0, float(layout.width), float(layout.height)));
        context.setFont(kDefaultFontName, KitMessageBox::kFontSize);
        context.setFontColor(kBlackCColor);
        for (std::size_t i = 0; i < layout.lines.size(); ++i) {
            // drawString puts the text's centre half a font size above the point.
            const float centre = float(KitMessageBox::kMargin) +
                                 float(i) * KitMessageBox::kLineHeight +
                                 KitMessageBox::kLineHeight / 2.0f;
            context.drawString(
                layout.lines[i].c_str(),
                CPoint(float(KitMessageBox::kMargin), centre + KitMessageBox::kFontSize / 2.0f));
        }
        context.setFillColor(box.pressed ? CColor(196, 196, 196) : CColor(252, 252, 252));
        context.setFrameColor(CColor(64, 64, 64));
        context.setLineWidth(1.0f);
        context.drawRect(CRect(button.left, button.top, button.right - 1, button.bottom - 1),
                         kDrawFilledAndStroked);
        context.drawString("OK", button, kCenterText);
    };
    window.onEvent = [&window, &box,
                      answer = std::move(answer)](const platform::WindowEvent& event) {
        using T = platform::WindowEventType;
        const CPoint where(float(event.x), float(event.y));
        switch (event.type) {
            case T::KeyDown:
                if (event.virtualKey == VKEY_RETURN || event.virtualKey == VKEY_ENTER ||
                    event.virtualKey == VKEY_ESCAPE || event.virtualKey == VKEY_SPACE ||
                    event.character == ' ')
                    answer();
                break;
            case T::ButtonDown:
                if ((event.buttons & kLButton) && box.button.pointInside(where)) {
                    box.pressed = true;
                    window.invalid();
                }
                break;
            case T::ButtonUp: {
                const bool wasPressed = box.pressed;
                box.pressed = false;
                if (wasPressed) window.invalid();
                if (wasPressed && box.button.pointInside(where)) answer();
                break;
            }
            case T::Close:
                answer();
                break;
            default:
                break;
        }
    };
}

// The frame whose connection the calling thread's boxes use: its first open one.
CFrame* frameOfThisThread() {
    std::lock_guard guard(registryLock);
    const auto self = std::this_thread::get_id();
    for (const OpenFrame& f : registry)
        if (f.thread == self) return f.frame;
    return nullptr;
}

// A box that stays up while its thread goes on: in a host's window, whose loop delivers the
// frame's events, so the host keeps drawing and taking input.
struct ModelessBox {
    CFrame* frame = nullptr;
    std::string caption;
    std::string text;
    std::function<void()> answered;
    BoxPicture picture;
    std::unique_ptr<KitModalWindow> window;
};

std::mutex boxLock;
std::unique_ptr<ModelessBox> openBox;               // the one on screen
std::vector<std::unique_ptr<ModelessBox>> waiting;  // asked for while it was up, in order

// Whether the frame's events come from a loop that is not the program's own (the host's): there
// the box must not wait for the user on the loop's thread.
bool onHostLoop(CFrame* frame) {
    platform::RunLoop* loop = frame ? frame->getRunLoop() : nullptr;
    return loop != nullptr && dynamic_cast<platform::EventLoop*>(loop) == nullptr;
}

void closeOpenBox(bool byUser);

// Puts the box on screen over its frame; false when the window system refused.
bool openModeless(ModelessBox& box) {
    box.picture = boxPicture(box.text);
    box.window = std::make_unique<KitModalWindow>(box.frame, KitModalWindow::Mode::Modeless);
    if (!box.window->open(box.caption, box.picture.layout.width, box.picture.layout.height)) {
        box.window.reset();
        return false;
    }
    dressBox(*box.window, box.picture, [] { closeOpenBox(true); });
    box.window->invalid();
    return true;
}

// Shows the next waiting box of this thread's frame; what cannot show any more goes to standard
// error (the text is not lost) and counts as closed.
void showNextWaiting() {
    while (true) {
        std::unique_ptr<ModelessBox> next;
        {
            std::lock_guard guard(boxLock);
            if (openBox || waiting.empty()) return;
            next = std::move(waiting.front());
            waiting.erase(waiting.begin());
        }
        next->frame = frameOfThisThread();
        if (onHostLoop(next->frame) && openModeless(*next)) {
            std::lock_guard guard(boxLock);
            openBox = std::move(next);
            return;
        }
        platform::StderrMessageBox().showWarning(next->caption, next->text);
        if (next->answered) next->answered();
    }
}

// Takes the open box off the screen and tells its caller. Not by the user (its frame closed):
// the text goes to standard error as well.
void closeOpenBox(bool byUser) {
    std::unique_ptr<ModelessBox> box;
    {
        std::lock_guard guard(boxLock);
        box = std::move(openBox);
    }
    if (!box) return;
    box->window.reset();
    if (!byUser) platform::StderrMessageBox().showWarning(box->caption, box->text);
    std::function<void()> answered = std::move(box->answered);
    box.reset();
    if (answered) answered();
    showNextWaiting();
}

void closeBoxOf(CFrame* frame) {
    bool boxOnFrame = false;
    {
        std::lock_guard guard(boxLock);
        boxOnFrame = openBox && openBox->frame == frame;
    }
    if (boxOnFrame) closeOpenBox(false);
}

}  // namespace

void KitMessageBox::showWarningThen(const std::string& caption, const std::string& text,
                                    std::function<void()> answered) {
    CFrame* frame = frameOfThisThread();
    if (!onHostLoop(frame)) {
        // The program's own loop (or none): the box waits for the user as it always did.
        showWarning(caption, text);
        if (answered) answered();
        return;
    }
    auto box = std::make_unique<ModelessBox>();
    box->frame = frame;
    box->caption = caption;
    box->text = text;
    box->answered = std::move(answered);
    {
        std::lock_guard guard(boxLock);
        if (openBox) {
            // One box at a time: this one follows when the open one is closed.
            waiting.push_back(std::move(box));
            return;
        }
    }
    if (!openModeless(*box)) {
        platform::StderrMessageBox().showWarning(caption, text);
        if (box->answered) box->answered();
        return;
    }
    std::lock_guard guard(boxLock);
    openBox = std::move(box);
}

bool KitMessageBox::modelessBoxUp() {
    std::lock_guard guard(boxLock);
    return openBox != nullptr;
}

void KitMessageBox::showWarning(const std::string& caption, const std::string& text) {
    BoxPicture box = boxPicture(text);
    KitModalWindow window(frameOfThisThread());
    if (!window.open(caption, box.layout.width, box.layout.height)) {
        platform::StderrMessageBox().showWarning(caption, text);
        return;
    }
    bool done = false;
    dressBox(window, box, [&done] { done = true; });
    window.runUntil([&] { return done; });
    // Closed because the program has to end: the text is not lost.
    if (!done) platform::StderrMessageBox().showWarning(caption, text);
}
