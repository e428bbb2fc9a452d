/*
 * Wraps a picture from the asset package as an icon of the same pixel size, and hands that maker
 * to the resource lookup instead of a finished icon.
 */
#include "core/frame/ProgramIcon.h"

#include "atlimage.h"
#include "wingdi.h"
#include "winuser.h"
#include "xamlui/ZipManager.h"

namespace viewer {

namespace {

constexpr const char16_t* kProgramPicture = u"/Assets/Images/Main/Icon/app_kelvoviewer.png";

} // namespace

HICON MakeProgramIcon()
{
    ATL::CImage* picture = XamlUi::ZipManager::GetInstance()->GetCImage(kProgramPicture);
    if (!picture || picture->IsNull())
        return nullptr;
    const int width = picture->GetWidth(), height = picture->GetHeight();
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    ICONINFO info { TRUE, 0, 0, mask, static_cast<HBITMAP>(*picture) };
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so the mask goes here; the colour bitmap still
    // belongs to the CImage.
    DeleteObject(mask);
    return icon;
}

void RegisterProgramIcon()
{
    user::RegisterIconResource(nullptr, MAKEINTRESOURCEW(kProgramIcon), &MakeProgramIcon);
}

} // namespace viewer
