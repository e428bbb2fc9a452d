#pragma once

// The process-wide list of theme factories, in the order the theme dialog lists the themes.
// Built once, on first use, from any thread.

#include <vector>

namespace viewer {

namespace slideshow {

class IZPESlideTheme;
class IZPESlideThemeFactory;

// The themes drawn with OpenGL (ids 2, 6, 7, 8, 9): they need a context current where they run.
bool IsOpenGlTheme(int themeId);

class CZPESlideThemeRegistry {
public:
    static CZPESlideThemeRegistry& GetInstance();

    // Null for an id no factory makes.
    IZPESlideTheme* CreateTheme(int themeId);
    // Hands the theme back to the factory of its id; nothing for null or an unknown id.
    void DestroyTheme(IZPESlideTheme* theme);
    IZPESlideThemeFactory* FindFactory(int themeId);
    const std::vector<IZPESlideThemeFactory*>& Factories() const { return m_factories; }

private:
    CZPESlideThemeRegistry() = default;
    void Build();

    std::vector<IZPESlideThemeFactory*> m_factories;
};

} // namespace slideshow

} // namespace viewer
