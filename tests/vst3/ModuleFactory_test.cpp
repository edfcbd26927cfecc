// The class id a product announces and the factory its module hands out, built in-process.

#include "vst3/ModuleFactory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kit/vst3/Component.h"
#include "rack/Plug.h"
#include "support/TestEnvironment.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The cast to unsigned char stops sign extension: where char is signed, byte C3 would otherwise
// print as FFFFFFC3. A cell of 4 holds a space, two digits and the terminator.
std::string hex(const char* bytes, std::size_t n = 16) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        char cell[4];
        std::snprintf(cell, sizeof(cell), i == 0 ? "%02X" : " %02X",
                      static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
        out += cell;
    }
    return out;
}

std::string hex(const TuidBytes& id) {
    return hex(id.data());
}

// Narrows for comparison only: a code unit of 0x80 or above becomes '?', so unexpected non-ASCII
// text shows up as a mismatch.
std::string utf8(const char16_t* text) {
    std::string out;
    for (; *text != 0; ++text) out += static_cast<char>(*text < 0x80 ? *text : '?');
    return out;
}

// A product whose plug-ins are rack plug-ins, counting how often the factory made one.
int plugsMade = 0;
PlugBase* countingCreatePlug(audioMasterCallback hostCallback) {
    // Makes creation observable: a test can tell that the factory really went through this
    // function and how often.
    ++plugsMade;
    return new tobrace::Plug(hostCallback);
}
const ProductDescription countingProduct{"QTBX", "Tobrace", &countingCreatePlug};

int factoriesDestroyed = 0;
// A plain function without arguments, so its result has to travel through the file-wide counter.
void countFactoryDestroyed() {
    ++factoriesDestroyed;
}

}  // namespace

// Checks the layout of the 16 bytes: three fixed ones, four from the id and nine from the name,
// filled up with zeros. The COM form reverses the first four bytes and swaps the next two pairs,
// so 56 53 45 51, 54 42, 58 54 becomes 51 45 53 56, 42 54, 54 58; the last eight stay as they are.
TEST(ModuleClassId, ProductsAndNameLengthsInBothByteOrders) {
    struct Case {
        const char* vst2Id;
        const char* name;
        const char* plain;
        const char* com;
    };
    const Case cases[] = {
        {"QTBX", "Tobrace", "56 53 45 51 54 42 58 54 6F 62 72 61 63 65 00 00",
         "51 45 53 56 42 54 54 58 6F 62 72 61 63 65 00 00"},
        {"QPLX", "Parlune", "56 53 45 51 50 4C 58 50 61 72 6C 75 6E 65 00 00",
         "51 45 53 56 4C 50 50 58 61 72 6C 75 6E 65 00 00"},
        // Nine or more characters: exactly the first nine bytes.
        {"ABCD", "Abcdefghi", "56 53 45 41 42 43 44 41 62 63 64 65 66 67 68 69",
         "41 45 53 56 43 42 41 44 62 63 64 65 66 67 68 69"},
        {"ABCD", "Abcdefghijklmnop", "56 53 45 41 42 43 44 41 62 63 64 65 66 67 68 69",
         "41 45 53 56 43 42 41 44 62 63 64 65 66 67 68 69"},
        // No case change; bytes above 0x7F (UTF-8) taken unchanged, without sign extension.
        {"QTBX", "tobrace", "56 53 45 51 54 42 58 74 6F 62 72 61 63 65 00 00",
         "51 45 53 56 42 54 74 58 6F 62 72 61 63 65 00 00"},
        {"Q\xC3\x9CX", "\xC3\x9C\xFF", "56 53 45 51 C3 9C 58 C3 9C FF 00 00 00 00 00 00",
         "51 45 53 56 9C C3 C3 58 9C FF 00 00 00 00 00 00"},
        {"QTBX", "", "56 53 45 51 54 42 58 00 00 00 00 00 00 00 00 00",
         "51 45 53 56 42 54 00 58 00 00 00 00 00 00 00 00"},
    };
    // The id with the two-byte character passes because length is counted in bytes: it has three
    // characters but four bytes. An empty name is valid too and leaves nine zeros.
    for (const Case& c : cases) {
        EXPECT_EQ(hex(makeClassIdFromVst2Id(c.vst2Id, c.name)), c.plain) << c.name;
        EXPECT_EQ(hex(makeComClassIdFromVst2Id(c.vst2Id, c.name)), c.com) << c.name;
    }
}

