/*
 * Exercises the bank store: the JSON text of bank lists, the lists that instances of one id share,
 * and the locking between editors, saves and bank transfers. The file tests turn lists into text
 * and back without a store. The fixture tests give a Banks object a temporary data folder and a
 * resource table with a single dump. There addInstance reads the bank file or seeds a list from
 * the dump, edits are made under tryLock, and removeInstance writes the file when the last
 * instance of an id leaves. The plugs are locals, so each test takes them out of the store before
 * they go out of scope.
 */
#include "device/Banks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/GlobalPreferences.h"
#include "device/BankTestPlug.h"
#include "device/SysexCodec.h"
#include "keyboard/ParluneBanks.h"
#include "platform/KnownFolders.h"
#include "platform/Resources.h"
#include "rack/RackBanks.h"
#include "support/TestEnvironment.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::BankTestPlug;
using testsupport::readFileBytes;
namespace fs = std::filesystem;

// Unlike the rack product it has no performances, and its factory list has two banks instead of
// one, so it covers those branches.
const BankProduct& kKeyboardProduct = parlune::kBankProduct;

// A dump message of `kind` at X/Y whose body starts with a 16-character name.
Bytes dumpMessage(int kind, int x, int y, const char* name) {
    // writeDumpName gets no length, so the body has to be large enough for the name beforehand.
    // The bytes after the name keep the filler value 0x11.
    Bytes body(40, 0x11);
    writeDumpName(body.data(), name);
    Bytes message;
    appendDumpMessage(message, SysexHeader{0, 0},
                      SysexAddress{static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(x),
                                   static_cast<std::uint8_t>(y)},
                      body.data(), body.size());
    return message;
}

// Makes (name, "syx") the module's only resource for the scope.
class ScopedDump {
public:
    // The entry points at the caller's bytes without copying them, so `bytes` must outlive this
    // object and stay unchanged while it is installed. The table in force before is remembered
    // first, then replaced.
    ScopedDump(const char* name, const Bytes& bytes)
        : entry_{name, "syx", bytes.data(), bytes.size()}, previous_(platform::moduleResources()) {
        platform::setModuleResources(&table_);
    }
    // Puts back the table found at construction, so scopes can nest as long as they end in reverse
    // order, which locals and members do by themselves.
    ~ScopedDump() { platform::setModuleResources(previous_); }

private:
    platform::ResourceEntry entry_;
    // Points into this same object, and the installed pointer leads to this table, so the object
    // has to stay where it was built.
    platform::ResourceTable table_{&entry_, 1};
    const platform::ResourceTable* previous_;
};

// A store over a private data folder: the product's "Path" points into a temporary home.
class BanksTest : public ::testing::Test {
protected:
    // Members are set up in the order of their declaration, not of this list: factoryDump_ is
    // complete before factory_ takes a pointer to its bytes.
    explicit BanksTest(const BankProduct& product = tobrace::kBankProduct)
        : product_(product), factory_(product.factoryResource, factoryDump_) {
        const std::string root = home_.home() + "/Qorvane/" + product.product;
        devices_ = root + "/Data/Devices/";
        fs::create_directories(devices_);
        // "Path" is written before the store is made, so the store finds the temporary folder.
        // Without it the store would fall back to the installed folder, as DataFolderAndFileNames
        // shows.
        GlobalPreferences::writeRegistryStringAt(product.keyPath, "Path", root.c_str());
        store_ = std::make_unique<Banks>(product);
    }

    std::string bankFile(int id) const { return store_->bankFilePath(id); }

    // Declared first and therefore destroyed last, after the store that works in its folder.
    testsupport::IsolatedHome home_;
    const BankProduct& product_;
    // Unless a test says otherwise, the factory dump holds one sound.
    const Bytes factoryDump_ = dumpMessage(1, 0, 1, "Factory");
    // Has to stay below factoryDump_: it is built from those bytes and must be gone before they
    // are.
    const ScopedDump factory_;
    std::string devices_;
    std::unique_ptr<Banks> store_;
};

// ---- The bank file ----

BankList sampleBanks() {
    BankList banks;
    banks.emplace_back(1, "RAM001");
    banks.emplace_back(97, "Card \xC3\xA9");
    // Both banks are in the list before a reference into it is taken; another emplace_back could
    // move the banks and leave the reference dangling.
    BankSound& s = banks[0].sounds[5];
    s.name = "Warm Pad";
    s.layers = 4;
    s.category = 12;
    s.hasFX = true;
    s.data = dumpMessage(1, 5, 1, "Warm Pad");
    // Slot 127 here and performance 31 below are the last ones of a bank, so a loop that ends one
    // slot early loses them. The quotes in the name need escaping in JSON.
    BankSound& kit = banks[1].sounds[127];
    kit.name = "Kit \"A\"";
    kit.isDrumKit = true;
    kit.data = dumpMessage(3, 127, 97, "Kit");
    BankPerformance& p = banks[1].performances[31];
    p.name = "Split";
    p.data = dumpMessage(2, 127, 24, "Split");
    return banks;
}

