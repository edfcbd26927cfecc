#pragma once
// The keyboard strip below the pages, as both products lay it out: the six performance
// controller strips with their short names, the keyboard channel menu and the keys. Checked on
// the built views and on the pixels of a drawing of the editor.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "LayoutViews.h"
#include "editor/CDIB.h"
#include "kit/gui/CFrame.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/Keyboard.h"
#include "widgets/LineFader.h"

namespace pagestest {

struct StripLabel {
    const char* text;
    std::int32_t faderTag;
};

// Whether a pixel of the drawing differs from the strip's fill (text, a fader, a menu).
inline bool inked(const CDIB& picture, int x, int y, std::uint32_t fill) {
    const std::uint32_t p = picture.getPixel(x, y);
    for (int shift : {0, 8, 16})
        if (std::abs(int((p >> shift) & 0xFF) - int((fill >> shift) & 0xFF)) > 24) return true;
    return false;
}

// The strip's labels: each below its own strip, centred on it, all six on one line; none of them
// overlaps another view of the strip (the channel menu's caption and value, a strip, the keys).
// On the drawing: each label's text lies inside its rectangle, the six texts share their top and
// bottom rows, and nothing else is drawn on their line left of the keys.
inline void checkKeyboardStripLabels(CFrame* frame, const CDIB& picture,
                                     const std::vector<StripLabel>& labels, std::uint32_t fill) {
    ASSERT_NE(frame, nullptr);
    std::vector<CView*> all;
    collect(frame, all);
    std::vector<const CStaticTextLabel*> found;
    std::vector<CRect> faders;
    for (const StripLabel& l : labels) {
        SCOPED_TRACE(l.text);
        const SLineFader* fader = nullptr;
        const CStaticTextLabel* label = nullptr;
        for (CView* view : all) {
            if (auto* f = dynamic_cast<SLineFader*>(view); f && f->getTag() == l.faderTag && !fader)
                fader = f;
            if (auto* t = dynamic_cast<CStaticTextLabel*>(view); t && t->getText() == l.text)
                if (!label || view->getParentView() == (fader ? fader->getParentView() : nullptr))
                    label = t;
        }
        ASSERT_NE(fader, nullptr);
        ASSERT_NE(label, nullptr);
        ASSERT_EQ(label->getParentView(), fader->getParentView()) << "not in the fader's strip";
        const CRect f = frameRect(fader), r = frameRect(label);
        EXPECT_GE(r.top, f.bottom) << describe(r) << " is not below " << describe(f);
        EXPECT_NEAR((r.left + r.right) / 2, (f.left + f.right) / 2, 1.0)
            << describe(r) << " is not centred under " << describe(f);
        found.push_back(label);
        faders.push_back(f);
    }
    ASSERT_EQ(found.size(), labels.size());
    const CRect first = frameRect(found.front());
    for (const CStaticTextLabel* label : found) {
        const CRect r = frameRect(label);
        EXPECT_EQ(r.top, first.top)
            << label->getText() << " is not on the line of " << found.front()->getText();
        EXPECT_EQ(r.bottom, first.bottom) << label->getText();
    }

    // No other view of the strip under a label.
    auto* strip = dynamic_cast<CViewContainer*>(found.front()->getParentView());
    ASSERT_NE(strip, nullptr);
    std::vector<CView*> inStrip;
    collect(strip, inStrip);
    CRect keys;
    for (CView* view : inStrip) {
        if (std::find(found.begin(), found.end(), view) != found.end()) continue;
        const bool isKeys = dynamic_cast<Keyboard*>(view) != nullptr;
        if (isKeys) keys = frameRect(view);
        if (dynamic_cast<CViewContainer*>(view) && !isKeys) continue;
        const CRect other = frameRect(view);
        for (const CStaticTextLabel* label : found) {
            CRect both = frameRect(label);
            both.bound(other);
            EXPECT_TRUE(both.isEmpty())
                << label->getText() << " " << describe(frameRect(label)) << " overlaps "
                << describe(other) << " (tag " << tagOf(view) << ")";
        }
    }
    ASSERT_GT(keys.getWidth(), 0) << "no keyboard in the strip";

    // The drawing: every label's ink inside its rectangle, the same rows for all, and the line
    // between the strip's left edge and the keys holds nothing but the labels.
    const int lineTop = int(first.top), lineBottom = int(first.bottom);
    const int stripLeft = int(frameRect(strip).left);
    int inkTop = -1, inkBottom = -1;
    for (const CStaticTextLabel* label : found) {
        SCOPED_TRACE(label->getText());
        const CRect r = frameRect(label);
        int top = lineBottom, bottom = lineTop - 1;
        for (int y = lineTop; y < lineBottom; ++y)
            for (int x = int(r.left); x < int(r.right); ++x)
                if (inked(picture, x, y, fill)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_LE(top, bottom) << "the label draws nothing";
        EXPECT_FALSE(inked(picture, int(r.left), (top + bottom) / 2, fill)) << "cut at the left";
        EXPECT_FALSE(inked(picture, int(r.right) - 1, (top + bottom) / 2, fill))
            << "cut at the right";
        if (inkTop < 0) {
            inkTop = top;
            inkBottom = bottom;
        }
        // Letters without descenders: the same rows in every label.
        EXPECT_EQ(top, inkTop);
        EXPECT_EQ(bottom, inkBottom);
    }
    int strays = 0;
    std::string firstStray;
    for (int y = lineTop; y < lineBottom; ++y)
        for (int x = stripLeft; x < int(keys.left); ++x) {
            bool inLabel = false;
            for (const CStaticTextLabel* label : found) {
                const CRect r = frameRect(label);
                inLabel = inLabel || (x >= r.left && x < r.right);
            }
            if (!inLabel && inked(picture, x, y, fill) && strays++ == 0)
                firstStray = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    EXPECT_EQ(strays, 0) << "drawn on the labels' line beside them, first at " << firstStray;
}

}  // namespace pagestest
