#pragma once

// Small drawing objects the elements own by value: a solid fill, one stretched image, a
// nine-part frame and a text. Each reports a natural size for measuring.

#include "xamlui/ElementFont.h"
#include "xamlui/Object.h"
#include "xamlui/ValueText.h"

#include "wingdi.h"

#include <array>
#include <string>

namespace ATL {
class CImage;
}

namespace XamlUi {

class Presenter : public Object {
public:
    std::u16string GetTypeName() const override { return u"XamlUi::Presenter"; }
    virtual void Draw(HDC dc, const RECT& rect) = 0;
    virtual SIZE GetSize() = 0;
};

class SolidBrushPresenter : public Presenter {
public:
    std::u16string GetTypeName() const override { return u"XamlUi::SolidBrushPresenter"; }
    // Stored as given, unchecked.
    void SetColor(std::u16string color) { m_color = std::move(color); }
    // An empty text becomes "#ffffffff" when first read.
    const std::u16string& GetColor();
    // Fills with the colour, alpha dropped.
    void Draw(HDC dc, const RECT& rect) override;
    SIZE GetSize() override { return SIZE { 0, 0 }; }

private:
    std::u16string m_color;
};

// Images come from the package's cache, which owns them.
class Image1Presenter : public Presenter {
public:
    std::u16string GetTypeName() const override { return u"XamlUi::Image1Presenter"; }
    // Ignores an empty path and the one already held; a path the package lacks keeps the image.
    void SetSource(const std::u16string& path);
    const std::u16string& GetSource() const { return m_source; }
    const ATL::CImage* GetImage() const { return m_image; }
    // The whole image stretched to the rectangle.
    void Draw(HDC dc, const RECT& rect) override;
    SIZE GetSize() override;

private:
    const ATL::CImage* m_image { nullptr };
    std::u16string m_source;
};

} // namespace XamlUi

namespace XamlUiEx {

// Parts in reading order: 1 top-left, 2 top, 3 top-right, 4 left, 5 centre, 6 right,
// 7 bottom-left, 8 bottom, 9 bottom-right. Parts come from the package only.
class Image9Presenter : public XamlUi::Presenter {
public:
    std::u16string GetTypeName() const override { return u"XamlUiEx::Image9Presenter"; }
    // part is 1..9; ignores an empty path and the one the part holds already.
    void SetImage(int part, const std::u16string& path);
    const std::u16string& GetImage(int part) const { return m_paths.at(static_cast<size_t>(part - 1)); }
    void SetImage1(const std::u16string& p) { SetImage(1, p); }
    void SetImage2(const std::u16string& p) { SetImage(2, p); }
    void SetImage3(const std::u16string& p) { SetImage(3, p); }
    void SetImage4(const std::u16string& p) { SetImage(4, p); }
    void SetImage5(const std::u16string& p) { SetImage(5, p); }
    void SetImage6(const std::u16string& p) { SetImage(6, p); }
    void SetImage7(const std::u16string& p) { SetImage(7, p); }
    void SetImage8(const std::u16string& p) { SetImage(8, p); }
    void SetImage9(const std::u16string& p) { SetImage(9, p); }
    bool Complete() const;
    // Nothing unless all nine parts are loaded and the rectangle holds the natural size.
    void Draw(HDC dc, const RECT& rect) override;
    // (w1 + w2 + w3, h1 + h4 + h7) when complete, else (0, 0).
    SIZE GetSize() override;

private:
    std::array<const ATL::CImage*, 9> m_images {};
    std::array<std::u16string, 9> m_paths;
};

} // namespace XamlUiEx

namespace XamlUi {

class TextPresenter : public Presenter {
public:
    std::u16string GetTypeName() const override { return u"XamlUi::TextPresenter"; }
    void SetText(std::u16string text) { m_text = std::move(text); }
    const std::u16string& GetText() const { return m_text; }
    void SetTextDecorations(std::u16string d) { m_decorations = std::move(d); }
    const std::u16string& GetTextDecorations() const { return m_decorations; }
    // An empty family is ignored.
    void SetFontFamily(const std::u16string& family);
    void SetFontWeight(int code) { m_weight = code; }
    void SetFontSize(int size) { m_size = size; }
    void SetForeground(Color color) { m_foreground = color; }
    Color GetForeground() const { return m_foreground; }
    void SetOwnerWindow(HWND owner) { m_owner = owner; }
    const std::u16string& GetFontKey() const { return m_font.Key(); }

    // Word-wrapped, top-left aligned.
    void Draw(HDC dc, const RECT& rect) override;
    // The unwrapped extent (+1 in height when underlined).
    SIZE GetSize() override;

private:
    bool CanDraw() const;
    void EnsureFont();

    std::u16string m_text;
    std::u16string m_family;
    int m_weight { 0 };
    double m_size { 0 };
    Color m_foreground { 0xFF000000u };
    std::u16string m_decorations;
    HWND m_owner { nullptr };
    ElementFont m_font;
};

} // namespace XamlUi
