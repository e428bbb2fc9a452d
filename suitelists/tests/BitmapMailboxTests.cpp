/*
 * Checks how BitmapMailbox hands bitmaps to windows through posted messages. Post keeps the bitmap
 * under a ticket for each window reached and returns how many that was; the message carries the
 * item index in wParam and the ticket in lParam, and Take redeems the ticket once. The tests read
 * the messages straight from the thread's queue, so no message loop runs.
 */
#include "suitelists/BitmapMailbox.h"

#include "content/bitmap/CZPLeadBitmap.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace content;

using namespace suitelists;

namespace {

using suitelists::BitmapMailbox;

constexpr UINT kReady = 9024;

// The class is registered through a static, because registering the same name again in one process
// would fail. The windows are never made visible.
HWND MakeWindow()
{
    static const ATOM atom = [] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"MailboxTestWindow";
        return RegisterClassExW(&wc);
    }();
    (void)atom;
    return CreateWindowExW(0, u"MailboxTestWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// The tickets the window was posted, for item `index`.
std::vector<LPARAM> TicketsOf(HWND window, WPARAM index)
{
    std::vector<LPARAM> tickets;
    MSG message {};
    while (PeekMessageW(&message, window, kReady, kReady, PM_REMOVE)) {
        EXPECT_EQ(message.wParam, index);
        tickets.push_back(message.lParam);
    }
    return tickets;
}

TEST(BitmapMailbox, EachWindowGetsItsOwnTicketTakenOnce)
{
    BitmapMailbox mailbox(kReady);
    const HWND view = MakeWindow();
    const HWND slideshow = MakeWindow();
    mailbox.SetWindow(0, view);
    // The first and last valid slots are used, so both ends of the range are covered.
    mailbox.SetWindow(BitmapMailbox::kWindowCount - 1, slideshow);
    const BitmapPtr bitmap = std::make_shared<CZPLeadBitmap>();
    EXPECT_EQ(mailbox.Post(7, bitmap), 2);
    EXPECT_EQ(mailbox.Waiting(), 2u);
    const std::vector<LPARAM> viewTickets = TicketsOf(view, 7);
    const std::vector<LPARAM> slideTickets = TicketsOf(slideshow, 7);
    ASSERT_EQ(viewTickets.size(), 1u);
    ASSERT_EQ(slideTickets.size(), 1u);
    EXPECT_NE(viewTickets[0], 0);
    EXPECT_NE(viewTickets[0], slideTickets[0]);
    EXPECT_EQ(mailbox.Take(viewTickets[0]), bitmap);
    EXPECT_FALSE(mailbox.Take(viewTickets[0])) << "taken once";
    EXPECT_EQ(mailbox.Waiting(), 1u);
    // The slideshow's ticket is still waiting here, so the failed Take that follows shows that
    // Clear drops unclaimed bitmaps.
    mailbox.Clear();
    EXPECT_FALSE(mailbox.Take(slideTickets[0]));
    DestroyWindow(view);
    DestroyWindow(slideshow);
}

TEST(BitmapMailbox, AFailedDecodeIsPostedWithoutATicket)
{
    BitmapMailbox mailbox(kReady);
    const HWND view = MakeWindow();
    mailbox.SetWindow(1, view);
    EXPECT_EQ(mailbox.Post(3, nullptr), 1);
    // The window still hears of the failure: one message arrives with ticket 0, which no stored
    // bitmap uses.
    EXPECT_EQ(TicketsOf(view, 3), std::vector<LPARAM> { 0 });
    EXPECT_EQ(mailbox.Waiting(), 0u);
    EXPECT_FALSE(mailbox.Take(0));
    DestroyWindow(view);
}

TEST(BitmapMailbox, NoTicketIsKeptForAWindowGoneOrASlotOutOfRange)
{
    BitmapMailbox mailbox(kReady);
    const HWND gone = MakeWindow();
    const HWND extra = MakeWindow();
    mailbox.SetWindow(0, gone);
    // Valid slots run from 0 to kWindowCount - 1. These two calls lie just past either end and
    // must leave the extra window without messages.
    mailbox.SetWindow(BitmapMailbox::kWindowCount, extra);
    mailbox.SetWindow(-1, extra);
    // The mailbox still holds the handle, so Post has to notice that the window cannot be reached
    // and keep nothing for it.
    DestroyWindow(gone);
    EXPECT_EQ(mailbox.Post(1, std::make_shared<CZPLeadBitmap>()), 0);
    EXPECT_EQ(mailbox.Waiting(), 0u) << "a ticket no window can take would stay forever";
    EXPECT_TRUE(TicketsOf(extra, 1).empty());
    mailbox.SetWindow(0, nullptr);
    EXPECT_EQ(mailbox.Post(1, std::make_shared<CZPLeadBitmap>()), 0);
    DestroyWindow(extra);
}

} // namespace
