/*
 * Keeps the last text signature and the signature picture's path as string values in the current
 * user's registry. Save writes the size as decimal text and the signature as RTF; Load reads them
 * back and accepts them only together, so a result holds both a size and a text or neither.
 */
#include "tools/signing/SigningStore.h"

#include "common/registry/CRegistry.h"
#include "tools/text/RichTextRtf.h"
#include "winreg.h"
#include "winutf.h"

#include <climits>

using namespace common;

namespace editor::tools {

namespace {

constexpr char16_t kWhiteSpace[] = u" \a\b\f\n\r\t\v";

// A failed read gives an empty string, which ParseSize turns into 0 and Load takes as nothing
// saved.
std::u16string Read(const char16_t* name)
{
    CRegistry registry(HKEY_CURRENT_USER);
    std::u16string text;
    if (!registry.ReadString(SigningStore::kKey, name, text))
        return {};
    return text;
}

void Write(const char16_t* name, const std::u16string& text)
{
    CRegistry registry(HKEY_CURRENT_USER);
    registry.WriteString(SigningStore::kKey, name, text.c_str());
}

} // namespace

// Stops at the first character that is not a digit: "12px" gives 12, "-5" gives 0.
int SigningStore::ParseSize(const std::u16string& text)
{
    long value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c - u'0');
        if (value > INT_MAX)
            return 0;
    }
    return int(value);
}

SavedSignature SigningStore::Load(const CharStyle& defaults)
{
    SavedSignature saved;
    saved.size = { ParseSize(Read(kWidth)), ParseSize(Read(kHeight)) };
    if (saved.size.cx == 0 || saved.size.cy == 0) {
        saved.size = {};
        return saved;
    }
    const std::u16string text = Read(kText);
    const size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::u16string::npos) {
        saved.size = {};
        return saved;
    }
    saved.text = ReadRtf(win32::ToUtf8(text), defaults);
    // Clears the size as well, since callers recognise "nothing saved" by 0 × 0.
    if (!saved.text)
        saved.size = {};
    return saved;
}

void SigningStore::Save(SIZE size, const RichText& text)
{
    Write(kWidth, win32::FromUtf8(std::to_string(size.cx)));
    Write(kHeight, win32::FromUtf8(std::to_string(size.cy)));
    Write(kText, win32::FromUtf8(WriteRtf(text)));
}

std::u16string SigningStore::LoadImagePath()
{
    return Read(kImagePath);
}

void SigningStore::SaveImagePath(const std::u16string& path)
{
    Write(kImagePath, path);
}

} // namespace editor::tools
