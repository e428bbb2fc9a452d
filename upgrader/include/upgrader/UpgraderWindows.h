#pragma once

// The upgrader's two windows, drawn flat with the program's colours: DownloadWnd (progress
// with a close button) and InformWnd (the update notes as text, the gauge, update and cancel
// buttons). The notes are plain text: no page is rendered.

#include "upgrader/UpgraderServices.h"

#include "wintypes.h"

#include <string>

namespace upgrader {

constexpr int kDownloadWidth = 260, kDownloadHeight = 144;
constexpr int kInformWidth = 350, kInformHeight = 343;
constexpr int kCloseButtonId = 500;
constexpr int kUpdateButtonId = 501;
constexpr int kCancelButtonId = 502;
constexpr int kNotesId = 503;

// The gauge's fill width for a control `width` pixels wide.
int GaugeFill(int percentage, int width);

class UpgraderWindows final : public UpgraderView {
public:
    UpgraderWindows() = default;
    UpgraderWindows(const UpgraderWindows&) = delete;
    UpgraderWindows& operator=(const UpgraderWindows&) = delete;
    ~UpgraderWindows() override;

    // The owner is the hidden main window; set before a window opens.
    void SetOwner(HWND owner) { m_owner = owner; }
    void SetListener(ViewEventListener* listener) { m_listener = listener; }

    bool OpenDownloadWindow() override;
    bool OpenInformWindow(const std::u16string& notes, const std::string& version) override;
    void SetProgress(int percentage) override;
    void ShowMessage(const std::u16string& text, const std::u16string& caption) override;
    void CloseWindows() override;

    HWND DownloadWindow() const { return m_download; }
    HWND InformWindow() const { return m_inform; }
    int Percentage() const { return m_percentage; }

    // Window procedures' work.
    void Paint(HWND hwnd, HDC dc);
    void Command(HWND hwnd, int id);
    void Destroyed(HWND hwnd);

private:
    void MakeFonts();

    HFONT m_font { nullptr };
    HFONT m_boldFont { nullptr };
    HWND m_owner { nullptr };
    ViewEventListener* m_listener { nullptr };
    HWND m_download { nullptr };
    HWND m_inform { nullptr };
    int m_percentage { 0 };
};

} // namespace upgrader
