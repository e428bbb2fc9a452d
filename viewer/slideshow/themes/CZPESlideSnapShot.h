#pragma once

// Theme 14, "SnapShot": every photo becomes a white-bordered card, turned a little and placed
// off centre at random. A new card rises from below, washed out at first; while it is held
// everything drifts up a pixel a frame; the oldest card is printed in grey into a pile that
// keeps scrolling up. It draws every frame, the held ones too.

#include "slideshow/themes/GdiSlideTheme.h"

namespace viewer {

namespace slideshow {

class CZPESlideSnapShot : public GdiSlideTheme {
public:
    static constexpr int kThemeId = 14;
    // Outputs lower than this use 20-frame entries and 20 frames per photo.
    static constexpr int kSmallOutputBelow = 500;
    static constexpr int kSmallEntry = 20;
    static constexpr int kLargeEntry = 40;

    int Init(const SlideThemeInit& init) override;
    int RenderFrame() override;
    int GetThemeId() override { return kThemeId; }

    // The card of a photo of w x h for an output of W x H: picture and card size.
    struct CardLayout {
        int pictureWidth, pictureHeight, border, cardWidth, cardHeight;
        // The random offset lies in -range .. range - 1.
        int offsetRange;
    };
    static CardLayout LayoutCard(int w, int h, int W, int H);
    // The easing of entry frame k for an entry length (20 or 40).
    static double EntryEase(int entryLength, int k);

    int EntryLength() const { return m_entryLength; }
    int Scroll() const { return m_scroll; }
    bool HasCard(char which) const;
    float CardAngle(char which) const;
    int CardOffset(char which) const;
    const GdiFrameSurface& Pile() const { return m_pile; }

protected:
    int LastTransitionFrame() const override { return m_entryLength - 1; }
    void DrawTransitionFrame(int k) override;
    void LoadNextPhotos() override;
    bool CreateExtraSurfaces() override;
    void ReleaseContent() override;
    void ReleaseExtraSurfaces() override;

private:
    struct Card {
        std::unique_ptr<Gdiplus::Bitmap> bitmap;
        float angle { 0 };
        int offset { 0 };
    };
    std::unique_ptr<Gdiplus::Bitmap> MakeSnapshotCard(Gdiplus::Image* photo, int& offset);
    void DrawSnapshotCard(Gdiplus::Graphics& g, const Card& card, int dy, const Gdiplus::ImageAttributes* attributes);
    void DrawBackdrop();
    void DrawHoldFrame();
    void Settle();
    const Card& CardOf(char which) const;

    Card m_cardA, m_cardB, m_cardC;
    GdiFrameSurface m_pile;
    bool m_small { false };
    int m_entryLength { kLargeEntry };
    int m_titleLength { kTitleFrames };
    int m_scroll { 0 };
    int m_previousHold { 0 };
    int m_scrollBeforeLast { 0 };
    int m_scrollOfLast { 0 };
};

} // namespace slideshow

} // namespace viewer
