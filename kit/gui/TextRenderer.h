#pragma once
// The one way the kit draws text: a process-wide renderer of UTF-8 text in a named font and size.
// The editor installs the real one (TrueType fonts); until then, and in tests, a deterministic box
// renderer draws every character as a filled box so that text shows and can be measured.

#include <string_view>

#include "kit/gui/GuiTypes.h"

class CBitmap;

// Where drawing may touch, in the bitmap's pixels: [left, right) x [top, bottom).
struct TextClip {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class TextRenderer {
public:
    virtual ~TextRenderer() = default;
    // Width in pixels of the text.
    virtual float stringWidth(std::string_view utf8, std::string_view font, float size) = 0;
    // Draws the text with its left edge at x and its vertical centre at centreY (bitmap pixels),
    // blended in colour, touching only pixels inside clip.
    virtual void drawString(CBitmap& target, const TextClip& clip, float x, float centreY,
                            std::string_view utf8, std::string_view font, float size,
                            CColor colour) = 0;
};

// Each character (code point) is a box (size x 0.5) wide with a gap of (size x 0.1) after it; a
// space is an empty box. The box is size x 0.6 high, centred on centreY.
class BoxTextRenderer final : public TextRenderer {
public:
    float stringWidth(std::string_view utf8, std::string_view font, float size) override;
    void drawString(CBitmap& target, const TextClip& clip, float x, float centreY,
                    std::string_view utf8, std::string_view font, float size,
                    CColor colour) override;
};

// The installed renderer (the box renderer unless one was installed).
TextRenderer& textRenderer();
// Installs a renderer for the whole process (nullptr restores the box renderer). It must outlive
// its use.
void setTextRenderer(TextRenderer* renderer);

// The font the kit uses when a view names none.
inline constexpr const char* kDefaultFontName = "OpenSans-Regular";
