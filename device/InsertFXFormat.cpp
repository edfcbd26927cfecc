// Value texts of the insert-effect parameters by display code. Numbers are printed in the C
// locale whatever locale the host set; every label lookup is checked against its list.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "core/ValueCurve.h"
#include "device/InsertFX.h"
#include "kit/vst2/AEffect.h"

namespace {

// Label lists by display code, index 0 first. Each covers the whole range of the parameters
// that use the code (the tests check this for every row of the parameter table).
constexpr const char* kLabels2[] = {
    "10 Hz",    "11 Hz",    "12 Hz",    "14 Hz",    "16 Hz",    "18 Hz",    "20 Hz",    "22 Hz",
    "25 Hz",    "28 Hz",    "32 Hz",    "35 Hz",    "40 Hz",    "45 Hz",    "50 Hz",    "56 Hz",
    "63 Hz",    "71 Hz",    "80 Hz",    "90 Hz",    "100 Hz",   "112 Hz",   "125 Hz",   "140 Hz",
    "160 Hz",   "180 Hz",   "200 Hz",   "224 Hz",   "250 Hz",   "280 Hz",   "315 Hz",   "355 Hz",
    "400 Hz",   "425 Hz",   "450 Hz",   "475 Hz",   "500 Hz",   "530 Hz",   "560 Hz",   "600 Hz",
    "630 Hz",   "650 Hz",   "670 Hz",   "710 Hz",   "750 Hz",   "800 Hz",   "825 Hz",   "850 Hz",
    "875 Hz",   "900 Hz",   "925 Hz",   "950 Hz",   "980 Hz",   "1.00 kHz", "1.06 kHz", "1.12 kHz",
    "1.18 kHz", "1.25 kHz", "1.32 kHz", "1.40 kHz", "1.50 kHz", "1.60 kHz", "1.70 kHz", "1.80 kHz",
    "1.90 kHz", "2.00 kHz", "2.12 kHz", "2.24 kHz", "2.36 kHz", "2.50 kHz", "2.65 kHz", "2.80 kHz",
    "3.00 kHz", "3.15 kHz", "3.35 kHz", "3.55 kHz", "3.75 kHz", "4.00 kHz", "4.12 kHz", "4.25 kHz",
    "4.50 kHz", "4.75 kHz", "5.00 kHz", "5.15 kHz", "5.30 kHz", "5.45 kHz", "5.60 kHz", "5.75 kHz",
    "6.00 kHz", "6.15 kHz", "6.30 kHz", "6.50 kHz", "6.70 kHz", "6.90 kHz", "7.10 kHz", "7.30 kHz",
    "7.50 kHz", "7.75 kHz", "8.00 kHz", "8.25 kHz", "8.50 kHz", "8.75 kHz", "9.00 kHz", "9.25 kHz",
    "9.50 kHz", "9.80 kHz", "10.0 kHz", "10.3 kHz", "10.6 kHz", "10.9 kHz", "11.2 kHz", "11.8 kHz",
    "12.2 kHz", "12.6 kHz", "13.2 kHz", "14.0 kHz", "15.0 kHz", "16.0 kHz", "17.0 kHz", "18.0 kHz",
    "19.0 kHz", "20.0 kHz"};
// Uneven steps around 0 % at index 64: single percents up to 20 % either side (indexes 44 and 84),
// then steps of two up to 90 % (indexes 9 and 119). The ends differ, because only 63 values lie
// above the centre against 64 below: the list has -91 % but goes from +90 % to +92 %.
constexpr const char* kLabels4[] = {
    "-99 %", "-98 %", "-97 %", "-96 %", "-95 %", "-94 %", "-93 %", "-92 %", "-91 %", "-90 %",
    "-88 %", "-86 %", "-84 %", "-82 %", "-80 %", "-78 %", "-76 %", "-74 %", "-72 %", "-70 %",
    "-68 %", "-66 %", "-64 %", "-62 %", "-60 %", "-58 %", "-56 %", "-54 %", "-52 %", "-50 %",
    "-48 %", "-46 %", "-44 %", "-42 %", "-40 %", "-38 %", "-36 %", "-34 %", "-32 %", "-30 %",
    "-28 %", "-26 %", "-24 %", "-22 %", "-20 %", "-19 %", "-18 %", "-17 %", "-16 %", "-15 %",
    "-14 %", "-13 %", "-12 %", "-11 %", "-10 %", "-9 %",  "-8 %",  "-7 %",  "-6 %",  "-5 %",
    "-4 %",  "-3 %",  "-2 %",  "-1 %",  "0 %",   "+1 %",  "+2 %",  "+3 %",  "+4 %",  "+5 %",
    "+6 %",  "+7 %",  "+8 %",  "+9 %",  "+10 %", "+11 %", "+12 %", "+13 %", "+14 %", "+15 %",
    "+16 %", "+17 %", "+18 %", "+19 %", "+20 %", "+22 %", "+24 %", "+26 %", "+28 %", "+30 %",
    "+32 %", "+34 %", "+36 %", "+38 %", "+40 %", "+42 %", "+44 %", "+46 %", "+48 %", "+50 %",
    "+52 %", "+54 %", "+56 %", "+58 %", "+60 %", "+62 %", "+64 %", "+66 %", "+68 %", "+70 %",
    "+72 %", "+74 %", "+76 %", "+78 %", "+80 %", "+82 %", "+84 %", "+86 %", "+88 %", "+90 %",
    "+92 %", "+93 %", "+94 %", "+95 %", "+96 %", "+97 %", "+98 %", "+99 %"};
// The step width changes several times, so the text cannot be computed from the index: 5 is 1 ms,
// 19 is 15 ms, 20 is 20 ms, 28 is 100 ms and 37 is 1.0 s. The last index is 58.
constexpr const char* kLabels10[] = {
    "50 us",  "100 us", "200 us", "400 us", "800 us", "1 ms",   "2 ms",   "3 ms",   "4 ms",
    "5 ms",   "6 ms",   "7 ms",   "8 ms",   "9 ms",   "10 ms",  "11 ms",  "12 ms",  "13 ms",
    "14 ms",  "15 ms",  "20 ms",  "30 ms",  "40 ms",  "50 ms",  "60 ms",  "70 ms",  "80 ms",
    "90 ms",  "100 ms", "200 ms", "300 ms", "400 ms", "500 ms", "600 ms", "700 ms", "800 ms",
    "900 ms", "1.0 s",  "1.1 s",  "1.2 s",  "1.3 s",  "1.4 s",  "1.5 s",  "1.6 s",  "1.7 s",
    "1.8 s",  "1.9 s",  "2.0 s",  "2.5 s",  "3.0 s",  "3.5 s",  "4.0 s",  "4.5 s",  "5.0 s",
    "6.0 s",  "7.0 s",  "8.0 s",  "9.0 s",  "10.0 s"};
constexpr const char* kLabels14[] = {"0 DEG", "-180 DEG"};
constexpr const char* kLabels18[] = {"TRIANGLE", "SINE",    "SAWTOOTH", "SQUARE",
                                     "ASYMM",    "16-STEP", "8-STEP",   "4-STEP"};
constexpr const char* kLabels19[] = {"UNIFORM",      "LINEAR+",      "LINEAR-",
                                     "EXPONENTIAL+", "EXPONENTIAL-", "RANDOM"};
constexpr const char* kLabels20[] = {"CENTERED",    "ALTERNATING", "L->R",  "R->L",
                                     "CENTER->OUT", "OUT->CENTER", "RANDOM"};
constexpr const char* kLabels21[] = {"SOFT", "MEDIUM 1", "MEDIUM 2", "HARD", "BUZZ"};
// Index 0 is ON and 1 is OFF, the reverse of the usual reading of a switch value; swapping them
// would invert the shown state.
constexpr const char* kLabels23[] = {"ON", "OFF"};
constexpr const char* kLabels24[] = {"SINGLE", "MULTI"};
// The position is the stored value, so a new entry can only go at the end without changing the
// text of existing settings.
constexpr const char* kLabels27[] = {"'A'",  "'E'",  "'I'",  "'O'",  "'U'",  "'AA'", "'AE'", "'AH'",
                                     "'AO'", "'EH'", "'ER'", "'IH'", "'IY'", "'UH'", "'UW'", "'B'",
                                     "'D'",  "'F'",  "'G'",  "'J'",  "'K'",  "'L'",  "'M'",  "'N'",
                                     "'P'",  "'R'",  "'S'",  "'T'",  "'V'",  "'Z'"};
constexpr const char* kLabels28[] = {"SLOW", "FAST"};
constexpr const char* kLabels29[] = {"STEREO", "MONO"};
// Centre at index 64, single percents up to 26 % either side (indexes 38 and 90), then steps of
// two. This is the same spacing that display code 8 computes for pan, including 99 % at index 1
// and 98 % at index 126.
constexpr const char* kLabels30[] = {
    "FULL <LO", "99% <LO", "98% <LO", "96% <LO", "94% <LO", "92% <LO", "90% <LO", "88% <LO",
    "86% <LO",  "84% <LO", "82% <LO", "80% <LO", "78% <LO", "76% <LO", "74% <LO", "72% <LO",
    "70% <LO",  "68% <LO", "66% <LO", "64% <LO", "62% <LO", "60% <LO", "58% <LO", "56% <LO",
    "54% <LO",  "52% <LO", "50% <LO", "48% <LO", "46% <LO", "44% <LO", "42% <LO", "40% <LO",
    "38% <LO",  "36% <LO", "34% <LO", "32% <LO", "30% <LO", "28% <LO", "26% <LO", "25% <LO",
    "24% <LO",  "23% <LO", "22% <LO", "21% <LO", "20% <LO", "19% <LO", "18% <LO", "17% <LO",
    "16% <LO",  "15% <LO", "14% <LO", "13% <LO", "12% <LO", "11% <LO", "10% <LO", "09% <LO",
    "08% <LO",  "07% <LO", "06% <LO", "05% <LO", "04% <LO", "03% <LO", "02% <LO", "01% <LO",
    "LO-HI",    "01% >HI", "02% >HI", "03% >HI", "04% >HI", "05% >HI", "06% >HI", "07% >HI",
    "08% >HI",  "09% >HI", "10% >HI", "11% >HI", "12% >HI", "13% >HI", "14% >HI", "15% >HI",
    "16% >HI",  "17% >HI", "18% >HI", "19% >HI", "20% >HI", "21% >HI", "22% >HI", "23% >HI",
    "24% >HI",  "25% >HI", "26% >HI", "28% >HI", "30% >HI", "32% >HI", "34% >HI", "36% >HI",
    "38% >HI",  "40% >HI", "42% >HI", "44% >HI", "46% >HI", "48% >HI", "50% >HI", "52% >HI",
    "54% >HI",  "56% >HI", "58% >HI", "60% >HI", "62% >HI", "64% >HI", "66% >HI", "68% >HI",
    "70% >HI",  "72% >HI", "74% >HI", "76% >HI", "78% >HI", "80% >HI", "82% >HI", "84% >HI",
    "86% >HI",  "88% >HI", "90% >HI", "92% >HI", "94% >HI", "96% >HI", "98% >HI", "FULL >HI"};
// Matches the tail of kLabels10 from its index 28 on, so index i here shows the text of index 28 +
// i there.
constexpr const char* kLabels31[] = {
    "100 ms", "200 ms", "300 ms", "400 ms", "500 ms", "600 ms", "700 ms", "800 ms",
    "900 ms", "1.0 s",  "1.1 s",  "1.2 s",  "1.3 s",  "1.4 s",  "1.5 s",  "1.6 s",
    "1.7 s",  "1.8 s",  "1.9 s",  "2.0 s",  "2.5 s",  "3.0 s",  "3.5 s",  "4.0 s",
    "4.5 s",  "5.0 s",  "6.0 s",  "7.0 s",  "8.0 s",  "9.0 s",  "10.0 s"};
constexpr const char* kLabels33[] = {"NORMAL", "TOGGLE"};
// Steps of 0.1 up to 3.0:1 at index 20, whole steps up to 10:1 at index 27, then steps of five up
// to 40:1 at index 33.
constexpr const char* kLabels34[] = {
    "1.0:1", "1.1:1", "1.2:1", "1.3:1", "1.4:1", "1.5:1", "1.6:1", "1.7:1", "1.8:1",
    "1.9:1", "2.0:1", "2.1:1", "2.2:1", "2.3:1", "2.4:1", "2.5:1", "2.6:1", "2.7:1",
    "2.8:1", "2.9:1", "3.0:1", "4.0:1", "5.0:1", "6.0:1", "7.0:1", "8.0:1", "9.0:1",
    "10:1",  "15:1",  "20:1",  "25:1",  "30:1",  "35:1",  "40:1",  "INF:1,"};
// Codes 17 and 39: tempo-synchronised values below 11.
constexpr const char* kTempoLabels[] = {"SYS 1/1",  "SYS 1/1T",  "SYS 1/2", "SYS 1/2T",
                                        "SYS 1/4",  "SYS 1/4T",  "SYS 1/8", "SYS 1/8T",
                                        "SYS 1/16", "SYS 1/16T", "SYS 1/32"};

// The span only refers to one of the constant arrays above and takes its length from it, so adding
// a label extends the accepted range without another edit.
struct LabelList {
    std::int32_t code;
    std::span<const char* const> labels;
};
// Searched before the switch in insertFXDisplayCodeText, so a code entered here hides any case
// with the same number. Codes 17 and 39 are kept out because only their first 11 values are labels
// and the rest are computed.
constexpr LabelList kLabelLists[] = {
    {2, kLabels2},   {4, kLabels4},   {10, kLabels10}, {14, kLabels14}, {18, kLabels18},
    {19, kLabels19}, {20, kLabels20}, {21, kLabels21}, {23, kLabels23}, {24, kLabels24},
    {27, kLabels27}, {28, kLabels28}, {29, kLabels29}, {30, kLabels30}, {31, kLabels31},
    {33, kLabels33}, {34, kLabels34},
};

// Negative values and values past the end give no text rather than the nearest label, and that
// result travels up until formatInsertFXParamValue returns false.
std::optional<std::string> label(std::span<const char* const> labels, std::int32_t n) {
    if (n < 0 || n >= std::ssize(labels)) return std::nullopt;
    return std::string(labels[static_cast<std::size_t>(n)]);
}

std::string hz1(double value) {
    return fixedDecimalText(value, 1) + " Hz";
}

}  // namespace

