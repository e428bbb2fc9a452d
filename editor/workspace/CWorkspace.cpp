/*
 * Keeps one opened picture as a list of layers, with a working copy of the current layer, tool
 * shapes drawn on top and an optional history store. Opening a picture clears the old state, hands
 * the pixels to a first history record and puts a layer sharing them in place. Later changes swap
 * in whole layers through ReplaceLayer, and SetCurrentLayer then tells the listeners. An undo
 * comes back through OnHistoryChanged, which reloads the layers from the record. m_current and
 * m_tool are raw pointers into lists that own the objects, so they are cleared or re-pointed
 * whenever those lists change.
 */
#include "workspace/CWorkspace.h"

#include "Action/IWorkspaceAction.h"
#include "ObjectManager/CHistoryMemento.h"
#include "common/log/CLogEntry.h"
#include "synchapi.h"
#include "winuser.h"
#include "winstring.h"

#include <algorithm>
#include <filesystem>

using namespace common;

namespace editor {

namespace {

constexpr int kMinCollagePhotos = 3;
// Must stay a single digit: GetLayoutTemplatePath forms the folder name by adding the count to the
// character '0'.
constexpr int kMaxCollagePhotos = 7;

} // namespace

// The state is reset before the workspace registers as a history listener, so a callback finds
// initialised members. The destructor undoes the registration.
CWorkspace::CWorkspace(std::unique_ptr<CHistoryStore> store)
    : m_store(std::move(store))
{
    ResetState();
    if (m_store)
        m_store->GetAllManager().AddListener(this);
}

CWorkspace::CWorkspace(
    std::unique_ptr<CHistoryStore> store, std::vector<std::u16string> photoPaths, int width, int height)
    : CWorkspace(std::move(store))
{
    // These members are set after the delegated constructor, whose ResetState has just zeroed the
    // count and the layout flag. The count is read before the paths are moved away.
    m_collageCount = int(photoPaths.size());
    m_collagePaths = std::move(photoPaths);
    m_layoutMode = true;
    auto layer = std::make_unique<CBitmapLayer>(std::make_unique<CSurface>(width, height));
    CBitmapLayer* raw = layer.get();
    m_layers.push_back(std::move(layer));
    SetCurrentLayer(0, raw, true);
}

CWorkspace::~CWorkspace()
{
    // Unregistering comes first, so no history callback can reach a workspace whose layers are
    // already being destroyed.
    if (m_store)
        m_store->GetAllManager().RemoveListener(this);
    m_current = nullptr;
    m_working.reset();
    ClearLayers();
}

// Leaves the layers, tool shapes, listeners and file path alone; OpenImage clears the layers
// itself before calling this.
void CWorkspace::ResetState()
{
    m_frozen = false;
    m_recompose = true;
    m_progress = -1;
    SetCancelEffect(false);
    m_scroll = {};
    m_visible = {};
    m_panning = false;
    m_lastMouse = { -1, -1 };
    m_scale = CScaleFactor();
    m_fitMode = kFitWindow;
    m_currentIndex = 0;
    m_current = nullptr;
    m_workingIndex = 0;
    m_working.reset();
    // Counted up rather than zeroed, so a number remembered from before the reset does not match
    // the new state.
    ++m_workingGeneration;
    m_previewPicture.reset();
    m_progressStyle = kProgressEffect;
    m_progressTick = Ticks();
    m_layoutMode = false;
    m_collageCount = 0;
    m_backBuffer.reset();
}

uint32_t CWorkspace::Ticks() const
{
    return m_ticks ? m_ticks() : GetTickCount();
}

// A cached thumbnail counts as the same file as the original it maps to. Only the argument is
// mapped, not m_filePath, so the test is one-way: with the original open its thumbnail matches,
// while with the thumbnail open the first comparison does not match the original, which
// FetchOriginal needs in order to load it.
bool CWorkspace::IsSameFile(const std::u16string& path) const
{
    if (!m_filePath.empty() && lstrcmpiW(path.c_str(), m_filePath.c_str()) == 0)
        return true;
    if (m_services && !m_filePath.empty() && m_services->IsInCacheFolder(path)) {
        const std::u16string original = m_services->ThumbPathToOrgPath(path);
        return !original.empty() && lstrcmpiW(original.c_str(), m_filePath.c_str()) == 0;
    }
    return false;
}

std::u16string CWorkspace::GetSourcePath() const
{
    if (m_services && m_services->IsInCacheFolder(m_filePath)) {
        std::u16string original = m_services->ThumbPathToOrgPath(m_filePath);
        // An empty mapping means no original is known, so the cache path itself is returned.
        if (!original.empty())
            return original;
    }
    return m_filePath;
}

bool CWorkspace::LoadFile(const std::u16string& path, bool keepSource)
{
    if (IsSameFile(path))
        return false;
    return OpenImage(path, CreateSurfaceFromFile(path), keepSource);
}

bool CWorkspace::OpenImage(const std::u16string& path, std::unique_ptr<CSurface> surface, bool keepSource)
{
    // Checked here as well as in LoadFile because a caller can arrive with its own surface. False
    // therefore means either already open or not opened.
    if (IsSameFile(path))
        return false;
    // From here on the previous picture is gone, even when the new surface turns out null or
    // empty.
    m_current = nullptr;
    m_working.reset();
    ClearLayers();
    ResetState();
    m_filePath = path;
    if (!surface || surface->IsEmpty())
        return false;
    // The opened photo is record 0. The record shares the layer's pixels, no copy: an edit
    // replaces the layer rather than changing it. Its file is written beside the first paint;
    // the record holds the pixels until the file is whole (for good when it cannot be written),
    // so no undo can lose them. A photo whose record has no place to go is not opened.
    const std::shared_ptr<CSurface> opened = std::move(surface);
    auto record = std::make_shared<CHistoryMemento>();
    if (!record->SetImageInBackground(opened)) {
        ZP_LOG() << u"first history record not written: " << path;
        return false;
    }
    if (m_store) {
        // The old records must go before the new one is added, or the opened photo would not be
        // record 0.
        m_store->GetAllManager().Reset();
        AddHistory(record);
    }
    m_layers.push_back(std::make_unique<CBitmapLayer>(opened));
    SetCurrentLayer(0, m_layers.back().get(), true);
    // Comes last because it may call LoadFile for the original, which re-enters OpenImage and
    // replaces the layer just set. That inner call passes keepSource as true, which stops a second
    // round.
    if (!keepSource)
        FetchOriginal();
    return true;
}

void CWorkspace::FetchOriginal(const std::u16string* path)
{
    const std::u16string from = path ? *path : m_filePath;
    m_sourcePath = m_filePath;
    if (!m_services || !m_services->IsInCacheFolder(from)) {
        m_sourceKind = 0;
        return;
    }
    if (!m_services->IsLoggedIn())
        return;
    // The history is emptied only when the original replaces the picture (loading does it): a
    // download that never comes leaves the thumbnail's record 0 to go back to.
    m_sourceKind = 1;
    const std::u16string original = m_services->ThumbPathToOrgPath(from);
    std::error_code error;
    // The error_code overload makes a file system error read as "not there" instead of throwing.
    if (!original.empty() && std::filesystem::exists(std::filesystem::path(original), error)) {
        std::u16string key = m_services->FindCachedEntryKey(from);
        // The folder listing is requested only when no key is known yet, and the lookup is then
        // repeated. Without a key the local copy cannot be compared, so it is left as it is.
        if (key.empty() && m_services->RequestFolderListing(from))
            key = m_services->FindCachedEntryKey(from);
        if (key.empty())
            return;
        const std::u16string written = m_services->GetFileTimeKey(original);
        // The local original is used only when its file time key equals the cached entry's key.
        // Otherwise it is deleted and downloaded again.
        if (!written.empty() && written == key) {
            if (LoadFile(original, true))
                m_services->OnOriginalLoaded(original);
            return;
        }
        m_services->DeleteCachedFile(original);
        // Set before the download is requested, because OnTransferEvent reads the style on
        // completion to choose between loading the file and refreshing a cached item.
        m_progressStyle = kProgressDownload;
        m_services->DownloadOriginal(from, *this);
        return;
    }
    m_progressStyle = kProgressDownload;
    if (m_services->RequestFolderListing(from))
        m_services->DownloadOriginal(from, *this);
}

void CWorkspace::OnTransferEvent(const TransferEvent& event)
{
    // Integer division rounds down: 512 of 2048 bytes gives 25, and 999 of 1000 gives 99, so 100
    // needs the full size. An unknown total of 0 gives 0, which avoids dividing by zero.
    const int64_t percent = event.total > 0 ? event.done * 100 / event.total : 0;
    if (event.kind == 2 && percent == 100) {
        SetProgress(99);
        if (m_progressStyle == kProgressDownload) {
            if (LoadFile(event.path, true) && m_services)
                m_services->OnOriginalLoaded(event.path);
        } else if (m_progressStyle == kProgressUpload && m_services) {
            m_services->RefreshCachedItem(event.path);
        }
        SetProgress(100);
        SetModified(true);
    } else if (event.kind == 2 || event.kind == 1 || event.kind == -1) {
        // Stopped, failed, or finished short of its size: the bar goes and the layers show
        // again (while it shows they are not composed).
        SetProgress(100);
        SetModified(true);
    } else if (percent > 0) {
        // Capped at 98 because SetProgress gives 99 and 100 special meanings: 99 repaints at once
        // and 100 takes the bar away.
        SetProgress(int(std::min<int64_t>(percent, 98)));
    }
}

// Returns the index and pointer that were current before the call; the pointer carries no
// ownership. The preview picture is dropped because it belonged to the old layer.
CWorkspace::LayerRef CWorkspace::SetCurrentLayer(int index, CBitmapLayer* layer, bool recentre)
{
    const LayerRef previous { m_currentIndex, m_current };
    m_previewPicture.reset();
    m_currentIndex = index;
    m_current = layer;
    OnCurrentLayerChanged(index, recentre);
    return previous;
}

void CWorkspace::OnCurrentLayerChanged(int index, bool recentre)
{
    if (index == 0 && recentre && m_client.cx > 0 && m_client.cy > 0) {
        // The centre is read before the canvas is rebuilt, so the view can return to the same spot
        // afterwards.
        const POINT centre = GetVisibleCenter();
        RecreateCanvas();
        ScrollToCenter(centre, true);
    }
    NotifyCanvasChanged();
}

// True only when the replaced layer is the current one and a redraw was asked for. False also
// covers a successful swap of another layer, so a caller that needs a repaint then asks for it
// itself, as RestoreFromRecord does.
bool CWorkspace::ReplaceLayer(int index, std::unique_ptr<CBitmapLayer> layer, const bool* redraw)
{
    if (index < 0 || index >= int(m_layers.size()) || !layer)
        return false;
    CBitmapLayer* raw = layer.get();
    // This destroys the old layer. If it was the current one, m_current is stale until
    // SetCurrentLayer below re-points it.
    m_layers[size_t(index)] = std::move(layer);
    if (index != m_currentIndex)
        return false;
    const bool show = redraw && *redraw;
    SetCurrentLayer(index, raw, show);
    return show;
}

// Clones the current layer on first use and returns the same copy until it is discarded or taken.
// The workspace keeps ownership, so the pointer must not be held past that.
CWorkspace::LayerRef CWorkspace::GetWorkingLayer()
{
    if (!m_current)
        return { 0, nullptr };
    if (!m_working) {
        m_working = m_current->Clone();
        m_workingIndex = m_currentIndex;
        ++m_workingGeneration;
        if (!m_working)
            return { 0, nullptr };
    }
    return { m_workingIndex, m_working.get() };
}

void CWorkspace::DiscardWorkingLayer()
{
    m_working.reset();
    m_workingIndex = 0;
    ++m_workingGeneration;
    m_previewPicture.reset();
}

std::unique_ptr<CBitmapLayer> CWorkspace::TakeWorkingLayer()
{
    m_workingIndex = 0;
    ++m_workingGeneration;
    m_previewPicture.reset();
    // Moving out leaves m_working null, so the next GetWorkingLayer makes a fresh clone.
    return std::move(m_working);
}

void CWorkspace::RebuildWorkingLayer()
{
    DiscardWorkingLayer();
    ObjectManager::CHistoryMgr* records = GetRecordHistory();
    // Uses the newest record, whereas RestoreFromLastMemento uses the current one; after an undo
    // the two can differ. If nothing can be loaded, no working layer remains and GetWorkingLayer
    // falls back to cloning the current layer.
    auto* memento = records ? dynamic_cast<CHistoryMemento*>(records->GetNewest().get()) : nullptr;
    std::unique_ptr<CSurface> image = memento ? memento->LoadImage() : nullptr;
    if (!image || !m_current)
        return;
    m_working = std::make_unique<CBitmapLayer>(std::move(image));
    m_workingIndex = m_currentIndex;
}

CSurface* CWorkspace::GetFirstLayerSurface() const
{
    return m_layers.empty() || !m_layers.front() ? nullptr : m_layers.front()->GetSurface();
}

void CWorkspace::ClearLayers()
{
    m_current = nullptr;
    DiscardWorkingLayer();
    m_layers.clear();
}

// Expects an empty layer list: the image is appended at the end but made current as index 0.
bool CWorkspace::RestoreFromLastMemento()
{
    ObjectManager::CHistoryMgr* records = GetRecordHistory();
    auto* memento = records ? dynamic_cast<CHistoryMemento*>(records->GetCurrent().get()) : nullptr;
    if (!memento)
        return false;
    std::unique_ptr<CSurface> image = memento->LoadImage();
    if (!image)
        return false;
    m_layers.push_back(std::make_unique<CBitmapLayer>(std::move(image)));
    SetCurrentLayer(0, m_layers.back().get(), true);
    return true;
}

std::unique_ptr<CSurface> CWorkspace::CreateCanvasSurface() const
{
    const SIZE size = GetImageSize();
    auto flat = std::make_unique<CSurface>(size.cx, size.cy);
    if (flat->IsEmpty())
        return nullptr;
    // Layers are blended from first to last, then the other tools, then the current tool, so the
    // current tool ends up on top whatever its place in the list.
    for (const auto& layer : m_layers)
        if (layer && layer->IsVisible())
            layer->BlendOnto(*flat);
    for (const auto& tool : m_tools)
        if (tool.get() != m_tool)
            tool->Render(*flat);
    if (m_tool)
        m_tool->Render(*flat);
    return flat;
}

void CWorkspace::AddToolShape(std::unique_ptr<IToolShape> tool)
{
    if (!tool)
        return;
    if (m_tool)
        m_tool->Deactivate();
    m_tool = tool.get();
    m_tools.push_back(std::move(tool));
    m_tool->Activate();
    // A tool shape lies above the layers, so a repaint is enough and they need not be composed
    // again.
    SetModified(false);
}

bool CWorkspace::HasToolShape(const IToolShape* tool) const
{
    return tool && std::any_of(m_tools.begin(), m_tools.end(), [&](const auto& t) { return t.get() == tool; });
}

void CWorkspace::SetCurrentTool(IToolShape* tool)
{
    // Null is accepted and leaves no tool active; a shape that is not in the list is ignored.
    if ((tool && !HasToolShape(tool)) || tool == m_tool)
        return;
    if (m_tool)
        m_tool->Deactivate();
    m_tool = tool;
    if (m_tool)
        m_tool->Activate();
}

void CWorkspace::RemoveToolShape(IToolShape* tool)
{
    const auto found = std::find_if(m_tools.begin(), m_tools.end(), [&](const auto& t) { return t.get() == tool; });
    if (!tool || found == m_tools.end())
        return;
    const bool wasCurrent = tool == m_tool;
    // Found before the erase, which invalidates the iterator. With A, B, C and C current, removing
    // C activates B; removing a current A leaves no tool active.
    IToolShape* below = found == m_tools.begin() ? nullptr : std::prev(found)->get();
    if (wasCurrent) {
        // Lets it take down what it shows outside its rectangle (a sticker's close button).
        tool->Deactivate();
        m_tool = nullptr;
    }
    m_tools.erase(found);
    if (wasCurrent && below) {
        m_tool = below;
        m_tool->Activate();
    }
}

void CWorkspace::ClearToolShapes()
{
    if (m_tool)
        m_tool->Deactivate();
    m_tool = nullptr;
    if (m_tools.empty())
        return;
    m_tools.clear();
    SetModified(false);
}

void CWorkspace::SetModified(bool recompose)
{
    // The flag is stored even while frozen; only the request to repaint is held back.
    m_recompose = recompose;
    if (!m_frozen && m_invalidate)
        m_invalidate();
}

void CWorkspace::RunAction(IWorkspaceAction& action, const bool* recordHistory, const bool* redraw)
{
    // The step runs on this thread: the wait cursor until it has ended.
    const HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    HistoryPtr result;
    action.PerformAction(result, this, recordHistory, redraw);
    SetCursor(previous);
}

void CWorkspace::MarkEdited(int state)
{
    // State 1 with source kind 1 is filed under the opened path itself; other cases use the path
    // mapped back from the cache.
    if (m_services)
        m_services->SetEditState(state == 1 && m_sourceKind == 1 ? GetFilePath() : GetSourcePath(), state);
}

void CWorkspace::ResizeLayout(SIZE size)
{
    // The cast gives null both for no tool and for a tool that is not a layout, so either case
    // does nothing.
    if (auto* layout = dynamic_cast<ILayoutShape*>(m_tool))
        layout->Resize(size);
}

int CWorkspace::PushHistory(
    const std::shared_ptr<CBaseEffectFunction>& function, const bool* recordHistory, const bool* redraw)
{
    MarkEdited(1);
    if (m_store)
        m_store->AddFunction(function, recordHistory, redraw);
    return 0;
}

void CWorkspace::AddListener(IWorkspaceListener* listener)
{
    // Duplicates are not filtered: a listener added twice is called twice, and RemoveListener
    // takes out both entries.
    if (listener)
        m_listeners.push_back(listener);
}

void CWorkspace::RemoveListener(IWorkspaceListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void CWorkspace::NotifyCanvasChanged()
{
    // A callback must not add or remove listeners, since that would invalidate the iterators of
    // this loop.
    for (IWorkspaceListener* listener : m_listeners)
        listener->OnCanvasChanged();
}

void CWorkspace::NotifyZoomChanged()
{
    for (IWorkspaceListener* listener : m_listeners)
        listener->OnZoomChanged(GetZoomPercent(), m_fitMode);
}

void CWorkspace::SetCancelEffect(bool value)
{
    // IsCancelEffect takes the same lock, so one thread can set the flag while another polls it.
    std::lock_guard<std::mutex> hold(m_cancelLock);
    m_cancelEffect = value;
}

bool CWorkspace::IsCancelEffect() const
{
    std::lock_guard<std::mutex> hold(m_cancelLock);
    return m_cancelEffect;
}

void CWorkspace::SetProgress(int percent)
{
    // 100 is stored as -1, meaning no progress, and does not repaint; OnTransferEvent calls
    // SetModified afterwards for that.
    if (percent == 100) {
        m_progress = -1;
        m_progressStyle = kProgressEffect;
        return;
    }
    m_progress = percent;
    if (percent == 99) {
        SetModified(true);
        return;
    }
    const uint32_t now = Ticks();
    // Limits repaints to one per interval. Unsigned subtraction stays right when the tick counter
    // wraps: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    if (now - m_progressTick > kRepaintIntervalMs) {
        m_progressTick = now;
        SetModified(true);
    }
}

void CWorkspace::OnEffectProgress(CBaseEffectFunction*, int percent, bool* cancel)
{
    // Cancelling is cooperative: the effect learns of it through the cancel pointer at its next
    // progress report, and the shown percentage stays unchanged.
    if (IsCancelEffect()) {
        if (cancel)
            *cancel = true;
        return;
    }
    SetProgress(percent);
}

void CWorkspace::OnEffectFinish(CBaseEffectFunction*, const HistoryPtr& record)
{
    if (record)
        AddHistory(record);
    if (m_progress != -1) {
        m_progressStyle = kProgressEffect;
        SetProgress(-1);
    }
}

bool CWorkspace::RestoreFromRecord(const HistoryPtr& record)
{
    auto* memento = dynamic_cast<CHistoryMemento*>(record.get());
    // A record of another type holds no picture to restore, so this counts as success and changes
    // nothing.
    if (!memento)
        return true;
    // Read every image first: a record that cannot be read changes no layer.
    std::vector<std::pair<int, std::unique_ptr<CSurface>>> images;
    for (int i = 0; i < int(m_layers.size()); ++i) {
        if (!m_layers[size_t(i)] || !m_layers[size_t(i)]->GetSurface())
            continue;
        std::unique_ptr<CSurface> image = memento->LoadImage();
        if (!image) {
            ZP_LOG() << u"history image unreadable: " << memento->GetPath();
            for (IWorkspaceListener* listener : m_listeners)
                listener->OnHistoryRestoreFailed();
            return false;
        }
        images.emplace_back(i, std::move(image));
    }
    // The working layer is a copy of pixels about to be replaced, so it goes too, but only once
    // every image has been read.
    DiscardWorkingLayer();
    const bool redraw = true;
    for (auto& [index, image] : images)
        if (!ReplaceLayer(index, std::make_unique<CBitmapLayer>(std::move(image)), &redraw))
            SetModified(true);
    return true;
}

bool CWorkspace::OnHistoryChanged(const HistoryPtr& record)
{
    if (!record)
        return true;
    return RestoreFromRecord(record);
}

void CWorkspace::OnHistoryStateChanged(int count, bool canUndo, bool canRedo)
{
    for (IWorkspaceListener* listener : m_listeners)
        listener->OnHistoryChanged(count, canUndo, canRedo);
}

std::u16string CWorkspace::GetLayoutTemplatePath() const
{
    // Counts below 2 become 3 and counts above 7 become 7: 0 gives "3\layout_0.json", 2 gives
    // "2\layout_0.json" and 12 gives "7\layout_0.json".
    const int n = std::clamp(m_collageCount < 2 ? kMinCollagePhotos : m_collageCount, 2, kMaxCollagePhotos);
    return std::u16string(1, char16_t(u'0' + n)) + u"\\layout_0.json";
}

} // namespace editor
