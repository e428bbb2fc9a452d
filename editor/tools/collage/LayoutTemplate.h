#pragma once

// Collage templates: "<program folder>/Profile/N/layout_M.json", N the number of photos (2 to 7),
// M the template's index from 0. A template is one JSON array; element i gives cell i's edges
// as percentages of the canvas: {"left","top","right","bottom"} (a missing member is 0).

#include "wintypes.h"

#include <optional>
#include <string>
#include <vector>

namespace editor::tools {

struct LayoutEntry {
    int left { 0 };
    int top { 0 };
    int right { 0 };
    int bottom { 0 };
};

constexpr int kMinLayoutPhotos = 2;
constexpr int kMaxLayoutPhotos = 7;
// The side bar's layout type of a photo count (601 for two photos to 606 for seven).
constexpr int kLayoutTypeBase = 599;
// A template file is a few hundred bytes; anything this large is not one.
constexpr size_t kMaxTemplateBytes = 64 * 1024;
constexpr size_t kMaxTemplateCells = 16;

// "N\layout_0.json" for a photo count (below 2 counts as 3, above 7 as 7).
std::u16string DefaultTemplateFor(int photoCount);
// The relative path of a type's template.
std::u16string TemplateName(int photos, int index);
// N and M of a relative path; false when it is not one.
bool ParseTemplateName(const std::u16string& relative, int& photos, int& index);
// "<templates folder>/<relative>" with '/' separators (a UTF-8 path on disk).
std::u16string GetTemplatePath(const std::u16string& relative);
// The templates folder: "Profile" in the program folder unless set (empty: back to that).
void SetLayoutTemplateFolder(const std::u16string& folder);
// The entries of a template file; nothing when the file is missing, too large, not a JSON
// array of objects, or when an entry is outside 0 <= left < right <= 100 (same for top and
// bottom).
std::optional<std::vector<LayoutEntry>> LoadLayoutTemplate(const std::u16string& fullPath);
std::optional<std::vector<LayoutEntry>> ParseLayoutTemplate(const std::string& text);
// An entry in canvas pixels (multiply, then divide by 100, truncating).
RECT PercentToCanvas(const LayoutEntry& entry, SIZE canvas);

} // namespace editor::tools
