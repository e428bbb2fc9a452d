#pragma once

// Asset folders of the side-bar pictures.

#include <string>

namespace editor::panels {

inline constexpr char16_t kContentFolder[] = u"/Assets/Images/editor/sidebar/content/";

// A picture of the panels' common folder.
inline std::u16string ContentImage(const char16_t* name) { return std::u16string(kContentFolder) + name; }

} // namespace editor::panels
