#include "ClassFactory.h"
#include "Identities.h"
#include "ModelClasses.h"

#include <gtest/gtest.h>

using namespace growth;

TEST(ModelClasses, OltjenAndWilliamsComeFromTheFactory)
{
    {
        Ref<IClassFactory> factory;
        ASSERT_EQ(DllGetClassObject(ids::ClassOltjen, InterfaceClassFactory, factory.out()), ResultOk);
        Ref<IOltjen> oltjen;
        ASSERT_EQ(factory->CreateInstance(nullptr, ids::InterfaceOltjen, oltjen.out()), ResultOk);
        float qg = 0, fat = 0.30f;
        EXPECT_FALSE(oltjen->USDAGrade(qg, fat).empty());
        Ref<IOltjen> other;
        EXPECT_EQ(oltjen->QueryInterface(ids::InterfaceWilliams, other.out()), ResultNoInterface);
    }
    {
        Ref<IClassFactory> factory;
        ASSERT_EQ(DllGetClassObject(ids::ClassWilliams, InterfaceClassFactory, factory.out()), ResultOk);
        Ref<IWilliams> williams;
        ASSERT_EQ(factory->CreateInstance(nullptr, ids::InterfaceWilliams, williams.out()), ResultOk);
        double a = 2, b = 3;
        EXPECT_EQ(williams->Max(a, b), 3);
        EXPECT_EQ(williams->Min(a, b), 2);
    }
    EXPECT_EQ(DllCanUnloadNow(), ResultOk);
}