// Fills every field of a small bank and compares it with a newly built one instead of with a list
// of expected values. The sizes 4 and 2 must survive too: clearing empties the slots but does not
// remove them.
TEST(BankRecord, ClearEntriesEmptiesEverySlotInPlace) {
    Bank bank(96, "CRD096", 4, 2);
    for (BankSound& sound : bank.sounds) {
        sound.name = "Sound";
        sound.layers = 3;
        sound.category = 7;
        sound.hasFX = sound.isDrumKit = true;
        sound.data = {0xF0, 0x01, 0xF7};
    }
    for (BankPerformance& performance : bank.performances) {
        performance.name = "Perf";
        performance.data = {0xF0, 0x02, 0xF7};
    }
    bank.clearEntries();
    const Bank empty(96, "CRD096", 4, 2);
    EXPECT_EQ(bank, empty) << "every slot empty, places, number and name kept";
}

TEST(BankFile, RoundTripKeepsEverySlotAndField) {
    const BankList banks = sampleBanks();
    const std::string text = bankFileText(banks, tobrace::kBankProduct);
    ASSERT_FALSE(text.empty());
    // The closing NUL is part of the string and counts in size(), so the read below is handed it
    // along with the JSON.
    EXPECT_EQ(text.back(), '\0');
    EXPECT_NE(text.find('\n'), std::string::npos);  // formatted
    // Members in file order.
    EXPECT_LT(text.find("\"num\""), text.find("\"sounds\""));
    // find returns the first hit, so these checks compare positions inside the first bank and its
    // first sound.
    EXPECT_LT(text.find("\"sounds\""), text.find("\"performances\""));
    EXPECT_LT(text.find("\"layers\""), text.find("\"hasFX\""));
    EXPECT_LT(text.find("\"isDrumKit\""), text.find("\"data\""));

    BankList read;
    ASSERT_TRUE(readBankFile(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                             tobrace::kBankProduct, read));
    EXPECT_EQ(read, banks);
}

TEST(BankFile, ProductWithoutPerformancesNeitherWritesNorReadsThem) {
    BankList banks;
    // The bank is made with 0 performances; with any, it could not equal what this product reads
    // back.
    banks.emplace_back(2, "RAM002", 128, 0);
    banks[0].sounds[3].name = "Bell";
    const std::string text = bankFileText(banks, kKeyboardProduct);
    EXPECT_EQ(text.find("performances"), std::string::npos);
    BankList read;
    ASSERT_TRUE(readBankFile(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                             kKeyboardProduct, read));
    EXPECT_EQ(read, banks);

    // A rack file read by the keyboard keeps its sounds and drops the performances.
    const std::string rack = bankFileText(sampleBanks(), tobrace::kBankProduct);
    // `read` still holds the one-bank list from above. The size of 2 below therefore also shows
    // that a successful read replaces the list rather than adding to it.
    ASSERT_TRUE(readBankFile(reinterpret_cast<const std::uint8_t*>(rack.data()), rack.size(),
                             kKeyboardProduct, read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(read[1].performances.empty());
    EXPECT_EQ(read[1].sounds[127].name, "Kit \"A\"");
}

// Passes the text without a closing NUL, so these cases also show that the reader does not depend
// on the one bankFileText appends.
bool readText(const std::string& text, BankList& banks,
              const BankProduct& product = tobrace::kBankProduct) {
    return readBankFile(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), product,
                        banks);
}

TEST(BankFile, ReadsLenientlyWhatTheFormatAllows) {
    BankList banks;
    // Member names in any case; missing members read as empty; flags are true unless false;
    // fewer slots than a bank has are taken as they are.
    ASSERT_TRUE(readText(R"({"BANKS":[{"Num":96,"NAME":"C","Sounds":[{"Prog":7,"hasfx":1},
        {"prog":8,"hasFX":false,"isDrumKit":false}]}]})",
                         banks));
    ASSERT_EQ(banks.size(), 1u);
    EXPECT_EQ(banks[0].number, 96);
    EXPECT_EQ(banks[0].name, "C");
    ASSERT_EQ(banks[0].sounds.size(), 2u);
    EXPECT_EQ(banks[0].sounds[0].prog, 7);
    EXPECT_TRUE(banks[0].sounds[0].hasFX);
    // The first sound has no isDrumKit member at all, and an absent flag counts as true. The
    // second sound's hasFX is false because the file says so.
    EXPECT_TRUE(banks[0].sounds[0].isDrumKit);
    EXPECT_FALSE(banks[0].sounds[1].hasFX);
    EXPECT_TRUE(banks[0].performances.empty());

    // The stored type byte is always 2; messages too short to have one are kept as they are.
    ASSERT_TRUE(readText(R"({"banks":[{"num":1,"sounds":[{"data":[240,15,9,0,0,65,1,5,1,247]},
        {"data":[240,15,9,0,0]}],"performances":[{"data":[240,15,9,0,0,67,2]}]}]})",
                         banks));
    // Index 5 is the type byte: 65 in the file becomes 2 in memory, and the bytes around it stay.
    // The next message has five bytes, so it has no index 5 to set.
    EXPECT_EQ(banks[0].sounds[0].data, (Bytes{0xF0, 0x0F, 0x09, 0, 0, 0x02, 1, 5, 1, 0xF7}));
    EXPECT_EQ(banks[0].sounds[1].data, (Bytes{0xF0, 0x0F, 0x09, 0, 0}));
    EXPECT_EQ(banks[0].performances[0].data[5], 0x02);
}

