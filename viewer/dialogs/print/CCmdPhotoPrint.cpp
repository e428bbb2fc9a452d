/*
 * Turns the window in front and its selection into photo paths and opens the print dialog on them.
 * Do chains the steps: SelectionOf copies kinds and paths out of the list, PathsFor chooses by
 * window type, and Run opens the dialog or shows a notice. InstallViewerPhotoPrint connects all
 * this to the viewer control, and also hands the dialogs their text source and progress window.
 */
#include "dialogs/print/CCmdPhotoPrint.h"

#include "dialogs/xaml/CDlgSendingBlog.h"

#include "core/control/CViewerControl.h"
#include "core/view/IBrowserWnd.h"
#include "core/app/UiTextTable.h"
#include "core/view/ViewerWindowTypes.h"
#include "content/folders/IZPContentBase.h"
#include "suite/print/CDlgPrint.h"
#include "suite/texts/DialogTexts.h"

using namespace suite;

namespace viewer {

using namespace content;

namespace {

// Counted in WCHARs, not bytes: it sizes the buffer and is also the capacity told to GetFullPath.
constexpr int32_t kPathCapacity = 520;

// The viewer's sending window (dialog 103) as the print dialog's progress.
class SendingProgress final : public IPrintProgress {
public:
    void SetText(std::u16string text) override { m_dialog.SetMessage(std::move(text)); }
    bool Create(HWND owner) override { return m_dialog.Create(owner) != nullptr; }
    void SetPos(int percent) override { m_dialog.SetPos(percent); }
    bool IsCancelled() const override { return m_dialog.IsCancelled(); }
    void PumpMessages() override { m_dialog.PumpMessages(); }
    void Destroy() override
    {
        // The handle test covers a window that was never created; the destructor comes through
        // here too, so an open window does not outlive this object.
        if (m_dialog.m_hWnd)
            m_dialog.DestroyWindow();
    }
    ~SendingProgress() override { Destroy(); }

private:
    CDlgSendingBlog m_dialog;
};

} // namespace

std::optional<std::vector<std::u16string>> CCmdPhotoPrint::PathsFor(
    int frontType, const std::vector<PrintCandidate>& selection, const std::u16string& shownPath)
{
    std::vector<std::u16string> paths;
    switch (frontType) {
    // Two photos and a folder selected give two paths. With no photo among them the result is an
    // empty list that still has a value, which Run answers with the notice.
    case kWndBrowser:
        for (const auto& c : selection)
            if (c.kind == kKindPhoto && !c.path.empty())
                paths.push_back(c.path);
        return paths;
    case kWndImageView:
        if (!shownPath.empty())
            paths.push_back(shownPath);
        return paths;
    // No value differs from an empty list: Run returns on it without any message.
    default: return std::nullopt;
    }
}

std::vector<PrintCandidate> CCmdPhotoPrint::SelectionOf(IBaseList* list)
{
    std::vector<PrintCandidate> out;
    if (!list)
        return out;
    for (auto& content : list->GetSelectedContents()) {
        if (!content)
            continue;
        WCHAR buffer[kPathCapacity] {};
        int32_t capacity = kPathCapacity;
        // The returned pointer is read, not the buffer. A null becomes an empty path, which
        // PathsFor drops for the browser.
        LPCWSTR path = content->GetFullPath(buffer, capacity);
        out.push_back({ content->GetKind(), path ? std::u16string(path) : std::u16string() });
    }
    return out;
}

void CCmdPhotoPrint::Do(int frontType, IBaseList* list, const std::u16string& shownPath, HWND owner)
{
    Run(PathsFor(frontType, SelectionOf(list), shownPath), owner);
}

void CCmdPhotoPrint::Run(const std::optional<std::vector<std::u16string>>& paths, HWND owner)
{
    // Tested before the list is looked into, since an optional without a value must not be
    // dereferenced.
    if (!paths)
        return;
    if (paths->empty()) {
        dialogtexts::ShowMessage(owner, dialogtexts::Text(u"NOT_EXIST_SELECTED_IMAGE", u"선택한 사진이 없습니다."),
            dialogtexts::Text(u"TITLE", u"Kelvo Viewer"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    CDlgPrint dialog;
    for (const auto& path : *paths)
        dialog.AddPhoto(path);
    dialog.DoModal(owner);
}

void InstallViewerPhotoPrint()
{
    dialogtexts::SetTextSource([](std::u16string_view key) { return UiTextTable::GetInstance()->GetText(key); });
    CDlgPrint::SetProgressFactory([] { return std::make_unique<SendingProgress>(); });
    CViewerControl::SetPhotoPrintHandler([](int frontType, IBaseList* list, const std::u16string& shownPath) {
        // The owner is looked up when the command runs, not at installation, so the dialog belongs
        // to the window active at that moment.
        CCmdPhotoPrint::Do(frontType, list, shownPath, ::GetActiveWindow());
    });
}

} // namespace viewer
