#pragma once

// A factory of one theme kind: it owns the themes it made until they are destroyed. GDI+
// themes are released again before they are deleted (their Release is safe to repeat).
// The list is guarded: the UI, export and preview threads create and destroy themes.

#include "slideshow/themes/IZPESlideTheme.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace viewer {

namespace slideshow {

template <typename Theme, int Id, const char16_t* Name, bool ReleaseBeforeDelete>
class CZPESlideThemeFactoryT : public IZPESlideThemeFactory {
public:
    ~CZPESlideThemeFactoryT() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& theme : m_themes)
            if (ReleaseBeforeDelete)
                theme->Release();
        m_themes.clear();
    }

    IZPESlideTheme* Create() override
    {
        auto theme = std::make_unique<Theme>();
        IZPESlideTheme* made = theme.get();
        std::lock_guard<std::mutex> guard(m_lock);
        m_themes.push_back(std::move(theme));
        return made;
    }

    void Destroy(IZPESlideTheme* theme) override
    {
        std::unique_ptr<Theme> owned;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            auto it = std::find_if(
                m_themes.begin(), m_themes.end(), [theme](const auto& t) { return t.get() == theme; });
            if (it == m_themes.end())
                return;
            owned = std::move(*it);
            m_themes.erase(it);
        }
        if (ReleaseBeforeDelete)
            owned->Release();
    }

    int GetThemeId() override { return Id; }
    void GetName(std::u16string& name) override { name = Name; }

private:
    std::mutex m_lock;
    std::vector<std::unique_ptr<Theme>> m_themes;
};

} // namespace slideshow

} // namespace viewer
