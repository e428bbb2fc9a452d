#pragma once

// The change-all wizard: the user picks any of three tasks (name, size, format), walks the
// chosen pages in that order and starts the batch from the format page. One worker does every
// file operation; this dialog answers its questions, shows its progress and tells the user
// what failed. Runs modally; a batch in progress is never started twice or closed under it.

#include "suite/batch/CChangeAllWorker.h"
#include "suite/batch/CDlgChangeAllFormat.h"
#include "suite/batch/CDlgChangeAllName.h"
#include "suite/batch/CDlgChangeAllSize.h"
#include "suite/batch/CDlgProgress.h"
#include "suite/batch/ChangeAllUi.h"
#include "suite/batch/IChangeAllHost.h"

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"

#include <array>
#include <memory>
#include <vector>

namespace suite {

class CDlgChangeAll : public CDialogImpl<CDlgChangeAll>, public IChangeAllHost {
public:
    enum { IDD = EditorTemplate(279) };
    static constexpr int kNameCheck = 1200;
    static constexpr int kSizeCheck = 1201;
    static constexpr int kFormatCheck = 1202;
    static constexpr int kIntroNext = 1198;
    enum Step { kIntro = 0, kSizeStep = 1, kNameStep = 2, kFormatStep = 3 };
    enum Task { kName = 0, kSize = 1, kFormat = 2 };

    CDlgChangeAll();
    ~CDlgChangeAll() override;

    void SetItems(const std::vector<content::IZPContentBase*>& items);
    // Photos known only by path (the editor's lists); each dated by its file's creation time.
    void SetFiles(const std::vector<std::u16string>& paths);
    void SetFormatStore(IChangeFormatStore* store) { m_formatStore = store; }
    // Opens on the page of one task, ticked, instead of the task choice (the single-task
    // commands); "이전" still leads back to the choice.
    void SetStartTask(Task task) { m_startTask = task; }
    INT_PTR DoModal(HWND owner = ::GetActiveWindow(), LPARAM init = 0);
    // The targets of the last run, in list order.
    void GetResults(std::vector<std::u16string>& results) const { results = m_worker.WrittenTargets(); }

    int GetStep() const { return m_step; }
    CChangeAllWorker& Worker() { return m_worker; }
    CDlgChangeAllName& NamePage() { return m_namePage; }
    CDlgChangeAllSize& SizePage() { return m_sizePage; }
    CDlgChangeAllFormat& FormatPage() { return m_formatPage; }
    skin::CToggleButton& Toggle(Task task) { return m_toggles[static_cast<size_t>(task)]; }

    void GoNext();
    void GoPrev();

    // IChangeAllHost
    void ShowNameTooLong(int limit) override;
    bool AskOverwrite(const std::u16string& target) override;
    void BeginProgress(int64_t count) override;
    void SetProgress(int64_t done, int64_t count) override;
    bool CancelRequested() override;
    void EndProgress() override;
    changeall::CDlgProgress* Progress() { return m_progress.get(); }

    BEGIN_MSG_MAP_EX(CDlgChangeAll)
    MSG_WM_INITDIALOG(OnInitDialog)
    MESSAGE_HANDLER_EX(UM_CHANGEALL_NAVIGATE, OnNavigate)
    MESSAGE_HANDLER_EX(UM_CHANGEALL_RUN, OnRunBatch)
    MESSAGE_HANDLER_EX(UM_TOGGLE_CHANGED, OnToggle)
    COMMAND_RANGE_HANDLER_EX(kNameCheck, kFormatCheck, OnCheck)
    COMMAND_ID_HANDLER_EX(kIntroNext, OnIntroNext)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnCancel)
    END_MSG_MAP()

private:
    BOOL OnInitDialog(HWND focus, LPARAM param);
    LRESULT OnNavigate(UINT, WPARAM forward, LPARAM);
    LRESULT OnRunBatch(UINT, WPARAM, LPARAM);
    LRESULT OnToggle(UINT, WPARAM, LPARAM);
    void OnCheck(UINT, int id, HWND);
    void OnIntroNext(UINT, int, HWND);
    void OnCancel(UINT, int, HWND);
    void ShowIntro(bool show);
    void ShowStep(Step step);
    void ReportRun(int result);
    // size, name, format as chosen; all three when none is.
    std::array<bool, 3> Tasks();

    // The worker first: the pages keep pointers into it.
    CChangeAllWorker m_worker;
    CDlgChangeAllSize m_sizePage;
    CDlgChangeAllName m_namePage;
    CDlgChangeAllFormat m_formatPage;
    int m_step { kIntro };
    std::array<skin::CToggleButton, 3> m_toggles;
    std::unique_ptr<changeall::CDlgProgress> m_progress;
    IChangeFormatStore* m_formatStore { nullptr };
    int m_startTask { -1 };
    bool m_stopRequested { false };
};

} // namespace suite
