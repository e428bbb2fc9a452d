#pragma once

// One thumbnail cell of a list: drawn, hit-tested and decorated by an item view of this family,
// one object per cell, made by the folder view through CThumbViewFactory and owned by it.
// The folder-like cells are in CFolderThumbViews.h; the label under a cell is a name view.

#include "content/folders/ContentRefPtr.h"
#include "content/folders/IZPContentBase.h"
#include "suitelists/CThumbCellButton.h"
#include "wingdi.h"

#include <array>
#include <memory>
#include <string>

namespace cloud { struct StoviaItemInfo; }
namespace Gdiplus {
class Image;
}

namespace suitelists {

class CBaseNameView;

enum ThumbViewType : int {
    kViewLocalPhoto = 0,
    kViewFolder = 1,
    kViewArchive = 2,
    kViewArchivePhoto = 3,
    kViewUpFolder = 4,
    kViewNamespaceFolder = 5,
    kViewEditPhoto = 6,
    kViewEditTool = 7,
    kViewLayout = 8,
    kViewTifPage = 9,
    kViewCloudPhoto = 10,
    kViewCloudFolder = 11,
};

class CThumbView {
public:
    CThumbView() = default;
    virtual ~CThumbView();
    CThumbView(const CThumbView&) = delete;
    CThumbView& operator=(const CThumbView&) = delete;

    virtual void Draw(HDC dc) = 0;
    virtual int GetViewType() const { return -1; }
    // Draws the cell's picture into a drag image, its left at drag left + x and its bottom at
    // drag bottom - y; the rectangle covered, empty when nothing was drawn.
    virtual RECT DrawDragImage(HDC dc, const RECT& drag, int x, int y);
    virtual void RefreshState() { }
    virtual void SetIndex(int index) { m_index = index; }
    int GetIndex() const { return m_index; }

    void SetRect(const RECT& rect) { m_rect = rect; }
    const RECT& GetRect() const { return m_rect; }
    void SetSelected(int selected) { m_selected = selected; }
    int IsSelected() const { return m_selected; }
    void SetUseSmallThumbnail(int value) { m_useSmall = value; }
    int UsesSmallThumbnail() const { return m_useSmall; }
    void SetHighQuality(int value) { m_highQuality = value; }
    int IsHighQuality() const { return m_highQuality; }
    void SetDimmed(int value) { m_dimmed = value; }
    int IsDimmed() const { return m_dimmed; }
    void SetHover(int value) { m_hover = value; }
    int IsHover() const { return m_hover; }
    void SetMousePos(POINT point) { m_mouse = point; }
    POINT GetMousePos() const { return m_mouse; }
    void SetPictureRect(const RECT& rect) { m_picture = rect; }
    const RECT& GetPictureRect() const { return m_picture; }
    void SetShowName(int value) { m_showName = value; }
    int IsNameShown() const { return m_showName; }
    void SetNameHeight(int height) { m_nameHeight = height; }
    int GetNameHeight() const { return m_nameHeight; }
    void SetDropTarget(int value) { m_dropTarget = value; }
    int IsDropTarget() const { return m_dropTarget; }
    void SetDrawShadow(int value) { m_drawShadow = value; }
    int GetDrawShadow() const { return m_drawShadow; }
    void SetIsLast(int value) { m_isLast = value; }
    int IsLast() const { return m_isLast; }
    CBaseNameView* GetNameView() const { return m_nameView.get(); }

protected:
    RECT m_rect {};
    int m_selected { 0 };
    int m_index { 0 };
    int m_useSmall { 0 };
    int m_highQuality { 0 };
    int m_dimmed { 0 };
    int m_hover { 0 };
    POINT m_mouse { -1, -1 };
    RECT m_picture {};
    int m_showName { 0 };
    std::unique_ptr<CBaseNameView> m_nameView;
    int m_nameHeight { 0 };
    int m_dropTarget { 0 };
    int m_drawShadow { 1 };
    int m_isLast { 0 };
};

// What a cell's drawing depends on besides the pixels under it and its place: two cells with
// equal keys draw the same pixels at the same places relative to their top left corners.
struct CellDrawKey {
    const void* content { nullptr };
    std::u16string name;
    std::array<int, 29> values {};
    bool operator==(const CellDrawKey&) const = default;
};

// What a drawing leaves on a cell for its hit tests, relative to the cell's top left corner.
struct CellDrawnParts {
    RECT picture {};
    RECT star {};
    int starState { 0 };
};

// A cell bound to a content of the content model.
class CScaledThumbCache;

class CBaseLocalView : public CThumbView {
public:
    ~CBaseLocalView() override;

