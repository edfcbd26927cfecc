// The layout builder: loading the layout resource, reading attributes, placing and creating
// the kit's standard elements, and handing every other element to createControl.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "editor/CDIB.h"
#include "editor/EditorCaches.h"
#include "editor/VGEditor.h"
#include "editor/XmlParser.h"
#include "faces/CGViewContainer.h"
#include "kit/gui/CAnimKnob.h"
#include "kit/gui/CAutoAnimation.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CHorizontalSwitch.h"
#include "kit/gui/CKickButton.h"
#include "kit/gui/CKnob.h"
#include "kit/gui/CMovieBitmap.h"
#include "kit/gui/CMovieButton.h"
#include "kit/gui/COnOffButton.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/CParamDisplay.h"
#include "kit/gui/CRockerSwitch.h"
#include "kit/gui/CSlider.h"
#include "kit/gui/CSplashScreen.h"
#include "kit/gui/CTextEdit.h"
#include "kit/gui/CTextLabel.h"
#include "kit/gui/CVerticalSwitch.h"
#include "kit/gui/CVuMeter.h"
#include "kit/gui/ControlStyles.h"
#include "platform/Resources.h"

namespace {

// Longest text a label or text field takes from the layout, in bytes.
constexpr std::size_t kMaxLayoutTextBytes = 255;

// Space plus the codes 9 to 13 (tab, line feed, vertical tab, form feed, carriage return). The
// test is spelled out so the host's C locale cannot change how a layout's numbers are read.
bool isBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// readHex uses this to look past a 0x prefix before it skips it.
bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Neither pointer may be null. A string that ends early differs from the other at its terminator,
// so the loop stops there and never reads past the shorter one. Two empty strings are equal.
bool sameIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // Folds ASCII letters only ('A' is 65, plus 32 gives 'a' at 97); bytes of multi-byte
        // characters must match exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        if (lower(*a) != lower(*b)) return false;
        if (!*a) return true;
    }
}

// A signed decimal as "%d" reads it: blanks skipped, an optional sign, digits up to the first
// other character. Nothing numeric, or a number outside int, reads 0.
std::int32_t readDecimal(const char* text) {
    // A missing attribute arrives here as null and so reads the same as an explicit 0.
    if (!text) return 0;
    const char* p = text;
    while (isBlank(*p)) ++p;
    // from_chars takes a minus but rejects a plus, so the plus is stepped over here, and only
    // before a digit: "+7" reads 7, while "+-7" stays at the plus and reads 0.
    if (*p == '+' && p[1] >= '0' && p[1] <= '9') ++p;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(p, p + std::strlen(p), value);
    (void)end;
    // Trailing text is no error: "12px" reads 12. Text without leading digits and numbers beyond
    // 32 bits both report an error, and so read 0.
    return error == std::errc() ? value : 0;
}

