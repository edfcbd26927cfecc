/*
 * Sorts the rack's parameters into host units and answers small questions about them for the MIDI
 * and editor code. One prefix rule table feeds both the single unit lookup and the filling of the
 * table's computed columns, so the two agree. Part and layer questions are settled by reducing an
 * id to its column or to its Part 1 or layer 1 counterpart, and controller numbers are looked up
 * in the maps of the header.
 */
#include "rack/RackParams.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace tobrace {

float rackNormalizedDefault(const ParamInfo& row) {
    return tableNormalizedDefault(row);
}

namespace {

// The units of the parameters by identifier prefix: System, the parts 1-16 (2-17), the
// performance edit kit's drum keys (18), the performance effects (19), the sound (20), its
// effects (21) and the layers 1-16 (22-37).
constexpr IdentifierGroupRule kRackUnitRules[] = {
    {"kSys", 1},    {"kFX", 19},  {"kDr", 18},          {"kPart", 1, true},
    {"kSound", 20}, {"kSFX", 21}, {"kLayer", 21, true},
};

}  // namespace

std::int32_t rackUnitForIdentifier(const char* identifier) {
    return groupForIdentifier(identifier, kRackUnitRules);
}

void fillRackParamComputedColumns(ParamInfo* table) {
    // The span's length is fixed, so the pointer must lead to at least kNumParams rows.
    fillComputedColumns(std::span(table, static_cast<std::size_t>(kNumParams)), rackParamIdentifier,
                        kRackUnitRules);
}

const std::vector<std::string>& rackUnitNames() {
    // Built once on the first call. The order must match kRackUnitRules: System is entry 0, the
    // parts 1 to 16, the four shared units 17 to 20 and the layers 21 to 36, each one below its
    // unit number.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list{"System"};
        for (std::int32_t part = 1; part <= kNumParts; ++part)
            list.push_back("Part" + std::to_string(part));
        list.insert(list.end(), {"PerfEditKit", "FX", "Sound", "Sound FX"});
        for (std::int32_t layer = 1; layer <= kNumLayers; ++layer)
            list.push_back("Layer" + std::to_string(layer));
        return list;
    }();
    return names;
}

// ---- Classifications -------------------------------------------------------------------------

namespace {

template <std::size_t N>
bool contains(const std::int32_t (&list)[N], std::int32_t value) {
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// Answers the Part 1 parameter of a controller number from one of the part controller maps.
template <std::size_t N>
std::int32_t partParamFor(const std::array<PartControllerPair, N>& map, std::int32_t number) {
    // The result is a Part 1 id, whichever part the message is for; the caller has to move it to
    // that part.
    for (const PartControllerPair& pair : map)
        if (pair.number == number) return pair.param;
    return -1;
}

}  // namespace

bool isPartCCParam(std::int32_t id) {
    // Zero-based columns within a part's 50 parameters, not ids as in linksRelatively: column 3
    // here is id 28 there.
    static constexpr std::int32_t kColumns[] = {3, 4, 22, 26, 27, 28, 29, 45, 47};
    return kPartParams.contains(id) && contains(kColumns, kPartParams.columnOf(id));
}

bool isPartRPNParam(std::int32_t id) {
    const std::int32_t column = kPartParams.columnOf(id);
    return column == 20 || column == 21;
}

bool isPartMidiParam(std::int32_t id) {
    const std::int32_t column = kPartParams.columnOf(id);
    return column == 3 || column == 4 || (column >= 20 && column <= 48);
}

std::int32_t rpnToPartParam(std::int32_t rpn) {
    switch (rpn) {
        case 0:
            // RPN 0 is absent from kPartRPNMap, so it is handled here on its own, and it reaches
            // just the upward range.
            return kPart1PBUpRange;
        case 1:
            return kPart1FineTune;
        case 2:
            return kPart1SemiShift;
        default:
            return -1;
    }
}

std::int32_t ccToPartParam(std::int32_t controller) {
    return partParamFor(kPartCCMap, controller);
}

std::int32_t nrpnToPartParam(std::int32_t nrpn) {
    return partParamFor(kPartNRPNMap, nrpn);
}

bool linksRelatively(std::int32_t id) {
    // The continuous columns, as their part 1 / layer 1 ids.
    static constexpr std::int32_t kPartColumns[] = {28, 29, 47, 48, 49, 51, 52, 53,
                                                    54, 55, 56, 57, 58, 70, 72};
    static constexpr std::int32_t kLayerColumns[] = {
        1292, 1293, 1298, 1300, 1301, 1304, 1308, 1309, 1311, 1314, 1315, 1317, 1321,
        1323, 1325, 1327, 1329, 1330, 1333, 1337, 1338, 1339, 1340, 1341, 1342, 1343,
        1344, 1345, 1346, 1347, 1348, 1349, 1352, 1353, 1354, 1355, 1356, 1357, 1358,
        1359, 1360, 1361, 1362, 1363, 1364, 1367, 1368, 1369, 1370, 1371, 1372, 1373,
        1374, 1375, 1376, 1377, 1378, 1379, 1383, 1384, 1385, 1386, 1388, 1390};
    // Folding comes first so that one list serves all parts: id 78 in part 2 becomes 78 - 50 = 28,
    // which is listed. Layers work alike with a stride of 112, so 1404 becomes 1292.
    if (kPartParams.contains(id)) return contains(kPartColumns, kPartParams.firstGroupIdOf(id));
    if (kLayerParams.contains(id)) return contains(kLayerColumns, kLayerParams.firstGroupIdOf(id));
    return false;
}

}  // namespace tobrace
