// Shot date of CZPGdiplusBitmap: the date properties of the encoded file the image was made
// from, read as text; the first that holds a usable date decides.

#include "content/bitmap/CZPGdiplusBitmap.h"

#include "content/bitmap/ZPExifTexts.h"

#include "ltfil.h"

#include <algorithm>

namespace content {

BOOL CZPGdiplusBitmap::GetShotDateTime(ZPDateTime* out)
{
    if (!out || !IsValid() || m_encoded.empty())
        return 0;
    const ZPCommentReader read = [this](int id) -> std::vector<uint8_t> {
        const int size = LtReadMemoryComment(m_encoded.data(), id, nullptr, 0, m_encoded.size());
        if (size <= 0)
            return {};
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        const int got
            = LtReadMemoryComment(m_encoded.data(), id, bytes.data(), uint32_t(bytes.size()), m_encoded.size());
        bytes.resize(got > 0 ? std::min(bytes.size(), size_t(got)) : 0);
        return bytes;
    };
    return ShotDateFromComments(read, out);
}

} // namespace content