// Hexadecimal as "%x" reads it: blanks skipped, an optional sign and 0x prefix, hex digits. The
// value is 32 bits wide (so ffffffff is all bits set) and a minus negates it modulo 2^32; more
// than 32 bits read 0.
std::int32_t readHex(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (isBlank(*p)) ++p;
    bool negative = false;
    // The value is parsed as unsigned, where from_chars accepts no sign at all, so both signs are
    // taken off here and the minus is remembered for the end.
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // from_chars does not know the 0x prefix. It is skipped only when a hex digit follows, so
    // "0x1F" reads 31, while "0x" alone or "0xg" still parses its leading 0.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && isHexDigit(p[2])) p += 2;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(p, p + std::strlen(p), value, 16);
    (void)end;
    if (error != std::errc()) return 0;
    // Subtracting in unsigned arithmetic wraps instead of overflowing: "-10" gives 0 - 16 =
    // 0xFFFFFFF0, which is -16 as a signed value.
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

// What every element's constructor may read: the common attributes and the node's list.
struct Element {
    // The reads below go through the editor's virtual readers, so an override there also affects
    // the standard elements. buildViews makes one Element per node as a temporary for the make
    // call; nothing may keep a reference to it.
    VGEditor& editor;
    char** attributes;
    CRect rect;
    CControlListener* listener;
    std::int32_t tag;
    CFrame* frame;
    CPoint offset;
    CPoint handleOffset;

    std::int32_t integer(const char* name) const {
        return editor.getIntAttribute(attributes, name);
    }
    // Goes through the whole-number reader, so a fraction is dropped: "12.5" gives 12.
    float number(const char* name) const { return static_cast<float>(integer(name)); }
    CBitmap* bitmap(const char* name) const { return editor.getBitmapAttribute(attributes, name); }
    // The text attribute cut to what a text control keeps, at a character boundary.
    std::string text(const char* name) const {
        // An absent attribute and an empty one both come back as an empty string; callers that
        // must tell them apart ask hasText as well.
        const char* value = editor.getAttributeText(attributes, name);
        if (!value) return {};
        const std::size_t length = std::strlen(value);
        // Counted in bytes, not characters: a two-byte character that begins at byte 255 is left
        // out whole, which leaves 254 bytes.
        return std::string(value, utf8PrefixLength(value, length, kMaxLayoutTextBytes));
    }
    bool hasText(const char* name) const {
        return editor.getAttributeText(attributes, name) != nullptr;
    }
};

// The axis bits are added to the layout's style: 0 leaves the direction to the style attribute,
// while kVertical or kHorizontal sets its bit whatever the style says. This form limits the
// handle's travel with minpos and maxpos.
CView* makeSlider(const Element& e, std::int32_t axis) {
    return new CSlider(e.rect, e.listener, e.tag, e.integer("minpos"), e.integer("maxpos"),
                       e.bitmap("handle"), e.bitmap("background"), e.offset,
                       e.integer("style") | axis);
}

// Same handling of the axis as makeSlider, but the travel is given by the handle offset (offsetx,
// offsety) and rangehandle instead of two end positions.
CView* makeSlider2(const Element& e, std::int32_t axis) {
    return new CSlider(e.rect, e.listener, e.tag, e.handleOffset, e.number("rangehandle"),
                       e.bitmap("handle"), e.bitmap("background"), e.offset,
                       e.integer("style") | axis);
}

CView* makeTextLabel(const Element& e) {
    const std::string text = e.text("txt");
    // Null is passed when txt is absent, so the constructor sees a different argument than for an
    // empty txt. The named string has to stay alive across the constructor call because c_str
    // points into it.
    return new CTextLabel(e.rect, e.hasText("txt") ? text.c_str() : nullptr, e.bitmap("background"),
                          e.integer("style"));
}

CView* makeTextEdit(const Element& e) {
    const std::string text = e.text("txt");
    return new CTextEdit(e.rect, e.listener, e.tag, e.hasText("txt") ? text.c_str() : nullptr,
                         e.bitmap("background"), e.integer("style"));
}

CView* makeSplashScreen(const Element& e) {
    // A second rectangle, separate from the element's own, given as four edges rather than a
    // position and a size.
    CRect display(e.number("dleft"), e.number("dtop"), e.number("dright"), e.number("dbottom"));
    display.normalize();
    return new CSplashScreen(e.rect, e.listener, e.tag, e.bitmap("background"), display, e.offset);
}

// One table row: the element name in the layout and the function that makes its view. The
// functions are plain pointers, so the lambdas in the table cannot capture; all they need comes in
// through Element. The new view belongs to the caller.
struct KitElement {
    const char* name;
    CView* (*make)(const Element&);
};

// The kit's standard elements the builder creates itself. CViewContainer is deliberately not
// here: layouts get containers that can be hidden and walked, from createControl.
const KitElement kKitElements[] = {
    {"CGViewContainer",
     [](const Element& e) -> CView* {
         auto* container = new CGViewContainer(e.rect, e.frame, e.bitmap("background"));
         // Set before buildViews adds the container to its parent or builds its children.
         if (e.editor.getBoolAttribute(e.attributes, "hide")) container->setHidden(true);
         return container;
     }},
    {"COnOffButton",
     [](const Element& e) -> CView* {
         auto* button = new COnOffButton(e.rect, e.listener, e.tag, e.bitmap("background"));
         button->setStyle(e.integer("style"));
         return button;
     }},
    {"CParamDisplay",
     [](const Element& e) -> CView* {
         // This constructor takes neither listener nor tag, so a tag written on the element has no
         // effect here. The same holds for CTextLabel and CVuMeter.
         return new CParamDisplay(e.rect, e.bitmap("background"), e.integer("style"));
     }},
    {"CTextLabel", makeTextLabel},
    {"CTextEdit", makeTextEdit},
    {"COptionMenu",
     [](const Element& e) -> CView* {
         return new COptionMenu(e.rect, e.listener, e.tag, e.bitmap("background"),
                                e.bitmap("bgclicked"), e.integer("style"));
     }},
    {"CKnob",
     [](const Element& e) -> CView* {
         // The background comes before the handle here, while the slider constructors take the
         // handle first. Both are CBitmap pointers, so the compiler would not notice a swap.
         return new CKnob(e.rect, e.listener, e.tag, e.bitmap("background"), e.bitmap("handle"),
                          e.offset);
     }},
    {"CAnimKnob",
     [](const Element& e) -> CView* {
         return new CAnimKnob(e.rect, e.listener, e.tag, e.bitmap("background"), e.offset);
     }},
    {"CAnimKnob2",
     [](const Element& e) -> CView* {
         // The names ending in 2 create the same class as the plain name through a longer
         // constructor, with the size of one image, and for some the number of images, read from
         // the layout.
         return new CAnimKnob(e.rect, e.listener, e.tag, e.integer("subpixmaps"),
                              e.number("heightofoneimage"), e.bitmap("background"), e.offset);
     }},
    {"CVerticalSwitch",
     [](const Element& e) -> CView* {
         return new CVerticalSwitch(e.rect, e.listener, e.tag, e.bitmap("background"), e.offset);
     }},
    {"CVerticalSwitch2",
     [](const Element& e) -> CView* {
         return new CVerticalSwitch(e.rect, e.listener, e.tag, e.integer("subpixmaps"),
                                    e.number("heightofoneimage"), e.integer("maxpositions"),
                                    e.bitmap("background"), e.offset);
     }},
    {"CHorizontalSwitch",
     [](const Element& e) -> CView* {
         return new CHorizontalSwitch(e.rect, e.listener, e.tag, e.bitmap("background"), e.offset);
     }},
    {"CHorizontalSwitch2",
     [](const Element& e) -> CView* {
         return new CHorizontalSwitch(e.rect, e.listener, e.tag, e.integer("subpixmaps"),
                                      e.number("heightofoneimage"), e.integer("maxpositions"),
                                      e.bitmap("background"), e.offset);
     }},
    {"CRockerSwitch",
     [](const Element& e) -> CView* {
         return new CRockerSwitch(e.rect, e.listener, e.tag, e.bitmap("background"), e.offset,
                                  e.integer("style"));
     }},
    {"CRockerSwitch2",
     [](const Element& e) -> CView* {
         return new CRockerSwitch(e.rect, e.listener, e.tag, e.number("heightofoneimage"),
                                  e.bitmap("background"), e.offset, e.integer("style"));
     }},
    {"CMovieBitmap",
     [](const Element& e) -> CView* {
         return new CMovieBitmap(e.rect, e.listener, e.tag, e.bitmap("background"), e.offset);
     }},
    {"CMovieBitmap2",
     [](const Element& e) -> CView* {
         return new CMovieBitmap(e.rect, e.listener, e.tag, e.integer("subpixmaps"),
                                 e.number("heightofoneimage"), e.bitmap("background"), e.offset);
     }},
    {"CMovieButton",
     [](const Element& e) -> CView* {
         return new CMovieButton(e.rect, e.listener, e.tag, e.bitmap("background"), e.offset);
     }},
    {"CMovieButton2",
     [](const Element& e) -> CView* {
         return new CMovieButton(e.rect, e.listener, e.tag, e.number("heightofoneimage"),
                                 e.bitmap("background"), e.offset);
     }},
    {"CAutoAnimation",
     [](const Element& e) -> CView* {
         return new CAutoAnimation(e.rect, e.listener, e.tag, e.bitmap("background"), e.offset);
     }},
    {"CAutoAnimation2",
     [](const Element& e) -> CView* {
         return new CAutoAnimation(e.rect, e.listener, e.tag, e.integer("subpixmaps"),
                                   e.number("heightofoneimage"), e.bitmap("background"), e.offset);
     }},
    {"CSlider", [](const Element& e) { return makeSlider(e, 0); }},
    {"CSlider2", [](const Element& e) { return makeSlider2(e, 0); }},
    {"CVerticalSlider", [](const Element& e) { return makeSlider(e, kVertical); }},
    {"CVerticalSlider2", [](const Element& e) { return makeSlider2(e, kVertical); }},
    {"CHorizontalSlider", [](const Element& e) { return makeSlider(e, kHorizontal); }},
    {"CHorizontalSlider2", [](const Element& e) { return makeSlider2(e, kHorizontal); }},
    {"CKickButton",
     [](const Element& e) -> CView* {
         return new CKickButton(e.rect, e.listener, e.tag, e.bitmap("background"), e.offset);
     }},
    {"CKickButton2",
     [](const Element& e) -> CView* {
         return new CKickButton(e.rect, e.listener, e.tag, e.number("heightofoneimage"),
                                e.bitmap("background"), e.offset);
     }},
    {"CSplashScreen", makeSplashScreen},
    {"CVuMeter",
     [](const Element& e) -> CView* {
         return new CVuMeter(e.rect, e.bitmap("on"), e.bitmap("off"), e.integer("nbled"),
                             e.integer("style"));
     }},
};

// Linear search without regard to case, in which the first match wins. Null makes buildViews turn
// to createControl.
const KitElement* findKitElement(const char* name) {
    for (const KitElement& element : kKitElements)
        if (sameIgnoringCase(element.name, name)) return &element;
    return nullptr;
}

}  // namespace

