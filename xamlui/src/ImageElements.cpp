/*
 * Provides picture elements that paint in the background step and an element that hosts an
 * existing window. Image and ImageEx hand their paths to a presenter, take their desired size from
 * it and draw it over the parent's background. WindowAdapter puts the hosted window inside its own
 * and passes enabling and repainting on to it.
 */
#include "xamlui/ImageElements.h"

#include <string>

namespace XamlUi {

const std::u16string& Image::GetSource()
{
    return LoadOnce(m_source, [&] { return GetAttribute(u"Source"); });
}

void Image::SetSource(const std::u16string& path)
{
    if (!m_applying && path == m_source.value)
        return;
    m_source.value = path;
    m_presenter.SetSource(path);
    RequestLayout();
    Invalidate(FALSE);
}

void Image::ApplyProperties()
{
    FrameworkElement::ApplyProperties();
    SetSource(GetSource());
}

SIZE Image::MeasureDesired()
{
    // Width and Height play no part here; ComputeSize prefers them to this size when they are
    // above zero.
    return m_presenter.GetSize();
}

void Image::DrawBackground(HDC dc)
{
    FrameworkElement::DrawBackground(dc);
    RECT r = ClientRect();
    m_presenter.Draw(dc, r);
}

} // namespace XamlUi

namespace XamlUiEx {

const std::u16string& ImageEx::GetImage(int part)
{
    // Parts count from 1 and the array from 0, so part 1 is index 0 and reads Image_1. A part
    // outside the array makes at() throw.
    auto& cached = m_images.at(static_cast<size_t>(part - 1));
    return XamlUi::LoadOnce(cached, [&] { return GetAttribute(u"Image_" + std::u16string(1, char16_t(u'0' + part))); });
}

void ImageEx::SetImage(int part, const std::u16string& path)
{
    auto& cached = m_images.at(static_cast<size_t>(part - 1));
    if (!m_applying && path == cached.value)
        return;
    cached.value = path;
    m_presenter.SetImage(part, path);
    RequestLayout();
    Invalidate(FALSE);
}

void ImageEx::ApplyProperties()
{
    FrameworkElement::ApplyProperties();
    for (int part = 1; part <= 9; ++part)
        SetImage(part, GetImage(part));
}

SIZE ImageEx::MeasureDesired()
{
    return m_presenter.GetSize();
}

void ImageEx::DrawBackground(HDC dc)
{
    FrameworkElement::DrawBackground(dc);
    RECT r = ClientRect();
    m_presenter.Draw(dc, r);
}

void WindowAdapter::Attach(HWND hosted)
{
    m_hosted = hosted;
    // The hosted window moves only if this element's own window exists, so that has to be created
    // first.
    if (m_hosted && m_hWnd)
        ::SetParent(m_hosted, m_hWnd);
    RequestLayout();
    Invalidate(TRUE);
}

void WindowAdapter::SetIsEnabled(int enabled)
{
    if (!m_applying && enabled == GetIsEnabled())
        return;
    FrameworkElement::SetIsEnabled(enabled);
    if (m_hosted && ::IsWindow(m_hosted)) {
        ::EnableWindow(m_hosted, enabled == 1);
        Invalidate(TRUE);
    }
}

BOOL WindowAdapter::Invalidate(BOOL erase)
{
    BOOL result = FrameworkElement::Invalidate(erase);
    // The element's window is created with WS_CLIPCHILDREN, so invalidating it does not repaint
    // the hosted child, which needs its own call.
    if (m_hosted && ::IsWindow(m_hosted))
        ::InvalidateRect(m_hosted, nullptr, TRUE);
    return result;
}

// The hosted window keeps its own size at the top-left corner.
LRESULT WindowAdapter::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    if (m_hosted && ::IsWindow(m_hosted)) {
        RECT r {};
        ::GetClientRect(m_hosted, &r);
        ::MoveWindow(m_hosted, 0, 0, r.right - r.left, r.bottom - r.top, TRUE);
    }
    return 0;
}

} // namespace XamlUiEx
