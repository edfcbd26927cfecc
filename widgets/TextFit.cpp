#include "widgets/TextFit.h"

#include <algorithm>

#include "editor/TrueTypeFont.h"
#include "widgets/DrawingServices.h"

namespace {

// Bytes of the character whose lead byte is c (the rule copyTextWithEllipsis cuts by).
std::size_t characterLength(unsigned char c) {
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

// Byte offsets where the characters of text end (the last one is text.size()).
std::vector<std::size_t> characterEnds(const std::string& text) {
    std::vector<std::size_t> ends;
    std::size_t at = 0;
    while (at < text.size()) {
        at = std::min(text.size(), at + characterLength(static_cast<unsigned char>(text[at])));
        ends.push_back(at);
    }
    return ends;
}

bool isWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string withoutTrailingWhite(std::string text) {
    while (!text.empty() && isWhite(text.back())) text.pop_back();
    return text;
}

// Shortens text with copyTextWithEllipsis from `firstCount` down until it fits.
std::string shortenFrom(const TrueTypeFont* font, float size, const std::string& text, float width,
                        int firstCount) {
    // Counts above 253 all give the same 252-character cut.
    std::string candidate;
    for (int count = std::min(firstCount, 253); count >= 1; --count) {
        candidate = copyTextWithEllipsis(text.c_str(), count);
        if (textWidth(font, size, candidate) <= width) return candidate;
    }
    return candidate.empty() ? copyTextWithEllipsis("", 1) : candidate;
}

}  // namespace

float textWidth(const TrueTypeFont* font, float size, const std::string& text) {
    float width = 0.0f;
    measureText(font, size, text.c_str(), &width, nullptr);
    return width;
}

std::string cutOnCharacter(const char* text, std::size_t limit) {
    std::string s = text ? std::string(text) : std::string();
    if (s.size() <= limit) return s;
    std::size_t end = limit;
    // Back over continuation bytes to the lead byte of the character that would be cut.
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    s.resize(end);
    return s;
}

int utf8CharacterCount(const std::string& text) {
    return static_cast<int>(characterEnds(text).size());
}

std::string fitTextWithEllipsis(const TrueTypeFont* font, float size, const std::string& text,
                                float width, bool* shortened) {
    const bool cut = textWidth(font, size, text) > width;
    if (shortened) *shortened = cut;
    if (!cut) return text;
    return shortenFrom(font, size, text, width, utf8CharacterCount(text) - 1);
}

std::vector<std::string> wrapTextLines(const TrueTypeFont* font, float size,
                                       const std::string& text, float width, int lineCount,
                                       bool* shortened) {
    bool cut = false;
    std::vector<std::string> lines;
    const std::size_t maxLines = static_cast<std::size_t>(std::max(1, lineCount));
    auto tooWide = [&](const std::string& line) { return textWidth(font, size, line) > width; };

    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        while (at < text.size() && isWhite(text[at])) ++at;
        std::size_t end = at;
        while (end < text.size() && !isWhite(text[end])) ++end;
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end;
    }
    if (words.empty()) {
        if (shortened) *shortened = false;
        return lines;
    }
    if (!tooWide(text)) {
        if (shortened) *shortened = false;
        lines.push_back(text);
        return lines;
    }

    std::string current;
    std::size_t next = 0;
    bool stopped = false;
    bool lastHyphen = false;  // the last stored line ends in a break's hyphen
    while (lines.size() < maxLines && next < words.size()) {
        const std::string& word = words[next++];
        current += word;
        if (tooWide(current)) {
            if (!tooWide(word) && word.size() < current.size()) {
                // The word starts the next line.
                lines.push_back(
                    withoutTrailingWhite(current.substr(0, current.size() - word.size())));
                lastHyphen = false;
                current = word;
            } else {
                // Too wide even for the word alone: break the line with hyphens.
                while (tooWide(current) && lines.size() < maxLines) {
                    const std::vector<std::size_t> ends = characterEnds(current);
                    std::size_t keep = ends.front();  // at least one character per line
                    for (std::size_t k = ends.size() - 1; k-- > 0;) {
                        if (!tooWide(current.substr(0, ends[k]) + "-")) {
                            keep = ends[k];
                            break;
                        }
                    }
                    std::string head = current.substr(0, keep);
                    // A break right after a space needs no hyphen.
                    const bool atSpace = isWhite(head.back());
                    head = withoutTrailingWhite(head);
                    if (!head.empty()) {
                        lines.push_back(atSpace ? head : head + "-");
                        lastHyphen = !atSpace;
                    }
                    current = current.substr(keep);
                }
                if (lines.size() >= maxLines) {
                    cut = true;
                    stopped = true;
                    break;
                }
            }
        }
        if (!current.empty()) current += ' ';
    }

    const bool wordsLeft = next < words.size();
    if (lines.size() < maxLines && !wordsLeft && !stopped) {
        const std::string last = withoutTrailingWhite(current);
        if (!last.empty()) lines.push_back(last);
    } else {
        std::string& last = lines.back();
        const std::string rest = withoutTrailingWhite(current);
        if (!rest.empty()) {
            // The rest of a broken word continues it; anything else follows a space.
            if (cut && lastHyphen)
                last.pop_back();
            else
                last += ' ';
            last += rest;
        }
        if (tooWide(last)) {
            last = shortenFrom(font, size, last, width, utf8CharacterCount(last) - 1);
            cut = true;
        } else if (wordsLeft) {
            // Words were dropped: the last line says so even when it would fit.
            last = shortenFrom(font, size, last, width, utf8CharacterCount(last) + 1);
            cut = true;
        }
    }
    if (shortened) *shortened = cut;
    return lines;
}