void VGEditor::loadLayoutResource(const char* name) {
    const platform::ResourceView resource = platform::findModuleResource(name, "xml");
    // Without the resource nothing is built, and afterBuild and finishBuild do not run either.
    if (!resource.found) return;
    // The parser writes into its text; the resource itself is read-only.
    std::unique_ptr<char[]> buffer(new char[resource.size + 1]);
    // An empty resource may have no data pointer, and memcpy must not be given a null one even for
    // 0 bytes. The build then stops at the length check in buildFromXmlText.
    if (resource.size) std::memcpy(buffer.get(), resource.data, resource.size);
    buffer[resource.size] = '\0';
    buildFromXmlText(buffer.get(), resource.size);
}

void VGEditor::buildFromXmlText(const char* text, std::size_t length) {
    if (!text || !length) return;
    // The parser cuts its input in place, and every text of the tree points into it: a private
    // copy that outlives the tree.
    std::unique_ptr<char[]> buffer(new char[length + 1]);
    std::memcpy(buffer.get(), text, length);
    buffer[length] = '\0';
    {
        // The inner block ends the tree's life before the hooks below run, and before the buffer
        // its texts point into is released. A view must not hold on to an attribute pointer past
        // this point.
        const XmlDocumentPtr document(parseXmlText(buffer.get(), length));
        // The frame serves both as the frame and as the parent of the top-level elements, and the
        // editor itself listens to every control built here.
        buildViews(document->firstChild, frame, frame, this);
    }
    // The order matters: finishBuild makes the tag index, so views that an override of afterBuild
    // adds are in the tree by then.
    afterBuild();
    finishBuild();
}

