/*
 * Moves the batch pages' choices between memory and the registry below HKEY_CURRENT_USER. The key
 * path is put together once, from the product key and a dialog name, so Load and Save on one
 * object address the same key; the resize class differs from its base only in that name. Load
 * fills the members, taking a default for what is missing, and changes stay in memory until Save.
 * The folder list is stored as a single text, which SplitPathList and JoinPathList convert.
 */
#include "core/model/CZPRegDataChangeFormatDlg.h"

#include "core/app/UiTextTable.h"
#include "common/registry/CRegistry.h"
#include "common/settings/CZPRegData.h"
#include "common/settings/RegDataValues.h"

#include "winreg.h"

#include <algorithm>

namespace viewer {

using namespace common;

namespace {

constexpr char16_t kSubFolderTextId[] = u"SUB_FOLDER_TEXT";
constexpr char16_t kDefaultAddName[] = u"new_";
constexpr char16_t kListSeparator = u';';

} // namespace

CZPRegDataChangeFormatDlg::CZPRegDataChangeFormatDlg()
    : CZPRegDataChangeFormatDlg(u"ChangeFormat")
{
}

// Nothing is read here. Until Load runs the texts are empty and the numbers hold their initial
// values, so Load has to come before Save if stored choices are to survive.
CZPRegDataChangeFormatDlg::CZPRegDataChangeFormatDlg(const char16_t* dialogName)
    : m_keyPath(std::u16string(CZPRegData::kProductKey) + u"\\Dialog\\" + dialogName)
{
}

CZPRegDataChangeFormatDlg::~CZPRegDataChangeFormatDlg() = default;

CZPRegDataChangeSizeDlg::CZPRegDataChangeSizeDlg()
    : CZPRegDataChangeFormatDlg(u"ChangeSize")
{
}

std::vector<std::u16string> CZPRegDataChangeFormatDlg::SplitPathList(const std::u16string& text)
{
    std::vector<std::u16string> list;
    size_t start = 0;
    // For "a;b;" end is 1 and then 3, which moves start from 0 to 2 to 4; the search from 4 finds
    // nothing and ends the loop.
    for (size_t end = text.find(kListSeparator); end != std::u16string::npos; end = text.find(kListSeparator, start)) {
        list.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return list;
}

std::u16string CZPRegDataChangeFormatDlg::JoinPathList(const std::vector<std::u16string>& list)
{
    std::u16string text;
    for (const std::u16string& path : list) {
        // Stored as it stands, a folder named "a;b" would come back from SplitPathList as two
        // folders, a and b.
        if (path.find(kListSeparator) != std::u16string::npos)
            continue;
        text += path;
        text += kListSeparator;
    }
    return text;
}

void CZPRegDataChangeFormatDlg::Load()
{
    CRegistry registry(HKEY_CURRENT_USER);
    const LPCWSTR key = m_keyPath.c_str();
    const auto readNumber = [&](LPCWSTR name, int fallback) {
        // Both casts keep the 32 bits, so a negative number survives storage: -1 is written as
        // 0xFFFFFFFF and reads back as -1.
        DWORD value = static_cast<DWORD>(fallback);
        registry.ReadDword(key, name, value);
        return static_cast<int>(value);
    };
    // An empty stored text reads as missing, so it takes the default too.
    const auto readText = [&](LPCWSTR name, const std::u16string& fallback) {
        std::u16string value;
        return registry.ReadString(key, name, value) && !value.empty() ? value : fallback;
    };
    m_savePathRadioSelect = readNumber(u"SavePathRadioSelect", 0);
    // The fallback is an argument, so the text table is asked on each Load, even when a name is
    // stored.
    m_saveSubFolder = readText(u"SaveSubFolder", UiTextTable::GetInstance()->GetText(kSubFolderTextId));
    m_savePathList = SplitPathList(readText(u"SavePathList", u""));
    m_addName = readText(u"AddName", kDefaultAddName);
    m_checkAddName = readNumber(u"CheckAddName", 1);
    m_imageOverlap = readNumber(u"ImageOverlap", 0);
    m_originalDel = readNumber(u"OriginalDel", 0);
    m_format = readNumber(u"Format", kDefaultFormat);
    m_quality = readNumber(u"Quality", kDefaultQuality);
    m_bitsPerPixel = readNumber(u"BitsPerPixel", 0);
    m_resizeMode = readNumber(u"ResizeMode", 0);
    m_resizeRule = readNumber(u"ResizeRule", 0);
    m_resizeWidth = readNumber(u"ResizeWidth", 0);
    m_resizeHeight = readNumber(u"ResizeHeight", 0);
    m_resizePercent = readNumber(u"ResizePercent", kDefaultResizePercent);
    m_loaded = 1;
}

void CZPRegDataChangeFormatDlg::Save(int notify)
{
    CRegistry registry(HKEY_CURRENT_USER);
    const LPCWSTR key = m_keyPath.c_str();
    registry.WriteDword(key, u"SavePathRadioSelect", static_cast<DWORD>(m_savePathRadioSelect));
    registry.WriteString(key, u"SaveSubFolder", m_saveSubFolder.c_str());
    registry.WriteString(key, u"SavePathList", JoinPathList(m_savePathList).c_str());
    registry.WriteDword(key, u"CheckAddName", static_cast<DWORD>(m_checkAddName));
    // An empty name can be written, but it does not last: the next Load turns it into "new_".
    registry.WriteString(key, u"AddName", m_addName.c_str());
    registry.WriteDword(key, u"ImageOverlap", static_cast<DWORD>(m_imageOverlap));
    registry.WriteDword(key, u"OriginalDel", static_cast<DWORD>(m_originalDel));
    registry.WriteDword(key, u"Format", static_cast<DWORD>(m_format));
    registry.WriteDword(key, u"Quality", static_cast<DWORD>(m_quality));
    registry.WriteDword(key, u"BitsPerPixel", static_cast<DWORD>(m_bitsPerPixel));
    registry.WriteDword(key, u"ResizeMode", static_cast<DWORD>(m_resizeMode));
    registry.WriteDword(key, u"ResizeRule", static_cast<DWORD>(m_resizeRule));
    registry.WriteDword(key, u"ResizeWidth", static_cast<DWORD>(m_resizeWidth));
    registry.WriteDword(key, u"ResizeHeight", static_cast<DWORD>(m_resizeHeight));
    registry.WriteDword(key, u"ResizePercent", static_cast<DWORD>(m_resizePercent));
    // Raised after the last write, so a listener that reads the registry again finds the new
    // values. Any notify value other than 1 saves silently.
    if (notify == 1)
        OnRegDataChanged.Raise(kRegEventSaved);
}

} // namespace viewer
