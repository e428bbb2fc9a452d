/*
 * A test sets public fields to choose what the fakes answer, lets the viewer code call them, and
 * then reads the recorded texts, values and counters. FakeFactories is the entry point: it hooks
 * into the two factories and keeps plain pointers to what they made, while the caller gets the
 * ownership. Each FakeViewerWnd carries its own FakeContent, and answers with a browser only when
 * the test has supplied one. Recording and answering are mostly separate, so a recorded request
 * often leaves the matching answer unchanged.
 */
#pragma once

// Stand-ins for the main frame and the viewer windows, which other parts of the viewer make:
// real windows on the test display that record what the view and the control ask of them.

#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "core/view/IBrowsePanes.h"
#include "core/view/IBrowserWnd.h"
#include "core/view/IImageViewContent.h"
#include "core/view/IMainFrame.h"
#include "core/view/ISlideShowWnd.h"
#include "ViewerTestSupport.h"
#include "content/folders/CZPFolder.h"

#include <string>
#include <vector>

namespace viewer {

namespace viewertest {

class FakeFrame : public viewer::IMainFrame {
public:
    ~FakeFrame() override
    {
        // There is no window to destroy when CreateFrame was never called.
        if (m_hwnd)
            DestroyWindow(m_hwnd);
    }
    HWND CreateFrame(LPCWSTR title) override
    {
        created = title;
        // Call this once per frame: m_hwnd holds a single handle, and the destructor destroys only
        // that one.
        m_hwnd = MakeTestWindow();
        return m_hwnd;
    }
    HWND GetHwnd() const override { return m_hwnd; }
    void SetCurrentWindow(viewer::CViewerWndBase* window) override { current = window; }
    // The text is copied into a string, so fileName must not be null. The second argument is not
    // recorded.
    void SetTitle(LPCWSTR fileName, const int*) override { titles.push_back(fileName); }
    void Layout() override { ++layouts; }
    void SetThumbMaximize(int on) override { thumbMaximize.push_back(on); }
    void EnterThumbMaximizeLayout() override { }
    void LeaveThumbMaximizeLayout() override { }
    void PostAutoLogin() override { ++autoLogins; }
    void ApplySettingsAndOpenStartContent() override { }
    void RestorePlacement() override { }
    void OpenImportedFolder(const std::u16string&) override { }