const char* VGEditor::getAttribute(char** attributes, const char* name) {
    // The other attribute readers and buildViews all end up here, so overriding this one method
    // changes every look-up. The result is null when the attribute is absent, and otherwise points
    // into the parsed text.
    return findXmlAttribute(attributes, name);
}
const char* VGEditor::getAttributeText(char** attributes, const char* name) {
    return getAttribute(attributes, name);
}
const char* VGEditor::getNodeAttribute(const XmlNode* node, const char* name) {
    return node ? getAttribute(node->attributes, name) : nullptr;
}
std::int32_t VGEditor::getIntAttribute(char** attributes, const char* name) {
    // 0 can mean absent, not a number, or a real 0; callers that need the difference check
    // getAttribute first, as buildViews does for _x and _y.
    return readDecimal(getAttribute(attributes, name));
}
std::int32_t VGEditor::getNodeIntAttribute(const XmlNode* node, const char* name) {
    return node ? getIntAttribute(node->attributes, name) : 0;
}
std::int32_t VGEditor::getHexAttribute(char** attributes, const char* name) {
    // The result is the bit pattern as a signed number: "ffffffff" comes back as -1.
    return readHex(getAttribute(attributes, name));
}
std::int32_t VGEditor::getNodeHexAttribute(const XmlNode* node, const char* name) {
    return node ? getHexAttribute(node->attributes, name) : 0;
}
// Layouts write flags bare, so a present attribute that is not a number is set; a numeric
// value is set only when it is 0 (kept as the layouts were written against it).
bool VGEditor::getBoolAttribute(char** attributes, const char* name) {
    const char* value = getAttribute(attributes, name);
    if (!value) return false;
    if (sameIgnoringCase(value, "true")) return true;
    if (sameIgnoringCase(value, "false")) return false;
    // A flag such as hide="hide" has no digits, reads 0 and is set; "2" reads 2 and is not set.
    return readDecimal(value) == 0;
}
bool VGEditor::getNodeBoolAttribute(const XmlNode* node, const char* name) {
    return node ? getBoolAttribute(node->attributes, name) : false;
}
CBitmap* VGEditor::getBitmapAttribute(char** attributes, const char* name) {
    const std::int32_t id = getIntAttribute(attributes, name);
    // Identifier 0 stands for no bitmap, which also covers an absent or non-numeric attribute.
    return id ? getCachedBitmap(id) : nullptr;
}
CBitmap* VGEditor::getNodeBitmapAttribute(const XmlNode* node, const char* name) {
    return node ? getBitmapAttribute(node->attributes, name) : nullptr;
}

