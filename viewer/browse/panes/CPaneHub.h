#pragma once

// The process-wide registry through which windows and commands find the browsing panes: the
// thumbnail lists by list style, the two folder trees with their companions, the bookmark
// list and the current tree. It never owns what it holds; a pane not created yet reads null.

#include <map>

namespace viewer {

class CBaseList;
class CBaseListEvent;
class CFolderTreeCtrl;
class CZPFolderTreeCtrlEvent;
class CBookMarkView;
class CDirInfoView;

class CPaneHub {
public:
    static CPaneHub& GetInstance();

    CPaneHub() = default;
    CPaneHub(const CPaneHub&) = delete;
    CPaneHub& operator=(const CPaneHub&) = delete;

    // A style already present keeps its first list (and listener).
    void RegisterList(int style, CBaseList* list) { m_lists.emplace(style, list); }
    CBaseList* GetList(int style) const;
    void RegisterListEvent(int style, CBaseListEvent* listener) { m_listEvents.emplace(style, listener); }
    CBaseListEvent* GetListEvent(int style) const;
    // A list (or listener) that goes away leaves every style it holds; a style held by another
    // one (of another host, registered first) stays as it is.
    void UnregisterList(const CBaseList* list);
    void UnregisterListEvent(const CBaseListEvent* listener);

    void SetFolderTree(CFolderTreeCtrl* tree) { m_folderTree = tree; }
    CFolderTreeCtrl* GetFolderTree() const { return m_folderTree; }
    void SetFolderTreeCompanion(CZPFolderTreeCtrlEvent* companion) { m_folderTreeCompanion = companion; }
    CZPFolderTreeCtrlEvent* GetFolderTreeCompanion() const { return m_folderTreeCompanion; }
    void SetBookmarkList(CBookMarkView* list) { m_bookmarkList = list; }
    CBookMarkView* GetBookmarkList() const { return m_bookmarkList; }
    // The cloud-drive tree is a folder tree of its own kind.
    void SetStoviaTree(CFolderTreeCtrl* tree) { m_stoviaTree = tree; }
    CFolderTreeCtrl* GetStoviaTree() const { return m_stoviaTree; }
    void SetStoviaTreeCompanion(CZPFolderTreeCtrlEvent* companion) { m_stoviaTreeCompanion = companion; }
    CZPFolderTreeCtrlEvent* GetStoviaTreeCompanion() const { return m_stoviaTreeCompanion; }
    // The folder header with the address bar above the list.
    void SetDirInfoView(CDirInfoView* header) { m_dirInfoView = header; }
    CDirInfoView* GetDirInfoView() const { return m_dirInfoView; }
    void SetCurrentTree(CFolderTreeCtrl* tree) { m_currentTree = tree; }
    CFolderTreeCtrl* GetCurrentTree() const { return m_currentTree; }
    // The cloud-drive companion while the cloud-drive tree is current, else the local one.
    CZPFolderTreeCtrlEvent* GetCurrentTreeCompanion() const;

    // Empties every slot and map (a window that goes away before the registry).
    void Reset();

private:
    std::map<int, CBaseList*> m_lists;
    std::map<int, CBaseListEvent*> m_listEvents;
    CFolderTreeCtrl* m_folderTree { nullptr };
    CZPFolderTreeCtrlEvent* m_folderTreeCompanion { nullptr };
    CBookMarkView* m_bookmarkList { nullptr };
    CFolderTreeCtrl* m_stoviaTree { nullptr };
    CZPFolderTreeCtrlEvent* m_stoviaTreeCompanion { nullptr };
    CFolderTreeCtrl* m_currentTree { nullptr };
    CDirInfoView* m_dirInfoView { nullptr };
};

} // namespace viewer