    std::u16string created;
    // Not owned, and not reset when the window goes away; read it only while that window lives.
    viewer::CViewerWndBase* current { nullptr };
    std::vector<std::u16string> titles;
    std::vector<int> thumbMaximize;
    int autoLogins { 0 };
    int layouts { 0 };

private:
    HWND m_hwnd { nullptr };
};

// Records the calls of the control as short texts ("zoom -6 2 0").
class FakeContent : public viewer::IImageViewContent {
public:
    content::CZPFolder* GetFirstFolder() override { return firstFolder; }
    void SetFolder(content::CZPFolder* folder, int) override
    {
        // Only the plain pointer is kept, without a reference, so the test must keep the folder
        // alive as long as it looks at shownFolder.
        shownFolder = folder;
        calls.push_back("folder");
    }
    void SetCurrentSource(int source) override { calls.push_back("source " + std::to_string(source)); }
    void ShowContent(int index, int, int notify) override
    {
        // The notify value is left out of the text and only the latest one is kept, so check it
        // before the next ShowContent.
        lastNotify = notify;
        calls.push_back("show " + std::to_string(index));
    }
    void ShowNext(int) override { calls.push_back("next"); }
    void ShowPrev(int) override { calls.push_back("prev"); }
    void ShowFirst() override { calls.push_back("first"); }
    void ShowLast() override { calls.push_back("last"); }
    int GetSelectedIndex() override { return selected; }
    // Because -100 is the marker, -1 can still be given as a real answer: with selected 3, left
    // -100 gives 3, left 0 gives 0 and left -1 gives -1.
    int GetLeftIndex() override { return left == -100 ? selected : left; }
    int GetMode() override { return mode; }
    void SetMode(int value) override
    {
        // Stored as well as recorded, so GetMode answers with the new value. A test that sets the
        // field directly leaves no text in calls.
        mode = value;
        calls.push_back("mode " + std::to_string(value));
    }
    void SetCancelFlag(int flag) override { calls.push_back("cancel " + std::to_string(flag)); }
    void DropSelectedBitmap() override { }
    void SetLoadWhileHidden(int, int) override { }
    void SetZoom(int kind, double zoom, int all) override
    {
        // The cast drops the fraction: a zoom of 2.0 is written as 2, but 0.75 and 0.5 both become
        // 0 and cannot be told apart in the text.
        calls.push_back(
            "zoom " + std::to_string(kind) + " " + std::to_string(static_cast<int>(zoom)) + " " + std::to_string(all));
    }
    void ApplyQualitySetting() override { calls.push_back("quality"); }
    void* GetSelectedLayer() override { return layer; }
    void SelectLayer(void* value, int) override
    {
        // The stored layer also switches the tool methods on and off: GetCurrentToolKind,
        // SetCurrentTool and SelectWholePhoto treat a null layer as having no tools. The pointer
        // is only tested for null here.
        layer = value;
        calls.push_back("select layer");
    }
    void OnLayerPannable(void*, int pannable) override { calls.push_back("pannable " + std::to_string(pannable)); }
    int IsLargerThanView() override { return larger; }
    void Rotate(int direction) override { calls.push_back("rotate " + std::to_string(direction)); }
    void Flip(int direction) override { calls.push_back("flip " + std::to_string(direction)); }
    void SetSelectionMode(int mode) override { calls.push_back("copy " + std::to_string(mode)); }
    // A new reference, as the page views give.
    content::IZPContentBase* GetCurrentContent() override
    {
        // The caller must release the reference added here. The field itself takes none, so the
        // test has to keep the object alive while it is set.
        if (current)
            current->AddRef();
        return current;
    }
    std::u16string GetCurrentFilePath() override { return filePath; }
    RECT GetPhotoSelection() override { return selection; }
    double GetShownScale() override { return scale; }
    void ScrollBy(int dx, int dy) override
    {
        calls.push_back("scroll " + std::to_string(dx) + " " + std::to_string(dy));
    }
    void ZoomStep(int direction, int fine) override
    {
        calls.push_back("zoom step " + std::to_string(direction) + " " + std::to_string(fine));
    }
    void Prefetch(int index) override { calls.push_back("prefetch " + std::to_string(index)); }
    bool GetLayerViewState(int layer, viewer::LayerViewState& state) override
    {
        // With two entries in layers, 0 and 1 are answered; -1 and 2 give false and leave state
        // untouched.
        if (layer < 0 || size_t(layer) >= layers.size())
            return false;
        state = layers[size_t(layer)];
        return true;
    }
    void SetLayerViewState(int layer, const viewer::LayerViewState& state) override
    {
        // Only recorded: layers is not changed, so GetLayerViewState goes on giving what the test
        // put there. The zoom is written in whole percent with the rest cut off: 1.5 becomes 150
        // and 0.125 becomes 12. Of the scroll values, only element 3 of the first two rows is
        // written.
        calls.push_back("layer " + std::to_string(layer) + " fit " + std::to_string(state.fitKind) + " zoom "
            + std::to_string(static_cast<int>(state.zoom * 100)) + " at " + std::to_string(state.scroll[0][3]) + ","
            + std::to_string(state.scroll[1][3]));
    }
    void RaiseZoomChanged() override { }
    void RaiseLayerChanged() override { }
    int GetCurrentToolKind() override { return layer ? tool : 0; }
    bool SetCurrentTool(int kind) override
    {
        // A refused call leaves no text and keeps the tool. Setting kind 0 is accepted once, but
        // from then on the layer counts as one without tools and further calls are refused.
        if (!layer || tool == 0)
            return false;
        tool = kind;
        calls.push_back("tool " + std::to_string(kind));
        return true;
    }
    bool SelectWholePhoto(int all) override
    {
        // Refuses under the same condition as SetCurrentTool. On success only the text is added;
        // GetPhotoSelection still answers the rectangle set by the test.
        if (!layer || tool == 0)
            return false;
        calls.push_back(all ? "select all" : "select none");
        return true;
    }