// An id must have exactly four bytes, so three, five, none and a null pointer all fail. A null
// name fails as well, unlike an empty one.
TEST(ModuleClassId, ConstantsThatMakeNoIdGiveZerosAndNoFactory) {
    const char* const zero = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
    struct Case {
        const char* vst2Id;
        const char* name;
    };
    const Case cases[] = {{"QTB", "Tobrace"},
                          {"QTBXY", "Tobrace"},
                          {"", "Tobrace"},
                          {nullptr, "Tobrace"},
                          {"QTBX", nullptr}};
    for (const Case& c : cases) {
        // A std::string cannot be built from a null pointer, so the null id gets a readable label
        // instead.
        const std::string label = c.vst2Id ? c.vst2Id : "(null id)";
        EXPECT_EQ(hex(makeClassIdFromVst2Id(c.vst2Id, c.name)), zero) << label;
        EXPECT_EQ(hex(makeComClassIdFromVst2Id(c.vst2Id, c.name)), zero) << label;
        // The create function is valid here, so a null factory can only come from the id or the
        // name.
        const ProductDescription product{c.vst2Id, c.name, &countingCreatePlug};
        EXPECT_EQ(buildPluginFactory(product), nullptr) << label;
    }
    // The opposite case: good constants, but nothing to make a plug-in with.
    const ProductDescription noPlug{"QTBX", "Tobrace", nullptr};
    EXPECT_EQ(buildPluginFactory(noPlug), nullptr);
}

TEST(ModuleFactory, DescribesTheMakerAndTheProductClassInEveryForm) {
    CPluginFactory* factory = buildPluginFactory(countingProduct);
    // Fatal, because everything below dereferences the pointer.
    ASSERT_NE(factory, nullptr);

    PFactoryInfo info{};
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Qorvane");
    EXPECT_STREQ(info.url, "");
    EXPECT_STREQ(info.email, "");
    EXPECT_EQ(info.flags, 16);

    ASSERT_EQ(factory->countClasses(), 1);
    // The plain byte order, not the COM one. The three class descriptions must agree on it, since
    // a host may read any of them and pass the id back.
    const std::string cid = "56 53 45 51 54 42 58 54 6F 62 72 61 63 65 00 00";

    PClassInfo one{};
    ASSERT_EQ(factory->getClassInfo(0, &one), kResultOk);
    EXPECT_EQ(hex(one.cid), cid);
    EXPECT_EQ(one.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(one.category, "Audio Module Class");
    EXPECT_STREQ(one.name, "Tobrace");

    PClassInfo2 two{};
    ASSERT_EQ(factory->getClassInfo2(0, &two), kResultOk);
    EXPECT_EQ(hex(two.cid), cid);
    EXPECT_EQ(two.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(two.category, "Audio Module Class");
    EXPECT_STREQ(two.name, "Tobrace");
    EXPECT_EQ(two.classFlags, 0u);
    EXPECT_STREQ(two.subCategories, "Instrument");
    // The class leaves its own vendor field empty; the maker's name is found in the factory's info
    // alone.
    EXPECT_STREQ(two.vendor, "");
    EXPECT_STREQ(two.version, "1.02");
    EXPECT_STREQ(two.sdkVersion, "VST 3.6.9");

    PClassInfoW wide{};
    ASSERT_EQ(factory->getClassInfoUnicode(0, &wide), kResultOk);
    EXPECT_EQ(hex(wide.cid), cid);
    EXPECT_EQ(wide.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(wide.category, "Audio Module Class");
    EXPECT_EQ(utf8(wide.name), "Tobrace");
    EXPECT_EQ(wide.classFlags, 0u);
    EXPECT_STREQ(wide.subCategories, "Instrument");
    EXPECT_EQ(utf8(wide.vendor), "");
    EXPECT_EQ(utf8(wide.version), "1.02");
    EXPECT_EQ(utf8(wide.sdkVersion), "VST 3.6.9");

    // One class only.
    EXPECT_EQ(factory->getClassInfo2(1, &two), kInvalidArgument);
    // The test held the sole reference, so reading the descriptions must not have added one.
    EXPECT_EQ(factory->release(), 0u);
}

TEST(ModuleFactory, MakesAComponentOfItsProductAndTellsWhenItGoes) {
    testsupport::IsolatedHome home;
    // The counters are shared by the tests of this file, so they are reset before use to keep the
    // result independent of test order.
    factoriesDestroyed = 0;
    CPluginFactory* factory = buildPluginFactory(countingProduct, &countFactoryDestroyed);
    ASSERT_NE(factory, nullptr);
    PClassInfo info{};
    // The id is taken from the factory itself, the way a host finds it, and then handed to
    // createInstance.
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);

    plugsMade = 0;
    void* obj = nullptr;
    ASSERT_EQ(factory->createInstance(info.cid, IComponent::iid, &obj), kResultOk);
    ASSERT_NE(obj, nullptr);
    // The class's create function got the product as its context.
    EXPECT_EQ(plugsMade, 1);
    auto* component = static_cast<IComponent*>(obj);
    // One object answers for processor and controller as well. Each query adds a reference that
    // has to be returned, or the component's final release would not reach 0.
    for (const char* iid : {IAudioProcessor::iid, IEditController::iid}) {
        void* other = nullptr;
        EXPECT_EQ(component->queryInterface(iid, &other), kResultOk);
        ASSERT_NE(other, nullptr);
        static_cast<FUnknown*>(other)->release();
    }
    EXPECT_EQ(component->release(), 0u);

    // The factory outlives its instances; its destructor reports once, at the last release.
    factory->addRef();
    factory->release();
    EXPECT_EQ(factoriesDestroyed, 0);
    EXPECT_EQ(factory->release(), 0u);
    EXPECT_EQ(factoriesDestroyed, 1);
}
