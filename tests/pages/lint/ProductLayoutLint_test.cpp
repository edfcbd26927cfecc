// Checks of the products' layout resources read as XML, without building a view: what the
// element makers will find in them (names, tags, flags, menu entries), where the product elements
// and the fixed pieces of the window sit, and which parameters and commands each layout gives a
// control. The same checks run over the rack's and the keyboard's layouts, each with its
// product's registry, parameter table and expectations.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/FrameworkTags.h"
#include "core/ParamNameRegistry.h"
#include "device/InsertFX.h"
#include "editor/TrueTypeFont.h"
#include "editor/XmlParser.h"
#include "framework/Elements.h"
#include "keyboard/ParluneParams.h"
#include "platform/Resources.h"
#include "rack/RackParams.h"

const platform::ResourceTable& tobraceResources();
const platform::ResourceTable& parluneResources();

namespace {

// ---- The layout as a plain tree ----------------------------------------------------------------

struct Attribute {
    std::string name;
    std::string value;
    bool quoted = true;
};

struct Element {
    std::string name;
    std::vector<Attribute> attributes;
    const Element* parent = nullptr;
    std::vector<std::unique_ptr<Element>> children;

    const Attribute* find(std::string_view wanted) const {
        for (const Attribute& a : attributes)
            if (a.name.size() == wanted.size() &&
                std::equal(a.name.begin(), a.name.end(), wanted.begin(), [](char x, char y) {
                    return std::tolower(static_cast<unsigned char>(x)) ==
                           std::tolower(static_cast<unsigned char>(y));
                }))
                return &a;
        return nullptr;
    }
    std::string text(std::string_view wanted) const {
        const Attribute* a = find(wanted);
        return a ? a->value : std::string();
    }
    bool has(std::string_view wanted) const { return find(wanted) != nullptr; }
    int integer(std::string_view wanted) const {
        const Attribute* a = find(wanted);
        return a ? std::atoi(a->value.c_str()) : 0;
    }
    bool named(std::string_view wanted) const {
        return strcasecmp(name.c_str(), wanted.data()) == 0;
    }
    std::string where() const {
        std::string path;
        for (const Element* e = this; e; e = e->parent) {
            std::string step = e->name;
            if (e->has("tag")) step += "[" + e->text("tag") + "]";
            path = path.empty() ? step : step + "/" + path;
        }
        return path;
    }
};

// The attribute list as the parser stores it: a quoted value in its entry, an unquoted value as
// an entry of its own that follows its name, a bare name with an empty value.
std::vector<Attribute> attributesOf(const XmlNode& node) {
    std::vector<Attribute> out;
    char** list = node.attributes;
    std::size_t count = 0;
    while (list[2 * count]) ++count;
    const char* flags = list[2 * count + 1];
    const auto unquotedValue = [&](std::size_t i) {
        return i < count && (static_cast<unsigned char>(flags[i]) & kXmlAttributeUnquotedValue);
    };
    for (std::size_t i = 0; i < count;) {
        if (unquotedValue(i + 1)) {
            out.push_back({list[2 * i], list[2 * (i + 1)], false});
            i += 2;
        } else {
            out.push_back({list[2 * i], list[2 * i + 1] ? list[2 * i + 1] : "", true});
            ++i;
        }
    }
    return out;
}

std::unique_ptr<Element> copyTree(const XmlNode& node, const Element* parent) {
    auto element = std::make_unique<Element>();
    element->name = node.name ? node.name : "";
    element->attributes = attributesOf(node);
    element->parent = parent;
    for (const XmlNode* child = node.firstChild; child; child = child->nextInOrder)
        element->children.push_back(copyTree(*child, element.get()));
    return element;
}

std::string resourceText(const platform::ResourceTable& resources, const char* name,
                         const char* type) {
    const platform::ResourceView view = platform::findResource(resources, name, type);
    if (!view.found) return {};
    return std::string(reinterpret_cast<const char*>(view.data), view.size);
}

struct Layout {
    std::string source;  // the resource's text as stored
    std::string parseError;
    std::unique_ptr<Element> root;

    explicit Layout(std::string text) : source(std::move(text)) {
        std::vector<char> buffer(source.begin(), source.end());
        buffer.push_back('\0');
        const XmlDocumentPtr document(parseXmlText(buffer.data(), source.size()));
        parseError = document->error;
        if (document->name) root = copyTree(*document, nullptr);
    }

