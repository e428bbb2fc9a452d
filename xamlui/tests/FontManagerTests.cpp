/*
 * Checks FontManager, which turns a font reference into a face name, and the font cache, which
 * shares HFONTs by a key the caller makes. Both keep process-wide state, so the fixture clears the
 * cache and releases the manager after each test. The registration test needs an installed font to
 * copy and is skipped without it.
 */
#include "xamlui/FontManager.h"

#include "TempEnv.h"
#include "gdi/Surface.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>

using XamlUi::FontManager;
using XamlUi::FontRecord;

namespace {

constexpr char kSystemFont[] = "/usr/share/fonts/truetype/nanum/NanumBarunGothic.ttf";

class FontManagerTest : public glimmora::test::TempEnvTest {
protected:
    void TearDown() override
    {
        XamlUi::ClearFontCache();
        FontManager::ReleaseInstance();
    }

    // A copy of a system font under the program's own file name, as the programs ship theirs.
    std::u16string ProgramFontFile(const char* name)
    {
        auto path = tempDir() / name;
        // copy_file does not create directories, so the target has to exist first. It also throws
        // when the file is already there, so a name can be used once per test.
        std::filesystem::create_directories(tempDir());
        std::filesystem::copy_file(kSystemFont, path);
        return win32::FromUtf8(path.string());
    }
};

} // namespace

TEST_F(FontManagerTest, WithoutFontsEveryReferenceResolvesToTheFallbackFace)
{
    auto* fm = FontManager::GetInstance();
    EXPECT_EQ(fm, FontManager::GetInstance());
    EXPECT_EQ(fm->GetTypeName(), u"XamlUi::FontManager");
    EXPECT_EQ(fm->ToString(), u"XamlUi::FontManager");
    // With no font registered, even a plain face name such as 굴림 gives the fallback. Once a font
    // is registered, unmatched references come back unchanged, as the next test shows.
    for (const char16_t* ref : { u"MiruvoGothic", u"/Assets/Fonts/#MiruvoGothic", u"굴림", u"" })
        EXPECT_EQ(fm->ResolveFamily(ref), u"돋움");
}

TEST_F(FontManagerTest, RegisteredFilesResolveTheirFamily)
{
    if (!std::filesystem::exists(kSystemFont))
        GTEST_SKIP() << "no system font to copy";
    auto* fm = FontManager::GetInstance();
    // The record holds the face to hand out, the family name compared with the part after "#", and
    // the font file's path.
    fm->AddFont({ u"나눔바른고딕", u"MiruvoGothic", ProgramFontFile("MiruvoGothic.ttf") });
    // Files that are missing or hold no font are not remembered.
    fm->AddFont({ u"Missing", u"MiruvoMissing", win32::FromUtf8((tempDir() / "missing.ttf").string()) });
    glimmora::test::WriteFile(tempDir() / "broken.ttf", "not a font");
    fm->AddFont({ u"Broken", u"MiruvoBroken", win32::FromUtf8((tempDir() / "broken.ttf").string()) });
    ASSERT_EQ(fm->Fonts().size(), 1u);

    // A match needs some text before "#" and a registered family after it. For "x#miruvogothic"
    // the family part matches MiruvoGothic and yields its face; a reference that fails either
    // condition is returned as it came.
    const struct {
        const char16_t* reference;
        const char16_t* face;
    } cases[] = {
        { u"/GlimmoraApp;component/Assets/Fonts/#MiruvoGothic", u"나눔바른고딕" },
        { u"x#miruvogothic", u"나눔바른고딕" }, // family compared ignoring case
        { u"#MiruvoGothic", u"#MiruvoGothic" }, // nothing before "#"
        { u"x#MiruvoMissing", u"x#MiruvoMissing" }, // not registered
        { u"x#MiruvoBroken", u"x#MiruvoBroken" },
        { u"돋움", u"돋움" }, // a plain face
        { u"MiruvoGothic", u"MiruvoGothic" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(fm->ResolveFamily(c.reference), c.face) << win32::ToUtf8(c.reference);

    // The face the manager hands out draws with the registered file's font.
    HFONT font = XamlUi::CreateCachedFont(-12, 400, 0, fm->ResolveFamily(u"x#MiruvoGothic"), u"-12_400_0_나눔바른고딕");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(gdi::ResolvedFontFamily(font, U'가'), "NanumBarunGothic");
}

TEST_F(FontManagerTest, SubstitutionListStartsEmpty)
{
    auto* fm = FontManager::GetInstance();
    // Starts with an entry to show that the call empties the caller's list instead of appending to
    // it.
    std::vector<std::u16string> list { u"stale" };
    fm->GetSubstitutionList(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(fm->SubstituteFace(u"돋움"), u"돋움");
    EXPECT_EQ(fm->SubstituteFace(u"Tahoma"), u"Tahoma");
}

TEST_F(FontManagerTest, CachedFontsAreSharedByKeyUntilTheLastUse)
{
    // The key spells out height, weight, underline and face. Since the cache does not compare the
    // other arguments, a key must include everything that makes two fonts differ.
    HFONT a = XamlUi::CreateCachedFont(-11, 700, 0, u"돋움", u"-11_700_0_돋움");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(XamlUi::CreateCachedFont(-11, 700, 0, u"돋움", u"-11_700_0_돋움"), a);
    // The cache answers by key alone.
    EXPECT_EQ(XamlUi::CreateCachedFont(-20, 400, 1, u"굴림", u"-11_700_0_돋움"), a);
    // The values read back are those of the first call, -11 and 700 without underline, not the
    // -20, 400 and 1 passed later under the same key.
    LOGFONTW lf {};
    ASSERT_EQ(GetObjectW(a, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
    EXPECT_EQ(lf.lfHeight, -11);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfUnderline, 0);
    EXPECT_EQ(lf.lfQuality, CLEARTYPE_QUALITY);
    EXPECT_EQ(lf.lfOutPrecision, OUT_TT_ONLY_PRECIS);

    HFONT b = XamlUi::CreateCachedFont(-11, 400, 1, u"돋움", u"-11_400_1_돋움");
    EXPECT_NE(b, a);
    EXPECT_EQ(XamlUi::CachedFontCount(), 2u);

    // Releasing an unknown or empty key changes nothing, so both fonts stay cached.
    XamlUi::ReleaseCachedFont(u"never-made");
    XamlUi::ReleaseCachedFont(u"");
    EXPECT_EQ(XamlUi::CachedFontCount(), 2u);

    // Three calls made four uses: the font goes with the fourth release.
    for (int i = 0; i < 3; ++i)
        XamlUi::ReleaseCachedFont(u"-11_700_0_돋움");
    EXPECT_EQ(GetObjectW(a, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
    XamlUi::ReleaseCachedFont(u"-11_700_0_돋움");
    // GetObjectW returns 0 for a deleted font, so this shows that the handle itself is gone and
    // not just its cache entry. The entry for b remains.
    EXPECT_EQ(GetObjectW(a, sizeof(lf), &lf), 0);
    EXPECT_EQ(XamlUi::CachedFontCount(), 1u);

    // Clearing ignores outstanding uses: b was never released, yet its handle is deleted too.
    XamlUi::ClearFontCache();
    EXPECT_EQ(XamlUi::CachedFontCount(), 0u);
    EXPECT_EQ(GetObjectW(b, sizeof(lf), &lf), 0);
}
