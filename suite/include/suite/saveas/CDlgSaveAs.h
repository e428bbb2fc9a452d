#pragma once

// The save-as dialog: the format (with JPEG quality or bits per pixel), where the photos go
// (beside themselves, a sub-folder of their folder, or a chosen folder), a text before every
// name and what to do with names that exist. OK runs the writer while the dialog is hidden.

#include "suite/saveas/CSaveAsFileSendListener.h"
#include "suite/saveas/CSaveAsNameList.h"
#include "suite/saveas/SaveAsWriter.h"

#include "atlcrack.h"
#include "atldialog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace suite {

namespace saveasdlg {

constexpr int kList = 394;
constexpr int kFormat = 1120, kQualityLabel = 1129, kBitsLabel = 1130, kBits = 1131, kQuality = 1121,
              kQualitySpin = 1122;
constexpr int kOwnFolder = 1157, kSubFolderRadio = 1158, kSubFolder = 1160, kChosenRadio = 1159, kFolders = 1163,
              kBrowse = 1128;
constexpr int kAddPrefix = 1132, kPrefix = 1133, kDuplicates = 1125, kDuplicatesLabel = 1126;
constexpr int kTrackBar = 1200;
constexpr int kMaxRecentFolders = 10;

// The remembered choices ("SavePathRadioSelect", "SaveSubFolder", "SavePathList",
// "CheckAddName", "AddName", "ImageOverlap"), and the format (the imaging kit's format id)
// with its JPEG quality and bits per pixel. A format, quality or depth the dialog does not
// offer shows its default instead (JPG, 90, the format's usual depth).
struct Choices {
    int savePathRadioSelect { 0 };
    std::u16string saveSubFolder;
    std::vector<std::u16string> savePathList;
    int checkAddName { 0 };
    std::u16string addName;
    int imageOverlap { 0 };
    int formatId { 0 };
    int quality { -1 };
    int bits { 0 };
};

} // namespace saveasdlg

class CDlgSaveAs : public CDialogImpl<CDlgSaveAs> {
public:
    enum { IDD = 204 };

    // Where the dialog's settings live (the change-format settings store); without a store the
    // defaults are shown and nothing is remembered.
    struct SettingsStore {
        std::function<bool(saveasdlg::Choices&)> load;
        std::function<void(const saveasdlg::Choices&)> save;
    };
    static void SetSettingsStore(SettingsStore store);
    // Where the photos come from when none were added: the modified photos (all, or the cloud
    // drive's only) or those of the window in front.
    using PhotoSource = std::function<std::vector<std::u16string>(bool allModified, bool cloudOnly)>;
    static void SetPhotoSource(PhotoSource source);

    CDlgSaveAs();
    void SetSaveAllModified(int flag) { m_saveAllModified = flag; }
    void SetCloudOnly(int flag) { m_cloudOnly = flag; }
    void AddPhoto(const std::u16string& path) { m_photos.push_back(path); }
    // Services of the writer beyond the dialog's own questions (editor images, cloud photos).
    void SetWriterServices(saveas::Services services) { m_services = std::move(services); }
    // The listener of the uploads of this dialog's cloud photos, made with the dialog; an upload
    // keeps it as long as it runs.
    const std::shared_ptr<CSaveAsFileSendListener>& GetSendListener() const { return m_sendListener; }

    INT_PTR DoModal(HWND owner = ::GetActiveWindow());
    const saveas::Result& LastResult() const { return m_result; }
    const CSaveAsNameList& GetNameList() const { return m_list; }
    saveas::Request CurrentRequest() const;

    BEGIN_MSG_MAP_EX(CDlgSaveAs)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_HSCROLL(OnHScroll)
    MSG_WM_NOTIFY(OnNotify)
    MSG_WM_COMMAND(OnCommand)
    END_MSG_MAP()

private:
    BOOL OnInitDialog(HWND focus, LPARAM param);
    void OnHScroll(int code, short position, HWND bar);
    LRESULT OnNotify(int id, LPNMHDR header);
    void OnCommand(UINT code, int id, HWND control);

    void FillFileList();
    void InitControls();
    void LoadSettings();
    void SaveSettings();
    void RefreshList();
    void OnFormatChange();
    void ShowRememberedFormat(const saveasdlg::Choices& c);
    void OnQualityChange();
    void OnRadio(int id);
    void PruneFolders();
    void Browse();
    void OnOK();
    int Message(const std::u16string& text, const std::u16string& caption, UINT type);
    std::u16string ItemText(int id) const;
    int FormatIndex() const;

    std::vector<std::u16string> m_photos;
    CSaveAsNameList m_list;
    HWND m_trackBar { nullptr };
    int m_quality { 90 };
    bool m_lastSpinUp { false };
    std::u16string m_browseStart;
    int m_saveAllModified { 0 };
    int m_cloudOnly { 0 };
    bool m_ready { false };
    saveas::Services m_services;
    saveas::Result m_result;
    std::shared_ptr<CSaveAsFileSendListener> m_sendListener { std::make_shared<CSaveAsFileSendListener>() };
};

} // namespace suite