    void forEach(const std::function<void(const Element&)>& visit) const {
        std::vector<const Element*> pending;
        if (root) pending.push_back(root.get());
        while (!pending.empty()) {
            const Element* e = pending.back();
            pending.pop_back();
            visit(*e);
            for (auto it = e->children.rbegin(); it != e->children.rend(); ++it)
                pending.push_back(it->get());
        }
    }
    std::vector<const Element*> all(std::string_view name) const {
        std::vector<const Element*> found;
        forEach([&](const Element& e) {
            if (e.named(name)) found.push_back(&e);
        });
        return found;
    }
    std::vector<const Element*> tagged(std::string_view tag) const {
        std::vector<const Element*> found;
        forEach([&](const Element& e) {
            if (e.text("tag") == tag) found.push_back(&e);
        });
        return found;
    }
    const Element* framePage() const {
        return root && !root->children.empty() ? root->children.front().get() : nullptr;
    }
};

// ---- What each product's layout holds
// ----------------------------------------------------------

// A product element as the editor expects to find it: its placement attributes as written, and
// per occurrence (in document order) its tag and its parent's tag.
struct ExpectedElement {
    const char* name;
    std::map<std::string, std::string> written;  // the placement attributes
    std::vector<const char*> tags;               // one per occurrence; nullptr: none
    std::vector<const char*> containers;         // one per occurrence; nullptr: any
};

// Menus whose entries are fixed texts rather than one per value from 0.
enum class FixedMenu { kAlgorithms, kAlgorithmsAndOff, kLayerCounts };

struct LayoutProduct {
    const char* name;
    const platform::ResourceTable& (*resources)();
    std::int32_t (*tagId)(const std::string& name);  // -1: not a registered name
    std::string (*nameForId)(std::int32_t id);       // empty: none
    const ParamInfo* (*paramTable)();
    std::int32_t numParams;
    std::vector<const char*> productElements;  // the names the product editor makes
    std::vector<const char*> extraElements;    // framework elements beyond the shared set
    bool helpBar;                              // the layout holds the help bar
    std::vector<std::string> frameTail;        // the frame page's last children
    std::map<std::string, FixedMenu> fixedMenus;
    std::vector<ExpectedElement> placements;
    std::vector<const char*> tables;  // product elements that sit in a table container
    std::map<std::string, std::vector<int>> pageNumbers;
    std::map<std::string, std::vector<std::string>> selectorStrips;
    const char* highlightTopStrip;  // nullptr: none
    int linkSwitches;               // kGUILinkIFX controls
    std::map<std::string, std::string> glyphs;
    std::vector<std::pair<std::int32_t, std::int32_t>> owned;  // ids that need a layout control
};

std::int32_t rackTagId(const std::string& name) {
    static const bool registered = (tobrace::registerRackParamNames(), true);
    (void)registered;
    return paramIdForName(name.c_str());
}
std::int32_t keyboardTagId(const std::string& name) {
    static const bool registered = (parlune::registerParluneParamNames(), true);
    (void)registered;
    return parlune::parluneParamNames().idForName(name.c_str());
}
std::string rackName(std::int32_t id) {
    rackTagId("");
    const char* name = paramNameForId(id);
    return name ? name : "";
}
std::string keyboardName(std::int32_t id) {
    keyboardTagId("");
    const char* name = parlune::parluneParamNames().nameForId(id);
    return name ? name : "";
}
const ParamInfo* rackTable() {
    return tobrace::rackParamTable();
}
const ParamInfo* keyboardTable() {
    return parlune::parluneParamTable();
}

// The placements both products' layouts share; the sound table and the layer count come once
// per sound bank the product shows.
ExpectedElement layerTablePlacement() {
    return {"LayerTable",
            {{"x", "0"}, {"y", "25"}, {"width", "418"}, {"height", "221"}},
            {"kGUILayerTable"},
            {"kGUILayerTableContainer"}};
}
ExpectedElement layerEditSectionPlacement() {
    return {"LayerEditControlSection",
            {{"x", "16"}, {"_y", "-1"}, {"width", "852"}, {"height", "414"}},
            {nullptr},
            {"kGUIMode"}};
}
ExpectedElement insertFXSectionPlacement() {
    return {"InsertFXControlSection",
            {{"x", "0"}, {"_y", "0"}, {"width", "284"}, {"height", "658"}},
            {nullptr, nullptr},
            {nullptr, nullptr}};
}
ExpectedElement keyboardStripPlacement() {
    return {"Keyboard",
            {{"_x", "9"}, {"y", "8"}, {"width", "950"}, {"height", "96"}},
            {"kGUIKeyboard"},
            {nullptr}};
}
ExpectedElement dumpOverlayPlacement() {
    return {"DumpOverlay",
            {{"x", "0"}, {"y", "32"}, {"width", "1184"}, {"height", "796"}},
            {"kDumpInProgress"},
            {"kGUIFrame"}};
}
ExpectedElement soundTablePlacement(std::vector<const char*> tags,
                                    std::vector<const char*> containers) {
    return {"SoundTable",
            {{"x", "0"}, {"y", "25"}, {"width", "418"}, {"height", "710"}},
            std::move(tags),
            std::move(containers)};
}
ExpectedElement layerCountPlacement(std::vector<const char*> tags) {
    std::vector<const char*> anyContainer(tags.size(), nullptr);
    return {"LayerCount",
            {{"_x", "-2"}, {"y", "2"}, {"width", "100"}, {"height", "26"}},
            std::move(tags),
            std::move(anyContainer)};
}

// The glyphs of the icon font the command buttons show.
constexpr const char* kRequestGlyph = "\xEF\x83\x8B";
constexpr const char* kSendGlyph = "\xEF\x83\x8C";
constexpr const char* kLoadGlyph = "\xEF\x84\x94";
constexpr const char* kSaveGlyph = "\xEF\x83\x87";
constexpr const char* kMenuGlyph = "\xEF\x83\x8A";
constexpr const char* kAboutGlyph = "\xEF\x84\xA9";

const LayoutProduct& rackLayout() {
    static const LayoutProduct product{
        "tobrace",
        &tobraceResources,
        &rackTagId,
        &rackName,
        &rackTable,
        tobrace::kNumParams,
        {"PartTable", "PartEditTable", "PerfEditKitTable", "LayerTable", "PartEditControlSection",
         "LayerEditControlSection", "InsertFXControlSection", "Keyboard", "BankTable", "PerfTable",
         "SoundTable", "LayerCount", "DumpOverlay"},
        {},
        false,
        {"MouseoverTooltip", "SliderTooltip", "nPage:kGUISetup", "DumpOverlay:kDumpInProgress",
         "nResizeBox"},
        {{"kFXInsertFXAlgo", FixedMenu::kAlgorithms},
         {"kSFXInsertFXAlgo", FixedMenu::kAlgorithmsAndOff},
         {"kSoundNumLayers", FixedMenu::kLayerCounts}},
        {
            {"PartTable",
             {{"x", "0"}, {"y", "25"}, {"width", "852"}, {"height", "388"}},
             {"kGUIPartTable"},
             {"kGUIPartTableContainer"}},
            {"PartEditTable",
             {{"x", "0"}, {"y", "25"}, {"width", "208"}, {"height", "388"}},
             {"kGUIPartEditTable"},
             {"kGUIPartEditTableContainer"}},
            {"PerfEditKitTable",
             {{"x", "0"}, {"y", "25"}, {"width", "852"}, {"height", "388"}},
             {"kGUIPerfEditKitTable"},
             {"kGUIPerfEditKitTableContainer"}},
            layerTablePlacement(),
            {"PartEditControlSection",
             {{"_x", "-1"}, {"_y", "-414"}, {"width", "645"}, {"height", "414"}},
             {nullptr},
             {"kGUIPerfPage"}},
            layerEditSectionPlacement(),
            insertFXSectionPlacement(),
            keyboardStripPlacement(),
            {"BankTable",
             {{"x", "0"}, {"y", "25"}, {"width", "418"}, {"height", "159"}},
             {"kGUIBankTable"},
             {"kGUIBankTableContainer"}},
            {"PerfTable",
             {{"x", "0"}, {"y", "25"}, {"width", "418"}, {"height", "482"}},
             {"kGUIPerfTable"},
             {"kGUIPerfTableContainer"}},
            soundTablePlacement({"kGUISoundTable"}, {"kGUISoundTableContainer"}),
            layerCountPlacement({"kGUILayerCount"}),
            dumpOverlayPlacement(),
        },
        {"PartTable", "PartEditTable", "PerfEditKitTable", "LayerTable", "BankTable", "PerfTable",
         "SoundTable"},
        {{"kGUIMode", {0, 1, 2}},
         {"kGUIPerfPage", {0, 1, 2}},
         {"kGUIFXParamsPage", {0, 1, 2}},
         {"kPerfDumpUseBankProg", {1}},
         {"kDrumKitDumpUseBankProg", {1}},
         {"kGUISetup", {1}}},
        {{"kGUIPerfPage", {"PART MIXER", "PART EDIT", "PERF EDIT KIT"}},
         {"kGUIFXParamsPage", {"INSERT", "CHORUS", "REVERB"}}},
        "kGUIPerfPage",
        2,
        {{"kGUIRequestPerformance", kRequestGlyph},
         {"kGUISendPerformance", kSendGlyph},
         {"kGUILoadPerformance", kLoadGlyph},
         {"kGUISavePerformance", kSaveGlyph},
         {"kGUIRequestSystem", kRequestGlyph},
         {"kGUISaveSystem", kSaveGlyph},
         {"kGUILayerMenu", kMenuGlyph},
         {"kGUILoadSIFX", kLoadGlyph}},
        {{0, 24},
         {1209, 1229},
         {1262, 1280},
         {3073, 3083},
         {3116, 3125},
         // commands and menus
         {3500, 3500},
         {3506, 3506},
         {3508, 3509},
         {3525, 3528},
         {3530, 3530},
         {3559, 3559},
         {3748, 3750},
         {3753, 3753},
         {3769, 3769},
         {3779, 3784},
         {3786, 3790},
         {3793, 3804},
         {3808, 3813},
         {3822, 3822},
         {3833, 3838},
         {3844, 3844},
         // the dynamic menus' build tags
         {3751, 3752},
         {3754, 3754}},
    };
    return product;
}

void PrintTo(const LayoutProduct* product, std::ostream* out) {
    *out << product->name;
}

const LayoutProduct& keyboardLayout() {
    static const LayoutProduct product{
        "parlune",
        &parluneResources,
        &keyboardTagId,
        &keyboardName,
        &keyboardTable,
        parlune::kNumParams,
        {"DrumKitTable", "LayerTable", "LayerEditControlSection", "InsertFXControlSection",
         "Keyboard", "SoundTable", "LayerCount", "DumpOverlay"},
        {"ToolTips", "CPresetSubMenu"},
        true,
        {"MouseoverTooltip", "SliderTooltip", "nPage:kGUISetup", "nResizeBox",
         "DumpOverlay:kDumpInProgress"},
        // Both algorithm menus start with "OFF": entry 0 is algorithm -1.
        {{"kKFXInsertFXAlgo", FixedMenu::kAlgorithmsAndOff},
         {"kSFXInsertFXAlgo", FixedMenu::kAlgorithmsAndOff},
         {"kSoundNumLayers", FixedMenu::kLayerCounts}},
        {
            {"DrumKitTable",
             {{"x", "0"}, {"y", "25"}, {"width", "852"}, {"height", "584"}},
             {"kGUIDrumKitTable"},
             {"kGUIDrumKitTableContainer"}},
            layerTablePlacement(),
            layerEditSectionPlacement(),
            insertFXSectionPlacement(),
            keyboardStripPlacement(),
            soundTablePlacement({"kGUIFLSSoundTable", "kGUIRAMSoundTable"},
                                {"kGUIFLSSoundTableContainer", "kGUIRAMSoundTableContainer"}),
            layerCountPlacement({"kGUIFLSLayerCount", "kGUIRAMLayerCount"}),
            dumpOverlayPlacement(),
        },
        {"DrumKitTable", "LayerTable", "SoundTable"},
        // The bank and program of a kit dump show for its third choice, "Use Bank/Prog".
        {{"kGUIMode", {0, 1, 2}},
         {"kDrumKitDumpUseBankProg", {2}},
         {"kHideTooltips", {0}},
         {"kGUISetup", {1}}},
        {},
        nullptr,
        0,
        {{"kGUIKitRequestMenu", kMenuGlyph},
         {"kGUIRequestDrumKit", kRequestGlyph},
         {"kGUISendDrumKit", kSendGlyph},
         {"kGUILoadDrumKit", kLoadGlyph},
         {"kGUISaveDrumKit", kSaveGlyph},
         {"kGUIRequestSystem", kRequestGlyph},
         {"kGUISaveSystem", kSaveGlyph},
         {"kGUILayerMenu", kMenuGlyph},
         {"kGUILoadKIFX", kLoadGlyph},
         {"kGUILoadSIFX", kLoadGlyph},
         {"kGUIRequestAllFLSSounds", kRequestGlyph},
         {"kGUISendAllRAMSounds", kSendGlyph},
         {"kGUILoadFLSBank", kLoadGlyph},
         {"kGUISaveRAMBank", kSaveGlyph},
         {"kGUIAbout", kAboutGlyph}},
        {// system; kit effect settings and algorithm; sound common; sound effect settings and
         // algorithm; dump targets, kit category, keyboard channel
         {0, 31},
         {416, 425},
         {458, 465},
         {2258, 2268},
         {2301, 2307},
         // the framework's controls: setup, pages, about, resize, undo and redo, presets, the
         // help bar and its switch
         {3500, 3502},
         {3506, 3506},
         {3508, 3509},
         {3515, 3515},
         {3520, 3524},
         // page buttons, frame, tables and their containers
         {3525, 3527},
         {3529, 3533},
         {3698, 3703},
         // names, build tags, layer selection, commands
         {3638, 3643},
         {3658, 3658},
         {3667, 3671},
         {3673, 3677},
         {3680, 3689},
         {3692, 3697},
         {3712, 3713},
         {3719, 3725}},
    };
    return product;
}

// ---- Placement, as the builder computes it
// -------------------------------------------------------

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}

