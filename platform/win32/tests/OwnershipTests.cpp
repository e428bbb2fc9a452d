/*
 * Checks who releases a resource, and when, for the owning wrappers UniqueHandle and ComPtr.
 * CloseCounted logs each closed handle in g_closed, so tests can compare both the number and the
 * order of closes, and Counter exposes a bare reference count. The log is shared by the fixture's
 * tests, so SetUp empties it before each one.
 */
#include "win32/ComPtr.h"
#include "win32/UniqueHandle.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <vector>

namespace {

// Every handle closed, in order.
std::vector<int> g_closed;
void CloseCounted(int handle)
{
    g_closed.push_back(handle);
}
using Counted = UniqueHandle<int, CloseCounted, -1>;

class UniqueHandleTest : public ::testing::Test {
protected:
    void SetUp() override { g_closed.clear(); }
};

TEST_F(UniqueHandleTest, ClosesOnceWhenTheOwnerGoes)
{
    {
        Counted a(0); // 0 is a valid descriptor value; only -1 owns nothing
        EXPECT_TRUE(a);
        EXPECT_EQ(a.Get(), 0);
        Counted none;
        EXPECT_FALSE(none);
    }
    EXPECT_EQ(g_closed, std::vector<int>({ 0 }));
}

TEST_F(UniqueHandleTest, MovesHandOverWithoutClosing)
{
    Counted a(3);
    Counted b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.Get(), 3);
    Counted c(4);
    c = std::move(b); // c's old handle closes, 3 moves over
    EXPECT_EQ(g_closed, std::vector<int>({ 4 }));
    EXPECT_EQ(c.Get(), 3);
    // Moving an owner onto itself must neither close the handle nor lose it.
    c = std::move(c);
    EXPECT_EQ(c.Get(), 3);
    EXPECT_EQ(g_closed, std::vector<int>({ 4 }));
}

TEST_F(UniqueHandleTest, ResetDetachAndPut)
{
    Counted a(5);
    a.Reset(6);
    EXPECT_EQ(g_closed, std::vector<int>({ 5 }));
    a.Reset(6); // the handle it holds: nothing closes
    EXPECT_EQ(g_closed, std::vector<int>({ 5 }));
    a.Reset(7);
    EXPECT_EQ(g_closed, std::vector<int>({ 5, 6 }));
    EXPECT_EQ(a.Detach(), 7);
    EXPECT_FALSE(a);
    // Put exposes the inner slot for calls that return a handle through a pointer; whatever is
    // written there is owned from then on.
    int* slot = a.Put();
    *slot = 8;
    EXPECT_EQ(a.Get(), 8);
    *a.Put() = 9; // Put closes what was held
    EXPECT_EQ(g_closed, std::vector<int>({ 5, 6, 8 }));
}

TEST(UniqueHandle, ClosesARealDescriptor)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    {
        UniqueHandle<int, close, -1> read(fds[0]);
    }
    // A second close fails only while the number is unused, so nothing may open a descriptor
    // between the owner's end and this line.
    EXPECT_EQ(close(fds[0]), -1) << "closed by its owner";
    close(fds[1]);
}

// Starts at 1, as an object does when it is handed to its first holder. Release never deletes, so
// the count on the stack can still be read at 0.
struct Counter {
    int refs { 1 };
    unsigned long AddRef() { return ++refs; }
    unsigned long Release() { return --refs; }
};

TEST(ComPtr, CountsEveryHolder)
{
    Counter object;
    {
        auto first = ComPtr<Counter>::Adopt(&object); // takes the first reference over
        EXPECT_EQ(object.refs, 1);
        ComPtr<Counter> second = first;
        EXPECT_EQ(object.refs, 2);
        ComPtr<Counter> third = std::move(second);
        EXPECT_FALSE(second);
        EXPECT_EQ(object.refs, 2);
        third = third; // self-assignment keeps the count
        EXPECT_EQ(object.refs, 2);
        third.Release();
        EXPECT_EQ(object.refs, 1);
        EXPECT_FALSE(third);
    }
    EXPECT_EQ(object.refs, 0);
}

TEST(ComPtr, PutAndDetachHandReferencesOver)
{
    Counter a, b;
    // Constructing from a pointer adds a reference, 1 to 2, where Adopt takes over the existing
    // one.
    ComPtr<Counter> holder(&a);
    EXPECT_EQ(a.refs, 2);
    Counter** slot = holder.Put(); // releases a
    EXPECT_EQ(a.refs, 1);
    *slot = &b; // a call hands out b with its reference
    EXPECT_EQ(holder.Get(), &b);
    EXPECT_EQ(b.refs, 1);
    EXPECT_EQ(holder.Detach(), &b);
    EXPECT_EQ(b.refs, 1);
    EXPECT_FALSE(holder);
}

} // namespace
