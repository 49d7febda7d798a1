/*
 * Drives the module's entry points as a host program would: it asks for class factories, creates
 * objects, checks when the module may be unloaded, and registers its classes. The factory tests
 * share one process-wide tally of live objects and server locks, so a reference or lock that
 * outlives its test would disturb the unload checks. The registration tests work on a registry
 * file in a temporary folder, chosen through an environment variable, and remove both afterwards.
 */
#include "ClassFactory.h"
#include "Identities.h"
#include "Quendal.h"
#include "Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace growth;
namespace fs = std::filesystem;

// One object is asked for both of its identities, and then for things it must refuse: a foreign
// interface, creation inside an outer object, and an unknown class.
TEST(ClassFactory, QuendalAnswersBothIdentities)
{
    Ref<IClassFactory> factory;
    ASSERT_EQ(DllGetClassObject(ids::ClassQuendal, InterfaceClassFactory, factory.out()), ResultOk);
    Ref<IQuendal> current, earlier;
    ASSERT_EQ(factory->CreateInstance(nullptr, ids::InterfaceQuendal, current.out()), ResultOk);
    // Lower case is the same identity.
    std::string lower = ids::InterfaceQuendalEarlier;
    // The cast to unsigned char is needed because std::tolower is undefined for negative character
    // values.
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_EQ(current->QueryInterface(lower.c_str(), earlier.out()), ResultOk);
    // Equal pointers show that both identities lead to the same object, not to a wrapper or a
    // copy.
    EXPECT_EQ(current.get(), earlier.get());

    Ref<IQuendal> none;
    EXPECT_EQ(current->QueryInterface(ids::InterfaceOltjen, none.out()), ResultNoInterface);
    EXPECT_FALSE(none);
    // A non-null first argument is an outer object asking for aggregation, and that is refused
    // even though the interface asked for is a valid one.
    EXPECT_EQ(factory->CreateInstance(current.get(), ids::InterfaceQuendal, none.out()), ResultNoAggregation);

    Ref<IClassFactory> unknown;
    EXPECT_EQ(DllGetClassObject("{00000000-1111-2222-3333-444444444444}", InterfaceClassFactory, unknown.out()),
              ResultClassNotAvailable);
    EXPECT_FALSE(unknown);
}

TEST(ClassFactory, CanUnloadOnlyWhenNothingIsAliveOrLocked)
{
    // This holds only while nothing in the process still keeps a reference or a lock.
    EXPECT_EQ(DllCanUnloadNow(), ResultOk);
    {
        Ref<IClassFactory> factory;
        ASSERT_EQ(DllGetClassObject(ids::ClassQuendal, InterfaceClassFactory, factory.out()), ResultOk);
        EXPECT_EQ(DllCanUnloadNow(), ResultFalse);
        Ref<IQuendal> q;
        ASSERT_EQ(factory->CreateInstance(nullptr, ids::InterfaceQuendalEarlier, q.out()), ResultOk);
        // The lock belongs to the module, not to this factory object: it outlasts the reset below
        // and is released through a different factory.
        factory->LockServer(true);
        factory.reset();
        EXPECT_EQ(DllCanUnloadNow(), ResultFalse);
        q.reset();
        EXPECT_EQ(DllCanUnloadNow(), ResultFalse);   // still locked
        Ref<IClassFactory> again;
        ASSERT_EQ(DllGetClassObject(ids::ClassQuendal, InterfaceClassFactory, again.out()), ResultOk);
        // The lock is gone here, but this factory still counts as alive, so the final check has to
        // wait until the block has closed.
        again->LockServer(false);
    }
    EXPECT_EQ(DllCanUnloadNow(), ResultOk);
}

