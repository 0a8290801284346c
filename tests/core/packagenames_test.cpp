/*
 * Checks that the name proposed for a new package carries the lowest number from 1 upwards that no
 * existing package uses. The table builds small package lists from names alone and compares the
 * proposal, and a last test repeats this with thousands of packages.
 */
#include "core/packagenames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datapackage.h"

namespace {

struct NameCase {
    std::vector<const char*> existing;
    const char* proposed;
};

class PackageNames : public testing::TestWithParam<NameCase>
{ };

TEST_P(PackageNames, ProposeTheSmallestFreeNumber)
{
    std::vector<DataPackage> packages;
    for (const char* name : GetParam().existing) {
        packages.emplace_back();
        packages.back().name = wxString::FromUTF8(name);
    }
    EXPECT_EQ(ProposePackageName(packages).ToStdString(), GetParam().proposed);
}

// An empty list starts at 1. Neither list order, an empty name nor a duplicate shifts the result,
// and the last case needs numeric order: 1 to 9 and 11 are taken, so 10 is free.
INSTANTIATE_TEST_SUITE_P(
    Table, PackageNames,
    testing::Values(NameCase{{}, "Package-1"}, NameCase{{"Package-1", "Package-3"}, "Package-2"},
                    // What is left after deleting Package-1 of Package-1 and Package-2.
                    NameCase{{"Package-2"}, "Package-1"},
                    // Names compare exactly and case-sensitively.
                    NameCase{{"package-1"}, "Package-1"}, NameCase{{"Package-1 ", " Package-1"}, "Package-1"},
                    NameCase{{"Package-01", "Package-1.0"}, "Package-1"},
                    NameCase{{"Package-3", "Package-1", "Package-2", "", "Package-2"}, "Package-4"},
                    NameCase{{"Package-1", "Package-2", "Package-3", "Package-4", "Package-5", "Package-6", "Package-7",
                              "Package-8", "Package-9", "Package-11"},
                             "Package-10"}));

TEST(PackageNames, ManyPackagesStillFindTheGap)
{
    std::vector<DataPackage> packages(5000);
    // Index 0 gets 5000 + 1 = 5001, index 1 gets 4999 and the last index gets 1, so the names run
    // downwards and the only gap lies near the top.
    for (size_t i = 0; i < packages.size(); ++i)
        packages[i].name = wxString::Format("Package-%zu", packages.size() - i + (i == 0 ? 1 : 0));
    // Package-5000 was replaced by Package-5001 at index 0.
    EXPECT_EQ(ProposePackageName(packages), "Package-5000");
}

} // namespace