std::string repeated(const std::string& item, int count) {
    // Commas go between the items but not before the first: "{}" three times gives {},{},{}.
    std::string out;
    for (int i = 0; i < count; ++i) out += (i ? "," : "") + item;
    return out;
}

TEST(BankFile, RefusesMalformedFilesWhole) {
    // Limits are tried just past their edge, such as 129 banks, sound program 128, performance
    // program 32 and data byte 256, so a check that is off by one lets a case through.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not JSON", "banks"},
        {"truncated", R"({"banks":[{"num":1,"sounds":[{"prog":1)"},
        {"no banks", R"({"bank":[]})"},
        {"banks not an array", R"({"banks":{}})"},
        {"root not an object", R"([{"banks":[]}])"},
        {"bank not an object", R"({"banks":[1]})"},
        {"more banks than bank numbers", "{\"banks\":[" + repeated("{}", 129) + "]}"},
        {"bank number above 127", R"({"banks":[{"num":128}]})"},
        {"negative bank number", R"({"banks":[{"num":-1}]})"},
        {"bank number not a number", R"({"banks":[{"num":"1"}]})"},
        {"sounds not an array", R"({"banks":[{"sounds":{}}]})"},
        {"sound not an object", R"({"banks":[{"sounds":[7]}]})"},
        {"129 sounds", "{\"banks\":[{\"sounds\":[" + repeated("{}", 129) + "]}]}"},
        {"33 performances", "{\"banks\":[{\"performances\":[" + repeated("{}", 33) + "]}]}"},
        {"sound program 128", R"({"banks":[{"sounds":[{"prog":128}]}]})"},
        {"sound program -1", R"({"banks":[{"sounds":[{"prog":-1}]}]})"},
        {"performance program 32", R"({"banks":[{"performances":[{"prog":32}]}]})"},
        {"slot bank 300", R"({"banks":[{"sounds":[{"bank":300}]}]})"},
        {"data byte 256", R"({"banks":[{"sounds":[{"data":[240,256]}]}]})"},
        {"data byte -1", R"({"banks":[{"performances":[{"data":[-1]}]}]})"},
        {"data not numbers", R"({"banks":[{"sounds":[{"data":["F0"]}]}]})"},
        {"data not an array", R"({"banks":[{"sounds":[{"data":"F0F7"}]}]})"},
        {"layers beyond an int", R"({"banks":[{"sounds":[{"layers":1e12}]}]})"},
        {"name not a text", R"({"banks":[{"sounds":[{"name":5}]}]})"},
    };
    for (const auto& c : cases) {
        // The list starts with a bank of its own. A reader that cleared or partly filled its
        // output before it met the error would lose "kept".
        BankList banks{Bank(9, "kept")};
        EXPECT_FALSE(readText(c.text, banks)) << c.what;
        ASSERT_EQ(banks.size(), 1u) << c.what;
        EXPECT_EQ(banks[0].name, "kept") << c.what;
    }
    // Exactly a bank's worth of slots is fine.
    BankList banks;
    // The upper edges of the same limits: 128 sounds with program 127 and 32 performances with
    // program 31. Program numbers that repeat within a bank are no reason to refuse it.
    EXPECT_TRUE(readText("{\"banks\":[{\"sounds\":[" + repeated("{\"prog\":127}", 128) +
                             "],\"performances\":[" + repeated("{\"prog\":31}", 32) + "]}]}",
                         banks));
}

// ---- The store ----