    std::vector<std::string> calls;
    // The selected layer's current tool; 0: a layer without tools.
    int tool { 1 };
    int selected { 0 };
    // The left index; -100 answers the selected one.
    int left { -100 };
    // Stays -1 until the first ShowContent.
    int lastNotify { -1 };
    content::CZPFolder* shownFolder { nullptr };
    // The position in the vector is the layer number that GetLayerViewState looks up.
    std::vector<viewer::LayerViewState> layers;
    int mode { 0 };
    int larger { 0 };
    void* layer { nullptr };
    std::u16string filePath;
    RECT selection {};
    double scale { 0 };
    content::IZPContentBase* current { nullptr };
    content::CZPFolder* firstFolder { nullptr };
};

// A browser list over a real folder (or none) that records the control's calls.
class FakeList : public viewer::IBaseList {
public:
    HWND GetHwnd() override { return hwnd; }
    int GetItemCount() override { return folder ? folder->GetCount() : 0; }
    int GetSelectedCount() override { return 0; }
    std::vector<content::ContentRefPtr<content::IZPContentBase>> GetSelectedContents() override { return {}; }
    int GetFocusIndex() override { return focus; }
    // Does not move focus, so GetFocusIndex keeps its answer until the test changes the field.
    void SetFocusIndex(int index) override { calls.push_back("focus " + std::to_string(index)); }
    content::ContentRefPtr<content::CZPFolder> GetCurrentFolder() override { return folder; }
    void SelectAll() override { }
    void ClearSelection(int) override { }
    // The folder passed in is neither compared with the list's own folder nor recorded; only the
    // index shows up in the text.
    void SelectIndexInFolder(content::CZPFolder*, int index, int) override
    {
        calls.push_back("select " + std::to_string(index));
    }
    content::ContentRefPtr<content::IZPContentBase> GetContentAt(int index) override
    {
        // Without a folder the answer is an empty pointer. With one, the index is passed on
        // unchecked and the folder decides what an index out of range gives.
        return folder ? folder->GetAt(index) : content::ContentRefPtr<content::IZPContentBase>();
    }
    void Refresh(int, int) override { }
    int IndexOfName(LPCWSTR) override { return -1; }
    void Sort(int, int) override { }
    void SetThumbSize(int, int) override { }
    void ApplyThumbSize() override { }
    void SetHideNames(int) override { }
    void OpenFocusedItem() override { calls.push_back("open"); }
    void ClearCutMarks() override { }
    void MarkCut(content::IZPContentBase*) override { }
    void BeginRename() override { calls.push_back("rename"); }
    void RenameWhenListed(const std::u16string& name) override { renameWhenListed = name; }

    // Not owned: the list neither creates nor destroys this window.
    HWND hwnd { nullptr };
    content::ContentRefPtr<content::CZPFolder> folder;
    int focus { -1 };
    std::vector<std::string> calls;
    std::u16string renameWhenListed;
};

// Has no window of its own. The list is a member, so the pointer from GetListObject is valid only
// as long as this object lives.
class FakeBrowser : public viewer::IBrowserWnd {
public:
    bool CanLeave() override { return true; }
    bool IsBusy() override { return false; }
    viewer::IBaseList* GetListObject() override { return &list; }
    void SetThumbMaximize(int) override { }
    void SetViewStyle(int) override { }
    void SortList(int, int) override { }
    void MoveUpDir() override { }
    void ToggleItemInfoView() override { }
    void RotateSelection(int) override { }
    void FlipSelection(int) override { }
    void GrowThumbnails() override { }
    void ShrinkThumbnails() override { }
    void RequestFolderAt(const viewer::BrowserFolderRequest& request, bool post) override
    {
        // A request for folder "a" with tree mode 1 and index 2 reads "a tree 1 index 2 posted",
        // or ends in "sent" when post is false. Without a folder the name is empty and the text
        // starts with a blank.
        requests.push_back(win32::ToUtf8(request.folder ? request.folder->GetName() : u"") + " tree "
            + std::to_string(request.treeMode) + " index " + std::to_string(request.index)
            + (post ? " posted" : " sent"));
    }
    int GetSplitterPos() override { return splitter; }
    // Recorded only; GetSplitterPos keeps answering the splitter field.
    void SetSplitterPos(int position) override { splitterSet.push_back(position); }
    content::ContentRefPtr<content::CZPFolder> GetFocusedTreeFolder() override { return treeFolder; }
    int GetViewStyle() override { return style; }

