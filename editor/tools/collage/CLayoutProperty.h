#pragma once

// The collage background: a plain colour, a skin picture of the asset package tiled at the
// photo's scale, or a picture file stretched over the collage. One holder per process; the
// collage tool changes it and draws with it, on the canvas and into the image.

#include "wintypes.h"

#include <memory>
#include <string>

namespace Gdiplus {
class Bitmap;
class Graphics;
} // namespace Gdiplus

namespace editor {
class CWorkspace;
}

namespace editor::tools {

class IDrawLayoutTool {
public:
    virtual ~IDrawLayoutTool() = default;
    // final: rendering into the image (image pixels), else painting on the canvas.
    virtual void Draw(Gdiplus::Graphics* graphics, const RECT* rect, const bool* final, CWorkspace* workspace) = 0;
};

class DrawBackgroundColor : public IDrawLayoutTool {
public:
    explicit DrawBackgroundColor(COLORREF colour)
        : m_colour(colour)
    {
    }
    void SetColor(COLORREF colour) { m_colour = colour; }
    COLORREF GetColor() const { return m_colour; }
    void Draw(Gdiplus::Graphics* graphics, const RECT* rect, const bool* final, CWorkspace* workspace) override;

private:
    COLORREF m_colour;
};

class DrawBackgroundSkin : public IDrawLayoutTool {
public:
    static constexpr char16_t kFolder[] = u"/Assets/Images/editor/Layout/sideBar/skin/";

    explicit DrawBackgroundSkin(const std::u16string& name);
    ~DrawBackgroundSkin() override;
    // From the asset package; a missing picture leaves none (nothing is drawn).
    void LoadSkin(const std::u16string& name);
    bool HasPicture() const { return m_picture != nullptr; }
    // Tiles the picture from the rectangle's top-left corner; the last row and column are cut.
    void Draw(Gdiplus::Graphics* graphics, const RECT* rect, const bool* final, CWorkspace* workspace) override;
    // For tests and for callers that have a picture already.
    void SetPicture(std::unique_ptr<Gdiplus::Bitmap> picture);

private:
    std::unique_ptr<Gdiplus::Bitmap> m_picture;
};

class DrawBackgroundImage : public IDrawLayoutTool {
public:
    explicit DrawBackgroundImage(const std::u16string& path);
    ~DrawBackgroundImage() override;
    void LoadImage(const std::u16string& path);
    bool HasPicture() const { return m_picture != nullptr; }
    void Draw(Gdiplus::Graphics* graphics, const RECT* rect, const bool* final, CWorkspace* workspace) override;

private:
    std::unique_ptr<Gdiplus::Bitmap> m_picture;
};

class CLayoutProperty {
public:
    static constexpr COLORREF kDefaultColour = 0xFFFFFF;

    // The process's holder (white until changed).
    static CLayoutProperty& GetInstance();
    CLayoutProperty();

    void SetBackgroundColor(const COLORREF& colour);
    void SetBackgroundSkin(const std::u16string& name);
    // A path of no existing file leaves the background as it was.
    void SetBackgroundImage(const std::u16string& path);
    void DrawBackground(Gdiplus::Graphics* graphics, const RECT* rect, const bool* final, CWorkspace* workspace);
    IDrawLayoutTool* GetBackground() const { return m_background.get(); }

private:
    std::shared_ptr<IDrawLayoutTool> m_background;
};

} // namespace editor::tools