TEST_F(BanksTest, DataFolderAndFileNames) {
    EXPECT_EQ(store_->dataFolder(), platform::toNativePath(devices_));
    // The id is padded with zeros to three digits, so 0 gives 000 and 127 gives 127.
    EXPECT_EQ(bankFile(0), platform::toNativePath(devices_ + "000.TobraceBanks"));
    EXPECT_EQ(bankFile(127), platform::toNativePath(devices_ + "127.TobraceBanks"));

    // A "Path" that already ends in a separator gets none added; one written with "/" by an
    // earlier version is read in the system's spelling; without one the installed folder is
    // used: Linux's under /opt, Windows' under C:\Program Files.
    const bool windows = platform::pathSeparator() == '\\';
    // Each check below builds a new Banks after "Path" has changed, so the result does not depend
    // on when store_ looked the value up.
    GlobalPreferences::writeRegistryStringAt(product_.keyPath, "Path", "/data/x/");
    EXPECT_EQ(Banks(product_).dataFolder(),
              windows ? "\\data\\x\\Data\\Devices\\" : "/data/x/Data/Devices/");
    GlobalPreferences::writeRegistryStringAt(product_.keyPath, "Path", "C:\\Users\\Jo\\Tobrace");
    EXPECT_EQ(Banks(product_).dataFolder(), windows ? "C:\\Users\\Jo\\Tobrace\\Data\\Devices\\"
                                                    : "C:/Users/Jo/Tobrace/Data/Devices/");
    GlobalPreferences::writeRegistryStringAt(product_.keyPath, "Path", "");
    EXPECT_EQ(Banks(product_).dataFolder(),
              windows ? "C:\\Program Files\\Qorvane\\Tobrace\\Data\\Devices\\"
                      : "/opt/Qorvane/Tobrace/Data/Devices/");
    // The fixture writes "Path" for the rack product only, so the keyboard's store uses its own
    // installed folder. Id 5 is padded to 005.
    EXPECT_EQ(Banks(kKeyboardProduct).bankFilePath(5),
              windows ? "C:\\Program Files\\Qorvane\\Parlune\\Data\\Devices\\005.ParluneBanks"
                      : "/opt/Qorvane/Parlune/Data/Devices/005.ParluneBanks");
}

TEST_F(BanksTest, FirstRegistrationSeedsTheFactoryBankFromTheDump) {
    // Three messages end to end in one resource: the first and last sound and the last
    // performance, so the receiver has to step from one message to the next.
    Bytes dump = dumpMessage(1, 0, 1, "First");
    const Bytes second = dumpMessage(1, 127, 1, "Last");
    const Bytes performance = dumpMessage(2, 31, 0, "Perf");
    dump.insert(dump.end(), second.begin(), second.end());
    dump.insert(dump.end(), performance.begin(), performance.end());
    // Hides the fixture's one-sound dump until the test ends. It comes after the inserts because
    // they may move the bytes of `dump`, which the entry points at.
    const ScopedDump resource("RAM001", dump);

    BankTestPlug plug;
    store_->addInstance(&plug, 0);
    const BankListPtr list = store_->getList(0);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 1u);
    const Bank& bank = list->front();
    EXPECT_EQ(bank.number, 1);
    EXPECT_EQ(bank.name, "RAM001");
    ASSERT_EQ(bank.sounds.size(), 128u);
    ASSERT_EQ(bank.performances.size(), 32u);
    // Slots the dump does not name still carry their bank number and their own program.
    EXPECT_EQ(bank.sounds[64], BankSound(1, 64));
    EXPECT_EQ(bank.performances[7], BankPerformance(1, 7));

    // The whole dump went to the registering plug's receiver, with the list's bank as target.
    EXPECT_EQ(plug.seedCalls, 1);
    EXPECT_EQ(plug.seededBytes, dump);
    EXPECT_EQ(plug.seedTarget, &bank);
    EXPECT_EQ(bank.sounds[0].name, "First");
    EXPECT_EQ(bank.sounds[127].name, "Last");
    EXPECT_EQ(bank.performances[31].name, "Perf");

    // Leaving writes the list; the next first registration reads it instead of the dump.
    store_->removeInstance(&plug);
    EXPECT_EQ(store_->getList(0), nullptr);
    ASSERT_TRUE(fs::exists(bankFile(0)));
    BankTestPlug again;
    store_->addInstance(&again, 0);
    EXPECT_EQ(again.seedCalls, 0);
    ASSERT_NE(store_->getList(0), nullptr);
    // The store dropped its list when the first plug left, but `list` kept it alive. What was read
    // from the file is thus compared with what was written.
    EXPECT_EQ(*store_->getList(0), *list);
    store_->removeInstance(&again);
}

TEST_F(BanksTest, MissingFactoryDumpGivesTheEmptyFactoryBank) {
    const platform::ResourceTable* previous = platform::moduleResources();
    // The dump has to be missing only while addInstance runs; the fixture's table is back in place
    // right after.
    platform::setModuleResources(nullptr);
    BankTestPlug plug;
    store_->addInstance(&plug, 0);
    platform::setModuleResources(previous);
    const BankListPtr list = store_->getList(0);
    ASSERT_NE(list, nullptr);
    // A missing dump still gives a usable list with empty slots, unlike an unreadable bank file,
    // which gives no list at all.
    EXPECT_EQ(*list, BankList{Bank(1, "RAM001")});
    EXPECT_EQ(plug.seedCalls, 0);
    store_->removeInstance(&plug);
}