// Every element's rectangle in window coordinates: a gap (_x, _y) counts from the previous
// sibling written under the same parent, built or not; a first child's previous is all zero.
std::map<const Element*, Rect> placeAll(const Layout& layout) {
    std::map<const Element*, Rect> placed;
    std::function<void(const Element&, int, int)> placeChildren = [&](const Element& parent,
                                                                      int originX, int originY) {
        int px = 0, py = 0, pw = 0, ph = 0;
        for (const auto& child : parent.children) {
            const Element& e = *child;
            const int x = e.has("_x") ? px + pw + e.integer("_x") : e.integer("x");
            const int y = e.has("_y") ? py + ph + e.integer("_y") : e.integer("y");
            const int w = e.integer("width"), h = e.integer("height");
            placed[&e] = {originX + x, originY + y, originX + x + w, originY + y + h};
            placeChildren(e, originX + x, originY + y);
            px = x, py = y, pw = w, ph = h;
        }
    };
    if (layout.root) placeChildren(*layout.root, 0, 0);
    return placed;
}

// ---- What the makers read
// ------------------------------------------------------------------------

// The kit elements the builder makes itself (every other name goes to the element factory).
constexpr const char* kBuilderElements[] = {"CGViewContainer",
                                            "COnOffButton",
                                            "CParamDisplay",
                                            "CTextLabel",
                                            "CTextEdit",
                                            "COptionMenu",
                                            "CKnob",
                                            "CAnimKnob",
                                            "CAnimKnob2",
                                            "CVerticalSwitch",
                                            "CVerticalSwitch2",
                                            "CHorizontalSwitch",
                                            "CHorizontalSwitch2",
                                            "CRockerSwitch",
                                            "CRockerSwitch2",
                                            "CMovieBitmap",
                                            "CMovieBitmap2",
                                            "CMovieButton",
                                            "CMovieButton2",
                                            "CAutoAnimation",
                                            "CAutoAnimation2",
                                            "CSlider",
                                            "CSlider2",
                                            "CVerticalSlider",
                                            "CVerticalSlider2",
                                            "CHorizontalSlider",
                                            "CHorizontalSlider2",
                                            "CKickButton",
                                            "CKickButton2",
                                            "CSplashScreen",
                                            "CVuMeter"};

bool inList(const std::string& name, std::initializer_list<const char*> list) {
    return std::any_of(list.begin(), list.end(),
                       [&](const char* n) { return strcasecmp(n, name.c_str()) == 0; });
}
template <std::size_t N>
bool inList(const std::string& name, const char* const (&list)[N]) {
    return std::any_of(std::begin(list), std::end(list),
                       [&](const char* n) { return strcasecmp(n, name.c_str()) == 0; });
}