void VGEditor::buildViews(const XmlNode* first, CFrame* frame, CViewContainer* parent,
                          CControlListener* listener) {
    // The previous sibling's placement, built or not. Wide enough that a hostile chain of gaps
    // cannot overflow.
    std::int64_t previousX = 0, previousY = 0, previousWidth = 0, previousHeight = 0;
    for (const XmlNode* node = first; node; node = node->nextInOrder) {
        char** attributes = node->attributes;
        const char* name = node->name ? node->name : "";

        // _x is a gap from the previous sibling's right edge and wins over x when both are
        // present: after a sibling at x 10 with width 40, _x="5" gives 55. For the first child the
        // previous values are all 0, so the result is 5. A negative gap overlaps.
        const std::int64_t x = getAttribute(attributes, "_x")
                                   ? previousX + previousWidth + getIntAttribute(attributes, "_x")
                                   : getIntAttribute(attributes, "x");
        // Decided apart from _x: with the previous sibling at y 20 and height 16, _y="4" gives 40.
        // An element with only _x does not inherit the row's y; it needs its own, or lands at 0.
        const std::int64_t y = getAttribute(attributes, "_y")
                                   ? previousY + previousHeight + getIntAttribute(attributes, "_y")
                                   : getIntAttribute(attributes, "y");
        const std::int64_t width = getIntAttribute(attributes, "width");
        const std::int64_t height = getIntAttribute(attributes, "height");
        const char* tagName = getAttribute(attributes, "tag");
        // -1 stands both for no tag attribute and for a name that tagForName does not know.
        const std::int32_t tag = tagName ? tagForName(tagName) : -1;
        const CPoint offset(static_cast<float>(getIntAttribute(attributes, "xoff")),
                            static_cast<float>(getIntAttribute(attributes, "yoff")));
        // Two separate pairs with similar names: xoff and yoff fill offset, offsetx and offsety
        // fill handleOffset.
        const CPoint handleOffset(static_cast<float>(getIntAttribute(attributes, "offsetx")),
                                  static_cast<float>(getIntAttribute(attributes, "offsety")));
        // The far edges are summed in 64 bits and converted to float only afterwards.
        const CRect rect(static_cast<float>(x), static_cast<float>(y),
                         static_cast<float>(x + width), static_cast<float>(y + height));

        CView* view = nullptr;
        // The table is asked first, so an override of createControl cannot replace a name that is
        // listed there; it only receives the others.
        if (const KitElement* kit = findKitElement(name)) {
            view = kit->make(
                Element{*this, attributes, rect, listener, tag, frame, offset, handleOffset});
        } else {
            view =
                createControl(name, rect, listener, tag, frame, offset, handleOffset, attributes);
        }

        if (view && !parent) {
            std::fprintf(stderr, "Something very odd happened. name=%s, tag=%d\n", name, tag);
            delete view;  // nothing would own it
            view = nullptr;
        } else if (view) {
            // From here on the parent owns the view. It is attached before its children are built,
            // so those join a container that is already in the tree.
            parent->addView(view);
            if (node->firstChild) {
                // Children of a view that is not a container are skipped with a message, but the
                // view itself stays. Children of an element that produced no view are skipped
                // silently.
                if (auto* container = dynamic_cast<CViewContainer*>(view)) {
                    // The nested call has its own previous values, starting at 0, so placement
                    // inside the container neither depends on nor disturbs the siblings out here.
                    buildViews(node->firstChild, frame, container, listener);
                } else {
                    std::fprintf(stderr,
                                 "XML is wrong! Trying to add child controls to a non "
                                 "ViewContainer class. Did you forget a /?\n");
                }
            }
        }

        // Reached even when no view was made, so an unknown element with a width and height still
        // works as a spacer for the next sibling's _x and _y.
        previousX = x;
        previousY = y;
        previousWidth = width;
        previousHeight = height;
    }
}