TEST_F(BanksTest, TwoInstancesOfOneIdShareOneListAndTheLastOneWritesIt) {
    BankTestPlug first;
    BankTestPlug second;
    store_->addInstance(&first, 0);
    store_->addInstance(&second, 0);
    const BankListPtr list = store_->getList(0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(first.seedCalls + second.seedCalls, 1);  // built once

    // An edit through one instance's view is the other's too.
    ASSERT_TRUE(store_->tryLock());
    (*list)[0].sounds[9].name = "Shared";
    store_->unlock();
    EXPECT_EQ((*store_->getList(0))[0].sounds[9].name, "Shared");

    store_->removeInstance(&first);
    // `second` still uses id 0, so nothing is written yet, and the check below finds the very same
    // list object rather than a rebuilt one.
    EXPECT_FALSE(fs::exists(bankFile(0)));
    EXPECT_EQ(store_->getList(0), list);
    store_->removeInstance(&second);
    ASSERT_TRUE(fs::exists(bankFile(0)));
    BankList saved;
    const Bytes bytes = readFileBytes(bankFile(0));
    ASSERT_TRUE(readBankFile(bytes.data(), bytes.size(), product_, saved));
    EXPECT_EQ(saved[0].sounds[9].name, "Shared");
}

TEST_F(BanksTest, MovingToAnotherIdWritesTheOldOneOnlyWhenNobodyElseUsesIt) {
    BankTestPlug a;
    BankTestPlug b;
    store_->addInstance(&a, 0);
    store_->addInstance(&b, 0);
    // `a` leaves id 0 while `b` stays on it, so list 0 lives on unsaved and id 5 gets a list of
    // its own.
    ASSERT_TRUE(store_->registerPlug(5, &a));
    EXPECT_FALSE(fs::exists(bankFile(0)));
    EXPECT_NE(store_->getList(0), nullptr);
    EXPECT_NE(store_->getList(5), nullptr);
    EXPECT_NE(store_->getList(0), store_->getList(5));

    // `b` was the last one on id 0, so this move does what removing it would do: the file is
    // written and the list dropped.
    ASSERT_TRUE(store_->registerPlug(5, &b));
    EXPECT_TRUE(fs::exists(bankFile(0)));
    EXPECT_EQ(store_->getList(0), nullptr);

    // Moving to the id it already has changes nothing; ids are 7-bit (133 is 5).
    ASSERT_TRUE(store_->registerPlug(133, &b));
    EXPECT_FALSE(fs::exists(bankFile(5)));
    store_->removeInstance(&a);
    store_->removeInstance(&b);
    EXPECT_TRUE(fs::exists(bankFile(5)));
}

TEST_F(BanksTest, TheLastInstanceOfId127WritesItsFile) {
    // 127 is the highest 7-bit id, the one that a loop or range check ending one too early would
    // leave out.
    BankTestPlug plug;
    store_->addInstance(&plug, 127);
    ASSERT_NE(store_->getList(127), nullptr);
    store_->removeInstance(&plug);
    EXPECT_TRUE(fs::exists(bankFile(127)));
    EXPECT_EQ(store_->getList(127), nullptr);
}

TEST_F(BanksTest, RegistrationIsRefusedAtOnceWhileAnotherRuns) {
    BankTestPlug other;
    store_->addInstance(&other, 9);
    bool refused = false;
    BankTestPlug plug;
    // onSeed runs on this same thread, in the middle of addInstance for `plug`. The inner call
    // must return false at once, because the registration it would wait for cannot finish before
    // it returns. It asks for the id `other` already has, which succeeds at other times, so only
    // the running registration can cause the refusal.
    plug.onSeed = [&](Bank&) { refused = !store_->registerPlug(9, &other); };
    store_->addInstance(&plug, 1);
    EXPECT_TRUE(refused);
    ASSERT_TRUE(store_->registerPlug(3, &other));  // free again afterwards
    store_->removeInstance(&plug);
    store_->removeInstance(&other);
}

TEST_F(BanksTest, CorruptOrTruncatedFileLeavesTheStoreUsableAndTheFileUntouched) {
    // The text ends with a NUL, so the case that cuts three characters takes two off the JSON as
    // well. Cutting only the NUL would leave a complete file.
    const std::string good = bankFileText(sampleBanks(), product_);
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"cut after ten bytes", good.substr(0, 10)},
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"cut before the end", good.substr(0, good.size() - 3)},
        {"not JSON", "\x01\x02garbage"},
        {"program out of range", R"({"banks":[{"num":1,"sounds":[{"prog":200}]}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The bad file is there before the plug registers, because the file is looked at when the
        // first instance of an id arrives.
        testsupport::writeFile(bankFile(3), c.content);
        BankTestPlug plug;
        BankTestPlug neighbour;
        store_->addInstance(&plug, 3);
        // A bad file for id 3 must not affect id 4. The neighbour's list is built in the first
        // round and saved as it leaves, so later rounds find a file for it.
        store_->addInstance(&neighbour, 4);
        EXPECT_EQ(store_->getList(3), nullptr);
        EXPECT_EQ(plug.seedCalls, 0);  // no factory list over a bad file
        EXPECT_NE(store_->getList(4), nullptr);
        // The plug stays registered on id 3 without a list, so calls for that id still succeed.
        EXPECT_TRUE(store_->broadcastBankRefresh(&plug, 3));
        store_->removeInstance(&plug);
        store_->removeInstance(&neighbour);
        // The last instance of id 3 has left with no list, and leaving must not write over the
        // file, which may still hold a user's banks.
        EXPECT_EQ(testsupport::readFile(bankFile(3)), c.content);
    }

    // Once the file is gone, a later registration builds the list again.
    fs::remove(bankFile(3));
    BankTestPlug plug;
    store_->addInstance(&plug, 3);
    EXPECT_NE(store_->getList(3), nullptr);
    store_->removeInstance(&plug);
}