    virtual void SetWindow(HWND window) { m_window = window; }
    HWND GetWindow() const { return m_window; }
    // 1 when a cell button took the press.
    virtual int HandleClick(POINT) { return 0; }
    // 1 when the cell must repaint.
    virtual int HandleRightClick(POINT) { return 0; }
    virtual int HandlePressElsewhere(POINT) { return 0; }
    virtual void DrawSelection(HDC dc, int withCorners);

    void SetContent(content::IZPContentBase* content) { m_content = content; }
    // Where the cell keeps its thumbnail scaled to the drawn size (the folder view's); none:
    // the thumbnail is scaled at every draw.
    void SetScaledCache(CScaledThumbCache* cache) { m_scaledCache = cache; }
    content::IZPContentBase* GetContent() const { return m_content.Get(); }
    void SetCloudItem(cloud::StoviaItemInfo* item) { m_cloudItem = item; }
    cloud::StoviaItemInfo* GetCloudItem() const { return m_cloudItem; }
    // The content's full path; empty without a content.
    std::u16string GetPath() const;
    bool HasLargeThumbnail() const;

    RECT GetPictureArea() const;
    RECT GetNameRect() const;
    void DrawName(HDC dc);

    // Drawing through a snapshot (CCellSnapshotCache). The key of the cell's next drawing;
    // false when the cell is drawn afresh every time.
    virtual bool GetDrawKey(CellDrawKey&) const { return false; }
    // Looks up what the next drawing would look up itself (before its key is taken).
    virtual void PrepareDraw() { }
    // Every pixel a drawing of the cell may touch: the cell, its shadow and its label's row.
    RECT GetPaintBounds() const;
    // Moves the cell and what its drawing left on it (to draw it elsewhere and back).
    virtual void Translate(int dx, int dy);
    virtual CellDrawnParts GetDrawnParts() const;
    virtual void SetDrawnParts(const CellDrawnParts& parts);

    // Folder pictures (shared by the folder-like cells).
    void DrawFolderPicture(HDC dc, const RECT& area, int drag);
    Gdiplus::Image* GetFolderImage() const;
    Gdiplus::Image* GetFolderOverlayImage() const;
    void DrawArchiveIcon(HDC dc);

protected:
    // Shadows reach 2 pixels past the cell's sides, selection strokes lie inside it.
    static constexpr int kPaintMargin = 3;
    bool SelectedOrHovered() const { return m_selected || m_hover; }
    // The picture at its natural size centred in the picture area (it becomes the picture
    // rectangle); false without a picture.
    bool DrawCentredPicture(HDC dc, Gdiplus::Image* image);

    HWND m_window { nullptr };
    content::ContentRefPtr<content::IZPContentBase> m_content;
    cloud::StoviaItemInfo* m_cloudItem { nullptr };
    CScaledThumbCache* m_scaledCache { nullptr };
};

// A photo cell's picture: thumbnail or file icon, minimum box, rounded corners, shadow.
class CBaseLocalThumbView : public CBaseLocalView {
public:
    static constexpr UINT kStarCommand = 1156;
    // The least box a photo is shown in.
    static constexpr int kMinBox = 55;
    static constexpr BYTE kDimAlpha = 179;

    CBaseLocalThumbView();
    ~CBaseLocalThumbView() override;

