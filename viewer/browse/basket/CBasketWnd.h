#pragma once

// The photo basket at the bottom of the My PC pane: the photos collected for editing, newest
// first, as small thumbnails under a title with their count. A click hands the basket to the
// editor; photos dropped on it join the basket.

#include "browse/basket/BasketStore.h"
#include "browse/panes/FolderDrag.h"

#include "suitelists/CThumbCellButton.h"

#include "SkinFont.h"
#include "atlwin.h"
#include "content/bitmap/BitmapPtr.h"
#include "content/folders/ContentManager.h"

#include <deque>
#include <mutex>
#include <thread>

namespace common { class IZPControlBase; }

namespace viewer {

class CBasketWnd : public CWindowImpl<CBasketWnd> {
public:
    DECLARE_WND_CLASS_EX(u"BasketWnd", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr int kPreferredHeight = 112;
    // Posted by the loader when decoded photos wait to be taken.
    static constexpr UINT kMsgPhotosLoaded = WM_APP + 120;
    static constexpr int kThumbBox = 100;
    static constexpr int kCellWidth = 40;
    static constexpr int kCellHeight = 30;

    BEGIN_MSG_MAP(CBasketWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(kMsgPhotosLoaded, OnPhotosLoaded)
    MESSAGE_HANDLER(suitelists::CThumbCellButton::kClickMessage, OnAddButtonClick)
    MESSAGE_HANDLER(1055, OnDragEnter)
    MESSAGE_HANDLER(1056, OnDragOver)
    MESSAGE_HANDLER(1057, OnDragLeave)
    MESSAGE_HANDLER(1058, OnDrop)
    END_MSG_MAP()

    CBasketWnd() = default;
    ~CBasketWnd() override;

    void SetContentManager(content::ContentManager* manager) { m_manager = manager; }
    void SetControl(common::IZPControlBase* control) { m_control = control; }
    // The window not to tell when the basket changes (this viewer's own main frame).
    void SetOwnFrame(HWND frame) { m_ownFrame = frame; }
    using Notice = std::function<void(const std::u16string& text, const std::u16string& caption)>;
    void SetNotice(Notice notice) { m_notice = std::move(notice); }
    int GetPreferredHeight() const { return kPreferredHeight; }

    // Brings the shown photos in line with the basket list; new ones are decoded here.
    void Refresh();
    // Adds the dropped photos to the basket (PSD and TIFF are refused one by one); the number added.
    int AddDroppedFiles(const std::vector<std::u16string>& paths);
    bool IsDropTargetRegistered() const { return m_dropTarget.IsRegistered(); }
    bool IsDropHighlighted() const { return m_dropHighlight; }
    bool IsHovered() const { return m_hovered; }
    // Asks the loader to stop before its next photo, without waiting.
    void RequestLoaderStop() { m_loader.request_stop(); }
    // Stops the loader and waits for it to end (the pane going away).
    void StopLoader();
    // Waits for the loader's one pass to end by itself.
    void WaitForLoader()
    {
        if (m_loader.joinable())
            m_loader.join();
    }

    int GetCount() const { return static_cast<int>(m_photos.size()); }
    const suitelists::CThumbCellButton& GetAddButton() const { return m_addButton; }
    std::vector<std::u16string> ShownPaths() const;

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPhotosLoaded(UINT, WPARAM, LPARAM, BOOL&);
    // The add button's own click notice: the click itself already hands the basket over.
    LRESULT OnAddButtonClick(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    // The add button at the title row's right end of `client`.
    void PlaceAddButton(const RECT& client);
    LRESULT OnDragEnter(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDragOver(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDragLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDrop(UINT, WPARAM, LPARAM, BOOL&);

    struct Photo {
        content::ContentManager::FolderHolder folder;
        content::CZPFolder::Holder content;
        std::u16string path;
    };
    struct Decoded {
        std::u16string path;
        content::BitmapPtr thumbnail; // none when the file could not be decoded
    };
    static content::BitmapPtr DecodeThumbnail(const std::u16string& path);
    void LoaderPass(std::stop_token stop, std::shared_ptr<IBasketStore> store);
    // A photo of the basket, or none when the path cannot become one.
    bool MakePhoto(const std::u16string& path, const content::BitmapPtr& thumbnail, Photo& photo);
    static bool IsSupportedImage(const std::u16string& path);

    content::ContentManager* m_manager { nullptr };
    common::IZPControlBase* m_control { nullptr };
    HWND m_ownFrame { nullptr };
    Notice m_notice;
    std::vector<Photo> m_photos;
    bool m_hovered { false };
    POINT m_mouse { -1, -1 };
    suitelists::CThumbCellButton m_addButton;
    bool m_dropHighlight { false };
    // Files dragged from other windows and programs arrive as 1055–1058.
    PaneDropTarget m_dropTarget;
    skin::CSkinFont m_font;
    skin::CSkinFont m_bold;
    // Handed from the loader to the window: guarded, and taken only on the window's thread.
    std::mutex m_decodedLock;
    std::deque<Decoded> m_decoded;
    // Last: joined before anything it hands results to goes away.
    std::jthread m_loader;
};

} // namespace viewer
