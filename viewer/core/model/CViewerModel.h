#pragma once

// The model of the viewer: a fixed set of members that every window and command reaches
// through the application object: the settings holder, the thumbnail and bitmap cache
// manager, the content manager with the current folder, and the file monitor.

#include "suitelists/CZPCacheManager.h"
#include "core/files/CZPFileMonitor.h"
#include "core/model/CZPRegDataChangeFormatDlg.h"
#include "common/settings/CZPRegData.h"
#include "content/folders/ContentManager.h"
#include "core/app/MvcBases.h"

#include <utility>

namespace viewer {

class CViewerModel;
class IMenuStatus;

// The settings stores of the viewer and the navigation history.
class RegDataSet {
public:
    explicit RegDataSet(CViewerModel* owner);
    ~RegDataSet();
    RegDataSet(const RegDataSet&) = delete;
    RegDataSet& operator=(const RegDataSet&) = delete;

    // Kind 0 the settings store (a CZPRegData), 1 the batch convert store (a
    // CZPRegDataChangeFormatDlg), 2 the batch resize store (a CZPRegDataChangeSizeDlg); 1 and
    // 2 are made, not loaded, on first request. Any other kind: null.
    void* Get(int kind);
    common::CZPRegData& Settings() { return m_settings; }
    CZPRegDataChangeFormatDlg& ChangeFormatSettings();
    CZPRegDataChangeSizeDlg& ChangeSizeSettings();

    void Start();
    void Shutdown();

    void SetMenuStatus(IMenuStatus* status) { m_menuStatus = status; }
    IMenuStatus* GetMenuStatus() const { return m_menuStatus; }

private:
    CViewerModel* m_owner;
    common::CZPRegData m_settings;
    std::unique_ptr<CZPRegDataChangeFormatDlg> m_changeFormat;
    std::unique_ptr<CZPRegDataChangeSizeDlg> m_changeSize;
    IMenuStatus* m_menuStatus { nullptr };
    bool m_started { false };
};

class CViewerModel : public CZPModelBase {
public:
    static const common::CRTTI s_class;

    CViewerModel();
    ~CViewerModel() override;
    CViewerModel(const CViewerModel&) = delete;
    CViewerModel& operator=(const CViewerModel&) = delete;

    const common::CRTTI* GetClass() const override { return &s_class; }
    // Prepares the "Thumbnail" cache folder and starts the cache manager's worker. Returns 1:
    // without a cache folder the worker makes thumbnails afresh, and the log says so.
    int Init() override;
    // True once, when Init found no cache folder: the program tells the user after its window
    // is shown.
    bool TakeNoCacheNotice() { return std::exchange(m_noCacheNotice, false); }
    // Stops the worker. Returns 1.
    int Exit() override;

    RegDataSet& GetRegDataSet() { return m_regData; }
    common::CZPRegData& GetSettings() { return m_regData.Settings(); }
    suitelists::CZPCacheManager& GetCacheManager() { return m_cacheManager; }
    content::ContentManager& GetContentManager() { return m_contentManager; }
    CZPFileMonitor& GetFileMonitor() { return m_fileMonitor; }

private:
    // Members in this order: built in it, torn down in the order the destructor gives.
    RegDataSet m_regData;
    suitelists::CZPCacheManager m_cacheManager;
    content::ContentManager m_contentManager;
    CZPFileMonitor m_fileMonitor;
    bool m_noCacheNotice { false };
};

} // namespace viewer
