// Feeds sound-bank files to the record splitter and the scratch model's conversion. Odd inputs
// patch a valid file of three records (a sound, a drum kit, a sound), even ones are the file as
// they stand. The records cut the file into consecutive pieces as their length fields say; the
// conversion gives at most one dump per record and never more than the 128 programs, each a
// whole message that a bank reader stores in the slot of its record's place.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "DumpFuzzInput.h"
#include "FuzzCheck.h"
#include "device/Banks.h"
#include "device/SysexFileCuts.h"
#include "rack/DummyPlug.h"
#include "rack/RackParamIds.h"
#include "rack/RackSoundBankConvert.h"
#include "tests/support/SoundBankBodies.h"

namespace {

using fuzztest::check;
using namespace tobrace;

const std::vector<std::uint8_t>& validFile() {
    static const std::vector<std::uint8_t> file = [] {
        const testsupport::SoundBankBodies bodies = testsupport::soundBankBodies("FUZZ");
        std::vector<std::uint8_t> bytes;
        for (const SysexBytes* record : {&bodies.pad, &bodies.kit, &bodies.lead}) {
            const SysexBytes& body = *record;
            if (body.empty()) __builtin_trap();
            bytes.insert(bytes.end(), body.begin(), body.end());
        }
        return bytes;
    }();
    return file;
}

void checkRecords(std::span<const std::uint8_t> file,
                  const std::vector<std::span<const std::uint8_t>>& records) {
    std::size_t at = 0;
    for (const auto record : records) {
        check(record.data() == file.data() + at && !record.empty());
        const std::size_t left = file.size() - at;
        std::size_t length = 0;
        for (std::size_t i = 0; i < 4; ++i) length = (length << 8) | (i < left ? file[at + i] : 0u);
        check(record.size() == (length < 4 ? left : std::min(length, left)));
        at += record.size();
    }
    check(at == file.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> file = fuzzDumpBody(data, size, validFile());
    const auto records = soundBankRecords(file);
    checkRecords(file, records);

    const std::vector<SysexBytes> dumps = convertSoundBankRecords(file);
    check(dumps.size() <= std::min<std::size_t>(records.size(), 128));
    for (const SysexBytes& dump : dumps) {
        const std::vector<SysexBytes> whole = completeSysexMessages(dump, 2);
        check(whole.size() == 1 && whole.front() == dump);
    }

    // Each dump is the model's own and lands in a slot of its own, one the file has a record for.
    DummyPlug reader;
    Bank bank(96, "CRD096");
    for (const SysexBytes& dump : dumps) reader.receiveSysex(dump.data(), dump.size(), -1, &bank);
    std::size_t filled = 0;
    for (std::size_t slot = 0; slot < bank.sounds.size(); ++slot) {
        if (bank.sounds[slot].data.empty()) continue;
        ++filled;
        check(slot < records.size());
    }
    check(filled == dumps.size());
    for (const BankPerformance& performance : bank.performances) check(performance.data.empty());
    return 0;
}
