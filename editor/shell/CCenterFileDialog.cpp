#include "CCenterFileDialog.h"

#include <algorithm>

namespace editor {
namespace {

// The proposed name whole: the base keeps only what fits a MAX_PATH buffer, the dialog's
// buffer holds far more.
void PutFileName(OPENFILENAMEW& ofn, LPCWSTR fileName)
{
    if (!fileName || !ofn.lpstrFile || ofn.nMaxFile == 0)
        return;
    const std::u16string name = reinterpret_cast<const char16_t*>(fileName);
    const size_t length = std::min<size_t>(name.size(), ofn.nMaxFile - 1);
    std::copy_n(name.begin(), length, ofn.lpstrFile);
    ofn.lpstrFile[length] = u'\0';
}

} // namespace

CCenterFileDialog::CCenterFileDialog(LPCWSTR defaultExtension, LPCWSTR fileName, DWORD flags, LPCWSTR filter, HWND owner)
    : CMultiFileDialogImpl(defaultExtension, fileName, flags, filter, owner)
{
    PutFileName(m_ofn, fileName);
}

CCenterFileDialog::CCenterFileDialog(BOOL open, LPCWSTR defaultExtension, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
    HWND owner)
    : CMultiFileDialogImpl(defaultExtension, fileName, flags, filter, owner)
{
    PutFileName(m_ofn, fileName);
    m_bOpenFileDialog = open;
    // One file only, unless the caller asked for more.
    if (!(flags & OFN_ALLOWMULTISELECT))
        m_ofn.Flags &= ~DWORD(OFN_ALLOWMULTISELECT);
}

std::vector<std::u16string> CCenterFileDialog::GetPaths()
{
    std::vector<std::u16string> paths;
    // One file: the buffer's first string is the whole path. What follows it is left over from a
    // longer proposed name, not a second name.
    if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT)) {
        if (m_ofn.lpstrFile && m_ofn.lpstrFile[0])
            paths.emplace_back(m_ofn.lpstrFile);
        return paths;
    }
    std::u16string path;
    for (bool more = GetFirstPathName(path); more; more = GetNextPathName(path))
        paths.push_back(path);
    return paths;
}

void CCenterFileDialog::OnInitDone(LPOFNOTIFYW)
{
    HWND dialog = GetFileDialogWindow();
    HWND owner = m_ofn.hwndOwner;
    if (dialog && owner && ::IsWindow(owner))
        CWindow(dialog).CenterWindow(owner);
}

} // namespace editor
