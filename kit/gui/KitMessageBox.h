#pragma once
// The warning box the kit draws: a modal dialog with the caption as its window title, the text
// wrapped to the dialog's width and an OK button. Return, Enter, Escape, a click on OK or the
// window's close button end it; so does a program that has to end (platform::modalEndRequested),
// and the text then goes to standard error as well.
//
// Where it shows: on the connection of an open frame of the calling thread (the first one
// opened), transient for that frame's window. showWarning waits under the frame's view lock, so
// every frame keeps repainting while the box is up; showWarningThen in a host's window does not
// wait (the host's thread goes on). A thread without an open frame gets a connection of its own.
// With no display at all the text goes to standard error as before.
//
// Installation: frames report their windows opening and closing. The first frame to open a
// window installs the kit's box as the process's message-box host, but only in place of the
// standard-error default (a host a program or a test installed stays); when the last such frame
// closes its window the default comes back, so the host never outlives the windows it needs.
// On Windows the plug-in module and the program install the system's warning box as they start,
// so there the frames leave it in place.

#include "platform/MessageBox.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CFrame;

class KitMessageBox final : public platform::MessageBoxHost {
public:
    // Puts the standard-error host back if this one is still installed.
    ~KitMessageBox() override;
    void showWarning(const std::string& caption, const std::string& text) override;
    // In a host's window (a frame of the calling thread whose events come from a loop that is
    // not the program's own EventLoop) the box stays up and this returns at once: the frame's
    // watch of its connection on the host's loop delivers the box's events, `answered` runs
    // from there when the user closes it, and boxes asked for meanwhile follow one at a time.
    // A box whose frame closes its window goes with it (its text to standard error; it counts
    // as closed). Elsewhere it waits as showWarning does.
    void showWarningThen(const std::string& caption, const std::string& text,
                         std::function<void()> answered) override;
    // Whether a box of showWarningThen is on screen.
    static bool modelessBoxUp();

    // The process's one box (installed and removed by the frames).
    static KitMessageBox& instance();
    // Called by a frame on its GUI thread after its window opened, and before it closes.
    static void frameOpened(CFrame* frame);
    static void frameClosed(CFrame* frame);

    // The box's size and the lines of text it shows, for the given text.
    struct Layout {
        int width = 0;
        int height = 0;
        std::vector<std::string> lines;
    };
    static Layout layoutFor(const std::string& text);

    // Font and measures (pixels).
    static constexpr float kFontSize = 14.0f;
    static constexpr int kMargin = 16;
    static constexpr int kLineHeight = 20;
    static constexpr int kMinWidth = 280;
    static constexpr int kMaxWidth = 520;
    static constexpr int kMaxLines = 30;  // longer texts end with an ellipsis line
    static constexpr int kButtonWidth = 80;
    static constexpr int kButtonHeight = 28;
};

// Breaks text into lines no wider than maxWidth as measure() counts: at line feeds (a carriage
// return before one is dropped), else between words (runs of spaces and tabs); a word wider than
// the line is cut between characters (never inside a UTF-8 sequence), at least one per line.
// Empty text and empty paragraphs give empty lines.
std::vector<std::string> wrapText(std::string_view text, float maxWidth,
                                  const std::function<float(std::string_view)>& measure);