// The part of the framework's element set the products' layouts are written in.
constexpr const char* kLayoutElements[] = {"ControlText",
                                           "ControlNameText",
                                           "ControlButton",
                                           "ControlMenu",
                                           "DynamicControlMenu",
                                           "ControlFader",
                                           "CTextValueButton",
                                           "nStrokedTextValueButtonFS1",
                                           "QorSelectorButtonStripFS2",
                                           "DynamicMenu",
                                           "nTTKickButton",
                                           "nStrokedTTKickButton",
                                           "StaticTextLabel",
                                           "StaticTextLabelFS2",
                                           "StaticTitleLabel",
                                           "VLineFader",
                                           "nRoundFrame",
                                           "nPage",
                                           "nResizeBox",
                                           "TableContainer",
                                           "MouseoverTooltip",
                                           "SliderTooltip",
                                           "Preferences"};

// Attributes read as booleans ("true"/"false", else a number read backwards) by the element
// that carries them; elsewhere the same name may be an integer (toggleoff of the value texts).
struct FlagAttribute {
    const char* attribute;
    std::initializer_list<const char*> elements;  // empty: on every element
};
const FlagAttribute kFlagAttributes[] = {
    {"hide", {}},
    {"showTriangle", {}},
    {"bipolar", {}},
    {"single", {}},
    {"highlightTop", {}},
    {"dualcolour", {}},
    {"sendValOnClick", {}},
    {"clickthru", {}},
    {"sound", {"InsertFXControlSection"}},
    {"toggleoff",
     {"nStrokedTextValueButton", "nStrokedTextValueButtonFS1", "nStrokedTextValueButtonFS2"}},
};

// Attributes that name a tag.
constexpr const char* kTagAttributes[] = {"tag",   "buildMenuTag", "linktag", "snaptag",
                                          "rcTag", "alttag",       "zoomtag"};

// A menu's entries as the maker splits its text: at each backslash-n, the last piece included.
std::vector<std::string> menuEntries(const std::string& text) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    for (;;) {
        const std::size_t escape = text.find("\\n", start);
        entries.push_back(text.substr(start, escape - start));
        if (escape == std::string::npos) return entries;
        start = escape + 2;
    }
}

template <typename List>
bool inNames(const std::string& name, const List& list) {
    return std::any_of(std::begin(list), std::end(list),
                       [&](const char* n) { return strcasecmp(n, name.c_str()) == 0; });
}

// One product's layout, parsed once per product for the whole program.
const Layout& layoutOf(const LayoutProduct& product) {
    static std::map<const LayoutProduct*, std::unique_ptr<Layout>> parsed;
    std::unique_ptr<Layout>& entry = parsed[&product];
    if (!entry) entry = std::make_unique<Layout>(resourceText(product.resources(), "ui", "xml"));
    return *entry;
}

class ProductLayout : public ::testing::TestWithParam<const LayoutProduct*> {
protected:
    static const LayoutProduct& product() { return *GetParam(); }
    static const Layout& layout() { return layoutOf(product()); }
    static std::int32_t tagId(const std::string& name) { return product().tagId(name); }
};

// ---- Texts measured as the editor draws them ----------------------------------------------------

// The rows' and headings' font at the size the editor sets for every control it makes (QorEd's
// standard text size), read from the product's own resources.
constexpr float kStandardTextSize = 14.0f;
// A row's value starts this far right of its colon (nQorControlText's layout).
constexpr int kRowValueGap = 6;

float measuredWidth(const platform::ResourceTable& resources, const std::string& text) {
    platform::setModuleResources(&resources);
    const TrueTypeFont* font = getTrueTypeFont("Montserrat-Bold");
    platform::setModuleResources(nullptr);
    EXPECT_NE(font, nullptr) << "no Montserrat-Bold among the resources";
    float width = 0.0f;
    measureText(font, kStandardTextSize, text.c_str(), &width, nullptr);
    return width;
}

// What a modulation-destination menu can show: any algorithm's parameter name in upper case.
std::vector<std::string> modulationDestinationNames() {
    std::vector<std::string> names;
    for (const ParamInfo& row : insertFXParamInfo()) {
        std::string name = row.name;
        for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
        names.push_back(name);
    }
    return names;
}

// ---- Tests
// ---------------------------------------------------------------------------------------

TEST_P(ProductLayout, IsTheProductsUiResourceAndParsesWhole) {
    ASSERT_FALSE(layout().source.empty()) << "no resource \"ui\" of type \"xml\"";
    EXPECT_EQ(layout().parseError, "");
    ASSERT_TRUE(layout().root);
    EXPECT_EQ(layout().root->name, "ui");
    ASSERT_EQ(layout().root->children.size(), 1u) << "one top page holds everything";

    std::string settings = resourceText(product().resources(), "uisettings", "json");
    settings.erase(std::remove_if(settings.begin(), settings.end(), ::isspace), settings.end());
    EXPECT_EQ(settings, "{}");
}

TEST_P(ProductLayout, EveryElementIsOneThatSomethingBuilds) {
    const LayoutProduct& p = product();
    layout().forEach([&](const Element& e) {
        if (&e == layout().root.get()) return;
        const bool known = ElementFactory::find(e.name.c_str()) != nullptr ||
                           inList(e.name, kBuilderElements) || inNames(e.name, p.productElements);
        EXPECT_TRUE(known) << e.where() << ": nothing builds this name (it and its children "
                           << "would be dropped)";
        EXPECT_TRUE(inList(e.name, kLayoutElements) || inNames(e.name, p.productElements) ||
                    inNames(e.name, p.extraElements))
            << e.where() << ": not one of the layout's element set";
    });
}

// The help bar: the rack leaves it out (only a comment mentions it); the keyboard holds it in a
// page of its own right below the keyboard strip, shown by the framework's tooltip switch, with
// the button that switches it off.
TEST_P(ProductLayout, HelpBarIsLeftOutOrSitsBelowTheKeyboardStrip) {
    const std::vector<const Element*> bars = layout().all("ToolTips");
    if (!product().helpBar) {
        EXPECT_TRUE(bars.empty());
        const std::string& text = layout().source;
        int mentions = 0;
        for (std::size_t at = text.find("ToolTips"); at != std::string::npos;
             at = text.find("ToolTips", at + 1)) {
            ++mentions;
            const std::size_t opened = text.rfind("<!--", at), closed = text.rfind("-->", at);
            EXPECT_TRUE(opened != std::string::npos &&
                        (closed == std::string::npos || closed < opened))
                << "\"ToolTips\" outside a comment at offset " << at;
        }
        EXPECT_GT(mentions, 0);
        return;
    }
    ASSERT_EQ(bars.size(), 1u);
    const Element* page = bars.front()->parent;
    EXPECT_TRUE(page->named("nPage"));
    EXPECT_EQ(page->text("tag"), "kHideTooltips");
    EXPECT_EQ(page->integer("pagenumber"), 0) << "shown while the tooltips are not hidden";
    EXPECT_EQ(page->parent, layout().framePage());
    const auto placed = placeAll(layout());
    const Rect strip = placed.at(layout().all("Keyboard").front()->parent);
    EXPECT_EQ(placed.at(page), (Rect{0, strip.bottom, 1184, strip.bottom + 48}));
    const auto switches = layout().tagged("kGUIDisableTooltips");
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches.front()->parent, page);
    // The resize box takes the window's last 18 x 18 pixels, here the bar's right end.
    EXPECT_LE(placed.at(switches.front()).right, 1184 - 18);
}

