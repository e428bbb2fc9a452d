#pragma once

// The sticker panel: five sticker sets, each in its own grid behind a tab button, and a field
// for an image of the user's own. A chosen sticker becomes a new shape on the canvas; OK draws
// them all into the photo as one step.

#include "ContentBaseWnd.h"
#include "ImageCustomWnd.h"
#include "PanelFiles.h"

#include <array>
#include <string>
#include <vector>

namespace editor::panels {

class ContentDecoSticker : public ContentBaseWnd, public ImgSelectListener {
public:
    static constexpr int kFirstTab = 600;
    static constexpr int kLastTab = 604;
    static constexpr int kSearch = 800;
    static constexpr int kBanner = 801;
    static constexpr UINT_PTR kAddTimer = 100;
    static constexpr UINT kAddDelayMs = 500;
    static constexpr int kSets = 5;

    BEGIN_MSG_MAP(ContentDecoSticker)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    COMMAND_RANGE_HANDLER(kFirstTab, kLastTab, OnTab)
    COMMAND_ID_HANDLER(kSearch, OnSearch)
    COMMAND_ID_HANDLER(kBanner, OnBanner)
    CHAIN_MSG_MAP(ContentBaseWnd)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    int PanelHeight() const override { return 399; }

    // The small pictures of a set in grid order (set 0 … 4).
    static std::vector<std::u16string> StickerPaths(int set);
    // The picture placed on the photo: the large file of the same name.
    static std::u16string LargePath(const std::u16string& small);

    void SelectTab(int id);
    void AddOwnImage(const std::u16string& path);
    void OnImageSelected(ImageItem& item) override;
    void OnImageDoubleClicked(ImageItem& item) override;
    void ResetPanel();

    int CurrentTab() const { return m_currentTab; }
    ImageCustomWnd& Grid(int set) { return m_grids[static_cast<size_t>(set)]; }
    std::u16string FileText() const;
    bool BannerShown() const { return m_banner.m_hWnd && m_banner.IsWindowVisible(); }
    // The banner's page could not be opened: told in this box.
    void SetMessageBox(PanelMessageBox box) { m_messageBox = std::move(box); }

    void OnImageLoaded(const ImageFileInfo&) override;
    void OnRedo() override { ResetWhenShown(); }
    void OnUndo() override { ResetWhenShown(); }

protected:
    void BuildControls() override;
    void PaintContent(HDC dc) override;
    void OnOk(bool fromButton) override;
    void OnCancel(bool fromButton) override;
    void OnActivate(bool opened, bool byUser) override;

private:
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTab(WORD, WORD, HWND, BOOL&);
    LRESULT OnSearch(WORD, WORD, HWND, BOOL&);
    LRESULT OnBanner(WORD, WORD, HWND, BOOL&);
    void BuildGrid(int set);
    void Remember(ImageItem& item);
    void ResetWhenShown();

    std::array<ImageCustomWnd, kSets> m_grids;
    std::array<skin::CSkinScrollWnd, kSets> m_scrolls;
    int m_currentTab { -1 };
    std::array<skin::CImageButton, kSets> m_tabs;
    SIZE m_bannerSize {};
    skin::CImageButton m_banner;
    PanelMessageBox m_messageBox;
    HWND m_file { nullptr };
    skin::CImageButton m_search;
    const ImageItem* m_chosen { nullptr };
    bool m_doubleClicked { false };
};

} // namespace editor::panels
