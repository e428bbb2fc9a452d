// Decoding runs outside the imaging lock: loads on two threads are in the decoder at once.

#include "content/bitmap/CZPLeadBitmap.h"
#include "content/bitmap/ZPImageEvents.h"
#include "BitmapFiles.h"

#include "TempEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

using namespace content;

using namespace bitmap_test;
namespace fs = std::filesystem;

namespace {

struct Rendezvous {
    std::u16string other;
    std::future<BOOL> otherDone;
    std::thread otherThread;
    bool otherFinishedMeanwhile { false };
    int calls { 0 };
};

// Runs inside the first load's decode (rows delivered, more to come) and, while that decode
// is suspended here, has a second thread load another file from start to end.
int LoadAnotherMeanwhile(IFileReadCBData* rows)
{
    auto* r = static_cast<Rendezvous*>(rows->GetUserData());
    if (r->calls++ == 0) {
        std::packaged_task<BOOL()> task([path = r->other] { return CZPLeadBitmap().LoadFile(path.c_str(), 1); });
        r->otherDone = task.get_future();
        r->otherThread = std::thread(std::move(task));
        // A safety net only: the second load needs no lock and ends in milliseconds.
        r->otherFinishedMeanwhile = r->otherDone.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    }
    return 1;
}

} // namespace

TEST(ImagingLock, TwoThreadsAreInsideTheDecoderAtOnce)
{
    glimmora::test::ScopedTempEnv env;
    const fs::path first = env.tempDir() / "first.jpg", second = env.tempDir() / "second.png";
    ASSERT_TRUE(Write(first, Marked(64, 480), FILE_JPEG, 24));
    ASSERT_TRUE(Write(second, Marked(300, 200), FILE_PNG, 24, 6));

    Rendezvous r;
    r.other = U16(second);
    CZPLeadBitmap b;
    ASSERT_TRUE(b.LoadFileWithCallback(U16(first).c_str(), LoadAnotherMeanwhile, &r, 1, 1));
    ASSERT_TRUE(r.otherThread.joinable());
    r.otherThread.join();
    EXPECT_TRUE(r.otherFinishedMeanwhile);
    EXPECT_TRUE(r.otherDone.get());
    EXPECT_GT(r.calls, 1); // the first decode went on after the second had finished
    EXPECT_EQ(b.GetHeight(), 480);
}