TEST_P(ProductLayout, AttributeValuesAreQuotedAndNotEmpty) {
    layout().forEach([](const Element& e) {
        if (&e == layout().root.get()) return;
        for (const Attribute& a : e.attributes) {
            EXPECT_TRUE(a.quoted) << e.where() << ": " << a.name << " unquoted";
            EXPECT_FALSE(a.value.empty()) << e.where() << ": " << a.name << " empty or bare";
        }
    });
}

TEST_P(ProductLayout, FlagsAreWrittenTrueOrFalse) {
    layout().forEach([](const Element& e) {
        for (const FlagAttribute& flag : kFlagAttributes) {
            if (flag.elements.size() && !inList(e.name, flag.elements)) continue;
            if (const Attribute* a = e.find(flag.attribute)) {
                EXPECT_TRUE(a->value == "true" || a->value == "false")
                    << e.where() << ": " << a->name << "=\"" << a->value
                    << "\" (a flag written 1 reads false)";
            }
        }
    });
}

TEST_P(ProductLayout, SymbolicTagsResolve) {
    layout().forEach([](const Element& e) {
        for (const char* name : kTagAttributes)
            if (const Attribute* a = e.find(name)) {
                EXPECT_GE(tagId(a->value), 0) << e.where() << ": " << a->name << "=\"" << a->value
                                              << "\" is no registered name";
            }
    });
    // The one command nothing serves gets no control.
    EXPECT_TRUE(layout().tagged("kGUIRequestCurrentSound").empty());
}

// Two-state parameters are buttons with two texts; menus sit on parameters counted from 0, one
// entry per value, except those whose handlers shift the index.
TEST_P(ProductLayout, ValueControlsFitTheirParameters) {
    const ParamInfo* table = product().paramTable();
    std::vector<std::string> algorithmNames;
    for (std::int32_t a = 0; a < kNumInsertFXAlgorithms; ++a)
        algorithmNames.push_back(getInsertFXAlgorithmName(a));
    std::vector<std::string> soundAlgorithmNames{"OFF"};
    soundAlgorithmNames.insert(soundAlgorithmNames.end(), algorithmNames.begin(),
                               algorithmNames.end());
    std::vector<std::string> layerCounts;
    for (int n = 1; n <= 16; ++n) layerCounts.push_back(std::to_string(n));
    const auto fixedEntries = [&](FixedMenu kind) -> const std::vector<std::string>& {
        switch (kind) {
            case FixedMenu::kAlgorithms:
                return algorithmNames;
            case FixedMenu::kAlgorithmsAndOff:
                return soundAlgorithmNames;
            case FixedMenu::kLayerCounts:
                break;
        }
        return layerCounts;
    };

    int menus = 0;
    layout().forEach([&](const Element& e) {
        const std::int32_t id = e.has("tag") ? tagId(e.text("tag")) : -1;
        if (id < 0 || id >= product().numParams) return;
        const ParamInfo& row = table[id];
        const bool twoState = row.kind == kCurveTwoState;
        if (e.named("ControlButton")) {
            EXPECT_TRUE(twoState) << e.where() << ": a button on a parameter of "
                                  << row.max - row.min + 1 << " values";
            EXPECT_EQ(menuEntries(e.text("text")).size(), 2u) << e.where();
        } else if (twoState && e.name.rfind("Control", 0) == 0) {
            ADD_FAILURE() << e.where() << ": a two-state parameter shown as " << e.name;
        }
        if (!e.named("ControlMenu")) return;
        ++menus;
        const std::vector<std::string> entries = menuEntries(e.text("text"));
        for (const std::string& entry : entries)
            EXPECT_TRUE(!entry.empty() && entry != "-")
                << e.where() << ": an empty entry or a separator shifts every later value";
        const auto fixed = product().fixedMenus.find(e.text("tag"));
        if (fixed != product().fixedMenus.end()) {
            EXPECT_EQ(entries, fixedEntries(fixed->second)) << e.where();
            // Every value has its entry: the entries count the parameter's range.
            EXPECT_EQ(static_cast<int>(entries.size()), static_cast<int>(row.max - row.min) + 1)
                << e.where();
            return;
        }
        EXPECT_EQ(row.min, 0.0f) << e.where()
                                 << ": entry i selects value i, so the range starts at 0";
        EXPECT_EQ(static_cast<int>(entries.size()), static_cast<int>(row.max - row.min) + 1)
            << e.where() << ": one entry per value";
    });
    EXPECT_GT(menus, 0);
}

// Position (as written), size, tag and container of each product element.
TEST_P(ProductLayout, ProductElementsSitAsTheEditorExpects) {
    for (const ExpectedElement& x : product().placements) {
        SCOPED_TRACE(x.name);
        const std::vector<const Element*> found = layout().all(x.name);
        ASSERT_EQ(found.size(), x.tags.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            const Element* e = found[i];
            std::map<std::string, std::string> placement;
            for (const char* key : {"x", "_x", "y", "_y", "width", "height"})
                if (e->has(key)) placement[key] = e->text(key);
            EXPECT_EQ(placement, x.written);
            if (x.tags[i]) {
                EXPECT_EQ(e->text("tag"), x.tags[i]);
            } else {
                EXPECT_FALSE(e->has("tag"));
            }
            if (x.containers[i]) {
                EXPECT_EQ(e->parent->text("tag"), x.containers[i]);
            }
        }
    }
    // Every product element the layout uses is one the table above places.
    layout().forEach([](const Element& e) {
        if (!inNames(e.name, product().productElements)) return;
        const bool placed = std::any_of(product().placements.begin(), product().placements.end(),
                                        [&](const ExpectedElement& x) { return e.named(x.name); });
        EXPECT_TRUE(placed) << e.where();
    });
    // The containers of the tables are table containers; one insert-effect section is the
    // sound's.
    for (const char* table : product().tables)
        for (const Element* e : layout().all(table))
            EXPECT_TRUE(e->parent->named("TableContainer")) << e->where();
    const auto sections = layout().all("InsertFXControlSection");
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0]->text("sound") + "|" + sections[1]->text("sound"), "|true");
}