TEST_F(BanksTest, AFileThatCannotBeReadIsNeitherUsedNorReplaced) {
    // A directory under the bank file's name exists but cannot be read as a file, even by a user
    // whom file permissions do not stop.
    fs::create_directories(bankFile(2));  // there, but not a file
    BankTestPlug plug;
    store_->addInstance(&plug, 2);
    EXPECT_EQ(store_->getList(2), nullptr);
    EXPECT_EQ(plug.seedCalls, 0);
    store_->removeInstance(&plug);
    EXPECT_TRUE(fs::is_directory(bankFile(2)));
}

TEST_F(BanksTest, SaveReplacesTheFileWhole) {
    BankTestPlug plug;
    store_->addInstance(&plug, 6);
    // Far longer than the new text: writing over it in place without shortening the file would
    // leave x's behind the JSON.
    testsupport::writeFile(bankFile(6), std::string(100000, 'x'));  // a longer old file
    ASSERT_TRUE(store_->saveBankFile(6));
    EXPECT_EQ(testsupport::readFile(bankFile(6)), bankFileText(*store_->getList(6), product_));
    EXPECT_FALSE(store_->saveBankFile(7));  // no list
    // Leaving saves the list once more, so the folder check below would find leftovers of either
    // save.
    store_->removeInstance(&plug);
    // Nothing but bank files is left in the folder.
    for (const auto& entry : fs::directory_iterator(devices_))
        EXPECT_EQ(entry.path().extension(), ".TobraceBanks") << entry.path();
}

TEST_F(BanksTest, SaveReadsTheSlotsOnlyWhileNobodyElseChangesThem) {
    BankTestPlug plug;
    store_->addInstance(&plug, 8);
    const BankListPtr list = store_->getList(8);

    // Another thread (the receiver) holds the slots: the save waits until it is done.
    ASSERT_TRUE(store_->tryLock());
    // The order of the two threads does not matter: this one took the lock before the saver
    // started and keeps it across the edit, so the save can read the slots only after unlock().
    // The join ensures that the file is complete before it is read.
    std::thread saver([&] { EXPECT_TRUE(store_->saveBankFile(8)); });
    (*list)[0].sounds[1].name = "Stored";
    store_->unlock();
    saver.join();
    BankList saved;
    Bytes bytes = readFileBytes(bankFile(8));
    ASSERT_TRUE(readBankFile(bytes.data(), bytes.size(), product_, saved));
    EXPECT_EQ(saved[0].sounds[1].name, "Stored");

    // An editor that saves from inside its own edit is not kept waiting by itself.
    ASSERT_TRUE(store_->tryLock());
    (*list)[0].sounds[2].name = "Edited";
    // The lock belongs to this very thread, so a save that waited for it would never return. It
    // must also leave the lock held when it is done, which the next check confirms.
    EXPECT_TRUE(store_->saveBankFile(8));
    EXPECT_FALSE(store_->tryLock());  // still the editor's
    store_->unlock();
    bytes = readFileBytes(bankFile(8));
    ASSERT_TRUE(readBankFile(bytes.data(), bytes.size(), product_, saved));
    EXPECT_EQ(saved[0].sounds[2].name, "Edited");
    store_->removeInstance(&plug);
}

TEST_F(BanksTest, BroadcastsReachTheOtherInstancesOfTheIdOnly) {
    BankTestPlug a, b, c, d;
    store_->addInstance(&a, 2);
    store_->addInstance(&b, 2);
    store_->addInstance(&c, 3);
    store_->addInstance(&d, 2);
    store_->removeInstance(&d);

    // Of the instances added on id 2, `a` is the sender and is skipped, and `d` has left, so only
    // `b` hears it. `c` sits on id 3.
    EXPECT_TRUE(store_->broadcastParameter(&a, 2, 1.0f));
    EXPECT_EQ(b.dumpInProgressCalls, 1);
    EXPECT_EQ(b.lastDumpInProgress, 1.0f);
    EXPECT_EQ(a.dumpInProgressCalls, 0);
    EXPECT_EQ(c.dumpInProgressCalls, 0);
    EXPECT_EQ(d.dumpInProgressCalls, 0);

    EXPECT_TRUE(store_->broadcastBankRefresh(&b, 2));
    EXPECT_EQ(a.refreshRequests, 1);
    EXPECT_EQ(b.refreshRequests + c.refreshRequests + d.refreshRequests, 0);

    // No id is no instance's id.
    EXPECT_TRUE(store_->broadcastBankRefresh(nullptr, -1));
    // The counters are not reset in between: the 1 is still the request `a` got from the call
    // before.
    EXPECT_EQ(a.refreshRequests + b.refreshRequests + c.refreshRequests + d.refreshRequests, 1);
    for (BankTestPlug* p : {&a, &b, &c}) store_->removeInstance(p);
}

