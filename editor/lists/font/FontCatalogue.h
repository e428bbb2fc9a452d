#pragma once

// The installed font families the editor's font lists offer, read once per process: faces
// named in Hangul first, in the system's order, then the others by name without regard to
// case. Vertical-writing faces ("@" names) are left out.

#include "wingdi.h"

#include <string>
#include <vector>

namespace editorlists {

class FontCatalogue {
public:
    // The process-wide catalogue, enumerated on first use and never refreshed.
    static const FontCatalogue& GetInstance();

    // Takes one enumerated family; call Finish once all are in.
    void Add(const LOGFONTW& font);
    void Finish();

    const std::vector<LOGFONTW>& KoreanFaces() const { return m_korean; }
    const std::vector<LOGFONTW>& OtherFaces() const { return m_others; }
    // Every Korean face, then every other face.
    std::vector<LOGFONTW> Combined() const;

    static bool IsHangulFace(const char16_t* faceName);

private:
    std::vector<LOGFONTW> m_korean;
    std::vector<LOGFONTW> m_others;
};

std::u16string FaceName(const LOGFONTW& font);

} // namespace editorlists