// Where the relative placements land in the window, and that every element stays inside its
// container (the keyboard strip and the help bar lie below the design height, inside the window
// once shown).
TEST_P(ProductLayout, DerivedRectanglesLandWhereTheEditorLooks) {
    const auto placed = placeAll(layout());
    const auto rectOf = [&](const char* name) { return placed.at(layout().all(name).front()); };
    const auto rectOfTag = [&](const char* tag) { return placed.at(layout().tagged(tag).front()); };

    EXPECT_EQ(rectOf("DumpOverlay"), (Rect{0, 32, 1184, 828}));
    EXPECT_EQ(rectOf("nResizeBox"), (Rect{1166, 810, 1184, 828}));

    // The layer section one pixel over the band above it; the sections of both insert effects
    // in the right column and inside the main page.
    const Rect layerSection = rectOf("LayerEditControlSection");
    EXPECT_EQ(layerSection.left, 16);
    EXPECT_EQ(layerSection.top, placed.at(layout().all("LayerTable").front()->parent).bottom - 1);
    for (const Element* fx : layout().all("InsertFXControlSection")) {
        const Rect r = placed.at(fx);
        EXPECT_EQ(r.left, 884) << fx->where();
        EXPECT_EQ(r.right, 1168) << fx->where();
        EXPECT_LE(r.bottom, 828) << fx->where();
    }

    // The keyboard after the last fader, inside the strip below the design height.
    const Rect keyboard = rectOf("Keyboard");
    EXPECT_EQ(keyboard.top, 828 + 8);
    EXPECT_EQ(keyboard.left, rectOfTag("kCtrl4").right + 9);
    EXPECT_LE(keyboard.right, 1184);

    const Element* frame = layout().framePage();
    const int below = 112 + (product().helpBar ? 48 : 0);
    for (const auto& [e, r] : placed) {
        if (e == frame || !e->parent || e->parent == layout().root.get()) continue;
        Rect outer = placed.at(e->parent);
        if (e->parent == frame) outer.bottom += below;
        const bool inside = r.left >= outer.left && r.top >= outer.top && r.right <= outer.right &&
                            r.bottom <= outer.bottom;
        EXPECT_TRUE(inside) << e->where() << " " << r << " outside " << outer;
    }
}

// Value rows sharing a box never cover one another (a row written at a wrong offset would hide
// its neighbour and take its clicks).
TEST_P(ProductLayout, ValueRowsInABoxDoNotOverlap) {
    const auto placed = placeAll(layout());
    const auto isRow = [](const Element& e) {
        return e.name.rfind("Control", 0) == 0 || e.named("DynamicControlMenu");
    };
    layout().forEach([&](const Element& parent) {
        std::vector<const Element*> rows;
        for (const auto& child : parent.children)
            if (isRow(*child)) rows.push_back(child.get());
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (std::size_t j = i + 1; j < rows.size(); ++j) {
                const Rect a = placed.at(rows[i]), b = placed.at(rows[j]);
                const bool apart = a.right <= b.left || b.right <= a.left || a.bottom <= b.top ||
                                   b.bottom <= a.top;
                EXPECT_TRUE(apart)
                    << rows[i]->where() << " " << a << " covers " << rows[j]->where() << " " << b;
            }
    });
}

TEST_P(ProductLayout, FixedPiecesOfTheWindow) {
    const Element* frame = layout().framePage();
    ASSERT_TRUE(frame);
    // The design size, on the page the full refresh resizes.
    EXPECT_TRUE(frame->named("nPage"));
    EXPECT_EQ(frame->text("tag"), "kGUIFrame");
    EXPECT_EQ(frame->integer("pagenumber"), 0);
    EXPECT_EQ(placeAll(layout()).at(frame), (Rect{0, 0, 1184, 828}));
    EXPECT_EQ(frame->text("fill"), "0x030303");

    // Six vertical faders of fixed sizes.
    const std::map<std::string, std::pair<int, int>> faders = {
        {"kPitchBend", {16, 80}}, {"kModWheel", {16, 80}}, {"kCtrl1", {16, 64}},
        {"kCtrl2", {16, 64}},     {"kCtrl3", {16, 64}},    {"kCtrl4", {16, 64}}};
    const auto vertical = layout().all("VLineFader");
    EXPECT_EQ(vertical.size(), faders.size());
    for (const Element* fader : vertical) {
        const auto size = faders.find(fader->text("tag"));
        ASSERT_NE(size, faders.end()) << fader->where();
        EXPECT_EQ(std::make_pair(fader->integer("width"), fader->integer("height")), size->second)
            << fader->where();
    }

    // The keyboard strip: below the design height, 8 + 96 + 8 high, holding the faders, the
    // keys and the keyboard channel.
    const Element* strip = layout().all("Keyboard").front()->parent;
    EXPECT_EQ(strip->parent, frame);
    EXPECT_EQ(placeAll(layout()).at(strip), (Rect{0, 828, 1184, 940}));
    for (const char* tag : {"kPitchBend", "kModWheel", "kCtrl1", "kCtrl4", "kKeyboardChan"})
        EXPECT_EQ(layout().tagged(tag).front()->parent, strip) << tag;

    // The frame page's children end with: tooltip boxes at (0, 0) without size, the setup page,
    // the dump veil and the resize box in the product's order.
    const std::size_t count = product().frameTail.size();
    ASSERT_GE(frame->children.size(), count);
    std::vector<std::string> tail;
    for (auto it = frame->children.end() - static_cast<std::ptrdiff_t>(count);
         it != frame->children.end(); ++it)
        tail.push_back((*it)->name + ((*it)->has("tag") ? ":" + (*it)->text("tag") : ""));
    EXPECT_EQ(tail, product().frameTail);
    for (const char* box : {"MouseoverTooltip", "SliderTooltip"}) {
        ASSERT_EQ(layout().all(box).size(), 1u) << box;
        const Element* e = layout().all(box).front();
        EXPECT_EQ(e->parent, frame);
        for (const char* key : {"x", "y", "width", "height"}) EXPECT_EQ(e->text(key), "0") << box;
    }
    EXPECT_EQ(layout().all("nResizeBox").size(), 1u);
}

TEST_P(ProductLayout, PagesCarryTheirTagsAndNumbers) {
    const auto pageNumbers = [](std::string_view tag) {
        std::vector<int> numbers;
        for (const Element* e : layout().tagged(tag))
            if (e->named("nPage")) numbers.push_back(e->integer("pagenumber"));
        return numbers;
    };
    for (const auto& [tag, numbers] : product().pageNumbers)
        EXPECT_EQ(pageNumbers(tag), numbers) << tag;
    const auto placed = placeAll(layout());
    for (const Element* mode : layout().tagged("kGUIMode")) {
        EXPECT_EQ(mode->parent, layout().framePage());
        EXPECT_EQ(placed.at(mode), (Rect{0, 32, 1184, 828}));
    }

    // The selector strips: one button per page, in order.
    for (const auto& [tag, names] : product().selectorStrips) {
        const auto found = layout().tagged(tag);
        const auto strip = std::find_if(found.begin(), found.end(), [](const Element* e) {
            return e->named("QorSelectorButtonStripFS2");
        });
        ASSERT_NE(strip, found.end()) << tag;
        EXPECT_EQ(menuEntries((*strip)->text("text")), names);
        EXPECT_EQ((*strip)->integer("numButtons"), static_cast<int>(names.size()));
    }
    if (product().highlightTopStrip) {
        EXPECT_EQ(layout().tagged(product().highlightTopStrip).front()->text("highlightTop"),
                  "true");
    }

    // The setup page: filled, over the main pages, holding the settings panel of six pages.
    const Element* setup = layout().tagged("kGUISetup").back();
    EXPECT_EQ(placed.at(setup), (Rect{0, 32, 1184, 828}));
    EXPECT_TRUE(setup->has("fill"));
    const auto panels = layout().all("Preferences");
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels.front()->parent, setup);
    EXPECT_EQ(panels.front()->integer("numPages"), 6);
    EXPECT_EQ(menuEntries(panels.front()->text("pages")).size(), 6u);

    // The link switch of the insert effects, once per main page, shows the link glyph.
    const auto links = layout().tagged("kGUILinkIFX");
    ASSERT_EQ(static_cast<int>(links.size()), product().linkSwitches);
    for (const Element* link : links) {
        EXPECT_TRUE(link->named("CTextValueButton"));
        EXPECT_EQ(link->text("text"), "\xC4\x83");
        EXPECT_EQ(link->text("text2"), "\xC4\x83");
    }
}

