#pragma once
// The drawing routines every text- and frame-drawing widget shares: text in a rectangle (through
// the OpenGL context directly, or through a text bitmap shared in the label cache), rounded
// frames and dots rendered into bitmaps, antialiased thick lines, and the label text helpers.
//
// Colour forms: drawText takes 0xAARRGGBB (an alpha byte of 0 is opaque); the rounded bitmaps
// take the kit's order 0xAABBGGRR (red in the low byte); drawRoundedShape and drawThickLine take
// red, green and blue bytes and an opacity 0-1.
//
// Scales: on a CGLContext, s is its pixel scale (device pixels per point) and z the zoom of the
// OpenGL frame it draws (1 without one); on any other context both are 1.

#include <cstdint>
#include <string>
#include <vector>

class CDIB;
class CDrawContext;
struct CRect;
struct TrueTypeFont;

enum TextAlign : int { kTextLeft = 0, kTextCentre = 1, kTextRight = 2 };

// Draws the UTF-8 text in rect, clipped to the context's clip rectangle, and answers its width in
// points (0 for no or empty text, no font, or a text that renders to nothing).
// - On a CGLContext without a slot the context draws the text itself.
// - Otherwise the text becomes a bitmap rendered at size x z x s device pixels. With a slot
//   (a widget's CDIB* member, null at first) the bitmap comes from the process-wide label cache
//   and stays in the slot until the text, font, size, colour, shadow or scale changes; the
//   widget gives it back with StaticTextLabelCache::releaseLocked in its destructor. Without a
//   slot it is made for this call only.
// align: kTextLeft, kTextCentre, kTextRight (a text wider than rect starts left of it when right
// aligned); centreVertically centres the line's ascent in rect. shadow in points; spacing in
// points after every character.
float drawText(CDrawContext* context, const CRect& rect, const TrueTypeFont* font, const char* text,
               float size, int align, bool centreVertically, std::uint32_t colour, CDIB** slot,
               int shadow = 0, float spacing = 0.0f);

// A box of width x height points with corners of radius rounded as cornerFlags say (bit 0 the
// top two, bit 1 the bottom two), filled with fill and outlined one point wide with stroke, at
// the context's pixel scale (the bitmap's scale). fill 0xAABBGGRR: alpha 0 is opaque, else its
// opacity is alpha / 255; stroke 0x00BBGGRR, always opaque. Null when width or height <= 0.
CDIB* createRoundedFrameBitmap(CDrawContext* context, float width, float height, float radius,
                               std::uint32_t fill, std::uint32_t stroke, int cornerFlags);

// A dot: a disc of radius points in outer with a disc one point smaller in inner, placed offset
// points from the top-left. Colours 0x00BBGGRR. Null when the size is not positive.
CDIB* createRoundedBoxBitmap(CDrawContext* context, float width, float height, float radius,
                             std::uint32_t inner, std::uint32_t outer, int unused, float offset);

// One antialiased polygon into the bitmap's pixels: a width x height box (pixels) at (offset,
// offset) whose corners selected by cornerFlags are quarter circles of radius. ringWidth > 0
// covers only the band of that width inside the outline.
void drawRoundedShape(CDIB* bitmap, float width, float height, float radius, float offset, int red,
                      int green, int blue, float opacity, int cornerFlags, int ringWidth);

// An antialiased line width pixels wide from (x1, y1) to (x2, y2), each pixel blended by its
// exact covered area (alpha becomes 255). Vertical and horizontal lines are the bar routines'.
void drawThickLine(CDIB* bitmap, float x1, float y1, float x2, float y2, float width, int red,
                   int green, int blue, float opacity);

// The label's lines, split at each backslash followed by "n": at most maxLines of them (the rest
// of the text is dropped); when fewer were ended by a separator, the text after the last one
// (possibly empty) is the last line. Lines have any length. Nothing for maxLines <= 0 or no text.
std::vector<std::string> splitTextLines(const char* text, int maxLines);

// The first min(maxCharacters, 253) - 1 whole UTF-8 characters of source (no more than 252
// bytes of them) followed by the ellipsis U+2026. Callers that fit a text to a width try
// decreasing counts until it fits.
std::string copyTextWithEllipsis(const char* source, int maxCharacters);
