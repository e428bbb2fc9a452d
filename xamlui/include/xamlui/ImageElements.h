#pragma once

// Pictures and foreign windows in a document: Image (one package image stretched), ImageEx
// (a nine-part frame) and WindowAdapter (an existing window adopted into the layout).

#include "xamlui/FrameworkElement.h"

#include <array>

namespace XamlUi {

class Image : public FrameworkElement {
public:
    ~Image() override { DestroyElementWindow(); }
    std::u16string GetTypeName() const override { return u"XamlUi::Image"; }
    const std::u16string& GetSource();
    void SetSource(const std::u16string& path);
    void ApplyProperties() override;
    // The image's own size.
    SIZE MeasureDesired() override;
    void DrawBackground(HDC dc) override;

private:
    Image1Presenter m_presenter;
    Cached<std::u16string> m_source;
};

} // namespace XamlUi

namespace XamlUiEx {

class ImageEx : public XamlUi::FrameworkElement {
public:
    ~ImageEx() override { DestroyElementWindow(); }
    std::u16string GetTypeName() const override { return u"XamlUiEx::ImageEx"; }
    // part 1..9: "Image_1" … "Image_9".
    const std::u16string& GetImage(int part);
    void SetImage(int part, const std::u16string& path);
    const std::u16string& GetImage1() { return GetImage(1); }
    const std::u16string& GetImage9() { return GetImage(9); }
    void ApplyProperties() override;
    // The frame's natural size; 0 by 0 until all nine parts are there.
    SIZE MeasureDesired() override;
    void DrawBackground(HDC dc) override;

private:
    Image9Presenter m_presenter;
    std::array<XamlUi::Cached<std::u16string>, 9> m_images;
};

class WindowAdapter : public XamlUi::FrameworkElement {
public:
    ~WindowAdapter() override { DestroyElementWindow(); }
    std::u16string GetTypeName() const override { return u"XamlUiEx::WindowAdapter"; }
    using FrameworkElement::Attach;
    // Adopts the window as a child of the element window (not owned).
    void Attach(HWND hosted);
    HWND GetHostedWindow() const { return m_hosted; }
    void SetIsEnabled(int enabled) override;
    BOOL Invalidate(BOOL erase = FALSE) override;

    BEGIN_MSG_MAP(WindowAdapter)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    CHAIN_MSG_MAP(FrameworkElement)
    END_MSG_MAP()

private:
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);

    HWND m_hosted { nullptr };
};

} // namespace XamlUiEx
