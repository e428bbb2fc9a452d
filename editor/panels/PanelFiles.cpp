/*
 * Gives the panels an open-file dialog, a message box, the launch of a web page and one string
 * value under HKEY_CURRENT_USER. No state is kept between calls, and a failure comes back as an
 * empty optional, an empty string or false, without its cause. The registry functions reach their
 * key through a small owner class that closes it on every return path.
 */
#include "PanelFiles.h"

#include "commdlg.h"
#include "processthreadsapi.h"
#include "winreg.h"

#include <vector>

namespace editor::panels {

namespace {

constexpr char16_t kSigningKey[] = u"Software\\Tessaly Corporation\\Glimmora\\Signing";
constexpr char16_t kSigningImagePath[] = u"signingImagePath";
constexpr DWORD kPathCharacters = 260;
constexpr REGSAM kSigningAccess = 0x2001F;

struct FilterRow {
    const char16_t* text;
    const char16_t* patterns;
};

constexpr FilterRow kImageFilter[] {
    { u"지원하는 모든 이미지 파일", u"*.bmp;*.jpg;*.jpeg;*.jpe;*.png;*.gif;" },
    { u"비트맵 파일 (*.bmp)", u"*.bmp;" },
    { u"JPEG 파일 (*.jpeg, *.jpg, *.jpe)", u"*.jpg;*.jpeg;*.jpe;" },
    { u"PNG 파일 (*.png)", u"*.png;" },
    { u"GIF 파일 (*.gif)", u"*.gif;" },
};

// Creates the key when it is absent, so even a read leaves it behind. get() is null when that
// failed; copying is deleted because two owners would close one handle twice.
class SigningKey {
public:
    SigningKey()
    {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kSigningKey, 0, nullptr, 0, kSigningAccess, nullptr, &m_key, nullptr)
            != ERROR_SUCCESS)
            m_key = nullptr;
    }
    ~SigningKey()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;
    HKEY get() const { return m_key; }

private:
    HKEY m_key { nullptr };
};

} // namespace

std::u16string ImageFileFilter()
{
    std::u16string filter;
    for (const FilterRow& row : kImageFilter) {
        filter += row.text;
        filter += u'\0';
        filter += row.patterns;
        filter += u'\0';
    }
    filter += u'\0';
    return filter;
}

std::optional<std::u16string> ChooseImageFile(HWND owner)
{
    // The dialog gets only a pointer into this string, so the local must live until
    // GetOpenFileNameW returns.
    const std::u16string filter = ImageFileFilter();
    std::vector<char16_t> file(kPathCharacters, u'\0');
    OPENFILENAMEW ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = kPathCharacters;
    ofn.Flags = OFN_FILEMUSTEXIST;
    // False covers cancelling and failing alike, such as a path too long for the 260 characters.
    if (!GetOpenFileNameW(&ofn))
        return std::nullopt;
    return std::u16string(file.data());
}

int ShowPanelMessageBox(const PanelMessageBox& box, HWND owner, const char16_t* text, const char16_t* caption, UINT type)
{
    if (box)
        return box(owner, text, caption, type);
    return ::MessageBoxW(owner, text, caption, type);
}

bool OpenWebPage(const std::u16string& address)
{
    static constexpr std::u16string_view kScheme = u"https://";
    if (address.size() <= kScheme.size())
        return false;
    for (size_t i = 0; i < kScheme.size(); ++i) {
        char16_t c = address[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != kScheme[i])
            return false;
    }
    HINSTANCE result = ShellExecuteW(nullptr, u"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

std::u16string ReadSigningImagePath()
{
    SigningKey key;
    if (!key.get())
        return {};
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.get(), kSigningImagePath, nullptr, &type, nullptr, &size) != ERROR_SUCCESS
        || type != REG_SZ || size == 0)
        return {};
    // The extra element stays zero and ends a value stored without a NUL: 10 bytes give 6
    // characters, of which the query can fill 5.
    std::vector<char16_t> text(size / sizeof(char16_t) + 1, u'\0');
    if (RegQueryValueExW(key.get(), kSigningImagePath, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size)
        != ERROR_SUCCESS)
        return {};
    // The value need not end in a NUL; the text stops at the first one.
    return std::u16string(text.data());
}

bool WriteSigningImagePath(const std::u16string& path)
{
    SigningKey key;
    if (!key.get())
        return false;
    // The size is in bytes and includes the NUL: "ab" is stored as 6.
    const DWORD bytes = static_cast<DWORD>((path.size() + 1) * sizeof(char16_t));
    return RegSetValueExW(key.get(), kSigningImagePath, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()), bytes)
        == ERROR_SUCCESS;
}

} // namespace editor::panels
