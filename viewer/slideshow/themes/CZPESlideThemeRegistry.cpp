#include "slideshow/themes/CZPESlideThemeRegistry.h"

#include "slideshow/themes/CZPESlideCarousel.h"
#include "slideshow/themes/CZPESlideDissolve.h"
#include "slideshow/themes/CZPESlideRotate.h"
#include "slideshow/themes/CZPESlideSnapShot.h"
#include "slideshow/themes/CZPESlideStripe.h"
#include "slideshow/themes/CZPESlideThemeFactory.h"

#include <mutex>

namespace slideshow {
namespace {

constexpr char16_t kDissolveName[] = u"Dissolve";
constexpr char16_t kCarouselName[] = u"Carousel";
constexpr char16_t kCarouselRandomName[] = u"CarouselRandom";
constexpr char16_t kStripeName[] = u"Stripe";
constexpr char16_t kSnapShotName[] = u"SnapShot";
constexpr char16_t kRotateName[] = u"Rotate";

// The 2D themes' factories release a theme before deleting it.
using CZPEDissolveFactory = CZPESlideThemeFactoryT<CZPESlideDissolve, 10, kDissolveName, true>;
using CZPECarouselFactory = CZPESlideThemeFactoryT<CZPESlideCarousel, 11, kCarouselName, true>;
using CZPECarouselRandomFactory = CZPESlideThemeFactoryT<CZPESlideCarouselRandom, 12, kCarouselRandomName, true>;
using CZPEStripeFactory = CZPESlideThemeFactoryT<CZPESlideStripe, 13, kStripeName, true>;
using CZPESnapShotFactory = CZPESlideThemeFactoryT<CZPESlideSnapShot, 14, kSnapShotName, true>;
using CZPERotateFactory = CZPESlideThemeFactoryT<CZPESlideRotate, 15, kRotateName, true>;

} // namespace

CZPESlideThemeRegistry& CZPESlideThemeRegistry::GetInstance()
{
    static CZPESlideThemeRegistry registry;
    static std::once_flag built;
    std::call_once(built, [] { registry.Build(); });
    return registry;
}

void CZPESlideThemeRegistry::Build()
{
    // The factories live as long as the process; the list only points at them. The OpenGL
    // themes (ids 2, 6, 7, 8, 9) come first in the list when they are built.
    static CZPEDissolveFactory dissolve;
    static CZPECarouselFactory carousel;
    static CZPECarouselRandomFactory carouselRandom;
    static CZPEStripeFactory stripe;
    static CZPESnapShotFactory snapShot;
    static CZPERotateFactory rotate;
    m_factories = { &dissolve, &carousel, &carouselRandom, &stripe, &snapShot, &rotate };
}

IZPESlideThemeFactory* CZPESlideThemeRegistry::FindFactory(int themeId)
{
    for (IZPESlideThemeFactory* f : m_factories)
        if (f->GetThemeId() == themeId)
            return f;
    return nullptr;
}

IZPESlideTheme* CZPESlideThemeRegistry::CreateTheme(int themeId)
{
    IZPESlideThemeFactory* f = FindFactory(themeId);
    return f ? f->Create() : nullptr;
}

void CZPESlideThemeRegistry::DestroyTheme(IZPESlideTheme* theme)
{
    if (!theme)
        return;
    if (IZPESlideThemeFactory* f = FindFactory(theme->GetThemeId()))
        f->Destroy(theme);
}

} // namespace slideshow