// Tries the label lists first, then computes the text from a formula per code. No text comes back
// for an unknown code or for a label index outside its list; the computed codes do not check their
// upper range and simply continue the formula.
std::optional<std::string> insertFXDisplayCodeText(std::int32_t code, float plain,
                                                   const char* unit) {
    const double x = plain;
    // The integer picks labels, special texts and the step range, while formulas written with x
    // keep any fraction of the plain value.
    const std::int32_t n = truncToInt32(x);
    for (const LabelList& list : kLabelLists)
        if (list.code == code) return label(list.labels, n);
    switch (code) {
        case 0:
        case 7:
            // Without a unit the text still ends in the separating space.
            return std::to_string(n) + " " + (unit ? unit : "");
        case 1:  // 0.5 dB steps below 100, 1 dB steps above
            // 0 has its own text, since the formula would give -50.0 dB. Value 1 shows -49.5 dB,
            // 100 shows 0.0 dB and 101 shows +1.0 dB; the plus sign is added by hand.
            if (n == 0) return "OFF";
            if (n <= 100) return fixedDecimalText((n - 100) * 0.5, 1) + " dB";
            return "+" + fixedDecimalText(n - 100, 1) + " dB";
        case 3:
            return fixedDecimalText(n / 10.0, 1) + " sec";
        case 5:
        case 6:  // damping / bandwidth: 100 Hz steps, then 0.1 kHz, then 0.2 kHz
            // The pieces meet without a gap: 8 gives 900 Hz, 9 gives 1.0 kHz, 43 gives 4.4 kHz and
            // 44 gives 4.6 kHz. Changing one limit means changing the offset of the next formula
            // too.
            if (n <= 8) return std::to_string((n + 1) * 100) + " Hz";
            if (n <= 43) return fixedDecimalText((x - 9) * 0.1 + 1.0, 1) + " kHz";
            return fixedDecimalText((x - 43) * 0.2 + 4.4, 1) + " kHz";
        case 8: {  // pan: 1 % steps up to 26 % either side, then 2 % steps
            // The centre and both ends are settled first, so the formula below only has to deal
            // with the values between them.
            if (n == 64) return "CENTER";
            if (n == 0) return "FULL LEFT";
            if (n == 127) return "FULL RIGHT";
            const std::int32_t d = n - 64;
            const std::int32_t magnitude = std::abs(d);
            // At distance 26 the text is 26 %, at 27 it is 28 %. The cap matters at value 1, whose
            // distance of 63 would give 100 %; it shows 99 % LEFT, leaving the full position to
            // value 0. Value 126 reaches 98 % RIGHT.
            const std::int32_t percent =
                magnitude <= 26 ? magnitude : std::min((magnitude - 26) * 2 + 26, 99);
            return std::to_string(percent) + " % " + (d < 0 ? "LEFT" : "RIGHT");
        }
        case 9:
            // 96 is the zero point: 90 shows -6.0 dB.
            return fixedDecimalText(x - 96, 1) + " dB";
        case 11:
            // Half-decibel steps over the whole range, unlike code 1, and no plus sign above 100:
            // 110 shows 5.0 dB.
            if (n == 0) return "OFF";
            return fixedDecimalText((x - 100) * 0.5, 1) + " dB";
        case 12:
            // 100 gives 10.0 Hz by either formula, so the change to 2 Hz steps leaves no jump; 101
            // shows 12.0 Hz.
            return hz1(n <= 100 ? x * 0.1 : (x - 100) * 2 + 10);
        case 13:
            // Counts downwards: 0 shows 5, 4 shows 1 and 6 shows -1. The letter takes the place
            // where the number would be 0.
            return n == 5 ? std::string("M") : std::to_string(5 - n);
        case 15:  // wet share of a mix
            if (n == 0) return "FULL DRY";
            if (n == 127) return "FULL WET";
            // Half-percent steps up to 2.0 at value 4, then 0.8 per step: 5 shows 2.8% WET and 126
            // shows 99.6% WET. Value 127 would come to 100.4, which is why it is handled above.
            return fixedDecimalText(n <= 4 ? 0.5 * n : 2.0 + 0.8 * (n - 4), 1) + "% WET";
        case 16:
            // Two degrees per step with 90 as the zero point, so 0 shows -180 deg and 180 shows
            // 180 deg.
            return std::to_string(n * 2 - 180) + " deg";
        case 17:  // LFO rate: tempo labels, then 0.1 Hz steps, then 2 Hz steps
            // A negative value also takes this branch and gets no text, because label rejects it.
            if (n < 11) return label(kTempoLabels, n);
            // The first 11 values are taken by the labels, so the rate starts again from zero: 11
            // shows 0.0 Hz, 111 shows 10.0 Hz and 112 shows 12.0 Hz.
            return hz1(n <= 111 ? (x - 11) * 0.1 : (x - 111) * 2 + 10);
        case 22:
            if (n == 0) return "OFF";
            // Whole decibels here, not the half steps of code 11: 1 shows -99 dB and 100 shows 0
            // dB.
            return std::to_string(n - 100) + " dB";
        case 25:
            // 24 means no shift, so 12 shows -12 semitones.
            return std::to_string(n - 24) + " semitones";
        case 26:
            return std::to_string(n - 100) + " cents";
        case 32:
            return hz1(x * 0.2);
        case 35:
            return fixedDecimalText(x * 0.1, 1);
        case 36:
            return hz1(x * 0.01);
        case 37:
            return fixedDecimalText(x * 0.1, 1) + " ms";
        case 38:
            return hz1(x * 0.1);
        case 39:  // delay time: tempo labels, then milliseconds
            if (n < 11) return label(kTempoLabels, n);
            // The label count is subtracted before printing: 11 shows 0 ms and 261 shows 250 ms.
            return fixedDecimalText(x - 11, 0) + " ms";
        default:
            // An unknown code is reported as having no text, so the caller can tell it from a
            // value that prints as something.
            return std::nullopt;
    }
}

// Looks up the parameter's table row for its unit and its display code for the format, then copies
// the finished text into the caller's buffer. Whenever it returns false the buffer has not been
// touched, so the caller must not read it as a result.
bool formatInsertFXParamValue(std::int32_t algorithm, std::int32_t index, float plain, char* text,
                              std::size_t size) {
    // Checked before the table access below, since the index is added to the algorithm's first row
    // and a larger one would land in the rows of the next algorithm.
    if (index < 0 || index >= getInsertFXParamCount(algorithm)) return false;
    const ParamInfo& row =
        insertFXParamInfo()[static_cast<std::size_t>(getInsertFXAlgorithmStart(algorithm) + index)];
    const std::optional<std::string> value =
        insertFXDisplayCodeText(getInsertFXDisplayCode(algorithm, index), plain, row.unit);
    if (!value) return false;
    vstCopyText(text, size, value->c_str());
    return true;
}
