#pragma once

// The editor's dialogs run modally over a test owner on the null backend, with the built asset
// package and fonts, a fake printer list and the message boxes answered by the test.

#include "PhotoFiles.h"
#include "suite/texts/DialogTexts.h"

#include "MarkupDialogTest.h"
#include "usertest.h"
#include "winspool.h"

#include <filesystem>
#include <string>
#include <vector>

namespace editordialogtest {

using glimmora::test::BinFolder;

class FakePrinters : public print::IPrintBackend {
public:
    std::vector<print::PrinterInfo> printers;
    std::u16string defaultName;
    std::vector<print::Submission> jobs;
    std::vector<print::PrinterInfo> ListPrinters() override { return printers; }
    std::u16string DefaultPrinter() override { return defaultName; }
    bool Submit(const print::Submission& job) override
    {
        jobs.push_back(job);
        return true;
    }
    // Small pages keep the tests quick; the arithmetic is the same at any resolution.
    int Resolution(const std::u16string&) override { return 50; }
};

struct Shown {
    std::u16string text;
    std::u16string caption;
    UINT type;
};

class EditorDialogTest : public glimmora::test::MarkupDialogTest {
protected:
    void SetUp() override
    {
        glimmora::test::MarkupDialogTest::SetUp();
        if (HasFatalFailure())
            return;
        print::SetPrintBackend(&printers);
        suite::dialogtexts::SetMessageHook([this](const std::u16string& text, const std::u16string& caption, UINT type) {
            shown.push_back({ text, caption, type });
            return answer;
        });
    }
    void TearDown() override
    {
        suite::dialogtexts::SetMessageHook(nullptr);
        print::SetPrintBackend(nullptr);
        glimmora::test::MarkupDialogTest::TearDown();
    }

    static void ClickItem(HWND dialog, int id) { ClickWindow(GetDlgItem(dialog, id)); }
    static void TypeInto(HWND dialog, int id, const std::u16string& text)
    {
        HWND edit = GetDlgItem(dialog, id);
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        for (char16_t c : text)
            user::test::TypeChar(c);
        Pump();
    }
    static COLORREF Pixel(HWND hwnd, int x, int y)
    {
        uint32_t p = user::test::SurfacePixel(hwnd, x, y);
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    std::u16string Photo(const std::string& name, int w, int h, COLORREF colour)
    {
        std::filesystem::path p = root() / "사진" / name;
        phototest::WritePhoto(p, w, h, colour);
        return win32::FromUtf8(p.string());
    }

    FakePrinters printers;
    std::vector<Shown> shown;
    int answer { IDOK };
};

} // namespace editordialogtest
