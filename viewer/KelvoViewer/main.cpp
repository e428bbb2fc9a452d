#include "core/app/CViewerApplication.h"
#include "core/model/CViewerModel.h"
#include "CViewerProgram.h"
#include "core/view/CViewerView.h"
#include "win32/ProcessHeap.h"
#include "winuser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace viewer;

namespace {

// Start-up timing (GLIMMORA_FIRST_FRAME=exit): once the first screenful of thumbnails is drawn
// complete, "first frame" goes to stdout and the program closes. The timer comes only when no
// message and no paint is pending, so what the list was told of is painted by then; notices of
// thumbnails that came since are handled and painted first.
void CALLBACK WatchFirstFrame(HWND, UINT, UINT_PTR timer, DWORD)
{
    CViewerApplication* app = CViewerApplication::GetInstance();
    if (!app->IsInitialized())
        return;
    CViewerModel* model = app->GetViewerModel();
    CViewerView* view = app->GetViewerView();
    HWND frame = view ? view->GetMainFrameHwnd() : nullptr;
    if (!model || !frame || !model->GetCacheManager().VisibleThumbnailsReady())
        return;
    KillTimer(nullptr, timer);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    RedrawWindow(frame, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::fputs("first frame\n", stdout);
    std::fflush(stdout);
    PostMessageW(frame, WM_CLOSE, 0, 0);
}

} // namespace

int main(int argc, char** argv)
{
    win32::BackHeapWithHugePages();
    if (const char* watch = std::getenv("GLIMMORA_FIRST_FRAME"); watch && std::strcmp(watch, "exit") == 0)
        SetTimer(nullptr, 0, 1, WatchFirstFrame);
    return RunKelvoViewer(ViewerCommandLine(argc, argv), SW_SHOWNORMAL);
}
