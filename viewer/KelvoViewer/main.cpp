#include "CViewerApplication.h"
#include "CViewerModel.h"
#include "CViewerProgram.h"
#include "CViewerView.h"
#include "winuser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Start-up timing (GLIMMORA_FIRST_FRAME=exit): once the first screenful of thumbnails can be
// drawn complete, the frame is painted, "first frame" goes to stdout and the program closes.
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
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::fputs("first frame\n", stdout);
    std::fflush(stdout);
    PostMessageW(frame, WM_CLOSE, 0, 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (const char* watch = std::getenv("GLIMMORA_FIRST_FRAME"); watch && std::strcmp(watch, "exit") == 0)
        SetTimer(nullptr, 0, 5, WatchFirstFrame);
    return RunKelvoViewer(ViewerCommandLine(argc, argv), SW_SHOWNORMAL);
}
