#pragma once

// Rotates or flips the photos selected in a list, one file after another. Each file is
// written to a temporary file beside it and then renamed over it, so a failure never leaves a
// half-written photo; the EXIF data is carried over with the orientation reset. A read-only or
// unreadable photo in the selection stops the batch before any file changes. Every failure is
// reported once at the end, with the names.

#include "wintypes.h"

#include <functional>
#include <string>
#include <vector>

namespace viewer {

class CBaseList;

} // namespace viewer

namespace common { class CZPRegData; }

namespace viewer {

class BatchTransform {
public:
    // Language key of the message and the names it concerns.
    using Reporter = std::function<void(const std::u16string& key, const std::vector<std::u16string>& names)>;

    BatchTransform(CBaseList& list, HWND owner);

    void SetProgress(std::function<void(int)> progress) { m_progress = std::move(progress); }
    // Replaces the message box (tests).
    void SetReporter(Reporter reporter) { m_reporter = std::move(reporter); }
    // The store whose "SaveAlertAfterEdit" decides whether a lossy change is asked about.
    void SetSettings(common::CZPRegData* settings) { m_settings = settings; }

    // Asks whether photos that cannot be turned without loss are to be changed: 1 yes, 2 no;
    // `dontShowAgain` is the state of the dialog's check box. The program installs the warning
    // dialog here; without one the change runs without asking.
    using LossConfirm = std::function<int(HWND owner, int& dontShowAgain)>;
    static void SetLossConfirm(LossConfirm confirm);

    // Left: 270 degrees, else 90 (clockwise). Answers the number of files changed.
    int Rotate(bool left);
    // 1: top to bottom, else left to right.
    int Flip(int direction);

private:
    int Run(int degrees, int flipMode);
    // Writes the changed photo beside the original and renames it over it; 1 on success,
    // -5 when the file is locked or cannot be replaced, another value on failure.
    int ChangeOne(const std::string& path, int degrees, int flipMode);
    void Report(const std::u16string& key, const std::vector<std::u16string>& names);
    // False when the user declined a lossy change.
    bool ConfirmLoss();

    CBaseList& m_list;
    HWND m_owner;
    std::function<void(int)> m_progress;
    Reporter m_reporter;
    common::CZPRegData* m_settings { nullptr };
};

} // namespace viewer
