#pragma once

// Steps of the viewer's start that stand on their own: the format settings, the update
// decision and the hand-over to the common updater, and the import switch.

#include "wintypes.h"

#include <memory>
#include <string>

class CAppModule;

namespace viewer {

// Loads the per-extension format settings from the "Format" key of the product settings
// into the supported-format table, writing the defaults that are missing.
void LoadFormatSettings();

// The viewer's update check, as the update part provides it. Without that part no update is
// ever due.
class IUpdateCheck {
public:
    virtual ~IUpdateCheck() = default;
    virtual int IsCheckDue() = 0;
    // 0 on success, with whether an update is available and its kind.
    virtual int QueryUpdateRemoteInfo(int& available, int& kind) = 0;
    // 0 when the upgrader was started in that mode.
    virtual int StartUpgrade(int mode) = 0;
};
void SetUpdateCheck(std::unique_ptr<IUpdateCheck> check);
IUpdateCheck& GetUpdateCheck();

// How the start talks to the user (message boxes in the program, answers in tests).
struct StartupPrompts {
    // IDOK or IDCANCEL for the update offer.
    int (*askUpdate)(const std::u16string& text, const std::u16string& caption) = nullptr;
    // Tells that an update that was to start could not be started.
    void (*tellUpdateFailed)(int code) = nullptr;
    // Tells, over the shown main window, that thumbnails cannot be kept this run.
    void (*tellNoThumbnailCache)(HWND owner) = nullptr;
};

// 1 when the viewer must end now because an upgrade was started or handed to the common
// updater. A photo opened from the shell is never delayed. An upgrade that fails to start
// is reported and the viewer starts normally.
int CheckForUpdateAtStart(const std::u16string& commandLine, const StartupPrompts& prompts);

// The common updater (installed apart from the suite) and its command line.
constexpr char16_t kViewerUpdaterGuid[] = u"5810EC30-EF1B-47b3-A671-3C6255678EC3";
std::u16string CommonUpdaterPostrunArgument(const std::u16string& postrun, const std::u16string& extra);
std::u16string CommonUpdaterParameters(
    const std::u16string& guid, const std::u16string& postrun, const std::u16string& extra);
// The updater's folder from HKLM "SOFTWARE\Tessaly Corporation\VeloraCommonUpdater"
// "InstallDir" when that folder exists; empty otherwise.
std::u16string GetCommonUpdaterFolder();
// 1 when a running updater took the request (WM_USER to its window "updater_" + guid) or
// one was started; 0 when none is installed.
int RequestCommonUpdate();

// "source -import": the source path when the command line is an import request, else empty.
std::u16string ImportSourceOf(const std::u16string& commandLine);

// The program's arguments as the entry received them (the program path not included); the
// main frame reads them when it is created.
void SetViewerArguments(const std::u16string& arguments);
const std::u16string& GetViewerArguments();

// The program's application module: the message loop of each thread, where the main frame
// adds its message filter and idle handler.
CAppModule& GetViewerModule();

} // namespace viewer