TEST(ClassFactory, IdentityResources)
{
    const auto quendal = IdentityResource("_IID_QUENDAL");
    // A 4-byte length comes first, then two identities of 16 bytes each: 4 + 32 = 36.
    ASSERT_EQ(quendal.size(), 4u + 32u);
    EXPECT_EQ(quendal[0], 32);
    // The length is little-endian, so 32 sits in byte 0, and the OR is zero only if the three high
    // bytes are all zero.
    EXPECT_EQ(quendal[1] | quendal[2] | quendal[3], 0);
    std::uint8_t earlier[16], current[16];
    ASSERT_TRUE(GuidBytes(ids::InterfaceQuendalEarlier, earlier));
    ASSERT_TRUE(GuidBytes(ids::InterfaceQuendal, current));
    EXPECT_TRUE(std::equal(earlier, earlier + 16, quendal.begin() + 4));   // the earlier identity first
    EXPECT_TRUE(std::equal(current, current + 16, quendal.begin() + 20));
    // First field little-endian: {6C1B7E2A-3F4D-...} starts 2A 7E 1B 6C 4D 3F.
    EXPECT_EQ(earlier[0], 0x2A);
    EXPECT_EQ(earlier[3], 0x6C);
    EXPECT_EQ(earlier[4], 0x4D);
    // A single identity gives 4 + 16 = 20 bytes.
    EXPECT_EQ(IdentityResource("_IID_OLTJEN").size(), 20u);
    EXPECT_EQ(IdentityResource("_IID_WILLIAMS").size(), 20u);
    EXPECT_TRUE(IdentityResource("_IID_OTHER").empty());
}

// Gives each registration test an empty folder of its own; the process id in its name keeps test
// programs running side by side apart.
class Registration : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("growth-registry-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // Only the path is set here. The file does not exist until a test or the registration
        // writes it.
        file_ = dir_ / "registry.ini";
        ::setenv("TARV_GROWTH_REGISTRY", file_.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("TARV_GROWTH_REGISTRY");
        fs::remove_all(dir_);
    }
    fs::path dir_, file_;
};

TEST_F(Registration, RegisterThenUnregisterLeavesOnlyOtherEntries)
{
    {
        std::ofstream other(file_);
        other << "[Software\\Classes\\Other.Thing\\CLSID]\n@={AAAAAAAA-0000-0000-0000-000000000000}\n";
    }
    // Must hold before anything is registered: it proves that the environment variable is
    // honoured, and the assertion stops the test before entries could go to another file.
    ASSERT_EQ(registry::FilePath(), file_.string());
    ASSERT_EQ(DllRegisterServer(), ResultOk);
    auto keys = registry::Read(file_.string());
    const std::string root = "Software\\Classes\\";
    EXPECT_EQ(keys[root + "Auxolan.Quendal\\CLSID"]["@"], ids::ClassQuendal);
    EXPECT_EQ(keys[root + "Auxolan.Oltjen\\CLSID"]["@"], ids::ClassOltjen);
    EXPECT_EQ(keys[root + "Auxolan.Williams\\CLSID"]["@"], ids::ClassWilliams);
    const std::string cls = root + "CLSID\\" + ids::ClassQuendal;
    EXPECT_TRUE(fs::exists(keys[cls + "\\InprocServer32"]["@"]));
    EXPECT_EQ(keys[cls + "\\InprocServer32"]["ThreadingModel"], "Apartment");
    EXPECT_EQ(keys[cls + "\\TypeLib"]["@"], ids::TypeLibrary);
    EXPECT_EQ(keys[root + "Interface\\" + ids::InterfaceQuendalEarlier + "\\TypeLib"]["Version"], "30.1");
    EXPECT_EQ(keys[root + "TypeLib\\" + ids::TypeLibrary + "\\30.1"]["@"], "Cattle growth models");

    // Registering twice changes nothing.
    ASSERT_EQ(DllRegisterServer(), ResultOk);
    EXPECT_EQ(registry::Read(file_.string()), keys);

    ASSERT_EQ(DllUnregisterServer(), ResultOk);
    keys = registry::Read(file_.string());
    // Looks at each remaining key, so a leftover under any branch that names the program is found,
    // not just those checked above.
    for (const auto &[key, values] : keys)
        EXPECT_EQ(key.find("Auxolan"), std::string::npos) << key;
    // Uses count because looking a key up with brackets would create it.
    EXPECT_EQ(keys.count(cls), 0u);
    EXPECT_EQ(keys[root + "Other.Thing\\CLSID"]["@"], "{AAAAAAAA-0000-0000-0000-000000000000}");
    EXPECT_FALSE(fs::exists(file_.string() + ".tmp"));
}

TEST_F(Registration, UnwritableLocationFails)
{
    // A plain file standing where a folder is needed blocks the path whatever rights the user has,
    // which a read-only folder would not do for an administrator.
    std::ofstream(dir_ / "blocker") << "a file, not a folder";
    ::setenv("TARV_GROWTH_REGISTRY", (dir_ / "blocker" / "registry.ini").c_str(), 1);
    EXPECT_EQ(DllRegisterServer(), ResultRegisterClass);
    EXPECT_EQ(DllUnregisterServer(), ResultOk);   // nothing registered there: nothing to remove
}
