#pragma once

// The edit set (the photo basket) of the whole editor: the photos gathered for editing, each
// with a state (0, or 1 once edited), mirrored in table editable of "zpeditor_02.db", which
// the viewer's basket shares. Lists register as listeners and follow its changes; after each
// change of the set the viewer's main windows get WM_SUITE_EDITLIST_CHANGED to read the table
// again. Called on the UI thread only.

#include "lists/sync/IThumbListSyncListener.h"

#include "winuser.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace suite { class EditorDb; }

namespace editorlists {

// The basket's list modes: the command ids of its type menu.
constexpr int kModeAllPhotos = 32811; // "사진 바구니"
constexpr int kModeEditedOnly = 32812; // "편집 중 사진"

constexpr int kStateNormal = 0;
constexpr int kStateModified = 1;

struct EditEntry {
    std::u16string path;
    int state { kStateNormal };
};

// A supported image by the suite's format table (read on first use).
bool IsSupportedPhoto(const std::u16string& path);
// Not a photo the editor can edit: not a supported image, or PSD, TIFF or TIF.
bool IsUneditableFile(const std::u16string& path);

class CThumbListSyncMgr {
public:
    // MessageBoxW's contract; message boxes when not set.
    using AskUser = std::function<int(HWND owner, const std::u16string& text, const std::u16string& caption, UINT style)>;
    // Tells the viewer the set changed; BroadcastToSuiteWindows to the viewer's windows when not set.
    using Notice = std::function<void()>;
    // Items marked both cloud and modified; the current base list's count when not set.
    using ModifiedCloudCount = std::function<int()>;

    CThumbListSyncMgr();
    ~CThumbListSyncMgr();
    CThumbListSyncMgr(const CThumbListSyncMgr&) = delete;
    CThumbListSyncMgr& operator=(const CThumbListSyncMgr&) = delete;

    // The process-wide instance, made on first use; DestroyInstance clears and deletes it.
    static CThumbListSyncMgr* GetInstance();
    static void DestroyInstance();

    void AddListener(IThumbListSyncListener* listener);
    void RemoveListener(IThumbListSyncListener* listener);

    void SetOwnerWindow(HWND owner) { m_owner = owner; }
    void SetAskUser(AskUser ask) { m_ask = std::move(ask); }
    void SetNotice(Notice notice) { m_notice = std::move(notice); }
    void SetModifiedCloudCount(ModifiedCloudCount count) { m_modifiedCloudCount = std::move(count); }

    // Entries from the table, newest first, state 0; no notification.
    void Reload();
    // Drops entries the table lost, puts the table's new paths at the front.
    void SyncWithDb(int notify);
    void AddFiles(const std::vector<std::u16string>& paths, int notify);
    // 1 done; 0 when the user kept photos whose edits are not saved.
    int RemoveFiles(const std::vector<std::u16string>& paths);
    void RemoveAll();
    // A photo of the set was renamed on disk: its entry keeps its place and state under the new
    // path, and its row follows. Lists reload; the viewer is told.
    void RenamePath(const std::u16string& oldPath, const std::u16string& newPath);
    void Clear() { m_entries.clear(); }

    void SetState(const std::u16string& path, int state);
    int GetState(const std::u16string& path) const;
    bool AnyModified() const;
    void GetModifiedPaths(std::vector<std::u16string>& out) const;
    void GetAllPaths(std::vector<std::u16string>& out) const;
    void CollectModified(const std::vector<std::u16string>& paths, std::vector<std::u16string>& out) const;

    void SetEditedOnly(int flag);
    int IsEditedOnly() const { return m_editedOnly; }
    void SetMode(int mode);
    int GetMode() const { return m_mode; }

    const std::vector<EditEntry>& GetEntries() const { return m_entries; }
    bool HasModifiedCloudPhotos() const;

private:
    // 1 to go on with removing photos of which `modified` are edited, `total` in all.
    int ConfirmRemoveEdited(size_t modified, size_t total);
    int Ask(const std::u16string& text, const std::u16string& caption);
    void NoticeToViewer();
    const EditEntry* Find(const std::u16string& path) const;
    EditEntry* Find(const std::u16string& path);
    std::vector<std::u16string> TablePaths();
    template <typename Call> void Notify(Call call);

    std::unique_ptr<suite::EditorDb> m_db;
    std::vector<EditEntry> m_entries;
    std::vector<IThumbListSyncListener*> m_listeners;
    std::recursive_mutex m_listenerLock;
    int m_editedOnly { 0 };
    int m_mode { kModeAllPhotos };
    HWND m_owner { nullptr };
    AskUser m_ask;
    Notice m_notice;
    ModifiedCloudCount m_modifiedCloudCount;
};

} // namespace editorlists
