#pragma once

// The text engine shared by GDI and GDI+: one pango context over our fontconfig setup
// (the Korean face aliases and the fonts registered by the process).

#include <pango/pango.h>

#include <mutex>
#include <string>
#include <vector>

namespace gdi::text {

// Pango and fontconfig are not thread-safe: every use of the context holds this lock.
std::unique_lock<std::recursive_mutex> Lock();

// The shared context: grey anti-aliasing (or none), slight hinting, whole-pixel advances.
// Needs Lock().
PangoContext* Context(bool antialias = true);

// Counts changes of the font set (fonts registered or removed), so realised fonts know when
// to look again.
unsigned Generation();

// Registers a font file for this process; 0 when fontconfig does not take it. A font added
// with `enumerate` false is left out of Families().
int AddPrivateFont(const std::string& path, bool enumerate = true);
bool RemovePrivateFont(const std::string& path);

// Family names to show to users: one per family (its Korean name when it has one), plus
// the Korean face names our aliases stand for.
struct FamilyInfo {
    std::string name;
    bool korean { false };
    bool fixedPitch { false };
};
std::vector<FamilyInfo> Families();

// The family a face name resolves to, for a sample character (fallback included).
std::string ResolveFamily(const PangoFontDescription* description, char32_t sample);

// Our alias rules for the Korean and Windows face names (fontconfig XML).
const char* AliasConfig();

} // namespace gdi::text
