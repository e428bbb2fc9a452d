#pragma once

// A sticker: a picture placed over the photo, with the canvas's close button beside it while
// it is selected. The tool keeps its own copy of the picture; the first picture sizes it.

#include "tools/canvas/CShapeTool.h"

#include <memory>

namespace Gdiplus {
class Bitmap;
}

namespace editor::tools {

class CImageShapeTool : public CShapeTool, public IImageShapeTool {
public:
    static constexpr SIZE kInitialSize { 110, 110 };
    static constexpr SIZE kCloseButtonSize { 20, 19 };
    static constexpr int kCloseButtonGap = 3;

    explicit CImageShapeTool(CWorkspace* workspace);
    ~CImageShapeTool() override;

    void SetImage(const CSurface& image) override;
    bool HasImage() const { return m_picture != nullptr; }
    void Activate() override;
    void Deactivate() override;
    bool IsDeletedByKey() const override { return true; }
    // Where the close button goes for the sticker's rectangle.
    RECT GetCloseButtonRect() const;

protected:
    void DrawShape(Gdiplus::Graphics* graphics, bool toImage, const RECT& rect) override;

private:
    void ShowCloseButton(bool shown);

    std::unique_ptr<CSurface> m_image;
    std::unique_ptr<Gdiplus::Bitmap> m_picture;
};

} // namespace editor::tools