    void Draw(HDC dc) override;
    void RefreshState() override;
    void SetWindow(HWND window) override;
    int HandleClick(POINT point) override;
    virtual int GetShadowStyle() const { return 0; }
    virtual int GetFrameStyle() const { return 0; }

    CThumbCellButton& GetStar() { return m_star; }
    int IsFavorite() const { return m_notFavorite ? 0 : 1; }
    void Translate(int dx, int dy) override;
    CellDrawnParts GetDrawnParts() const override;
    void SetDrawnParts(const CellDrawnParts& parts) override;

    // Size choice: 1 for the large thumbnail, 0 for the small one, -1 when there is none.
    int ChooseThumbnail() const;
    // The recorded source size of the photo; -1 × -1 when unknown.
    SIZE SourceSize() const;
    // The box and the image inside it for a thumbnail of display size `shown` in area B, as the
    // picture step lays them out; false when the fitted size is empty.
    static bool LayoutPicture(SIZE shown, SIZE source, const RECT& area, RECT& box, RECT& image);
    // 1: the file icon drawn for a photo whose size is not known yet becomes the picture
    // rectangle (frames and hit tests follow it); 0 (the viewer's cells): the picture rectangle
    // keeps what the last drawing left.
    void SetIconIsPicture(bool value) { m_iconIsPicture = value; }
    bool IsIconPicture() const { return m_iconIsPicture; }

protected:
    // The favourite state from the store, once after each refresh.
    void UpdateFavorite();
    void DrawFavoriteButton(HDC dc);
    void DrawDimVeil(HDC dc);
    void DrawPageBadge(HDC dc, const std::u16string& text);
    // Icon of the content's file type centred in `box`; the drawn rectangle or an empty one.
    RECT DrawTypeIcon(HDC dc, const RECT& box);
    // Draws the chosen thumbnail scaled to `size` at `at` in `dc`, from the scaled copy when the
    // cache has one for this size; false when the content could not draw it.
    bool DrawScaledThumbnail(HDC dc, POINT at, SIZE size, int32_t large, SIZE thumbnail);
    // The thumbnail scaled to `size`, from the view's cache or made and kept there; null when it
    // cannot be drawn. Needs the cache.
    HBITMAP ScaledThumbnail(HDC dc, SIZE size, int32_t large, SIZE thumbnail);

    CThumbCellButton m_star;
    int m_refreshFavorite { 1 };
    int m_notFavorite { 1 };
    bool m_iconIsPicture { false };
};

class CLocalThumbView : public CBaseLocalThumbView {
public:
    CLocalThumbView();
    void Draw(HDC dc) override;
    int GetViewType() const override { return kViewLocalPhoto; }
    RECT DrawDragImage(HDC dc, const RECT& drag, int x, int y) override;
    int GetFrameStyle() const override { return m_drawShadow ? 0 : 1; }
    // More than one page and a TIFF extension, in any case.
    bool IsMultiPageTif() const;
    // Photos with a thumbnail and a known size; the page badge's cells are drawn afresh.
    bool GetDrawKey(CellDrawKey& key) const override;
    void PrepareDraw() override;
};

class CLocalZipThumbView : public CLocalThumbView {
public:
    int GetViewType() const override { return kViewArchivePhoto; }
};

class CStoviaThumbView : public CLocalThumbView {
public:
    void Draw(HDC dc) override;
    bool GetDrawKey(CellDrawKey&) const override { return false; }
    int GetViewType() const override { return kViewCloudPhoto; }
};

class CTifThumbView : public CBaseLocalThumbView {
public:
    static constexpr COLORREF kSelectionColour = RGB(27, 144, 255);
    void Draw(HDC dc) override;
    int GetViewType() const override { return kViewTifPage; }
    void DrawSelection(HDC dc, int withCorners) override;
    // The picture area inset by 2 on every side.
    RECT GetTifPictureRect() const;
};

// Editing cells: made on request, no list of the viewer shows them; they draw the photo picture.
class CBaseEditThumbView : public CBaseLocalThumbView {
public:
    CBaseEditThumbView();
    virtual void SetEditMark(int value) { m_editMark = value; }
    virtual void SetCloudMark(int value) { m_cloudMark = value; }

protected:
    int m_editMark { 0 };
    int m_cloudMark { 0 };
};

class CEditThumbView : public CBaseEditThumbView {
public:
    CEditThumbView();
    void Draw(HDC dc) override;
    int GetViewType() const override { return kViewEditPhoto; }
    void SetEditMark(int value) override;
    void SetCloudMark(int value) override;
};

// A cell of the editor's photo strip: the thumbnail filling a white box 3 px inside the picture
// area (cut about its middle, a photo smaller than its thumbnail drawn at its size), the blue
// frame when framed, the edited mark at the top left, the cloud mark at the bottom left and,
// under the pointer, the remove button at the top right.
class CEditToolThumbView : public CBaseEditThumbView {
public:
    static constexpr int kInnerInset = 3;
    // List pictures: the edited mark, the remove button (four states), the cloud mark.
    static constexpr int kEditMarkImage = 24;
    static constexpr int kCloseButtonImage = 26;
    static constexpr int kCloudMarkImage = 33;

