// A walk over a key that cannot be read answers FALSE at once and visits nothing.

#include "common/registry/CRegValue.h"
#include "common/registry/CRegistry.h"

#include "RegistryTestSupport.h"

#include <string>
#include <vector>

using namespace common;

namespace registry_walk_failure {

// Counts the callbacks of both kinds in one number. The hundredth visit answers FALSE, so a walk
// that wrongly kept going would be told to stop instead of hanging the test run.
class Counting : public CRegistry {
public:
    explicit Counting(HKEY root)
        : CRegistry(root)
    {
    }
    int visits { 0 };

protected:
    BOOL OnValue(LPCWSTR, LPCWSTR, const CRegValue&, WORD) override { return ++visits < 100; }
    BOOL OnSubKey(LPCWSTR, WORD) override { return ++visits < 100; }
};

class RegistryWalkFailure : public RegistryTest { };

TEST_F(RegistryWalkFailure, AKeyThatCannotBeQueriedEndsTheWalkAtOnce)
{
    CRegistry writer(HKEY_CURRENT_USER);
    // Gives the key a value, so that zero visits cannot be explained by an empty key.
    ASSERT_TRUE(writer.WriteDword(kBase, u"one", 1));
    HKEY closed = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kBase, 0, KEY_READ, &closed), ERROR_SUCCESS);
    // The variable keeps its old number after the close, which yields a root that is not null but
    // no longer valid.
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    for (HKEY root : { HKEY(nullptr), closed }) {
        for (DWORD flags : { DWORD(CRegistry::WalkValues), DWORD(CRegistry::WalkSubKeys),
                 DWORD(CRegistry::WalkValues | CRegistry::WalkSubKeys) }) {
            SCOPED_TRACE(testing::Message() << "root " << root << ", flags " << flags);
            Counting walker(root);
            EXPECT_FALSE(walker.Walk(nullptr, flags));
            EXPECT_EQ(walker.visits, 0);
        }
    }
}

} // namespace registry_walk_failure
