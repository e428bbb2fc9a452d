#include "core/model/CViewerModel.h"
#include "common/files/AppFolders.h"
#include "common/log/CLogEntry.h"
#include "content/bitmap/BitmapThumbnailOps.h"

#include "core/app/UiTextTable.h"
#include "winuser.h"
#include "winuserdlg.h"

namespace viewer {

using namespace common;

using namespace content;

const CRTTI CViewerModel::s_class { "CViewerModel", &CZPModelBase::s_class };

RegDataSet::RegDataSet(CViewerModel* owner)
    : m_owner(owner)
{
}

RegDataSet::~RegDataSet()
{
    Shutdown();
}

void* RegDataSet::Get(int kind)
{
    switch (kind) {
    case 0: return &m_settings;
    case 1: return &ChangeFormatSettings();
    case 2: return static_cast<CZPRegDataChangeFormatDlg*>(&ChangeSizeSettings());
    default: return nullptr;
    }
}

CZPRegDataChangeFormatDlg& RegDataSet::ChangeFormatSettings()
{
    if (!m_changeFormat)
        m_changeFormat = std::make_unique<CZPRegDataChangeFormatDlg>();
    return *m_changeFormat;
}

CZPRegDataChangeSizeDlg& RegDataSet::ChangeSizeSettings()
{
    if (!m_changeSize)
        m_changeSize = std::make_unique<CZPRegDataChangeSizeDlg>();
    return *m_changeSize;
}

void RegDataSet::Start()
{
    m_settings.Load();
    m_started = true;
}

void RegDataSet::Shutdown()
{
    if (!m_started)
        return;
    m_started = false;
    m_settings.Save(0);
}

CViewerModel::CViewerModel()
    : m_regData(this)
{
    m_regData.Start();
    // The file monitor follows the folder the viewer shows.
    m_contentManager.AddListener([this](const ContentManager::FolderHolder& folder, int32_t) {
        m_fileMonitor.SetWatchedFolder(folder && folder->GetPath() ? folder->GetPath() : u"");
    });
}

CViewerModel::~CViewerModel()
{
    m_regData.Shutdown();
    m_fileMonitor.Shutdown();
    m_cacheManager.Shutdown();
}

int CViewerModel::Init()
{
    // Every window that shows the thumbnails the cache manager makes (the list, the strip under
    // a photo, the basket) measures and draws them through these, whichever window comes first.
    InstallBitmapThumbnailOps();
    // A data folder that cannot be written costs the cache, not the viewer.
    if (!m_cacheManager.SetCacheFolder(u"Thumbnail")) {
        ZP_LOG() << u"thumbnail cache: no cache folder can be made in " << GetUserDataFolder()
                 << u"; thumbnails are made without one";
        m_noCacheNotice = true;
    }
    m_cacheManager.StartThread();
    return 1;
}

int CViewerModel::Exit()
{
    m_cacheManager.StopThread();
    return 1;
}

} // namespace viewer