TEST_P(ProductLayout, BoxesUseTheSectionPalette) {
    for (const Element* frame : layout().all("nRoundFrame")) {
        EXPECT_EQ(frame->text("stroke"), "0x402e16") << frame->where();
        const std::string fill = frame->text("fill");
        EXPECT_TRUE(fill == "0x0d0b09" || fill == "0x20170b") << frame->where() << " " << fill;
        EXPECT_EQ(frame->text("flags"), "3") << frame->where();
        EXPECT_EQ(frame->text("radius"), "0") << frame->where();
    }
    // Transfer glyphs are the icon font's code points.
    for (const auto& [tag, glyph] : product().glyphs) {
        ASSERT_FALSE(layout().tagged(tag).empty()) << tag;
        EXPECT_EQ(layout().tagged(tag).front()->text("text"), glyph) << tag;
    }
}

// Ids the layout itself must give a control (the tables and the sections show the others), and
// the commands, menus and overlays it must hold.
TEST_P(ProductLayout, PlacesAControlForEveryParameterAndCommandItOwns) {
    std::set<std::int32_t> present;
    layout().forEach([&](const Element& e) {
        for (const char* name : kTagAttributes)
            if (e.has(name)) present.insert(tagId(e.text(name)));
        if (e.named("nResizeBox")) present.insert(kGUIResize);
    });
    for (const auto& [first, last] : product().owned)
        for (std::int32_t id = first; id <= last; ++id)
            EXPECT_TRUE(present.count(id))
                << id << " " << product().nameForId(id) << " has no control";
    EXPECT_FALSE(present.count(tagId("kGUIRequestCurrentSound")));
}

INSTANTIATE_TEST_SUITE_P(Products, ProductLayout,
                         ::testing::Values(&rackLayout(), &keyboardLayout()),
                         [](const ::testing::TestParamInfo<const LayoutProduct*>& info) {
                             return std::string(info.param->name);
                         });

// A row's value is never shortened: every entry of a menu written in the layout, and every
// name a modulation-destination menu can show, fits between the row's colon and its right edge
// (a value cut short, "PRE HPF F...", hides which parameter is chosen).
TEST_P(ProductLayout, MenuValuesFitTheirRows) {
    const std::vector<std::string> destinations = modulationDestinationNames();
    ASSERT_FALSE(destinations.empty());
    int menus = 0;
    layout().forEach([&](const Element& e) {
        const bool dynamic = e.named("DynamicControlMenu");
        if (!dynamic && !e.named("ControlMenu")) return;
        const int colon =
            e.integer("colonXPos") == 0 ? e.integer("width") / 2 : e.integer("colonXPos");
        const int room = e.integer("width") - colon - kRowValueGap;
        std::vector<std::string> entries;
        if (dynamic) {
            if (e.text("tag").find("ModDest") == std::string::npos) return;
            entries = destinations;
        } else {
            entries = menuEntries(e.text("text"));
        }
        ++menus;
        for (const std::string& entry : entries) {
            const float width = measuredWidth(product().resources(), entry);
            EXPECT_LE(width, float(room)) << e.where() << ": \"" << entry << "\" needs " << width
                                          << " px, the row has " << room;
        }
    });
    EXPECT_GT(menus, 2);
}

// A box's header icons stand clear of its title: the title's text ends before the first icon
// of the header (an icon drawn over a title hides part of it).
TEST_P(ProductLayout, HeaderIconsLeaveTheTitleUncovered) {
    const auto placed = placeAll(layout());
    int titles = 0;
    layout().forEach([&](const Element& header) {
        const Element* title = nullptr;
        std::vector<const Element*> icons;
        for (const auto& child : header.children) {
            if (child->named("StaticTextLabelFS2") && child->integer("align") == 0)
                title = child.get();
            else if (child->named("nTTKickButton"))
                icons.push_back(child.get());
        }
        if (!title) return;
        ++titles;
        const Rect t = placed.at(title);
        const float end = float(t.left) + measuredWidth(product().resources(), title->text("text"));
        for (const Element* icon : icons) {
            const Rect i = placed.at(icon);
            const bool beside = i.bottom <= t.top || t.bottom <= i.top;
            EXPECT_TRUE(beside || float(i.left) >= end)
                << icon->where() << " at " << i << " covers the title \"" << title->text("text")
                << "\", which ends at " << end;
        }
    });
    EXPECT_GT(titles, 3);
}

// Every strip beside the on-screen keyboard has its short name just below it, centred under
// the strip, and the names' texts do not run into one another.
TEST_P(ProductLayout, KeyboardStripsCarryTheirNamesBelowThem) {
    const auto placed = placeAll(layout());
    const auto faders = layout().all("VLineFader");
    ASSERT_EQ(faders.size(), 6u);
    struct Extent {
        const Element* label;
        Rect box;
        float left, right;
    };
    std::vector<Extent> names;
    for (const Element* fader : faders) {
        const Rect f = placed.at(fader);
        std::vector<const Element*> below;
        for (const auto& sibling : fader->parent->children) {
            if (!sibling->named("StaticTextLabelFS2") || sibling->integer("align") != 1) continue;
            const Rect l = placed.at(sibling.get());
            const int centre = (l.left + l.right) / 2;
            if (l.top >= f.bottom && l.top <= f.bottom + 4 && centre >= f.left - 4 &&
                centre <= f.right + 4)
                below.push_back(sibling.get());
        }
        ASSERT_EQ(below.size(), 1u) << fader->where();
        const Rect l = placed.at(below.front());
        const std::string text = below.front()->text("text");
        EXPECT_FALSE(text.empty()) << below.front()->where();
        const float width = measuredWidth(product().resources(), text);
        const float middle = float(l.left + l.right) / 2.0f;
        EXPECT_LE(width, float(l.right - l.left))
            << below.front()->where() << " \"" << text << "\"";
        names.push_back({below.front(), l, middle - width / 2.0f, middle + width / 2.0f});
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            const Rect a = names[i].box, b = names[j].box;
            if (a.bottom <= b.top || b.bottom <= a.top) continue;
            EXPECT_TRUE(names[i].right <= names[j].left || names[j].right <= names[i].left)
                << names[i].label->text("text") << " runs into " << names[j].label->text("text");
        }
}

// ---- The rack's own pieces
// ---------------------------------------------------------------------------------------

