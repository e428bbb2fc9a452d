// EXIF texts and the shot date of CZPLeadBitmap.

#include "content/bitmap/CZPLeadBitmap.h"

#include "content/bitmap/ZPExifTexts.h"

#include "ltfil.h"
#include "stringapiset.h"

#include <algorithm>

namespace content {

namespace {

// Reads a comment by asking its size first, then reading exactly that much.
std::vector<uint8_t> ReadSized(int size, const std::function<int(uint8_t*, uint32_t)>& read)
{
    if (size <= 0)
        return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    const int got = read(bytes.data(), uint32_t(bytes.size()));
    if (got <= 0)
        return {};
    bytes.resize(std::min(bytes.size(), size_t(got)));
    return bytes;
}

} // namespace

void CZPLeadBitmap::BuildExifTexts(const BYTE* buffer, int size)
{
    auto texts = std::make_unique<ZPExifTexts>();
    const ZPCommentReader read = [buffer, size](int id) {
        const size_t length = size_t(size);
        return ReadSized(LtReadMemoryComment(buffer, id, nullptr, 0, length),
            [&](uint8_t* out, uint32_t capacity) { return LtReadMemoryComment(buffer, id, out, capacity, length); });
    };
    FillExifTexts(*texts, m_info.Format, read, m_bitmap.Width, m_bitmap.Height);
    m_exifTexts = std::move(texts);
}

WCHAR* CZPLeadBitmap::GetExifText(const void* tag, WCHAR* text, int* length)
{
    if (!tag || !text || !length || *length <= 0 || !m_exifTexts)
        return text;
    const int index = ExifTextIndexForTag(*static_cast<const uint32_t*>(tag));
    if (index < 0)
        return text;
    WCHAR wide[ZPExifTexts::kEntrySize] {};
    if (MultiByteToWideChar(CP_ACP, 0, m_exifTexts->entries[index], -1, wide, int(ZPExifTexts::kEntrySize)) <= 0)
        return text;
    // Always terminated inside the caller's length, so a long text is cut rather than left open.
    size_t n = 0;
    while (wide[n] && n + 1 < size_t(*length))
        ++n;
    std::copy(wide, wide + n, text);
    text[n] = 0;
    return text;
}

BOOL CZPLeadBitmap::GetShotDateTime(ZPDateTime* out)
{
    if (!out || !IsAllocated() || m_path.empty())
        return 0;
    return ShotDateOfFile(m_path.c_str(), out);
}

} // namespace content