// A plug whose broadcast call takes instances out of the registry: itself (the host deletes the
// instance from inside the call) or another one.
class RemovingPlug : public BankTestPlug {
public:
    // A null victim means the plug takes itself out; otherwise it removes the given one.
    RemovingPlug(Banks& store, BankPlug* victim) : store_(store), victim_(victim) {}
    void requestEditorBankRefresh() override {
        BankTestPlug::requestEditorBankRefresh();
        // Calls back into the store while the broadcast is still going through its instances. The
        // request is counted first, so the tests can see that the call arrived even though the
        // plug is gone afterwards.
        store_.removeInstance(victim_ ? victim_ : this);
    }

private:
    Banks& store_;
    BankPlug* victim_;
};

TEST_F(BanksTest, InstancesMayLeaveFromInsideABroadcast) {
    BankTestPlug caller, later;
    RemovingPlug self(*store_, nullptr);
    RemovingPlug other(*store_, &later);
    // The order of these adds matters: `other` has to come before `later`, so that it can remove
    // `later` before its turn.
    store_->addInstance(&caller, 1);
    store_->addInstance(&self, 1);
    store_->addInstance(&other, 1);
    store_->addInstance(&later, 1);

    // `other` runs before `later` and takes it out: `later` is not called any more.
    ASSERT_TRUE(store_->broadcastBankRefresh(&caller, 1));
    EXPECT_EQ(self.refreshRequests, 1);
    EXPECT_EQ(other.refreshRequests, 1);
    EXPECT_EQ(later.refreshRequests, 0);

    // `self` left in the first round and stays at 1. `other` is called again and removes `later` a
    // second time, which must do nothing for an instance already out.
    ASSERT_TRUE(store_->broadcastBankRefresh(&caller, 1));
    EXPECT_EQ(self.refreshRequests, 1);
    EXPECT_EQ(other.refreshRequests, 2);
    store_->removeInstance(&other);
    // `caller` is still on id 1, so no file is due until it leaves too.
    EXPECT_FALSE(fs::exists(bankFile(1)));
    store_->removeInstance(&caller);
    EXPECT_TRUE(fs::exists(bankFile(1)));
}

TEST_F(BanksTest, EditorsAndBankTransfersExcludeEachOther) {
    BankTestPlug plug;
    store_->addInstance(&plug, 0);
    store_->addInstance(&plug, 0);  // a second add keeps one entry

    BankListPtr held;
    BankTransferHold hold;
    // Without a list there is nothing to transfer, and trying again would not help, hence NoList
    // rather than Retry. Both out parameters stay empty.
    EXPECT_EQ(store_->beginBankTransfer(1, held, hold), BankTransferStart::NoList);
    EXPECT_EQ(store_->beginBankTransfer(-1, held, hold), BankTransferStart::NoList);
    EXPECT_EQ(held, nullptr);
    EXPECT_FALSE(hold.held());

    // A transfer on any id keeps editors out.
    ASSERT_EQ(store_->beginBankTransfer(0, held, hold), BankTransferStart::Started);
    EXPECT_TRUE(hold.held());
    EXPECT_EQ(held, store_->getList(0));
    BankListPtr again;
    BankTransferHold second;
    EXPECT_EQ(store_->beginBankTransfer(0, again, second), BankTransferStart::Retry);  // one per id
    EXPECT_FALSE(second.held());
    EXPECT_FALSE(store_->tryLock());
    EXPECT_EQ(store_->runningBankTransfers(), 1);
    BankTransferHold moved = std::move(hold);  // the hold moves; the claim goes with it
    // The claim has moved on to `moved`, so releasing the old object must leave the count at 1.
    hold.release();
    EXPECT_EQ(store_->runningBankTransfers(), 1);
    moved.release();
    moved.release();  // a second release gives nothing back twice
    EXPECT_EQ(store_->runningBankTransfers(), 0);

    // An editor keeps transfers out, and other editors.
    ASSERT_TRUE(store_->tryLock());
    EXPECT_FALSE(store_->tryLock());
    // An editor's lock gives Retry, not NoList: the list is there and the transfer can begin once
    // the editor is done.
    EXPECT_EQ(store_->beginBankTransfer(0, again, second), BankTransferStart::Retry);
    store_->unlock();

    // So does a critical section that another thread holds, without waiting for it.
    std::promise<void> entered;
    // The two promises fix the timing: `entered` tells this thread that the section is held, and
    // `done` keeps it held until the checks are over. A call that waited for the section would
    // hang the test, because `done` is set only after it returns.
    std::promise<void> done;
    std::thread holder([&] {
        store_->enter();
        entered.set_value();
        done.get_future().wait();
        store_->leave();
    });
    entered.get_future().wait();
    EXPECT_EQ(store_->beginBankTransfer(0, again, second), BankTransferStart::Retry);
    BankListPtr copy;
    EXPECT_FALSE(store_->tryGetList(0, copy));
    done.set_value();
    holder.join();
    // The attempts that got Retry must not leave a claim behind, or editors would stay locked out.
    EXPECT_EQ(store_->runningBankTransfers(), 0);
    {
        BankTransferHold scoped;
        ASSERT_EQ(store_->beginBankTransfer(0, again, scoped), BankTransferStart::Started);
    }  // a hold that goes away gives back what it held
    EXPECT_EQ(store_->runningBankTransfers(), 0);
    EXPECT_TRUE(store_->tryLock());
    store_->unlock();
    store_->removeInstance(&plug);
}