    FakeList list;
    std::vector<std::string> requests;
    int splitter { 0 };
    std::vector<int> splitterSet;
    content::ContentRefPtr<content::CZPFolder> treeFolder;
    // SetViewStyle does not touch this; only the test changes it.
    int style { 32935 };
};

// One class plays both the viewer window and the slideshow window, so the same object can be
// created, shown and paused.
class FakeViewerWnd : public viewer::CViewerWndBase, public viewer::ISlideShowWnd {
public:
    FakeViewerWnd(viewer::CViewerView* view, int type)
        : viewer::CViewerWndBase(view, type)
    {
    }
    ~FakeViewerWnd() override
    {
        // The handle is null when CreateWnd was not called or did not succeed.
        if (m_hWnd)
            DestroyWindow();
    }
    int CreateWnd(HWND parent, LPARAM) override
    {
        // Fails before a window exists, so m_hWnd stays null and the caller sees the same 0 as for
        // a real failure.
        if (failCreate)
            return 0;
        // The area is 100 wide and 74 high. WS_CHILD needs a valid parent, and without WS_VISIBLE
        // the window starts hidden.
        RECT rect { 0, 26, 100, 100 };
        return Create(parent, rect, u"", WS_CHILD) != nullptr;
    }
    int QueryState(int, int, int) override { return 0; }
    // Both pointers are read at once and must not be null. The values are copied as they are on
    // entry and are not changed.
    void OnShowChanged(int* shown, int* created) override { showChanges.push_back({ *shown, *created }); }
    int TranslateInput(MSG*) override { return 0; }
    // A browser window has no image content, so callers get null for that type. For the others the
    // pointer leads into this object and ends with it.
    viewer::IImageViewContent* GetImageViewContent() override { return GetType() == kWndBrowser ? nullptr : &content; }
    int GetStripIndex() override { return strip; }
    int GetTiffStripPage() override { return tiffPage; }
    void AttachTiffStrip(int page) override { attachedPage = page; }
    viewer::IBrowserWnd* AsBrowser() override { return browser; }
    void ApplyThumbStripSetting() override { ++stripSettingsApplied; }
    // As the slideshow window: its playing state and what it was told.
    int IsPlaying() const override { return playing; }
    void PauseShow(bool pause) override
    {
        // Kept in step with the request, so IsPlaying answers 0 after a pause and 1 after a
        // resume.
        playing = pause ? 0 : 1;
        showCalls.push_back(pause ? "pause" : "play");
    }
    void ApplyInterval() override { showCalls.push_back("interval"); }

    FakeContent content;
    // Set by tests that need a browser with a list; the others have none.
    viewer::IBrowserWnd* browser { nullptr };
    std::vector<std::pair<int, int>> showChanges;
    bool failCreate { false };
    int strip { 0 };
    int tiffPage { -1 };
    int attachedPage { -1 };
    int stripSettingsApplied { 0 };
    int playing { 0 };
    std::vector<std::string> showCalls;
};

// Browsing panes with no history or bookmarks of their own; tests add what they look at.
class StubPanes : public viewer::IBrowsePanes {
public:
    void PrevAddresPath() override { }
    void NextAddresPath() override { }
    void PrevAddresMenu(HWND, int, int) override { }
    void NextAddresMenu(HWND, int, int) override { }
    void BookmarkAdd() override { }
};

// Installs factories that make fake frames and windows (and counts what they made).
struct FakeFactories {
    // The lambdas hold this object's address, so it must stay in place while they are installed.
    // Do not copy it either: the destructor of a copy would take the factories away from the
    // original.
    FakeFactories()
    {
        SetMainFrameFactory([this](viewer::CViewerView&) {
            auto frame = std::make_unique<FakeFrame>();
            // The address is saved before ownership goes to the caller. The local variable hides
            // the member of the same name, hence the explicit this.
            this->frame = frame.get();
            return frame;
        });
        // The return type is spelled out because the two return statements, nullptr and a pointer
        // to the derived class, would not deduce to one type.
        SetViewerWndFactory([this](int type, viewer::CViewerView& view) -> std::unique_ptr<viewer::CViewerWndBase> {
            // Noted before the range check, so refused types are listed too.
            made.push_back(type);
            if (type < kWndBrowser || type > kWndFullScreen)
                return nullptr;
            auto window = std::make_unique<FakeViewerWnd>(&view, type);
            // The type serves directly as the index, which is why the range check comes first. A
            // second window of the same type replaces the pointer, while made lists both.
            windows[type] = window.get();
            return window;
        });
    }
    ~FakeFactories()
    {
        // Takes out the lambdas before the object they point to is gone.
        SetMainFrameFactory(nullptr);
        SetViewerWndFactory(nullptr);
    }
    // Null until the frame factory is called. Like the pointers in windows it is not owned and is
    // not cleared when the object is destroyed.
    FakeFrame* frame { nullptr };
    FakeViewerWnd* windows[4] {};
    std::vector<int> made;
};

} // namespace viewertest

} // namespace viewer
