// The settings pages: one settings row by the setting's control type, the height of a page's
// block, and the two elements "Preferences" (the settings panel) and "SetupWindow".

#include <strings.h>

#include <cstring>
#include <string>

#include "core/GlobalPreferences.h"
#include "core/ValueCurve.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "framework/Elements.h"
#include "framework/QorEd.h"
#include "framework/QorPreferences.h"
#include "framework/SetupWindow.h"
#include "widgets/CTTText.h"
#include "widgets/nOptionMenu.h"
#include "widgets/nQorControlText.h"

namespace {

// Kinds of the settings rows: an option menu of menu style 0x200.
constexpr std::int32_t kSettingsMenuKind = 0x2000003;

// Case is ignored, and a null on either side compares as different. A setting whose control type
// is null therefore matches none of the branches in buildSetupPage.
bool sameText(const char* a, const char* b) {
    return a && b && strcasecmp(a, b) == 0;
}

// The setting's choices as one text, separated by backslash-n.
std::string optionText(const GlobalPreferences& prefs, std::int32_t n) {
    // The result goes to selector and menu rows, where an entry's position doubles as the
    // control's value, so entries must keep the order and number of the setting's choices.
    std::string text;
    const std::int32_t count = prefs.getNumValues(n);
    for (std::int32_t m = 0; m < count; ++m) {
        // This appends two characters, a backslash and the letter n, not a line break. Three
        // choices A, B and C give A\nB\nC.
        if (m > 0) text += "\\n";
        // A choice without text still has its separator, so it leaves an empty entry and the later
        // choices keep their positions.
        if (const char* choice = prefs.getValueText(n, m)) text += choice;
    }
    return text;
}

// The position of the first choice equal to the user's current text (exact comparison); the
// default position when none is (a value the schema no longer offers).
float currentPosition(const GlobalPreferences& prefs, std::int32_t n) {
    // For a setting with choices the numeric default is itself a position, so it can stand in
    // directly for the loop's result.
    const float fallback = static_cast<float>(prefs.getSettingDefault(n));
    const std::optional<std::string> current = prefs.getString(prefs.getSettingName(n));
    if (!current) return fallback;
    const std::int32_t count = prefs.getNumValues(n);
    for (std::int32_t m = 0; m < count; ++m) {
        const char* choice = prefs.getValueText(n, m);
        if (choice && *current == choice) return static_cast<float>(m);
    }
    return fallback;
}

// The number the user holds for the setting, else its default.
double currentNumber(const GlobalPreferences& prefs, std::int32_t n) {
    // The item is held in a local so that it stays alive while its number is read. A missing item
    // and one of another type both fail the number test and give the default.
    const JsonPtr item = prefs.findValueItem(prefs.getSettingName(n));
    return cJSON_IsNumber(item.get()) ? item->valuedouble : prefs.getSettingDefault(n);
}

// Integer settings are shown as plain numbers and real ones as 0..1, matching how
// QorEd::preferenceControlChanged reads the control back. For other datatypes the control is left
// untouched.
void setUpValueText(CTTText& text, const GlobalPreferences& prefs, std::int32_t n) {
    const double low = prefs.getSettingMinimum(n);
    const double high = prefs.getSettingMaximum(n);
    const double current = currentNumber(prefs, n);
    const double fallback = prefs.getSettingDefault(n);
    if (prefs.getSettingDatatype(n) == PreferenceSetting::kInteger) {
        text.setMin(static_cast<float>(low));
        text.setMax(static_cast<float>(high));
        text.setDefaultValue(static_cast<float>(fallback));
        text.setValue(static_cast<float>(current));
        text.setDragScales(prefs.getSettingIncrement(n), prefs.getSettingFineIncrement(n));
        // The step count includes both ends of the range: a minimum of 0 and a maximum of 10 give
        // 11 steps of 1.
        text.setStepMode(1.0f, static_cast<std::int32_t>(high - low) + 1,
                         static_cast<float>(prefs.getSettingDragScale(n)));
    } else if (prefs.getSettingDatatype(n) == PreferenceSetting::kReal) {
        // The control works on 0..1 through the setting's curve.
        const std::int32_t law = prefs.getSettingLaw(n);
        // Current value and default go through the same law and limits, so both land on the same
        // scale.
        const auto normalised = [&](double plain) {
            return valueCurveToNormalized(law, float(low), float(high), float(plain));
        };
        text.setDefaultValue(normalised(fallback));
        text.setValue(normalised(current));
        text.setDragScales(prefs.getSettingIncrement(n), prefs.getSettingFineIncrement(n));
    }
}

}  // namespace

