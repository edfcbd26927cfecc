// Feeds arbitrary bytes as a settings schema and a "globals" text (split at the first zero byte)
// and runs every query and setter of the settings store over them.
#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "core/GlobalPreferences.h"
#include "core/JsonText.h"

using fuzztest::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view schema = input.substr(0, split);
    const std::string_view globals =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    // No key: every read of the settings store fails and every write is refused at once, so the
    // run touches no file.
    GlobalPreferences prefs("", 0x8000);
    prefs.loadText(globals);
    prefs.initValues(schema);

    const std::int32_t count = prefs.getNumSettings();
    std::int32_t onPages = 0;
    for (std::int32_t n = -1; n <= count; ++n) {
        const char* name = prefs.getSettingName(n);
        check((name != nullptr) == (n >= 0 && n < count));
        (void)prefs.getSettingControlType(n);
        (void)prefs.getSettingUnit(n);
        (void)prefs.getSettingPrecision(n);
        (void)prefs.getSettingDragScale(n);
        (void)prefs.getSettingIncrement(n);
        (void)prefs.getSettingFineIncrement(n);
        (void)prefs.getSettingLaw(n);
        (void)prefs.getSettingMinimum(n);
        (void)prefs.getSettingMaximum(n);
        (void)prefs.getSettingDefault(n);
        (void)prefs.setting(n).tooltip();
        const std::int32_t values = prefs.getNumValues(n);
        check(values >= 0);
        for (std::int32_t m = -1; m <= values; ++m) {
            const char* text = prefs.getValueText(n, m);
            if (m < 0 || m == values) check(text == nullptr);
        }
        if (n >= 0 && n < count && prefs.getSettingPage(n) >= 0 && prefs.getSettingPage(n) < 3)
            ++onPages;
        (void)prefs.getIntValue(name);
        (void)prefs.getString(name);
        (void)prefs.findValueItem(name);
    }
    check(prefs.countSettingsOnPage(0) + prefs.countSettingsOnPage(1) +
              prefs.countSettingsOnPage(2) ==
          onPages);

    if (count > 0) {
        const char* name = prefs.getSettingName(count - 1);
        prefs.setString(name, "x");
        prefs.setIntValue(name, 7);
        // A number stored for a text or array setting is of the wrong type and reads as missing.
        // Lookups by name find the first setting of that name (in any case).
        std::int32_t first = 0;
        while (strcasecmp(prefs.getSettingName(first), name) != 0) ++first;
        const std::int32_t datatype = prefs.getSettingDatatype(first);
        if (datatype != 2 && datatype != 3) check(prefs.getIntValue(name) == 7);
        prefs.setFloatValue("fuzz", 0.25);
    }

    // The user values print to a text that reads back; from the second print on (the number
    // format may round once) the text no longer changes.
    if (JsonPtr values = parseJson(globals); values) {
        JsonPtr once = parseJson(printJson(values.get(), false));
        check(once != nullptr);
        const std::string twice = printJson(once.get(), false);
        JsonPtr again = parseJson(twice);
        check(again != nullptr);
        check(printJson(again.get(), false) == twice);
    }
    return 0;
}
