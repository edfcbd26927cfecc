#pragma once
// A caption ending in "  :" at the middle of the row and two small value texts for the tags t
// and t + 1, with an optional link button between them and optionally snapped texts (a snap
// tag s makes nSnappedTTText over (t, s) and (t + 1, s + 1)). In single mode only the first text
// exists. Rows are 20 pixels high; with h = half the width: caption 0..h, first text h+6..h+43,
// link button h+43..h+61, second text h+61..h+97.
//
// Ownership: the children are added when the row is attached and die with it; a row destroyed
// without having been attached deletes them itself.

#include <cstdint>

#include "faces/CGViewContainer.h"

class CControlListener;
class CStaticTextLabel;
class CTTText;
class VGEditor;
class nLinkIconButton;
struct TrueTypeFont;

class nQorDualControlText : public CGViewContainer {
public:
    static constexpr std::uint32_t kCaptionColour = 0xFF808080u;
    static constexpr std::uint32_t kNumberColour = 0xFF8BAFC6u;
    static constexpr std::uint32_t kUnitColour = 0xFF4CA0DFu;

    // linkTag and snapTag -1: none. caption null: an empty caption (no name is looked up).
    nQorDualControlText(const CRect& size, CControlListener* listener, std::int32_t tag,
                        std::int32_t linkTag, CFrame* frame, VGEditor* editor, TrueTypeFont* font,
                        const char* caption, bool toggleOff, float stepSize, std::int32_t stepCount,
                        std::int32_t snapTag, bool single);
    ~nQorDualControlText() override;
    nQorDualControlText(const nQorDualControlText&) = delete;
    nQorDualControlText& operator=(const nQorDualControlText&) = delete;

    // Adds the caption, the first text, the second text and the link button that exist (once).
    bool attached(CView* parent) override;
    bool isTypeOf(const char* name) const override;

    virtual CStaticTextLabel* getCaptionLabel() { return captionLabel; }
    // setStepMode(stepSize, stepCount, 1) on each value text that exists.
    virtual void setValueStep(float stepSize, std::int32_t stepCount);

    CTTText* getFirstText() const { return firstText; }
    CTTText* getSecondText() const { return secondText; }
    nLinkIconButton* getLinkButton() const { return linkButton; }

protected:
    CStaticTextLabel* captionLabel = nullptr;
    CTTText* firstText = nullptr;
    CTTText* secondText = nullptr;
    nLinkIconButton* linkButton = nullptr;
    bool childrenAdded = false;
};

// The layout elements (font "Montserrat-Bold"): DualControlText (no link, no snap),
// LinkedControlText (linkTag, single) and SnappedLinkedControlText (linkTag and snapTag).
// stepSize/stepCount are the plug-in object's step data of the tag (0 without steps).
nQorDualControlText* makeDualControlTextElement(const CRect& size, CControlListener* listener,
                                                std::int32_t tag, CFrame* frame, VGEditor* editor,
                                                const char* label, bool toggleOff, float stepSize,
                                                std::int32_t stepCount);
nQorDualControlText* makeLinkedControlTextElement(const CRect& size, CControlListener* listener,
                                                  std::int32_t tag, CFrame* frame, VGEditor* editor,
                                                  const char* label, bool toggleOff, float stepSize,
                                                  std::int32_t stepCount, std::int32_t linkTag,
                                                  bool single);
nQorDualControlText* makeSnappedLinkedControlTextElement(
    const CRect& size, CControlListener* listener, std::int32_t tag, CFrame* frame,
    VGEditor* editor, const char* label, bool toggleOff, float stepSize, std::int32_t stepCount,
    std::int32_t linkTag, std::int32_t snapTag);
