#pragma once

// Which of the 26 image types the viewer opens. The state lives in the registry's class
// keys and per-user choices, as the suite has always kept it; every change is then mirrored
// to the desktop (a .desktop file and the user's default applications, see
// DesktopAssociations.h) in place of telling the Windows shell.

#include "core/formats/CImageFormat.h"

#include "wintypes.h"

#include <memory>
#include <string>
#include <vector>

namespace viewer {

class IDesktopAssociations;

class CImageFormatList {
public:
    static constexpr const char16_t* kOwnProgIdPrefix = u"KELVOVIEW_";
    static constexpr const char16_t* kSavedPerceivedType = u"KELVOVIEW_PerceivedType";

    // The process-wide list, made on first use and mirrored to the real desktop.
    static CImageFormatList& GetInstance();

    // `desktop` receives the enabled types after each change; null mirrors nothing.
    explicit CImageFormatList(IDesktopAssociations* desktop);
    ~CImageFormatList();
    CImageFormatList(const CImageFormatList&) = delete;
    CImageFormatList& operator=(const CImageFormatList&) = delete;

    int GetCount() const { return static_cast<int>(m_formats.size()); }
    const CImageFormat* GetAt(int index) const;

    void RefreshStates();
    int AreAllEnabled() const;
    void SetAllEnabled(int flag);
    int IsEnabledAt(int index) const;
    void SetEnabledAt(int index, int flag);
    // Writes every type as its flag says. 1 when written (and mirrored); 0 when the
    // elevated operations cannot be used: nothing was written and the flags were re-read.
    int ApplyAll();
    // Points the per-user choice back at the viewer for every type whose class key names it.
    void ReclaimUserChoices();

    static std::u16string OwnProgId(const std::u16string& extension);
    // Per-user choice key of an extension below HKEY_CURRENT_USER.
    static std::u16string FileExtsKey(const std::u16string& extension);
    static int IsOwnProgId(const std::u16string& extension);
    static int IsUserChoiceOwn(const std::u16string& extension);
    static int ApplyFormat(const CImageFormat& format);
    static int ClaimUserChoice(const std::u16string& extension, const std::u16string& progId);
    static int SetValueVerified(
        HKEY root, const std::u16string& subKey, DWORD type, const std::u16string& name, const std::u16string& text);
    static void DeleteValueVerified(HKEY root, const std::u16string& subKey, const std::u16string& name);

private:
    void Mirror();

    std::vector<std::unique_ptr<CImageFormat>> m_formats;
    IDesktopAssociations* m_desktop;
};

} // namespace viewer
