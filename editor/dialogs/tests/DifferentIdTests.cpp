/*
 * Runs the different-account dialog three times, by login, close box and cancel button, and checks
 * the result of each and that the click sender fired for the login alone.
 */
#include "BatchDialogFixture.h"

#include "rename/CDlgDifferentID.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace batchtest;

namespace {

class DifferentIdDialog : public BatchDialogTest {
protected:
    void TearDown() override
    {
        // The sender is process-wide and the test's lambda refers to a local vector, so it must
        // not stay installed after the test.
        CDlgDifferentID::SetClickSender(nullptr);
        BatchDialogTest::TearDown();
    }
};

} // namespace

TEST_F(DifferentIdDialog, DifferentAccountSignsInOrCancels)
{
    std::vector<std::pair<std::u16string, int>> sent;
    CDlgDifferentID::SetClickSender([&](const std::u16string& code, int kind) { sent.emplace_back(code, kind); });
    {
        CDlgDifferentID dialog;
        // DoModal blocks until the dialog ends, so what is to be done inside it is queued
        // beforehand.
        steps.push_back([&](HWND hwnd) {
            Shot(hwnd, "DifferentId");
            // Centred on its owner.
            RECT mine {}, theirs {};
            GetWindowRect(hwnd, &mine);
            GetWindowRect(owner, &theirs);
            // Left plus right is twice the centre, so a difference of 2 allows the centres to be
            // one pixel apart; this avoids halving odd sums.
            EXPECT_LE(std::abs((mine.left + mine.right) - (theirs.left + theirs.right)), 2);
            EXPECT_LE(std::abs((mine.top + mine.bottom) - (theirs.top + theirs.bottom)), 2);
            EXPECT_GT(Count(hwnd, Dark), 300) << "four lines of text";
            Click(GetDlgItem(hwnd, CDlgDifferentID::kLogin));
        });
        // The button's own id is 1003, but its handler ends the dialog with IDOK, which is 1.
        EXPECT_EQ(dialog.DoModal(owner), 1);
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, u"wtp.login");
    EXPECT_EQ(sent[0].second, 24);
    {
        CDlgDifferentID dialog;
        steps.push_back([&](HWND hwnd) { SendMessageW(hwnd, WM_CLOSE, 0, 0); });
        EXPECT_EQ(dialog.DoModal(owner), 2) << "the close box is Cancel";
    }
    {
        CDlgDifferentID dialog;
        steps.push_back([&](HWND hwnd) { Click(GetDlgItem(hwnd, IDCANCEL)); });
        EXPECT_EQ(dialog.DoModal(owner), 2);
    }
    // The vector outlives all three dialogs, so a count still at 1 shows that neither way of
    // cancelling called the sender.
    EXPECT_EQ(sent.size(), 1u) << "only signing in is counted";
}
