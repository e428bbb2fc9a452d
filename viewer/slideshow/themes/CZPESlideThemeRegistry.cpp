/*
 * Keeps one factory for each slide theme and turns a theme id into a theme object. The first call
 * of GetInstance fills the list, and later calls only read it. Creating and destroying both go
 * through the same search by id, so a theme returns to the factory that answers to its own id. Ids
 * 2 and 6 to 9 draw with OpenGL, 10 to 15 in 2D.
 */
#include "slideshow/themes/CZPESlideThemeRegistry.h"

#include "slideshow/themes/CZPESlideCarousel.h"
#include "slideshow/themes/CZPESlideDissolve.h"
#include "slideshow/themes/CZPESlideRotate.h"
#include "slideshow/themes/CZPESlideSnapShot.h"
#include "slideshow/themes/CZPESlideStripe.h"
#include "slideshow/themes/CZPESlideThemeFactory.h"
#include "slideshow/themes/CZPESlideThemeKenBurns.h"
#include "slideshow/themes/CZPESlideThemeMemento.h"
#include "slideshow/themes/CZPESlideThemeOrigami.h"
#include "slideshow/themes/CZPESlideThemePhotoFly.h"
#include "slideshow/themes/CZPESlideThemePhotoHanging.h"

#include <mutex>

namespace viewer {

namespace slideshow {
namespace {

// These are named arrays because a string literal cannot be a template argument, while an array
// with static storage can.
constexpr char16_t kMementoName[] = u"Memento";
constexpr char16_t kPhotoFlyName[] = u"PhotoFly";
constexpr char16_t kPhotoHangingName[] = u"PhotoHangings";
constexpr char16_t kOrigamiName[] = u"Origami";
constexpr char16_t kKenBurnsName[] = u"KenBurns";
constexpr char16_t kDissolveName[] = u"Dissolve";
constexpr char16_t kCarouselName[] = u"Carousel";
constexpr char16_t kCarouselRandomName[] = u"CarouselRandom";
constexpr char16_t kStripeName[] = u"Stripe";
constexpr char16_t kSnapShotName[] = u"SnapShot";
constexpr char16_t kRotateName[] = u"Rotate";

// The OpenGL themes are released by their callers, on the thread whose context is current.
using CZPESlideThemeMementoFactory = CZPESlideThemeFactoryT<CZPESlideThemeMemento, 2, kMementoName, false>;
using CZPESlideThemePhotoFlyFactory = CZPESlideThemeFactoryT<CZPESlideThemePhotoFly, 6, kPhotoFlyName, false>;
using CZPESlideThemePhotoHangingFactory
    = CZPESlideThemeFactoryT<CZPESlideThemePhotoHanging, 7, kPhotoHangingName, false>;
using CZPESlideThemeOrigamiFactory = CZPESlideThemeFactoryT<CZPESlideThemeOrigami, 8, kOrigamiName, false>;
using CZPESlideThemeKenBurnsFactory = CZPESlideThemeFactoryT<CZPESlideThemeKenBurns, 9, kKenBurnsName, false>;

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
    // Callers that arrive during the build wait here until it ends, so none of them sees a
    // half-filled list. The static object alone would not give that, since its constructor leaves
    // the list empty.
    std::call_once(built, [] { registry.Build(); });
    return registry;
}

void CZPESlideThemeRegistry::Build()
{
    // The factories live as long as the process; the list only points at them.
    static CZPESlideThemeMementoFactory memento;
    static CZPESlideThemePhotoFlyFactory photoFly;
    static CZPESlideThemePhotoHangingFactory photoHanging;
    static CZPESlideThemeOrigamiFactory origami;
    static CZPESlideThemeKenBurnsFactory kenBurns;
    static CZPEDissolveFactory dissolve;
    static CZPECarouselFactory carousel;
    static CZPECarouselRandomFactory carouselRandom;
    static CZPEStripeFactory stripe;
    static CZPESnapShotFactory snapShot;
    static CZPERotateFactory rotate;
    // The search takes the first match, so each factory in this list needs an id of its own. A new
    // theme needs both a static factory above and an entry here.
    m_factories = { &memento, &photoFly, &photoHanging, &origami, &kenBurns, &dissolve, &carousel, &carouselRandom, &stripe, &snapShot, &rotate };
}

IZPESlideThemeFactory* CZPESlideThemeRegistry::FindFactory(int themeId)
{
    // The ids have gaps (2, then 6 to 15), so they are compared one by one and cannot serve as an
    // index into the list.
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

// The theme must still be alive here, because its own GetThemeId picks the factory.
void CZPESlideThemeRegistry::DestroyTheme(IZPESlideTheme* theme)
{
    if (!theme)
        return;
    if (IZPESlideThemeFactory* f = FindFactory(theme->GetThemeId()))
        f->Destroy(theme);
}

bool IsOpenGlTheme(int themeId)
{
    // Must agree with the factories above whose last argument is false. An OpenGL theme added
    // under another id, say 16, would be reported as 2D until this test names it.
    return themeId == 2 || (themeId >= 6 && themeId <= 9);
}

} // namespace slideshow

} // namespace viewer
