#pragma once
// Fitting texts into a width: one line shortened with an ellipsis, or several lines wrapped at
// white space. Widths are measured with measureText in the given font and pixel size; texts are
// UTF-8 and are cut only between whole characters.

#include <cstddef>
#include <string>
#include <vector>

struct TrueTypeFont;

// The text as it fits `width` pixels. A text no wider than width comes back unchanged
// (*shortened false). A wider one is cut with copyTextWithEllipsis, trying the counts n - 1,
// n - 2, ... (n its number of characters; count c keeps c - 1 characters and an ellipsis) until
// the result fits; when not even the ellipsis alone fits, the ellipsis alone is the result.
// *shortened (may be null) tells whether the text was cut.
std::string fitTextWithEllipsis(const TrueTypeFont* font, float size, const std::string& text,
                                float width, bool* shortened);

// The text wrapped into at most lineCount lines of at most `width` pixels.
// - A text that fits whole is the one line; an empty text gives no lines.
// - Otherwise words (runs without white space) fill the lines; a word that does not fit after
//   the words before it starts the next line. A line too wide even for its last word alone is
//   broken: characters move to the next line until the rest fits with a trailing "-" (at least
//   one character stays, so a width narrower than one character still makes progress).
// - What does not fit into the last line is added to it and the line is shortened with
//   fitTextWithEllipsis; *shortened (may be null) then turns true, as it does when a broken
//   word runs out of lines.
std::vector<std::string> wrapTextLines(const TrueTypeFont* font, float size,
                                       const std::string& text, float width, int lineCount,
                                       bool* shortened);

// The number of characters of a UTF-8 text, counted the way copyTextWithEllipsis counts them.
int utf8CharacterCount(const std::string& text);

// The text's width in pixels at the font and size (0 without a font).
float textWidth(const TrueTypeFont* font, float size, const std::string& text);

// The longest prefix of text (null: empty) of at most limit bytes that ends on a character
// boundary: a character that would be cut is dropped whole.
std::string cutOnCharacter(const char* text, std::size_t limit);
