/*
 * Puts file lists on the clipboard, reads them back and carries out the paste. A list is a
 * CF_HDROP block plus a separate DWORD that tells cut from copy; SetFiles writes both, ReadEffect
 * and ReadFiles take them apart. Those two helpers expect the clipboard to be open already, so the
 * public methods open it first and close it again once they are done. PasteFiles copies what it
 * needs out of the clipboard and runs the shell operation after closing it.
 */
#include "suitelists/CZPClipboardUtil.h"

#include "suitelists/CShellFileOp.h"
#include "common/files/CZPFileUtil.h"
#include "userdropfiles.h"
#include "winmem.h"
#include "winstring.h"
#include "winuser.h"
#include "winuserclip.h"

#include <cstring>

using namespace common;

namespace suitelists {

namespace {

// Bit values as stored in the clipboard data. They run opposite to the codes ReadEffect returns,
// where 1 is move and 2 is copy, so the two sets must not be mixed.
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;

UINT DropEffectFormat()
{
    return RegisterClipboardFormatW(u"Preferred DropEffect");
}

// The effect of the open clipboard: 1 move, 2 copy, -1 none.
int ReadEffect()
{
    if (!IsClipboardFormatAvailable(CF_HDROP))
        return -1;
    // A file list without a readable effect counts as a copy. A stored value replaces this
    // default: 3 has both bits and gives move, 5 gives copy, 4 has neither and gives -1.
    DWORD value = DROPEFFECT_COPY;
    if (HANDLE data = GetClipboardData(DropEffectFormat())) {
        if (GlobalSize(data) >= sizeof(DWORD)) {
            if (const void* bytes = GlobalLock(data)) {
                std::memcpy(&value, bytes, sizeof value);
                GlobalUnlock(data);
            }
        }
    }
    if (value & DROPEFFECT_MOVE)
        return CZPClipboardUtil::kEffectMove;
    if (value & DROPEFFECT_COPY)
        return CZPClipboardUtil::kEffectCopy;
    return -1;
}

std::vector<std::u16string> ReadFiles()
{
    HANDLE data = GetClipboardData(CF_HDROP);
    return data ? user::ReadDropFiles(static_cast<HGLOBAL>(data)) : std::vector<std::u16string> {};
}

// Cuts at the last separator of either kind, so C:\a\b.txt gives C:\a. A name without a separator
// gives an empty string.
std::u16string FolderOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

CZPClipboardUtil::FailureNotice& InstalledNotice()
{
    static CZPClipboardUtil::FailureNotice notice;
    return notice;
}

} // namespace

bool CZPClipboardUtil::Clear(HWND owner)
{
    if (!OpenClipboard(owner))
        return false;
    EmptyClipboard();
    CloseClipboard();
    return true;
}

int CZPClipboardUtil::GetFileCount(HWND owner)
{
    if (!OpenClipboard(owner))
        return 0;
    const int count = static_cast<int>(ReadFiles().size());
    CloseClipboard();
    return count;
}

int CZPClipboardUtil::GetDropEffect(HWND owner)
{
    if (!OpenClipboard(owner))
        return -1;
    const int effect = ReadEffect();
    CloseClipboard();
    return effect;
}

void CZPClipboardUtil::SetFiles(const std::vector<std::u16string>& paths, bool cut)
{
    if (!OpenClipboard(nullptr))
        return;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    EmptyClipboard();
    // Clipboard memory has to be moveable. The block is filled and unlocked before it is handed
    // over; on the two failure branches it still belongs to this method and is freed.
    if (HGLOBAL effect = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DWORD))) {
        if (void* bytes = GlobalLock(effect)) {
            const DWORD value = cut ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
            std::memcpy(bytes, &value, sizeof value);
            GlobalUnlock(effect);
            if (HGLOBAL list = user::MakeDropFiles(paths)) {
                SetClipboardData(CF_HDROP, list);
                SetClipboardData(DropEffectFormat(), effect);
            } else {
                GlobalFree(effect);
            }
        } else {
            GlobalFree(effect);
        }
    }
    CloseClipboard();
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void CZPClipboardUtil::GetFiles(HWND owner, std::vector<std::u16string>& paths)
{
    if (!OpenClipboard(owner))
        return;
    for (auto& path : ReadFiles())
        paths.push_back(std::move(path));
    CloseClipboard();
}

void CZPClipboardUtil::SetFailureNotice(FailureNotice notice)
{
    InstalledNotice() = std::move(notice);
}

// Returns 0 only when the clipboard cannot be opened. An empty list, a list skipped as already in
// place and a failed operation all return 1; a failure shows only through its text.
int CZPClipboardUtil::PasteFiles(HWND owner, const std::u16string& targetFolder)
{
    if (!OpenClipboard(owner))
        return 0;
    int effect = -1;
    std::vector<std::u16string> files;
    if (IsClipboardFormatAvailable(CF_HDROP)) {
        effect = ReadEffect();
        if (effect == kEffectMove || effect == kEffectCopy) {
            files = ReadFiles();
            // Emptied only after the names are read. A cut list can thus be pasted once, while a
            // copied one stays for further pastes.
            if (effect == kEffectMove)
                EmptyClipboard();
        }
    }
    CloseClipboard();
    if (effect != kEffectMove && effect != kEffectCopy)
        return 1;
    const std::u16string target = CZPFileUtil::ComparableFolderPath(targetFolder);
    CShellFileOp operation;
    bool sameFolder = false;
    for (const auto& path : files) {
        const bool inTarget = lstrcmpiW(CZPFileUtil::ComparableFolderPath(FolderOf(path)).c_str(), target.c_str()) == 0;
        // A cut file pasted where it is has arrived already.
        if (inTarget && effect == kEffectMove)
            continue;
        // Can turn true only for a copy, since moves within the folder were skipped above. One
        // such source sets it for the whole operation.
        sameFolder = sameFolder || inTarget;
        operation.AddSource(path);
    }
    if (operation.Sources().empty())
        return 1;
    operation.Setup(
        effect == kEffectMove ? FO_MOVE : FO_COPY, owner, false, false, false, false, true, sameFolder, false);
    operation.AddTarget(targetFolder);
    if (operation.Execute() == 1)
        return 1;
    const std::u16string text = operation.FailureText();
    if (text.empty())
        return 1;
    // A copy, so the running notice stays alive even if it installs another one.
    const FailureNotice notice = InstalledNotice();
    if (notice)
        notice(owner, text);
    else
        MessageBoxW(owner, text.c_str(), u"붙여넣기", MB_OK | MB_ICONWARNING);
    return 1;
}

} // namespace suitelists
