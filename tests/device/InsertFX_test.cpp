/*
 * Tests the table of insert effect algorithms and the functions that read it. The first tests
 * check that the parameter rows lie end to end in one block and agree with the definitions they
 * come from. Queries, the mapping between parameter and slot, and value texts are then compared
 * with literal expectations, also just outside their ranges. A text is reached in two steps:
 * algorithm and parameter index select a display code, and the code with the plain value and unit
 * gives the string.
 */
#include "device/InsertFX.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstring>
#include <set>
#include <string>

#include "core/ParamNameRegistry.h"
#include "core/ValueCurve.h"
#include "rack/RackParams.h"

namespace tobrace {
namespace {

// ---- Tables ----------------------------------------------------------------------------------

TEST(InsertFXTable, AlgorithmsTileTheParameterTable) {
    const auto& algorithms = insertFXAlgorithms();
    // The literal starts pin the layout independently of the running sum below. The gap between
    // two neighbours is the parameter count: 158 - 141 gives algorithm 8 seventeen parameters.
    const std::int32_t expectedStarts[] = {0, 12, 33, 54, 75, 87, 99, 120, 141, 158};
    for (std::size_t a = 0; a < std::size(expectedStarts); ++a)
        EXPECT_EQ(algorithms[a].first, expectedStarts[a]) << a;

    std::int32_t next = 0;
    for (std::int32_t a = 0; a < kNumInsertFXAlgorithms; ++a) {
        const InsertFXAlgorithm& algorithm = algorithms[static_cast<std::size_t>(a)];
        EXPECT_EQ(algorithm.first, next) << a;
        EXPECT_EQ(algorithm.count, kInsertFXParamCounts[static_cast<std::size_t>(a)]) << a;
        EXPECT_EQ(algorithm.first, insertFXAlgorithmStart(a)) << a;
        EXPECT_EQ(static_cast<std::int32_t>(algorithm.params.size()), algorithm.count) << a;
        EXPECT_LE(algorithm.count, kNumInsertFXGenericParams) << a;
        next += algorithm.count;
    }
    EXPECT_EQ(next, kInsertFXBlockSize);
    EXPECT_EQ(algorithms[39].first + algorithms[39].count, 801);
}

// Every row carries its algorithm's parameter, an integer or two-state kind, a range holding its
// default, the normalised default of its curve, and a name the identifier registry knows.
TEST(InsertFXTable, RowsMatchTheirAlgorithmParameters) {
    // The name lookups further down need the rack names in the registry, so they are registered
    // before the loop.
    registerRackParamNames();
    const auto& rows = insertFXParamInfo();
    std::int32_t twoStateRows = 0;
    for (std::int32_t a = 0; a < kNumInsertFXAlgorithms; ++a) {
        const InsertFXAlgorithm& algorithm = insertFXAlgorithms()[static_cast<std::size_t>(a)];
        for (std::int32_t p = 0; p < algorithm.count; ++p) {
            const InsertFXParamSpec& def = algorithm.params[static_cast<std::size_t>(p)];
            const ParamInfo& row = rows[static_cast<std::size_t>(algorithm.first + p)];
            SCOPED_TRACE(std::to_string(a) + "/" + std::to_string(p));
            EXPECT_STREQ(row.name, def.name);
            EXPECT_STREQ(row.unit, def.unit);
            // Strictly less, because the row keeps the name in a fixed array that also needs room
            // for the terminating zero.
            EXPECT_LT(std::strlen(def.name), sizeof row.name);
            EXPECT_EQ(row.kind, def.twoState ? kCurveTwoState : kCurveInteger);
            EXPECT_LE(row.min, row.value);
            EXPECT_LE(row.value, row.max);
            // The stored normalised default is checked in both directions: it must be what the
            // curve makes of the plain default, and the curve must lead back from it to that
            // default.
            EXPECT_FLOAT_EQ(row.normalized,
                            valueCurveToNormalized(row.kind, row.min, row.max, row.value));
            EXPECT_FLOAT_EQ(valueCurveToPlain(row.kind, row.min, row.max, row.normalized),
                            row.value);
            twoStateRows += def.twoState ? 1 : 0;
            // Identifier names count from one while a and p count from zero, so algorithm 0,
            // parameter 0 is looked up as kIFXAlgo1Param1.
            const std::string name =
                "kIFXAlgo" + std::to_string(a + 1) + "Param" + std::to_string(p + 1);
            EXPECT_EQ(paramIdForName(name.c_str()), insertFXParamId(kIFXAlgo1Param1, a, p));
            // Dropping the leading k and putting kS in front turns kIFXAlgo1Param1 into
            // kSIFXAlgo1Param1, the sound's counterpart.
            EXPECT_EQ(paramIdForName(("kS" + name.substr(1)).c_str()),
                      insertFXParamId(kSIFXAlgo1Param1, a, p));
        }
    }
    EXPECT_EQ(twoStateRows, 7);
}

TEST(InsertFXTable, SampleRows) {
    const auto& rows = insertFXParamInfo();
    struct Case {
        std::int32_t row;
        const char* name;
        const char* unit;
        float min, max, value;
        std::int32_t kind;
    };
    // Rows are written as algorithm start plus parameter index, so 12 + 9 is parameter 9 of
    // algorithm 1, row 21.
    const Case cases[] = {
        {0, "EQ Input", "", 0, 124, 100, kCurveInteger},
        {4, "Mid 1 Q", "", 10, 400, 10, kCurveInteger},
        {12 + 9, "Detune Depth", "%", 0, 100, 0, kCurveInteger},
        {33 + 10, "PreDelay", "ms", 0, 36, 0, kCurveInteger},    // Large Room = Hall Reverb
        {54 + 20, "Output Bal", "", 0, 127, 64, kCurveInteger},  // Small Room
        {87 + 9, "ER 3 Level", "", 0, 127, 64, kCurveInteger},   // Small Plate = Large Plate
        {141 + 6, "HF Damping", "", 0, 127, 127, kCurveInteger},
        {158 + 4, "Chorus Phase", "0 Deg/-180Deg", 0, 1, 0, kCurveTwoState},
        {482 + 6, "Distortion", "On/Off", 0, 1, 0, kCurveTwoState},
        {606 + 31, "Speed Control", "Normal/Toggle", 0, 1, 0, kCurveTwoState},
        {652 + 11, "Amp Bass Gain", "", 0, 124, 0, kCurveInteger},
        {746 + 12, "Comp PreDelay", "ms", 0, 100, 0, kCurveInteger},
        {800, "Dly4 Pan", "", 0, 127, 64, kCurveInteger},
    };
    for (const Case& c : cases) {
        const ParamInfo& row = rows[static_cast<std::size_t>(c.row)];
        EXPECT_STREQ(row.name, c.name) << c.row;
        EXPECT_STREQ(row.unit, c.unit) << c.row;
        EXPECT_EQ(row.min, c.min) << c.row;
        EXPECT_EQ(row.max, c.max) << c.row;
        EXPECT_EQ(row.value, c.value) << c.row;
        EXPECT_EQ(row.kind, c.kind) << c.row;
    }
    // Integer rows spread d + 1 steps over 0..1: EQ Input 100 of 0..124 is 100/125.
    EXPECT_FLOAT_EQ(rows[0].normalized, 100.0f / 125.0f);
}

// Every value of every row has a text: the label lists cover the ranges of their rows.
TEST(InsertFXTable, EveryRowValueHasAText) {
    for (std::int32_t a = 0; a < kNumInsertFXAlgorithms; ++a) {
        for (std::int32_t p = 0; p < getInsertFXParamCount(a); ++p) {
            const ParamInfo& row =
                insertFXParamInfo()[static_cast<std::size_t>(getInsertFXAlgorithmStart(a) + p)];
            // The upper limit is included, since a label list that is one entry short fails just
            // there. A range of 0 to 124 needs 125 texts.
            for (auto v = static_cast<std::int32_t>(row.min); v <= row.max; ++v) {
                char text[64] = "";
                ASSERT_TRUE(
                    formatInsertFXParamValue(a, p, static_cast<float>(v), text, sizeof text))
                    << a << "/" << p << " = " << v;
                EXPECT_NE(text[0], '\0') << a << "/" << p << " = " << v;
            }
        }
    }
}

// ---- Algorithm queries -----------------------------------------------------------------------

TEST(InsertFXQueries, AnswerForAlgorithmsInRange) {
    EXPECT_STREQ(getInsertFXAlgorithmName(0), "Parametric EQ");
    EXPECT_STREQ(getInsertFXAlgorithmName(8), "Gated Reverb");
    EXPECT_STREQ(getInsertFXAlgorithmName(35), "Guitar Amp");
    EXPECT_STREQ(getInsertFXAlgorithmName(39), "EQ~Chorus~DDL");
    EXPECT_EQ(getInsertFXParamCount(9), 5);
    EXPECT_EQ(getInsertFXParamCount(39), 32);
    EXPECT_EQ(getInsertFXAlgorithmStart(9), 158);
    EXPECT_EQ(getInsertFXAlgorithmStart(39), 769);
    // The parameter index wraps at the parameter count here: algorithm 0 has 12 parameters, so
    // index 13 answers for index 1. formatInsertFXParamValue does not wrap and refuses index 12 of
    // the same algorithm.
    EXPECT_EQ(getInsertFXDisplayCode(0, 4), 35);   // Mid 1 Q
    EXPECT_EQ(getInsertFXDisplayCode(9, 4), 14);   // Chorus Phase
    EXPECT_EQ(getInsertFXDisplayCode(0, 13), 2);   // 13 mod 12 = Lo Shelf Freq
    EXPECT_EQ(getInsertFXDisplayCode(39, 31), 8);  // Dly4 Pan
}

// An algorithm without a row (the sound's "none" is -1) answers "" and 0 and reads nothing.
TEST(InsertFXQueries, AlgorithmsOutsideTheTableAnswerNothing) {
    for (const std::int32_t algorithm : {-1, 40, 41, 79, INT_MIN, INT_MAX}) {
        EXPECT_STREQ(getInsertFXAlgorithmName(algorithm), "") << algorithm;
        EXPECT_EQ(getInsertFXParamCount(algorithm), 0) << algorithm;
        // Zero is also the real start of algorithm 0, so a caller has to tell the two apart by the
        // parameter count of 0.
        EXPECT_EQ(getInsertFXAlgorithmStart(algorithm), 0) << algorithm;
        EXPECT_EQ(getInsertFXDisplayCode(algorithm, 0), 0) << algorithm;
        EXPECT_EQ(getInsertFXDisplayCode(algorithm, 5), 0) << algorithm;
        char text[16] = "untouched";
        EXPECT_FALSE(formatInsertFXParamValue(algorithm, 0, 64.0f, text, sizeof text));
        EXPECT_STREQ(text, "untouched");
    }
    // A negative index is not wrapped like one past the end but answers 0, down to the lowest
    // integer, where a negation would overflow.
    EXPECT_EQ(getInsertFXDisplayCode(0, -1), 0);
    EXPECT_EQ(getInsertFXDisplayCode(0, INT_MIN), 0);
}

TEST(InsertFXQueries, RowsBelongToTheHighestAlgorithmStartingAtOrBeforeThem) {
    // Pairs of row and expected algorithm, placed around the boundaries: 11 is the last row of
    // algorithm 0 and 12 the first of algorithm 1. Rows below 0 or from 801 on give -1.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 0},    {11, 0},   {12, 1},   {32, 1},   {33, 2},  {157, 8},  {158, 9},      {162, 9},
        {163, 10}, {768, 38}, {769, 39}, {800, 39}, {-1, -1}, {801, -1}, {INT_MIN, -1},
    };
    for (const auto& [row, algorithm] : cases)
        EXPECT_EQ(insertFXAlgorithmOfRow(row), algorithm) << row;
    for (std::int32_t a = 0; a < kNumInsertFXAlgorithms; ++a)
        for (std::int32_t p = 0; p < getInsertFXParamCount(a); ++p)
            ASSERT_EQ(insertFXAlgorithmOfRow(getInsertFXAlgorithmStart(a) + p), a);
}

// ---- Parameter order -------------------------------------------------------------------------

TEST(InsertFXParamOrder, MapsBetweenParameterAndSlot) {
    // With inverse false, p is a parameter and the result its slot; with inverse true, p is a slot
    // and the result its parameter. A slot within the list's range that no parameter uses gives
    // -1.
    struct Case {
        std::int32_t algorithm, p;
        bool inverse;
        std::int32_t expected;
    };
    // Algorithm 8 has 17 parameters spread over slots 0 to 17: parameter 16 sits in slot 17 and
    // slot 2 is spare, so its inverse is -1. In algorithm 35, parameters 0 and 10 share slot 5,
    // and the inverse answers with the lower one, 0.
    const Case cases[] = {
        {0, 1, false, 2},
        {0, 2, true, 1},
        {0, 11, false, 1},
        {0, 1, true, 11},
        {1, 1, false, 1},
        {1, 2, true, 2},  // no list
        {8, 17, true, 16},
        {8, 2, true, -1},
        {8, 0, false, 6},
        {8, 6, true, 0},
        {35, 5, true, 0},
        {35, 4, true, -1},
        {35, 10, false, 5},
        {35, 0, false, 5},
        {35, 30, true, 30},
        {39, 12, false, 31},
        {39, 31, true, 12},
        // Outside the list's ranges the number comes back unchanged.
        {0, 12, false, 12},
        {0, 12, true, 12},
        {8, 18, true, 18},
        {8, 17, false, 17},
        {0, -1, false, -1},
        {0, -1, true, -1},
        {0, INT_MAX, true, INT_MAX},
        {-1, 3, false, 3},
        {40, 3, true, 3},
        {INT_MIN, 7, false, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mapInsertFXParamOrder(c.algorithm, c.p, c.inverse), c.expected)
            << c.algorithm << " " << c.p << " " << c.inverse;
}

// Where a list names every slot once, the inverse undoes the forward mapping.
TEST(InsertFXParamOrder, InverseUndoesForwardForListsWithoutRepeats) {
    std::int32_t withLists = 0;
    for (std::int32_t a = 0; a < kNumInsertFXAlgorithms; ++a) {
        const auto order = insertFXAlgorithms()[static_cast<std::size_t>(a)].order;
        if (order.empty()) continue;
        ++withLists;
        // A set drops repeats, so a smaller set means that two parameters share a slot and the
        // inverse can give back just one of them: in algorithm 35 parameter 10 goes to slot 5 and
        // comes back as 0. Such lists are skipped here but are already counted.
        if (std::set<std::int32_t>(order.begin(), order.end()).size() != order.size()) continue;
        for (std::int32_t p = 0; p < getInsertFXParamCount(a); ++p)
            EXPECT_EQ(mapInsertFXParamOrder(a, mapInsertFXParamOrder(a, p, false), true), p)
                << a << " " << p;
    }
    EXPECT_EQ(withLists, 21);
}

// ---- Value texts -----------------------------------------------------------------------------

TEST(InsertFXDisplayCodes, TextOfEveryCode) {
    // x is the plain value, not the normalised one. For codes 0 and 7 the unit follows the number
    // after a space; with an empty unit code 0 still leaves that space, as in "50 ".
    struct Case {
        std::int32_t code;
        float x;
        const char* unit;
        const char* text;
    };
    // Several codes follow a simple rule in these cases. Code 1 is OFF at 0, then (x - 100) / 2 dB
    // up to 100, so 99 is -0.5, and x - 100 dB above it, so 148 is +48.0. Codes 17 and 39 have SYS
    // labels from 0 to 10 and then count from x - 11, so 641 becomes 630 ms. Code 8 reaches 26 %
    // at 90, 26 steps from the centre, and jumps to 28 % at 91.
    const Case cases[] = {
        {0, 36, "ms", "36 ms"},
        {0, 50, "", "50 "},
        {7, 100, "%", "100 %"},
        {1, 0, "", "OFF"},
        {1, 1, "", "-49.5 dB"},
        {1, 99, "", "-0.5 dB"},
        {1, 100, "", "0.0 dB"},
        {1, 101, "", "+1.0 dB"},
        {1, 148, "", "+48.0 dB"},
        {2, 0, "", "10 Hz"},
        {2, 53, "", "1.00 kHz"},
        {2, 121, "", "20.0 kHz"},
        {3, 0, "", "0.0 sec"},
        {3, 7, "", "0.7 sec"},
        {3, 100, "", "10.0 sec"},
        {4, 0, "", "-99 %"},
        {4, 64, "", "0 %"},
        {4, 127, "", "+99 %"},
        {5, 0, "", "100 Hz"},
        {5, 8, "", "900 Hz"},
        {5, 9, "", "1.0 kHz"},
        {5, 43, "", "4.4 kHz"},
        {5, 44, "", "4.6 kHz"},
        {6, 127, "", "21.2 kHz"},
        {8, 64, "", "CENTER"},
        {8, 0, "", "FULL LEFT"},
        {8, 127, "", "FULL RIGHT"},
        {8, 54, "", "10 % LEFT"},
        {8, 30, "", "42 % LEFT"},
        {8, 90, "", "26 % RIGHT"},
        {8, 91, "", "28 % RIGHT"},
        {8, 126, "", "98 % RIGHT"},
        {8, 1, "", "99 % LEFT"},
        {9, 0, "", "-96.0 dB"},
        {9, 96, "", "0.0 dB"},
        {10, 0, "", "50 us"},
        {10, 58, "", "10.0 s"},
        {11, 0, "", "OFF"},
        {11, 1, "", "-49.5 dB"},
        {11, 124, "", "12.0 dB"},
        {12, 0, "", "0.0 Hz"},
        {12, 100, "", "10.0 Hz"},
        {12, 105, "", "20.0 Hz"},
        {13, 5, "", "M"},
        {13, 0, "", "5"},
        {13, 10, "", "-5"},
        {14, 0, "", "0 DEG"},
        {14, 1, "", "-180 DEG"},
        {15, 0, "", "FULL DRY"},
        {15, 1, "", "0.5% WET"},
        {15, 4, "", "2.0% WET"},
        {15, 5, "", "2.8% WET"},
        {15, 126, "", "99.6% WET"},
        {15, 127, "", "FULL WET"},
        {16, 90, "", "0 deg"},
        {16, 0, "", "-180 deg"},
        {16, 180, "", "180 deg"},
        {17, 0, "", "SYS 1/1"},
        {17, 10, "", "SYS 1/32"},
        {17, 11, "", "0.0 Hz"},
        {17, 111, "", "10.0 Hz"},
        {17, 116, "", "20.0 Hz"},
        {18, 7, "", "4-STEP"},
        {19, 5, "", "RANDOM"},
        {20, 2, "", "L->R"},
        {21, 4, "", "BUZZ"},
        {22, 0, "", "OFF"},
        {22, 1, "", "-99 dB"},
        {22, 100, "", "0 dB"},
        {23, 0, "", "ON"},
        {23, 1, "", "OFF"},
        {24, 1, "", "MULTI"},
        {25, 0, "", "-24 semitones"},
        {25, 36, "", "12 semitones"},
        {26, 0, "", "-100 cents"},
        {26, 200, "", "100 cents"},
        {27, 0, "", "'A'"},
        {27, 29, "", "'Z'"},
        {28, 1, "", "FAST"},
        {29, 1, "", "MONO"},
        {30, 0, "", "FULL <LO"},
        {30, 64, "", "LO-HI"},
        {30, 127, "", "FULL >HI"},
        {31, 0, "", "100 ms"},
        {31, 30, "", "10.0 s"},
        {32, 50, "", "10.0 Hz"},
        {33, 1, "", "TOGGLE"},
        {34, 0, "", "1.0:1"},
        {34, 33, "", "40:1"},
        {34, 34, "", "INF:1,"},
        {35, 10, "", "1.0"},
        {35, 400, "", "40.0"},
        {36, 154, "", "1.5 Hz"},
        {37, 250, "", "25.0 ms"},
        {37, 3000, "", "300.0 ms"},
        {38, 70, "", "7.0 Hz"},
        {39, 0, "", "SYS 1/1"},
        {39, 10, "", "SYS 1/32"},
        {39, 11, "", "0 ms"},
        {39, 641, "", "630 ms"},
        // The plain value is truncated toward zero for the integer forms.
        {16, 90.9f, "", "0 deg"},
    };
    std::set<std::int32_t> covered;
    for (const Case& c : cases) {
        // In the last case 90.9 becomes 90, and 2 * 90 - 180 gives 0 deg; rounding to 91 would
        // give 2 deg.
        const auto text = insertFXDisplayCodeText(c.code, c.x, c.unit);
        ASSERT_TRUE(text.has_value()) << c.code << " " << c.x;
        EXPECT_EQ(*text, c.text) << c.code << " " << c.x;
        covered.insert(c.code);
    }
    // Codes are collected in a set, so repeated cases count once and a new code without a case
    // fails here.
    EXPECT_EQ(covered.size(), static_cast<std::size_t>(kNumInsertFXDisplayCodes));
}

// Values outside a label list and codes outside 0-39 give no text rather than a read past the
// list.
TEST(InsertFXDisplayCodes, NoTextOutsideALabelList) {
    // These values lie just outside their lists: code 2 has labels from 0 to 121, so 122 and -1
    // have none. The exception is -1e9, an index far below the list that still fits in a 32-bit
    // integer.
    const std::pair<std::int32_t, float> cases[] = {
        {2, 122},  {2, -1},  {4, 128}, {10, 59}, {14, 2},  {18, 8},  {27, 30},
        {30, 128}, {31, 31}, {34, 35}, {17, -1}, {39, -1}, {23, -1}, {34, -1e9f},
    };
    for (const auto& [code, x] : cases)
        EXPECT_FALSE(insertFXDisplayCodeText(code, x, "").has_value()) << code << " " << x;
    EXPECT_FALSE(insertFXDisplayCodeText(-1, 0, "").has_value());
    EXPECT_FALSE(insertFXDisplayCodeText(40, 0, "").has_value());
}

TEST(InsertFXFormat, FormatsByTheParameterDisplayCode) {
    struct Case {
        std::int32_t algorithm, index;
        float x;
        const char* text;
    };
    // Parameters 5 and 10 of algorithm 1 both use code 0, but just the second has a unit in its
    // row, so 50 ends in a bare space and 36 in "ms".
    const Case cases[] = {
        {0, 0, 100, "0.0 dB"},        // EQ Input, code 1
        {0, 4, 10, "1.0"},            // Mid 1 Q, code 35
        {1, 9, 40, "40 %"},           // Detune Depth, code 7 with its unit
        {1, 10, 36, "36 ms"},         // PreDelay, code 0 with its unit
        {1, 5, 50, "50 "},            // Diffusion 1, code 0 without a unit
        {1, 20, 54, "10 % LEFT"},     // Output Bal, code 8
        {9, 4, 1, "-180 DEG"},        // Chorus Phase, two-state code 14
        {27, 6, 0, "ON"},             // Distortion, code 23
        {35, 30, 127, "FULL RIGHT"},  // last Guitar Amp parameter
        {39, 31, 64, "CENTER"},       // last row of the table
    };
    for (const Case& c : cases) {
        char text[64] = "";
        ASSERT_TRUE(formatInsertFXParamValue(c.algorithm, c.index, c.x, text, sizeof text))
            << c.algorithm << "/" << c.index;
        EXPECT_STREQ(text, c.text) << c.algorithm << "/" << c.index;
    }
}

TEST(InsertFXFormat, LeavesTheBufferAloneWithoutAText) {
    // Three reasons to refuse are covered: an index outside the algorithm's parameters, a value
    // without a label and an algorithm outside the table. An index equal to the count is already
    // too high: algorithm 9 has 5 parameters, 0 to 4.
    const struct {
        std::int32_t algorithm, index;
        float x;
    } cases[] = {
        {0, 12, 0},                                        // Parametric EQ has 12 parameters
        {0, -1, 0}, {9, 5, 0},  {39, 32, 0}, {0, 1, 122},  // Lo Shelf Freq has 122 labels
        {40, 0, 0}, {-1, 0, 0},
    };
    for (const auto& c : cases) {
        char text[16] = "untouched";
        EXPECT_FALSE(formatInsertFXParamValue(c.algorithm, c.index, c.x, text, sizeof text));
        EXPECT_STREQ(text, "untouched");
    }
}

TEST(InsertFXFormat, CutsTheTextToTheBuffer) {
    // Four bytes leave room for three characters and the terminating zero. The call still returns
    // true, so the result does not tell a caller that the text was cut.
    char text[4] = "xyz";
    ASSERT_TRUE(formatInsertFXParamValue(1, 20, 64, text, sizeof text));  // "CENTER"
    EXPECT_STREQ(text, "CEN");
}

TEST(InsertFXFormat, NumbersIgnoreTheHostLocale) {
    // A German numeric locale writes a decimal comma, so locale-dependent formatting would give
    // "2,8% WET". setlocale returns null for a locale that is not installed and leaves the current
    // one in place, so skipping the test needs no clean-up.
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!german) german = std::setlocale(LC_NUMERIC, "de_DE");
    if (!german) GTEST_SKIP() << "no German locale installed";
    const auto wet = insertFXDisplayCodeText(15, 5, "");
    const auto gain = insertFXDisplayCodeText(1, 101, "");
    // The locale belongs to the whole process, so it is set back before the checks, and later
    // tests do not inherit the comma.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(wet, "2.8% WET");
    EXPECT_EQ(gain, "+1.0 dB");
}

}  // namespace
}  // namespace tobrace
