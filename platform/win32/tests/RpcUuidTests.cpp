/*
 * Checks the UUID generators through their bit fields: the top four bits of Data3 hold the
 * version, 1 for time-based and 4 for random.
 */
#include "rpcuuid.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(RpcUuid, SequentialUuidsShareTheNodeAndDiffer)
{
    UUID first {}, second {};
    const RPC_STATUS a = UuidCreateSequential(&first);
    const RPC_STATUS b = UuidCreateSequential(&second);
    EXPECT_EQ(first.Data3 >> 12, 1);
    EXPECT_EQ(first.Data4[0] & 0xC0, 0x80) << "RFC 4122 variant";
    EXPECT_FALSE(first == second);
    // The node is compared only when both calls report full success.
    if (a == RPC_S_OK && b == RPC_S_OK) {
        EXPECT_TRUE(std::equal(first.Data4 + 2, first.Data4 + 8, second.Data4 + 2)) << "one machine, one node";
    }

    UUID random {};
    EXPECT_EQ(UuidCreate(&random), RPC_S_OK);
    EXPECT_EQ(random.Data3 >> 12, 4);
    EXPECT_EQ(UuidCreateSequential(nullptr), RPC_S_UUID_NO_ADDRESS);
}

} // namespace