    void Draw(HDC dc) override;
    int GetViewType() const override { return kViewEditTool; }
    // The thumbnail (always the small one) filling `area`, cut about its middle; `area`, or an
    // empty rectangle when the thumbnail cannot be had.
    RECT DrawDragImage(HDC dc, const RECT& area, int x, int y) override;
    void DrawSelection(HDC dc, int withCorners) override;
    void SetWindow(HWND window) override;
    // 1 when the point lies on the remove button (shown under the pointer); changes nothing.
    int HandleClick(POINT point) override;
    // The picture area less 3 px on each side.
    RECT GetInnerRect() const;
    const CThumbCellButton& GetCloseButton() const { return m_close; }

protected:
    // Whether the blue frame goes round the picture.
    virtual bool IsFramed() const { return m_selected != 0; }

private:
    // Steps shared with the drag image: the thumbnail of `large` into `box`; false when its size
    // cannot be had.
    bool DrawThumbnailInto(HDC dc, const RECT& box, int32_t large);

    CThumbCellButton m_close;
};

// A cell of the collage's list: framed when the collage is working on its photo, whatever the
// selection.
class CLayoutThumbView : public CEditToolThumbView {
public:
    int GetViewType() const override { return kViewLayout; }
    void SetCurrent(int current) { m_current = current; }
    int IsCurrent() const { return m_current; }

protected:
    bool IsFramed() const override { return m_current != 0; }

private:
    int m_current { 0 };
};

class CThumbViewFactory {
public:
    static CThumbViewFactory& GetInstance();
    // A bare view of the type; null for an unknown type.
    std::unique_ptr<CBaseLocalView> CreateView(int type) const;
};

// The largest part of a `width` x `height` thumbnail with the proportions of a `areaWidth` x
// `areaHeight` area, cut about the thumbnail's middle; empty when either is empty.
RECT CentreCrop(int width, int height, int areaWidth, int areaHeight);

// Where the TIFF page and editing tool cells draw a thumbnail in their box: a photo smaller than
// its thumbnail both ways keeps its own size in the box's middle (`whole`: all the thumbnail
// there); any other, one of unknown size (below 0) included, fills the box with the middle
// `part` of the thumbnail that has the box's proportions.
struct BoxedThumbnailPlace {
    RECT target {};
    RECT part {};
    bool whole { false };
};
BoxedThumbnailPlace PlaceThumbnailInBox(SIZE thumbnail, SIZE source, const RECT& box);

// Pen frame of the TIFF page and editing tool cells: 2 pixels around the rectangle grown by 1.
void DrawPenSelection(HDC dc, const RECT& rect);

} // namespace suitelists
