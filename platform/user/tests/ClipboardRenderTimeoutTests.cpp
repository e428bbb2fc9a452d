#include "UserFixture.h"
#include "usertest.h"
#include "winmem.h"

#include <chrono>
#include <future>
#include <thread>

using namespace usertest;

namespace {

// The owner of a delayed format sits on a thread that is blocked waiting for the reader.
// The reader must come back empty-handed rather than hang both.
class ClipboardRenderTimeout : public UserTest {
protected:
    void TearDown() override
    {
        Pump(); // a render request that arrived late is answered and refused
        UserTest::TearDown();
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
};

TEST_F(ClipboardRenderTimeout, ABlockedOwnerGivesNoData)
{
    HWND owner = Top();
    int renders = 0;
    rec.handlers[WM_RENDERFORMAT] = [&](HWND, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        ++renders;
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4);
        if (!SetClipboardData(static_cast<UINT>(wp), h))
            GlobalFree(h);
        return 0;
    };
    const UINT format = RegisterClipboardFormatW(u"Glimmora Slow Format");
    struct Case {
        const char* name;
        DWORD idleMs; // how long the owner's thread has not looked at its queue
    };
    for (const Case& c : { Case { "hung", 10000 }, Case { "busy", 0 } }) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenClipboard(owner));
        EmptyClipboard();
        SetClipboardData(format, nullptr);
        ASSERT_TRUE(CloseClipboard());
        Pump();
        user::test::AdvanceClock(c.idleMs);

        auto read = std::async(std::launch::async, [format] {
            if (!OpenClipboard(nullptr))
                return false;
            HANDLE h = GetClipboardData(format);
            CloseClipboard();
            return h != nullptr;
        });
        // This thread does not look at its messages until the reader is done.
        const bool finished = read.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        EXPECT_TRUE(finished) << "the reader hangs on the blocked owner";
        while (read.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            Pump(); // let a hanging reader go
        EXPECT_FALSE(read.get());
        EXPECT_EQ(renders, 0);
        Pump();
        renders = 0;
    }
}

} // namespace
