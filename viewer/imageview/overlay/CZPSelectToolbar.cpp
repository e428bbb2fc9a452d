/*
 * Builds a save and a copy button from four-frame strips in the package and passes their events on
 * to the page window. The base class owns the buttons through its child list, while m_save and
 * m_copy are plain pointers into it for the tooltip work. Tooltips live in the frame under the
 * button ids, so showing, fading, moving and detaching each have to bring them up to date.
 */
#include "imageview/overlay/CZPSelectToolbar.h"

#include "core/frame/CVirtualFrame.h"
#include "core/app/UiTextTable.h"
#include "atlimage.h"
#include "imageview/overlay/CZPBitmapButton.h"
#include "winuser.h"
#include "xamlui/ZipManager.h"

namespace viewer {

namespace {

constexpr char16_t kSaveImage[] = u"/Assets/Images/Main/Toolbar/btn_body_save_01.png";
constexpr char16_t kCopyImage[] = u"/Assets/Images/Main/Toolbar/btn_body_copy_01.png";
constexpr int kButtonOpacity = 255;

// Tooltip texts are kept to what the tooltip field of the original held.
constexpr size_t kMaxTipChars = 519;

std::u16string TipText(std::u16string_view key)
{
    std::u16string text = UiTextTable::GetInstance()->GetText(key);
    if (text.size() > kMaxTipChars)
        text.resize(kMaxTipChars);
    return text;
}

} // namespace

CZPSelectToolbar::CZPSelectToolbar(IVirtualBaseLayer* owner)
    : CZPBitmapWindow(owner)
{
}

// A button is one frame wide, a quarter of its strip, because the image offset is the control's
// width times the state. With strips 160 wide, save spans -1 to 39 and copy 39 to 79. A picture
// that is not found gives a button of zero size.
int CZPSelectToolbar::Attach(
    CVirtualFrame* frame, CZPBitmapWindow* parent, int id, int left, int top, int right, int bottom)
{
    CZPBitmapWindow::Attach(frame, parent, id, left, top, right, bottom);
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    const ATL::CImage* save = package->GetCImage(kSaveImage);
    const ATL::CImage* copy = package->GetCImage(kCopyImage);
    const int w = save ? save->GetWidth() : 0;
    const int h = save ? save->GetHeight() : 0;
    const int w2 = copy ? copy->GetWidth() : 0;
    const int h2 = copy ? copy->GetHeight() : 0;

    auto saveButton = std::make_unique<CZPBitmapButton>();
    saveButton->Attach(frame, this, kSaveId, -1, 0, w / 4 - 1, h);
    saveButton->SetImage(save);
    saveButton->SetOpacity(kButtonOpacity);
    saveButton->SetState(1);
    m_save = saveButton.get();
    AddChild(std::move(saveButton));

    auto copyButton = std::make_unique<CZPBitmapButton>();
    copyButton->Attach(frame, this, kCopyId, w / 4 - 1, 0, w / 4 - 1 + w2 / 4, h2);
    copyButton->SetImage(copy);
    copyButton->SetOpacity(kButtonOpacity);
    copyButton->SetState(1);
    m_copy = copyButton.get();
    AddChild(std::move(copyButton));
    return 1;
}

void CZPSelectToolbar::OnDetach()
{
    // The tooltips go first because removing them needs the buttons' ids; the pointers are then
    // cleared before the base class destroys the buttons.
    RemoveToolTips();
    m_save = m_copy = nullptr;
    CZPBitmapWindow::OnDetach();
}

// Posts to the window directly, even if the toolbar itself has a parent control.
void CZPSelectToolbar::HandleChildEvent(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (HWND window = GetHostWindow())
        PostMessageW(window, message, wParam, lParam);
}

void CZPSelectToolbar::RegisterToolTips()
{
    if (!m_frame)
        return;
    const std::pair<CZPBitmapButton*, const char16_t*> tips[]
        = { { m_save, u"TOOLBAR_SAVE_PICTURE" }, { m_copy, u"TOOLBAR_COPY_CLIP" } };
    for (const auto& [button, key] : tips) {
        if (!button)
            continue;
        RECT r {};
        button->GetFrameRect(&r);
        const std::u16string text = TipText(key);
        m_frame->ToolTipSetText(button->GetId(), r, text.c_str());
    }
}

void CZPSelectToolbar::RemoveToolTips()
{
    if (!m_frame)
        return;
    for (CZPBitmapButton* button : { m_save, m_copy }) {
        if (button)
            m_frame->ToolTipDelete(button->GetId());
    }
}

void CZPSelectToolbar::SetVisible(int value)
{
    CZPBitmapWindow::SetVisible(value);
    // Old entries are removed before any are added, so showing the toolbar twice does not register
    // them twice.
    RemoveToolTips();
    if (value && m_opacity == overlay::kFullOpacity)
        RegisterToolTips();
}

void CZPSelectToolbar::SetOpacity(int value)
{
    // The base call may itself run SetVisible above, which can already have registered the
    // tooltips; hence the removal before registering again.
    CZPBitmapWindow::SetOpacity(value);
    if (m_visible && m_opacity == overlay::kFullOpacity) {
        RemoveToolTips();
        RegisterToolTips();
    }
}

void CZPSelectToolbar::Move(int x, int y, int width, int height, int redraw)
{
    CZPBitmapWindow::Move(x, y, width, height, redraw);
    if (!m_frame)
        return;
    for (CZPBitmapButton* button : { m_save, m_copy }) {
        if (!button)
            continue;
        // The button's own rectangle has not changed, but its place in the window has, and the
        // tooltip area is given in window coordinates.
        RECT r {};
        button->GetFrameRect(&r);
        m_frame->ToolTipSetRect(button->GetId(), r);
    }
}

} // namespace viewer
