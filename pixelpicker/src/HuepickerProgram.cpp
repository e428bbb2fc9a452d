/*
 * Starts the picker or brings an already running one to the front. A named mutex decides which;
 * the first instance then chooses a pixel source, creates the dialog on it and runs the message
 * loop. The mutex handle stays open until the loop has ended, so later starts find the name taken.
 */
#include "pixelpicker/HuepickerProgram.h"

#include "pixelpicker/CHuepickerDlg.h"
#include "pixelpicker/PortalPick.h"
#include "pixelpicker/ScreenSource.h"

#include "synchapi.h"
#include "userchannel.h"
#include "userdesktop.h"
#include "winuser.h"

#include <chrono>
#include <thread>

namespace pixelpicker {
namespace {

// Named between the user's processes: the first picker holds it for its whole run.
constexpr char16_t kInstanceMutex[] = u"Huepicker.SingleInstance";
constexpr unsigned kRaiseWaitMs = 5000;
// How long the portal's pick may wait for the user.
constexpr std::chrono::minutes kPortalWait { 5 };
constexpr char16_t kNoScreenText[]
    = u"이 화면에서는 픽셀을 읽을 수 없습니다.\nX 디스플레이에서 실행해 주세요.";

} // namespace

// The result holds either a screen or an exit code, not both. The portal is asked just when the
// desktop cannot be read.
ScreenChoice ChooseScreen(bool desktopReadable, const std::function<PortalPick()>& pickThroughPortal)
{
    ScreenChoice choice;
    if (desktopReadable) {
        choice.screen = DesktopScreen();
        return choice;
    }
    // No readable screen (Wayland): one pick through the desktop portal, shown still.
    const PortalPick pick = pickThroughPortal();
    switch (pick.outcome) {
    case PortalPick::Outcome::Picked:
        choice.screen = PickedColourScreen(pick.colour);
        break;
    case PortalPick::Outcome::Cancelled:
        choice.exitCode = 0;
        break;
    case PortalPick::Outcome::Unavailable:
        choice.exitCode = 1;
        choice.tellNoScreen = true;
        break;
    }
    return choice;
}

void RegisterProgramIcon()
{
    // LoadIconW returns the system's shared icon, so a copy is handed out instead.
    user::RegisterIconResource(
        nullptr, MAKEINTRESOURCEW(kProgramIcon), [] { return CopyIcon(LoadIconW(nullptr, IDI_APPLICATION)); });
}

bool RaiseRunningPicker(unsigned waitMs)
{
    user::JoinChannel();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // The first picker may still be making its window when the second start comes.
    for (;;) {
        if (HWND picker = FindWindowW(u"#32770", kPickerCaption)) {
            ShowWindow(picker, SW_SHOW);
            SetForegroundWindow(picker);
            return true;
        }
        // Checked after the search, so even a wait of 0 looks once.
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int RunHuepicker(int showCommand)
{
    RegisterProgramIcon();
    // The mutex is not acquired; that its name exists is what marks a running picker.
    HANDLE instance = CreateMutexW(nullptr, FALSE, kInstanceMutex);
    if (!instance)
        return 0;
    // Read straight after CreateMutexW, before another call can change the error. The handle is
    // valid in this case too and must be closed.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        RaiseRunningPicker(kRaiseWaitMs);
        CloseHandle(instance);
        return 0;
    }
    ScreenChoice choice = ChooseScreen(user::DesktopReadable(), [] { return PickColourThroughPortal(kPortalWait); });
    if (!choice.screen) {
        if (choice.tellNoScreen)
            MessageBoxW(nullptr, kNoScreenText, kPickerCaption, MB_OK | MB_ICONWARNING);
        CloseHandle(instance);
        return choice.exitCode.value_or(1);
    }
    std::unique_ptr<ScreenSource> screen = std::move(choice.screen);
    int code = 0;
    {
        // Declared before the dialog and so destroyed after it, because the dialog's destructor
        // may still remove itself from the loop.
        CMessageLoop loop;
        CHuepickerDlg dialog(*screen, &loop);
        if (dialog.Create(nullptr)) {
            dialog.ShowWindow(showCommand);
            code = loop.Run();
        }
    }
    CloseHandle(instance);
    return code;
}

} // namespace pixelpicker