// The part-edit section follows the part-edit table: one pixel over its right edge, the same
// top, ending at the column's right edge.
TEST(RackLayout, PartEditSectionFollowsThePartEditTable) {
    const Layout& layout = layoutOf(rackLayout());
    const auto placed = placeAll(layout);
    const Element* sectionElement = layout.all("PartEditControlSection").front();
    const Rect column = placed.at(sectionElement->parent);
    const Rect partEditTable = placed.at(layout.tagged("kGUIPartEditTableContainer").front());
    EXPECT_EQ(placed.at(sectionElement), (Rect{partEditTable.right - 1, partEditTable.top,
                                               column.right, partEditTable.top + 414}));
    EXPECT_EQ(column.left, 16);
    EXPECT_EQ(column.right, 868);
}

// ---- The keyboard's own pieces
// ---------------------------------------------------------------------------------------

class KeyboardLayout : public ::testing::Test {
protected:
    static const Layout& layout() { return layoutOf(keyboardLayout()); }
    // The main page (0 drum kit, 1 sound, 2 system) an element lies on; -1: none.
    static int mainPageOf(const Element* e) {
        for (; e; e = e->parent)
            if (e->named("nPage") && e->text("tag") == "kGUIMode") return e->integer("pagenumber");
        return -1;
    }
};

// Each product element on the page that shows it: the pictures of each page depend on it.
TEST_F(KeyboardLayout, ProductElementsSitOnTheirPages) {
    const auto pageOfTag = [](const char* tag) {
        const auto found = layout().tagged(tag);
        return found.empty() ? -2 : mainPageOf(found.front());
    };
    EXPECT_EQ(pageOfTag("kGUIDrumKitTable"), 0);
    EXPECT_EQ(pageOfTag("kGUILayerTable"), 1);
    EXPECT_EQ(mainPageOf(layout().all("LayerEditControlSection").front()), 1);
    for (const char* tag :
         {"kGUIFLSSoundTable", "kGUIRAMSoundTable", "kGUIFLSLayerCount", "kGUIRAMLayerCount"})
        EXPECT_EQ(pageOfTag(tag), 2) << tag;
    // The kit's insert effect on the drum kit page, the sound's on the sound page, each under
    // its own algorithm menu and file buttons.
    const auto sections = layout().all("InsertFXControlSection");
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(mainPageOf(sections[0]), 0);
    EXPECT_EQ(mainPageOf(sections[1]), 1);
    EXPECT_EQ(sections[1]->text("sound"), "true");
    const auto sameBox = [](const char* tag, const Element* section) {
        const auto found = layout().tagged(tag);
        return !found.empty() && found.front()->parent == section->parent;
    };
    for (const char* tag : {"kKFXInsertFXAlgo", "kGUILoadKIFX", "kGUISaveKIFX"})
        EXPECT_TRUE(sameBox(tag, sections[0])) << tag;
    for (const char* tag : {"kSFXInsertFXAlgo", "kGUILoadSIFX", "kGUISaveSIFX"})
        EXPECT_TRUE(sameBox(tag, sections[1])) << tag;
    // The keyboard strip and the veil on no main page.
    EXPECT_EQ(mainPageOf(layout().all("Keyboard").front()), -1);
    EXPECT_EQ(mainPageOf(layout().all("DumpOverlay").front()), -1);
}

// The two banks side by side, each under its heading with its transfers and layer count.
TEST_F(KeyboardLayout, SoundBanksSitUnderTheirHeadings) {
    const auto placed = placeAll(layout());
    struct Bank {
        const char* container;
        const char* heading;
        const char* layerCount;
        std::vector<const char*> commands;
    };
    const Bank banks[] = {
        {"kGUIFLSSoundTableContainer",
         "FLS SOUNDS",
         "kGUIFLSLayerCount",
         {"kGUIRequestAllFLSSounds", "kGUISendAllFLSSounds", "kGUILoadFLSBank", "kGUISaveFLSBank"}},
        {"kGUIRAMSoundTableContainer",
         "RAM SOUNDS",
         "kGUIRAMLayerCount",
         {"kGUIRequestAllRAMSounds", "kGUISendAllRAMSounds", "kGUILoadRAMBank", "kGUISaveRAMBank"}},
    };
    for (const Bank& bank : banks) {
        SCOPED_TRACE(bank.heading);
        const auto containers = layout().tagged(bank.container);
        ASSERT_EQ(containers.size(), 1u);
        EXPECT_TRUE(containers.front()->named("TableContainer"));
        const auto counts = layout().tagged(bank.layerCount);
        ASSERT_EQ(counts.size(), 1u);
        const Element* heading = counts.front()->parent;
        const auto label =
            std::find_if(heading->children.begin(), heading->children.end(),
                         [&](const auto& c) { return c->named("StaticTextLabelFS2"); });
        ASSERT_NE(label, heading->children.end());
        EXPECT_EQ((*label)->text("text"), bank.heading);
        for (const char* command : bank.commands) {
            ASSERT_EQ(layout().tagged(command).size(), 1u) << command;
            EXPECT_EQ(layout().tagged(command).front()->parent, heading) << command;
        }
        // The heading right above its table, as wide.
        const Rect top = placed.at(heading), table = placed.at(containers.front());
        EXPECT_EQ(top.left, table.left);
        EXPECT_EQ(top.right, table.right);
        EXPECT_LE(top.bottom, table.top);
        EXPECT_GE(top.bottom + 16, table.top);
    }
    const Rect fls = placed.at(layout().tagged("kGUIFLSSoundTableContainer").front());
    const Rect ram = placed.at(layout().tagged("kGUIRAMSoundTableContainer").front());
    EXPECT_EQ(fls.top, ram.top);
    EXPECT_LE(fls.right, ram.left);
}

// The header's three page buttons, in page order; the dump veil drawn over everything.
TEST_F(KeyboardLayout, PageButtonsAndTheVeilAboveEverything) {
    const Element* frame = layout().framePage();
    ASSERT_TRUE(frame);
    const Element* header = frame->children.front().get();
    std::vector<std::string> buttons;
    for (const auto& child : header->children)
        if (child->named("nStrokedTextValueButtonFS1")) buttons.push_back(child->text("tag"));
    EXPECT_EQ(buttons, (std::vector<std::string>{"kGUIDrumKit", "kGUISound", "kGUISystem",
                                                 "kGUISetup", "kGUIShowKeyboard"}));
    const Element* last = nullptr;
    layout().forEach([&](const Element& e) { last = &e; });
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->named("DumpOverlay"));
    EXPECT_EQ(last->parent, frame);

    // The kit dump's bank and program show for the menu's "BANK/PROG" entry.
    const auto dump = layout().tagged("kDrumKitDumpUseBankProg");
    const auto menu = std::find_if(dump.begin(), dump.end(),
                                   [](const Element* e) { return e->named("ControlMenu"); });
    const auto page =
        std::find_if(dump.begin(), dump.end(), [](const Element* e) { return e->named("nPage"); });
    ASSERT_NE(menu, dump.end());
    ASSERT_NE(page, dump.end());
    const auto entries = menuEntries((*menu)->text("text"));
    const int shown = (*page)->integer("pagenumber");
    ASSERT_LT(shown, static_cast<int>(entries.size()));
    EXPECT_EQ(entries[static_cast<std::size_t>(shown)], "BANK/PROG");
    for (const char* tag : {"kDrumKitDumpBank", "kDrumKitDumpProg"})
        EXPECT_EQ(layout().tagged(tag).front()->parent, *page) << tag;
}

}  // namespace