// A hold that gave its claim back cannot give back the claim of a later transfer on the same id,
// however it is released again.
TEST_F(BanksTest, AnEndedTransferCannotGiveBackALaterTransfersClaim) {
    BankTestPlug plug;
    store_->addInstance(&plug, 0);
    BankListPtr list;
    BankTransferHold first;
    ASSERT_EQ(store_->beginBankTransfer(0, list, first), BankTransferStart::Started);
    // From here `stale` owns the claim and `first` is empty.
    BankTransferHold stale = std::move(first);
    stale.release();
    BankTransferHold later;
    ASSERT_EQ(store_->beginBankTransfer(0, list, later), BankTransferStart::Started);
    // Neither hold owns anything now, but both were once tied to id 0. A release that went by the
    // id alone would end the transfer of `later` and drop the count to 0.
    stale.release();
    first.release();
    stale = BankTransferHold();  // assigning over a released hold gives nothing back either
    EXPECT_EQ(store_->runningBankTransfers(), 1);
    BankTransferHold other;
    EXPECT_EQ(store_->beginBankTransfer(0, list, other), BankTransferStart::Retry);
    EXPECT_FALSE(store_->tryLock());
    // Beginning again with a hold that holds a transfer gives that one back first.
    later = BankTransferHold();
    ASSERT_EQ(store_->beginBankTransfer(0, list, later), BankTransferStart::Started);
    // `other` got Retry for this id above, but `later` succeeds because the claim in the way is
    // its own. The count stays at 1 instead of rising to 2.
    ASSERT_EQ(store_->beginBankTransfer(0, list, later), BankTransferStart::Started);
    EXPECT_EQ(store_->runningBankTransfers(), 1);
    later.release();
    EXPECT_EQ(store_->runningBankTransfers(), 0);
    EXPECT_TRUE(store_->tryLock());
    store_->unlock();
    store_->removeInstance(&plug);
}

class KeyboardBanksTest : public BanksTest {
protected:
    // Runs the same set-up for the other product, which supplies the folder name, the "Path" key
    // and the resource name.
    KeyboardBanksTest() : BanksTest(kKeyboardProduct) {}
};

TEST_F(KeyboardBanksTest, FactoryListHasTheFlashBankSeededAndAnEmptyRamBank) {
    const Bytes dump = dumpMessage(1, 4, 1, "Piano");
    // Takes the place of the fixture's dump, so "Piano" in slot 4 can only have come from here.
    const ScopedDump resource("FLS001", dump);
    BankTestPlug plug;
    store_->addInstance(&plug, 0);
    const BankListPtr list = store_->getList(0);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].name, "FLS001");
    EXPECT_EQ((*list)[0].sounds[4].name, "Piano");
    // Only the first bank is seeded; the second equals a new bank with 128 empty sounds and no
    // performances.
    EXPECT_TRUE((*list)[1] == Bank(2, "RAM002", 128, 0));
    EXPECT_TRUE((*list)[0].performances.empty());
    store_->removeInstance(&plug);

    // The file exists by now because the only instance has just left.
    const std::string text = testsupport::readFile(bankFile(0));
    EXPECT_EQ(bankFile(0), platform::toNativePath(devices_ + "000.ParluneBanks"));
    EXPECT_EQ(text.find("performances"), std::string::npos);
}

TEST(BanksInstance, OneStorePerProduct) {
    // Addresses are compared, not contents: asking twice for one product has to give the same
    // object, and another product a different one.
    Banks& rack = Banks::instance(tobrace::kBankProduct);
    EXPECT_EQ(&rack, &Banks::instance(tobrace::kBankProduct));
    EXPECT_NE(&rack, &Banks::instance(kKeyboardProduct));
    EXPECT_STREQ(Banks::instance(kKeyboardProduct).product().product, "Parlune");
}

}  // namespace