// Returns a newly allocated row, already showing the user's value, or null when there are no
// preferences, n is out of range or the control type is unknown. Callers have to expect null.
CView* QorEd::buildSetupPage(std::int32_t n, const CRect& rowRect, CControlListener* listener,
                             std::int32_t tag, CViewContainer* /*container*/, float valueWidth) {
    const GlobalPreferences* prefs = preferences();
    if (!prefs || n < 0 || n >= prefs->getNumSettings()) return nullptr;
    const char* type = prefs->getSettingControlType(n);
    const char* name = prefs->getSettingName(n);
    TrueTypeFont* font = getTrueTypeFont("Montserrat-Bold");
    const auto textSize = static_cast<std::int32_t>(standardTextSize.load());
    // The rows share everything but their kind, their option text and their step count, so only
    // these are passed in.
    const auto row = [&](std::int32_t kind, const char* text, std::int32_t steps) {
        return new nQorControlText(rowRect, listener, tag, getFrame(), this, font, name, kind, text,
                                   false, 0.0f, steps, valueWidth, -1, -1, textSize);
    };

    if (sameText(type, "textvalue")) {
        const char* unit = prefs->getSettingUnit(n);
        // An empty unit counts as no unit, so the row is built without a place for one.
        nQorControlText* control =
            row(unit && *unit ? kControlTextNumberUnit : kControlTextNumber, nullptr, 0);
        // If the row's value control is of another class, the row is still returned, just without
        // range and value.
        if (auto* text = dynamic_cast<CTTText*>(control->getValueControl()))
            setUpValueText(*text, *prefs, n);
        return control;
    }
    if (sameText(type, "onofftextbutton")) {
        nQorControlText* control = row(kControlTextButton, nullptr, 0);
        if (auto* button = dynamic_cast<CControl*>(control->getValueControl())) {
            // The state is read by the text "On", whereas preferenceControlChanged stores a text
            // setting by position. "On" must therefore be choice 1 for the two directions to
            // agree.
            button->setValue(prefs->isText(name, "On") ? 1.0f : 0.0f);
            button->setDefaultValue(static_cast<float>(prefs->getSettingDefault(n)));
        }
        return control;
    }
    const bool selector = sameText(type, "selector");
    if (selector || sameText(type, "menu")) {
        const std::string options = optionText(*prefs, n);
        const float position = currentPosition(*prefs, n);
        const auto defaultPosition = static_cast<float>(prefs->getSettingDefault(n));
        // Only the selector is told how many choices there are; the menu row gets 0 steps and just
        // the option text.
        nQorControlText* control =
            selector ? row(kControlTextSelector, options.c_str(), prefs->getNumValues(n))
                     : row(kSettingsMenuKind, options.c_str(), 0);
        if (auto* value = dynamic_cast<CControl*>(control->getValueControl())) {
            value->setValue(position);
            // Value and old value start out equal, so filling in the page leaves no difference
            // between them that could pass for a change.
            value->setOldValue(position);
            value->setDefaultValue(defaultPosition);
        }
        // The menu shows the chosen entry's title, fitted to its width.
        if (auto* menu = dynamic_cast<nOptionMenu*>(control->getValueControl()))
            menu->showCurrentEntryTitle();
        return control;
    }
    return nullptr;
}

// Each setting on the page takes 22 units of height, so 5 settings give 110. Without preferences
// the block has no height.
float QorEd::getSetupPageHeight(std::int32_t page) {
    const GlobalPreferences* prefs = preferences();
    return prefs ? 22.0f * static_cast<float>(prefs->countSettingsOnPage(page)) : 0.0f;
}

CView* ElementFactory::makeSetupWindow(const ElementArgs& element) {
    return new SetupWindow(element.rect, element.tag, element.listener, elementFont());
}

CView* ElementFactory::makePreferences(const ElementArgs& element) {
    // The panel reports under kGUIPrefsChange whatever the element's tag.
    return new QorPreferences(element.rect, element.frame, element.listener, element.editor,
                              elementFont(), element.text("pages"), element.integer("numPages"));
}
