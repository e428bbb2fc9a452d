#pragma once

// The editor's dialogs run modally over a test owner on the null backend, with the built asset
// package and the program fonts; message boxes and the folder picker are answered by the test.

#include "MarkupDialogTest.h"

#include "suite/batch/ChangeAllUi.h"
#include "content/bitmap/CZPLeadBitmap.h"

#include "usertest.h"
#include "winuser.h"

#include <deque>
#include <filesystem>
#include <string>

namespace batchtest {

using namespace suite::changeall;

using glimmora::test::BinFolder;

struct AskedBox {
    std::u16string text;
    std::u16string caption;
    UINT type;
};

class BatchDialogTest : public glimmora::test::MarkupDialogTest {
protected:
    void SetUp() override
    {
        glimmora::test::MarkupDialogTest::SetUp();
        if (HasFatalFailure())
            return;
        boxes.clear();
        answers.clear();
        SetChangeAllMessageBoxHook([this](HWND, const std::u16string& text, const std::u16string& caption, UINT type) {
            boxes.push_back({ text, caption, type });
            if (answers.empty())
                return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
            int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    void TearDown() override
    {
        SetChangeAllMessageBoxHook(nullptr);
        SetChangeAllFolderPickerHook(nullptr);
        glimmora::test::MarkupDialogTest::TearDown();
    }

    // The new names' and sizes' blue, RGB(27, 144, 255), with anti-aliasing.
    static bool NewValueBlue(uint32_t c)
    {
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        return b > 200 && r < 120 && g > 90 && g < 200;
    }

    // A real click in the middle of a window.
    static void Click(HWND hwnd)
    {
        ASSERT_NE(hwnd, nullptr);
        ASSERT_TRUE(IsWindowVisible(hwnd));
        ClickWindow(hwnd);
    }
    // Picks a combo entry the way the user's choice would arrive.
    static void Choose(HWND page, int id, int index)
    {
        SendDlgItemMessageW(page, id, CB_SETCURSEL, index, 0);
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
        Pump();
    }
    std::filesystem::path Photo(const std::filesystem::path& path, int width, int height, int format = 10)
    {
        std::filesystem::create_directories(path.parent_path());
        content::CZPLeadBitmap bitmap;
        EXPECT_TRUE(bitmap.CreateBlank(width, height, 24));
        EXPECT_TRUE(bitmap.SaveFile(path.u16string().c_str(), format, 24, format == 10 ? 26 : 0));
        return path;
    }

    std::vector<AskedBox> boxes;
    std::deque<int> answers;
};

} // namespace batchtest
