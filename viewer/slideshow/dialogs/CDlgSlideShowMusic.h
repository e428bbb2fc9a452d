#pragma once

// Chooses the show's music: one of the viewer's own MP3 files (a list of the music folder) or a
// file of the user's (a read-only path and a file button). The title line names the choice.

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"
#include "buttons/CImageButton.h"
#include "SkinFont.h"

#include <string>
#include <vector>

namespace viewer {

namespace slideshow {

class CDlgSlideShowMusic : public CDialogImpl<CDlgSlideShowMusic> {
public:
    enum { IDD = 262 };
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;
    static constexpr int kCloseId = 8;
    static constexpr int kDefaultRadio = 411;
    static constexpr int kOwnRadio = 412;
    static constexpr int kPathBox = 1127;
    static constexpr int kFileButton = 1128;
    static constexpr int kMusicList = 1140;
    static constexpr int kWidth = 337;
    static constexpr int kHeight = 160;

    CDlgSlideShowMusic() = default;
    ~CDlgSlideShowMusic() override;

    INT_PTR DoModal(HWND owner);

    void SetDefaultChosen(int chosen) { m_defaultChosen = chosen; }
    void SetMusicFolder(const std::u16string& folder) { m_folder = folder; }
    void SetDefaultName(const std::u16string& name) { m_defaultName = name; }
    void SetOwnFile(const std::u16string& path) { m_ownFile = path; }
    void SetMusicType(int type) { m_musicType = type; }

    int GetMusicType() const { return m_musicType; }
    int GetDefaultChosen() const { return m_defaultChosen; }
    const std::u16string& GetDefaultName() const { return m_defaultName; }
    const std::u16string& GetOwnFile() const { return m_ownFile; }
    const std::u16string& GetTitleText() const { return m_title; }
    // The folder joined with the default name and ".mp3".
    std::u16string GetDefaultMusicPath() const;

    // The folder's MP3 names (files of nonzero size, without ".mp3"): names beginning with a
    // character of 128 or above first, then each group in code-unit order.
    static std::vector<std::u16string> ListMusic(const std::u16string& folder);

    BEGIN_MSG_MAP_EX(CDlgSlideShowMusic)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_SIZE(OnSize)
    MSG_WM_PAINT(OnPaint)
    MSG_WM_ERASEBKGND(OnEraseBkgnd)
    MSG_WM_CTLCOLORSTATIC(OnCtlColorStatic)
    MSG_WM_CTLCOLORBTN(OnCtlColorStatic)
    COMMAND_ID_HANDLER_EX(kDefaultRadio, OnRadio)
    COMMAND_ID_HANDLER_EX(kOwnRadio, OnRadio)
    COMMAND_HANDLER_EX(kMusicList, CBN_SELCHANGE, OnListChange)
    COMMAND_ID_HANDLER_EX(kFileButton, OnFile)
    COMMAND_ID_HANDLER_EX(kOkId, OnOk)
    COMMAND_ID_HANDLER_EX(kCancelId, OnEnd)
    COMMAND_ID_HANDLER_EX(kCloseId, OnEnd)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

private:
    BOOL OnInitDialog(HWND focus, LPARAM param);
    void OnSize(UINT type, CSize size);
    // The room the wider radio caption takes with its circle, in the dialog's font (0 without
    // captions).
    int RadioCaptionWidth();
    void OnPaint(HDC);
    void PaintContent(HDC dc, const RECT& client);
    BOOL OnEraseBkgnd(HDC) { return TRUE; }
    HBRUSH OnCtlColorStatic(HDC dc, HWND control);
    void OnRadio(UINT, int, HWND);
    void OnListChange(UINT, int, HWND);
    void OnFile(UINT, int, HWND);
    void OnOk(UINT, int, HWND);
    void OnEnd(UINT, int id, HWND) { EndDialog(id); }
    void FillList();
    void UpdateTitle();
    std::u16string SelectedName() const;

    std::u16string m_ownFile;
    std::u16string m_defaultName;
    std::u16string m_title;
    std::u16string m_folder;
    skin::CSkinFont m_regular;
    skin::CSkinFont m_bold;
    int m_musicType { 1 };
    int m_defaultChosen { 1 };
    HBRUSH m_background { nullptr };
    skin::CImageButton m_file;
    skin::CImageButton m_ok;
    skin::CImageButton m_cancel;
    skin::CImageButton m_close;
};

} // namespace slideshow

} // namespace viewer
