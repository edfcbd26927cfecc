// The framework editor's value paths: control edits into the plug-in object and the editor's own
// tags, values shown back on the controls, and the preference tags over the settings store.

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "TestProduct.h"
#include "ValueTestViews.h"
#include "core/QorGlobalPreferences.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CKickButton.h"
#include "kit/gui/COnOffButton.h"
#include "kit/vst2/AEffect.h"

namespace qoredtest {
namespace {

// Drives the editor the way its controls do: a test sets a control's value and passes the control
// to the editor's listener call, then looks at the plug-in object, the host's recorded calls or
// the settings store. The way back is separate, since controls take new values only when an idle
// cycle runs, so checks made before and after that cycle mean different things. Views are added
// inside the callback given to openWith. Tests that look at preference dirty bits or cached values
// first size the preference cache to the store's number of settings.
CControl* addControl(CFrame& frame, CControlListener* listener, std::int32_t tag) {
    auto* control = new CControl(CRect(0, 0, 10, 10), listener, tag);
    frame.addView(control);
    return control;
}

// Host automation calls (index, value) since the host's last clear.
std::vector<std::pair<VstInt32, float>> automations(const testsupport::FakeHost& host) {
    std::vector<std::pair<VstInt32, float>> out;
    // Calls are taken in the order the host received them, so a result can be compared with a list
    // of tags in sending order.
    for (const auto& call : host.calls())
        if (call.opcode == audioMasterAutomate) out.emplace_back(call.index, call.opt);
    return out;
}

// Switches the process-wide number formatting for one scope. Only LC_NUMERIC changes, and the
// destructor puts the earlier name back, so a failed check cannot leave another locale to later
// tests.
class ScopedNumericLocale {
public:
    // The current name is copied into a string before the second setlocale call, because a later
    // call may overwrite the text the first one returned.
    explicit ScopedNumericLocale(const char* name) : before(std::setlocale(LC_NUMERIC, nullptr)) {
        // A locale that is not installed gives null and leaves the current one in place. The
        // caller must look at ok before it trusts the formatting.
        ok = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    ~ScopedNumericLocale() { std::setlocale(LC_NUMERIC, before.c_str()); }
    bool ok = false;

private:
    std::string before;
};

// The buffer starts out holding the given text, which lets a caller tell an editor that writes an
// empty string from one that writes nothing. An unknown tag turns "old" into "", while an array
// setting leaves "untouched" standing.
std::string displayText(QorEd& editor, std::int32_t tag, std::int32_t precision,
                        const char* before = "") {
    char text[64];
    std::snprintf(text, sizeof text, "%s", before);
    editor.getParameterDisplayText(tag, text, sizeof text, 0, precision);
    return text;
}

// ---- Control edits
// -------------------------------------------------------------------------------

TEST(QorEdValueChanged, IntegerKindsReachThePlugInObjectAsPlainValuesAndComeBackUnchanged) {
    TestProduct product;
    std::map<std::int32_t, CControl*> controls;
    openWith(product, [&](TestEditor& ed, CFrame& frame) {
        for (std::int32_t tag = 0; tag < kNumTestParams; ++tag)
            controls[tag] = addControl(frame, &ed, tag);
    });
    struct Case {
        std::int32_t tag;
        float controlValue;  // what the control carries
        float plain;         // what the plug-in object holds then
    };
    // Control values and plain values run on different scales. The two kCoarse cases lie 6 control
    // steps but 36 plain units apart, and the two kOctave cases lie 2 steps but 24 units apart, so
    // passing the control's number straight through would fail here.
    const Case cases[] = {
        {kSemitone, 12, 12},  // entry 12 of a menu over 0..24
        {kSemitone, 0, 0},   {kCoarse, 1, 12}, {kCoarse, -5, -24},     {kOctave, 1, 24},
        {kOctave, -1, 0},    {kSwitch, 1, 1},  {kLevel, 0.25f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tag " << c.tag << " value " << c.controlValue);
        CControl* control = controls[c.tag];
        // The value must be set first, because valueChanged receives just the control and reads
        // the value from it.
        control->setValue(c.controlValue);
        product.editor->valueChanged(control);
        const float normalized = product.plug->getParameter(c.tag);
        // The parameter is stored normalized, so the plain value is checked in both directions:
        // converted to what should be stored, and converted back from what is stored.
        EXPECT_FLOAT_EQ(normalized, product.plug->plainToNormalized(c.tag, c.plain));
        EXPECT_FLOAT_EQ(product.plug->normalizedToPlain(c.tag, normalized), c.plain);

        // A value that none of the cases uses is planted in the control, so the match below can
        // only come from the idle cycle writing the parameter back through the reverse conversion.
        control->setValue(-99.0f);
        product.idleCycle();
        EXPECT_FLOAT_EQ(control->getValue(), c.controlValue);
    }
}

TEST(QorEdValueChanged, SettingsButtonTogglesThePageAtTheNextCycle) {
    TestProduct product;
    COnOffButton* button = nullptr;
    openWith(product, [&](TestEditor& ed, CFrame& frame) {
        button = new COnOffButton(CRect(0, 0, 20, 20), &ed, kGUISetup, nullptr);
        frame.addView(button);
    });
    TestEditor& ed = *product.editor;
    for (const bool open : {true, false, true}) {
        button->setValue(open ? 1.0f : 0.0f);  // the click toggles the button first
        ed.valueChanged(button);
        // Right after the edit the page still has its former state, which is the opposite of the
        // one asked for. This also requires the page to be hidden when the editor has just opened.
        EXPECT_EQ(ed.setupShown, !open) << "the page changes only with the next cycle";
        product.idleCycle();
        EXPECT_EQ(ed.setupShown, open);
        EXPECT_EQ(button->getValue(), open ? 1.0f : 0.0f);
    }
    // The settings button's tag belongs to the editor, so three toggles must not leave a single
    // automation call at the host.
    EXPECT_TRUE(automations(product.host).empty());
}

TEST(QorEdValueChanged, SettingsKickButtonActsOnlyWhenItsValueDiffersFromThePage) {
    TestProduct product;
    CKickButton* kick = nullptr;
    openWith(product, [&](TestEditor& ed, CFrame& frame) {
        kick = new CKickButton(CRect(0, 0, 20, 20), &ed, kGUISetup, nullptr);
        frame.addView(kick);
    });
    TestEditor& ed = *product.editor;
    struct Step {
        float value;  // 1 press, 0 release
        bool cycle;   // an idle cycle runs after it
        bool shownAfter;
    };
    // A quick click opens the page (the release comes before the page is shown); the next click
    // closes it with its release. A slow click (a cycle between press and release) opens the
    // page with the press and closes it again with the release.
    const Step steps[] = {{1, false, false}, {0, true, true}, {1, true, true},
                          {0, true, false},  {1, true, true}, {0, true, false}};
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << i++);
        kick->setValue(s.value);
        ed.valueChanged(kick);
        if (s.cycle) product.idleCycle();
        EXPECT_EQ(ed.setupShown, s.shownAfter);
    }
}

TEST(QorEdValueChanged, FrameworkTagsActOnTheEditorAndNeverReachTheHost) {
    TestProduct product;
    std::map<std::int32_t, CControl*> controls;
    const std::int32_t tags[] = {kGUIMode,    kGUIAbout, kGUIPrefsChange,
                                 kGUIResizeY, kGUIUndo,  kGUIRedo,
                                 kGUISave,    kGUILoad,  kDefaultPresetFolderMenu};
    openWith(product, [&](TestEditor& ed, CFrame& frame) {
        for (std::int32_t tag : tags) controls[tag] = addControl(frame, &ed, tag);
    });
    TestEditor& ed = *product.editor;
    TestPlug& plug = *product.plug;
    // One undoable edit, so that an undo would show.
    plug.setParameterWithEdit(kLevel, 0.8f, false);
    ASSERT_TRUE(plug.canUndo());
    // The edit above may itself be reported to the host, so the cycle lets it settle and the
    // record is emptied before the framework tags are sent.
    product.idleCycle();
    product.host.clear();

    const auto send = [&](std::int32_t tag, float value) {
        controls[tag]->setValue(value);
        ed.valueChanged(controls[tag]);
    };

    send(kGUIMode, 2.0f);
    EXPECT_EQ(ed.uiMode.load(), 2);

    const std::int32_t height = ed.freeHeight.load();
    // Cleared first, so that the flag found set below must come from the resize.
    ed.layoutDirty = false;
    send(kGUIResizeY, 20.0f);
    EXPECT_EQ(ed.freeHeight.load(), height + 20);
    EXPECT_TRUE(ed.layoutDirty.load());
    // A float this large does not fit an integer, and converting it unchecked would be undefined,
    // so the limit has to be applied before the conversion. The result stops at 32767, the largest
    // signed 16-bit value.
    send(kGUIResizeY, 1e30f);  // held to the largest window, no overflow
    EXPECT_EQ(ed.freeHeight.load(), 32767);

    // The count is compared with its earlier reading because opening the editor may already have
    // read the preferences.
    const int reads = plug.preferenceReads.load();
    send(kGUIPrefsChange, 1.0f);
    EXPECT_EQ(plug.preferenceReads.load(), reads + 1);

    // The release of an undo button (value 0) takes no step back.
    send(kGUIUndo, 0.0f);
    EXPECT_FLOAT_EQ(plug.getParameter(kLevel), 0.8f);
    send(kGUIRedo, 0.0f);
    EXPECT_FLOAT_EQ(plug.getParameter(kLevel), 0.8f);
    // Only the press, value 1, takes a step. Undo brings back 0.5, the level before the edit to
    // 0.8, and the redo below returns to 0.8.
    send(kGUIUndo, 1.0f);
    EXPECT_FLOAT_EQ(plug.getParameter(kLevel), 0.5f);
    send(kGUIRedo, 1.0f);
    EXPECT_FLOAT_EQ(plug.getParameter(kLevel), 0.8f);
    product.host.clear();  // undo and redo tell the host of the parameter they changed

    send(kGUIAbout, 1.0f);
    send(kGUISave, 0.0f);
    send(kGUILoad, 0.0f);
    ed.presetMenuDirty = false;
    send(kDefaultPresetFolderMenu, 0.0f);
    EXPECT_TRUE(ed.presetMenuDirty) << "the preset menu is rebuilt";
    // The settings page changes only in an idle cycle, so the about button's effect can be checked
    // only after this one.
    product.idleCycle();
    EXPECT_TRUE(ed.setupShown) << "the about button opens the settings page";
    EXPECT_TRUE(automations(product.host).empty());
}

TEST(QorEdValueChanged, OtherFrameworkTagsAndDeviceParametersGoToThePlugInObject) {
    TestProduct product;
    std::map<std::int32_t, CControl*> controls;
    const std::int32_t tags[] = {
        kGUISetupPage, kGUIUIPrefsChange, kGUIPresetPage, kGUIABMenu,     kGUIABMenuAlt,
        kGUICopyTo,    kGUIPresetPrev,    kGUIPresetNext, kGUIPresetName, kLevel};
    openWith(product, [&](TestEditor& ed, CFrame& frame) {
        for (std::int32_t tag : tags) controls[tag] = addControl(frame, &ed, tag);
    });
    // Drops whatever the host recorded while the editor opened, since the comparison below is with
    // the complete list of automations.
    product.host.clear();
    for (std::int32_t tag : tags) {
        controls[tag]->setValue(0.75f);
        product.editor->valueChanged(controls[tag]);
    }
    // Comparing whole lists checks more than arrival: each tag must come through exactly once, in
    // sending order, with its value unaltered.
    std::vector<std::pair<VstInt32, float>> expected;
    for (std::int32_t tag : tags) expected.emplace_back(tag, 0.75f);
    EXPECT_EQ(automations(product.host), expected);
}

TEST(QorEdValueChanged, HidingTheHelpBarSwitchesItOffForGood) {
    SchemaProduct product;
    CControl* hide = nullptr;
    CControl* shownHelp = nullptr;
    // The name is in lower case here and capitalized in the checks below, yet both must reach the
    // same setting, so setting names match without regard to case.
    const std::int32_t help = settingPosition(product.plug->schemaPrefs, "mouseover help");
    ASSERT_GE(help, 0);
    openWith(product, [&](TestEditor& ed, CFrame& frame) {
        hide = addControl(frame, &ed, kGUIDisableTooltips);
        shownHelp = addControl(frame, &ed, kPreferenceTagBase + help);
    });
    HelpBarEditor& ed = *product.editor;
    QorEdPeer::sizePreferenceCache(ed, product.plug->schemaPrefs.getNumSettings());
    ed.helpBarShown = true;
    ed.layoutDirty = false;
    // Starts at the opposite of the expected result, so the 0 found after the cycle shows that the
    // control was refreshed.
    shownHelp->setValue(1.0f);

    hide->setValue(1.0f);
    ed.valueChanged(hide);
    // The editor puts the hide control back to 0 itself, so it acts as a momentary button and is
    // ready for another press.
    EXPECT_EQ(hide->getValue(), 0.0f);
    EXPECT_FALSE(ed.helpBarShown);
    EXPECT_TRUE(ed.layoutDirty.load());
    EXPECT_TRUE(product.plug->schemaPrefs.isText("Mouseover Help", "Off"));
    // A second preferences object on the same key path sees only what reached the store, which
    // tells a saved change from one held in the plug-in object's memory.
    EXPECT_TRUE(QorGlobalPreferences(kSchemaKeyPath).isText("Mouseover Help", "Off"))
        << "the setting is saved";
    EXPECT_TRUE(QorEdPeer::preferenceDirtyBit(ed, help));
    product.idleCycle();
    EXPECT_EQ(shownHelp->getValue(), 0.0f) << "the setting's own controls follow";
    EXPECT_FALSE(ed.helpBarShown) << "the refresh reads the saved setting";
}

// ---- Preference tags
// -----------------------------------------------------------------------------

TEST(QorEdPreferences, TagsCoverExactlyTheSchemasSettings) {
    TestProduct product;
    const std::int32_t count = product.plug->settings().getNumSettings();
    // The checks below depend on this count: with 23 settings the valid positions are 0 to 22, so
    // the base tag plus 22 is the last preference tag and plus 23 is already outside.
    ASSERT_EQ(count, 23);
    TestEditor& ed = *product.editor;
    EXPECT_EQ(QorEdPeer::preferenceIndexOf(ed, kPreferenceTagBase), 0);
    EXPECT_EQ(QorEdPeer::preferenceIndexOf(ed, kPreferenceTagBase + 22), 22);
    EXPECT_EQ(QorEdPeer::preferenceIndexOf(ed, kPreferenceTagBase + 23), -1);
    EXPECT_EQ(QorEdPeer::preferenceIndexOf(ed, kPreferenceTagBase - 1), -1);

    // One past the last setting is the plug-in object's tag.
    product.host.clear();
    ed.setParameterFromText(kPreferenceTagBase + 23, "0.5");
    ASSERT_EQ(automations(product.host).size(), 1u);
    EXPECT_EQ(automations(product.host)[0].first, kPreferenceTagBase + 23);
    // For a tag outside the settings the old text must be replaced by an empty one, not left
    // standing.
    EXPECT_EQ(displayText(ed, kPreferenceTagBase + 23, -1, "old"), "");
    EXPECT_EQ(ed.getParameter(kPreferenceTagBase + 23), 0.0f);
}

TEST(QorEdPreferences, TypedThrottleIsReadAsANumberHeldInItsRange) {
    TestProduct product;
    TestEditor& ed = *product.editor;
    QorGlobalPreferences& prefs = product.plug->settings();
    const std::int32_t n = settingPosition(prefs, "Sysex Throttle");
    ASSERT_GE(n, 0);
    const std::int32_t tag = kPreferenceTagBase + n;
    CControl* shown = nullptr;
    openWith(product, [&](TestEditor& e, CFrame& frame) { shown = addControl(frame, &e, tag); });
    QorEdPeer::sizePreferenceCache(ed, prefs.getNumSettings());

    // The setting's unit is part of the displayed text, and 100 is the value a new store starts
    // with.
    EXPECT_EQ(displayText(ed, tag, -1), "100 ms");
    struct Case {
        const char* typed;
        std::int32_t stored;
    };
    // The number is read first and then held to 1 to 5000, so 9000 becomes 5000 while 0 and -7
    // become 1. In "2k5" the k stands where the decimal point would and multiplies by a thousand,
    // giving 2.5 times 1000. Leading spaces and text after the number do not matter.
    const Case cases[] = {
        {"250,7", 250},  // the comma is a decimal point; the integer part is kept
        {"9000", 5000}, {"0", 1}, {"2k5", 2500}, {"-7", 1}, {" 42 ms", 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts again from 100, a value no case expects, so a typed text that was
        // ignored cannot pass on the result of the case before.
        prefs.setIntValue("Sysex Throttle", 100);
        ed.setParameterFromText(tag, c.typed);
        EXPECT_EQ(prefs.getIntValue("Sysex Throttle"), c.stored);
        // An integer setting is reported as the number itself, unlike a real setting, which is
        // reported as a position from 0 to 1.
        EXPECT_EQ(ed.getParameter(tag), float(c.stored));
        EXPECT_EQ(displayText(ed, tag, 3), std::to_string(c.stored) + " ms");
        EXPECT_TRUE(QorEdPeer::preferenceDirtyBit(ed, n));
        product.idleCycle();
        EXPECT_EQ(shown->getValue(), float(c.stored));
        // The typed text sets the dirty bit and the idle cycle clears it once the control has been
        // updated, so a later cycle does not send the same value again.
        EXPECT_FALSE(QorEdPeer::preferenceDirtyBit(ed, n));
    }
    // No number (none at all, or one out of range, infinite after the k) leaves the setting.
    for (const char* typed :
         {"abc", "", "1e999", "1k7e308", "-", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(typed ? typed : "(none)");
        // Writing to the store directly leaves the dirty bit alone, so the bit checked below would
        // be set only if the typed text had been accepted.
        prefs.setIntValue("Sysex Throttle", 300);
        // "1k7e308" reads as 1.7e308, which still fits a double, but the factor of a thousand
        // makes it infinite. The range check therefore has to follow the multiplication, or the
        // setting would jump to its upper limit.
        ed.setParameterFromText(tag, typed);
        EXPECT_EQ(prefs.getIntValue("Sysex Throttle"), 300);
        EXPECT_FALSE(QorEdPeer::preferenceDirtyBit(ed, n));
    }
}

TEST(QorEdPreferences, TextSettingsReadAsTheirChoiceAndAStaleTextAsTheFirst) {
    TestProduct product;
    TestEditor& ed = *product.editor;
    QorGlobalPreferences& prefs = product.plug->settings();
    const std::int32_t n = settingPosition(prefs, "Part Param CC Chan");
    ASSERT_GE(n, 0);
    const std::int32_t tag = kPreferenceTagBase + n;
    CControl* first = nullptr;
    CControl* second = nullptr;
    openWith(product, [&](TestEditor& e, CFrame& frame) {
        // Both controls share one tag and report to the preference listener instead of the editor
        // itself, so an edit of the first must find its way to the second.
        first = addControl(frame, &QorEdPeer::preferenceListenerOf(e), tag);
        second = addControl(frame, &QorEdPeer::preferenceListenerOf(e), tag);
    });
    QorEdPeer::sizePreferenceCache(ed, prefs.getNumSettings());

    EXPECT_EQ(displayText(ed, tag, -1), "Ignore");
    EXPECT_EQ(ed.getParameter(tag), 0.0f);

    // A control of the settings page reports through the editor's preference listener.
    first->setValue(2.0f);
    first->getListener()->valueChanged(first);
    EXPECT_TRUE(prefs.isText("Part Param CC Chan", "Part Chan"));
    EXPECT_TRUE(QorGlobalPreferences(kTestKeyPath).isText("Part Param CC Chan", "Part Chan"));
    // A text setting's value is the index of its choice: "Ignore" is 0 and "Part Chan" is 2.
    EXPECT_EQ(ed.getParameter(tag), 2.0f);
    EXPECT_EQ(displayText(ed, tag, -1), "Part Chan");
    product.idleCycle();
    EXPECT_EQ(second->getValue(), 2.0f) << "every control of the tag shows the change";

    prefs.setString("Part Param CC Chan", "part chan");  // not one of the choices (case)
    EXPECT_EQ(ed.getParameter(tag), 0.0f);
    // The displayed text comes straight from the store even when it matches no choice, while the
    // numeric value falls back to index 0.
    EXPECT_EQ(displayText(ed, tag, -1), "part chan");

    // Text settings take no typed text.
    prefs.setString("Part Param CC Chan", "Part Num");
    ed.setParameterFromText(tag, "2");
    EXPECT_TRUE(prefs.isText("Part Param CC Chan", "Part Num"));
}

TEST(QorEdPreferences, DisplayTextFollowsTheDatatypeInAnyLocale) {
    SchemaProduct product;
    HelpBarEditor& ed = *product.editor;
    const auto tagOf = [&](const char* name) {
        return kPreferenceTagBase + settingPosition(product.plug->schemaPrefs, name);
    };
    struct Case {
        const char* setting;
        std::int32_t precision;
        const char* text;
    };
    // A precision of -1 asks for the setting's own number of decimals, and 0 or more overrides it
    // for real settings: Gain shows 1.50 by default and 1.500 with 3. Integer settings ignore it,
    // so Count reads the same with 2.
    const Case cases[] = {
        {"Count", -1, "100 ms"}, {"Count", 2, "100 ms"},
        {"Steps", -1, "3"},      {"Gain", -1, "1.50 dB"},  // the setting's own precision
        {"Gain", 3, "1.500 dB"}, {"Ratio", -1, "2.0"},
        {"Ratio", 0, "2"},       {"Mode", -1, "Auto"},
        {"Unset", -1, "-"},      {"Pairs", -1, "untouched"},  // arrays write nothing
    };
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        ScopedNumericLocale scoped(locale);
        // The German locale may not be installed, and then its round is skipped. Where it is
        // present, plain number formatting would print 1,50 instead of the expected 1.50.
        if (!scoped.ok) continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << locale << " " << c.setting << " " << c.precision);
            EXPECT_EQ(displayText(ed, tagOf(c.setting), c.precision, "untouched"), c.text);
        }
    }
}

TEST(QorEdPreferences, RealSettingsCarryTheirPositionByTheScalingLaw) {
    SchemaProduct product;
    HelpBarEditor& ed = *product.editor;
    QorGlobalPreferences& prefs = product.plug->schemaPrefs;
    QorEdPeer::sizePreferenceCache(ed, prefs.getNumSettings());
    const std::int32_t gain = settingPosition(prefs, "Gain");
    const std::int32_t ratio = settingPosition(prefs, "Ratio");

    // Gain is linear from -12 to 12, so its starting value of 1.5 lies at (1.5 + 12) / 24 =
    // 0.5625. On the exponential Ratio scale the position is log 2 / log 8, one third.
    EXPECT_NEAR(ed.getParameter(kPreferenceTagBase + gain), 13.5f / 24.0f, 1e-6);
    EXPECT_NEAR(ed.getParameter(kPreferenceTagBase + ratio), 1.0f / 3.0f, 1e-6)
        << "2 on an exponential scale from 1 to 8";

    struct Case {
        const char* typed;
        double stored;
        float position;
    };
    // The order matters: "-1,5" stores -1.5 at position 10.5 / 24 = 0.4375, and the three rejected
    // texts after it must leave exactly that. "3k" is 3000 and stops at 12, the top of the range.
    const Case cases[] = {
        {"3k", 12.0, 1.0f},      {"-1,5", -1.5, 0.4375f},
        {"nan", -1.5, 0.4375f},  // no number: kept
        {"-inf", -1.5, 0.4375f}, {"abc", -1.5, 0.4375f},
        {"-40", -12.0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ed.setParameterFromText(kPreferenceTagBase + gain, c.typed);
        const JsonPtr item = prefs.findValueItem("Gain");
        ASSERT_TRUE(cJSON_IsNumber(item.get()));
        EXPECT_DOUBLE_EQ(item->valuedouble, c.stored);
        EXPECT_FLOAT_EQ(ed.getParameter(kPreferenceTagBase + gain), c.position);
        // The cache holds the position from 0 to 1, not the number in the store, and must agree
        // with what getParameter works out.
        EXPECT_FLOAT_EQ(QorEdPeer::preferenceCached(ed, gain), c.position);
    }

    // A control reports the position; the store gets the number.
    CControl control(CRect(0, 0, 1, 1), nullptr, kPreferenceTagBase + gain);
    control.setValue(0.25f);
    ed.preferenceControlChanged(&control);
    // Position 0.25 of the range from -12 to 12 is 0.25 * 24 - 12 = -6.
    EXPECT_DOUBLE_EQ(prefs.findValueItem("Gain")->valuedouble, -6.0);
    EXPECT_FLOAT_EQ(QorEdPeer::preferenceCached(ed, gain), 0.25f);

    // Integer settings keep the integer part of what a control reports.
    const std::int32_t steps = settingPosition(prefs, "Steps");
    CControl stepControl(CRect(0, 0, 1, 1), nullptr, kPreferenceTagBase + steps);
    // 7.9 tells cutting off from rounding, which would give 8.
    stepControl.setValue(7.9f);
    ed.preferenceControlChanged(&stepControl);
    EXPECT_EQ(prefs.getIntValue("Steps"), 7);
}

TEST(QorEdPreferences, ValuesOfPositionsWithoutASettingAreIgnored) {
    SchemaProduct product;
    HelpBarEditor& ed = *product.editor;
    const std::int32_t count = product.plug->schemaPrefs.getNumSettings();
    QorEdPeer::sizePreferenceCache(ed, count);
    // These positions lie just below the range, just past it and far outside it, so both ends need
    // a check before the cache is indexed.
    for (std::int32_t n : {-1, count, count + 100, 1 << 20}) ed.setPreferenceValue(n, 1.0f);
    // The loop runs one position past the last setting, so the bit next to the valid ones is
    // checked too.
    for (std::int32_t n = 0; n < count + 1; ++n) EXPECT_FALSE(QorEdPeer::preferenceDirtyBit(ed, n));
    // The last valid position must still be accepted, which shows that the upper limit excludes
    // the count but not the setting before it.
    ed.setPreferenceValue(count - 1, 0.5f);
    EXPECT_TRUE(QorEdPeer::preferenceDirtyBit(ed, count - 1));
    EXPECT_FLOAT_EQ(QorEdPeer::preferenceCached(ed, count - 1), 0.5f);
}

TEST(QorEdParameterText, TypedTextOfADeviceParameterIsATypedNumber) {
    TestProduct product;
    TestEditor& ed = *product.editor;
    struct Case {
        std::int32_t tag;
        const char* typed;
        float plain;
    };
    // The comma is read as a decimal point and an exponent is allowed, so "1,5e1" is 15. Typed
    // numbers are plain values held in the parameter's range, which takes 99 down to 24 for
    // kSemitone.
    const Case cases[] = {
        {kSemitone, "7", 7},     {kSemitone, "1,5e1", 15}, {kSemitone, "99", 24},
        {kLevel, "0,25", 0.25f}, {kLevel, "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ed.setParameterFromText(c.tag, c.typed);
        EXPECT_FLOAT_EQ(product.plug->normalizedToPlain(c.tag, product.plug->getParameter(c.tag)),
                        c.plain);
    }
    // A text that is no number leaves the value as it is and goes nowhere.
    ed.setParameterFromText(kLevel, "0,5");
    for (const char* typed :
         {"abc", "", "nan", "-inf", "1k7e308", "k", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(typed ? typed : "(none)");
        // Emptied before each text, so the check for no automation covers just this one and not
        // the accepted edit before the loop.
        product.host.clear();
        ed.setParameterFromText(kLevel, typed);
        EXPECT_FLOAT_EQ(product.plug->normalizedToPlain(kLevel, product.plug->getParameter(kLevel)),
                        0.5f);
        EXPECT_TRUE(automations(product.host).empty());
    }
}

}  // namespace
}  // namespace qoredtest
