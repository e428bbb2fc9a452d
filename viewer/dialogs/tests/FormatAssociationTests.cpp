/*
 * Checks how image types are claimed for the viewer and given back, at two levels. The first
 * fixture drives CImageFormatList against registry keys and swaps the desktop for a recorder, so a
 * test can see both the values written and the MIME set passed on. The second uses the real
 * DesktopAssociations and reads back the text files it writes under the test environment's
 * folders. In the list tests, flags are set or refreshed in memory first, and ApplyAll then
 * carries them to the registry and hands the desktop one set of MIME types.
 */
#include "DialogsTestSupport.h"

#include "core/formats/CImageFormatList.h"
#include "core/formats/DesktopAssociations.h"

#include "common/registry/CRegValue.h"
#include "common/registry/CRegistry.h"
#include "common/settings/CZPRegData.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace viewer {

using namespace common;

namespace {

namespace fs = std::filesystem;
using glimmora::test::ReadFile;
using glimmora::test::WriteFile;

// Keeps a copy of each set it is handed, in call order, so a test can check how often the desktop
// was told as well as what it was told.
class RecordingDesktop : public IDesktopAssociations {
public:
    bool Apply(const std::set<std::string>& mimeTypes) override
    {
        calls.push_back(mimeTypes);
        // Success is reported every time, so the tests using this recorder do not exercise a
        // desktop that refuses the change.
        return true;
    }
    std::vector<std::set<std::string>> calls;
};

class FormatAssociationTest : public DialogsRegistryTest {
protected:
    CRegistry m_classes { HKEY_CLASSES_ROOT };
    CRegistry m_user { HKEY_CURRENT_USER };
    RecordingDesktop m_desktop;

    // Makes the viewer the class default of every row, for example ".PNG" gets "KELVOVIEW_PNG".
    // The ASSERT leaves only this helper when a write fails; the calling test carries on with its
    // failure recorded.
    void RegisterAll()
    {
        for (const ImageFormatRow& row : kImageFormatRows) {
            const std::u16string extension = row.extension;
            ASSERT_TRUE(
                m_classes.WriteString((u"." + extension).c_str(), nullptr, (u"KELVOVIEW_" + extension).c_str()));
        }
    }
    std::u16string ClassDefault(const std::u16string& extension)
    {
        // The preset text marks a default that could not be read, so it cannot be mistaken for one
        // that was written as empty.
        std::u16string value = u"(none)";
        m_classes.ReadString((u"." + extension).c_str(), nullptr, value);
        return value;
    }
};

TEST_F(FormatAssociationTest, TheListHoldsTheTwentySixTypesInOrder)
{
    struct Row {
        int index;
        const char16_t* extension;
        const char16_t* progId;
    };
    // A sample of the 26 entries. The positions matter beyond this test, because others address
    // types by bare index, such as 2 for TIFF and 6 for PNG.
    const Row rows[] = {
        { 0, u"BMP", u"Paint.Picture" },
        { 1, u"JPG", u"jpegfile" },
        { 2, u"TIFF", u"" },
        { 3, u"GIF", u"giffile" },
        { 5, u"JPE", u"jpegfile" },
        { 6, u"PNG", u"pngfile" },
        { 7, u"JPEG", u"jpegfile" },
        { 12, u"CUR", u"curfile" },
        { 13, u"ICO", u"icofile" },
        { 17, u"HDP", u"" },
        { 25, u"WMF", u"" },
    };
    CImageFormatList list(&m_desktop);
    ASSERT_EQ(list.GetCount(), 26);
    for (const Row& row : rows) {
        SCOPED_TRACE(Narrow(row.extension));
        ASSERT_NE(list.GetAt(row.index), nullptr);
        EXPECT_EQ(list.GetAt(row.index)->GetExtension(), row.extension);
        EXPECT_EQ(list.GetAt(row.index)->GetWindowsProgID(), row.progId);
    }
    // 26 is one past the last entry and -1 one before the first; both must yield null instead of
    // reading outside the list.
    EXPECT_EQ(list.GetAt(26), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
}

TEST_F(FormatAssociationTest, StatesComeFromTheClassKeysAndTheUserChoices)
{
    // The class keys must exist before the first refresh, or the all-enabled starting point that
    // the cases below disturb would not hold.
    RegisterAll();
    CImageFormatList list(&m_desktop);
    list.RefreshStates();
    EXPECT_EQ(list.AreAllEnabled(), 1);

    struct Case {
        const char* name;
        const char16_t* extension;
        const char16_t* subKey; // below the type's FileExts key
        const char16_t* value;
        const char16_t* text;
        bool enabled;
    };
    // Each case plants one per-user value over a class key that already names the viewer. A Progid
    // matches whatever its case, while an Application value counts as another program even when it
    // holds the viewer's own file name.
    const Case cases[] = {
        { "user choice of another program", u"PNG", u"\\UserChoice", u"Progid", u"pngfile", false },
        { "user choice naming us, other case", u"GIF", u"\\UserChoice", u"Progid", u"kelvoview_gif", true },
        { "an application value (a program file) is another program", u"BMP", u"", u"Application", u"KelvoViewer.exe",
            false },
        { "the default of the per-user key", u"ICO", u"", nullptr, u"icofile", false },
        { "a Progid value of the per-user key", u"TGA", u"", u"Progid", u"tgafile", false },
        { "a Progid value naming us", u"PSD", u"", u"Progid", u"KELVOVIEW_PSD", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty subKey puts the value on the type's own FileExts key, and a null value name
        // writes that key's default.
        const std::u16string key = CImageFormatList::FileExtsKey(c.extension) + c.subKey;
        ASSERT_TRUE(m_user.WriteString(key.c_str(), c.value, c.text));
        // This static check needs no list and sees the new value at once, before the refresh
        // below.
        EXPECT_EQ(CImageFormatList::IsUserChoiceOwn(c.extension), c.enabled ? 1 : 0);
    }
    // The list still holds the states of its first refresh, so it has to read again to pick up the
    // values written in the loop.
    list.RefreshStates();
    EXPECT_EQ(list.AreAllEnabled(), 0);
    EXPECT_EQ(list.IsEnabledAt(6), 0) << "PNG";
    EXPECT_EQ(list.IsEnabledAt(3), 1) << "GIF";
    // JPG got no per-user value, so its class key alone decides and it stays enabled.
    EXPECT_EQ(list.IsEnabledAt(1), 1) << "JPG";
    EXPECT_EQ(list.IsEnabledAt(10), 0) << "TGA";
    EXPECT_EQ(list.IsEnabledAt(9), 1) << "PSD";

    // A class key naming another program.
    m_classes.WriteString(u".JPG", nullptr, u"jpegfile");
    EXPECT_EQ(CImageFormatList::IsOwnProgId(u"JPG"), 0);
    // With no KELVOVIEW_JPE default left to find, the type counts as not ours, just like one that
    // names another program.
    m_classes.Delete(u".JPE", nullptr);
    EXPECT_EQ(CImageFormatList::IsOwnProgId(u"JPE"), 0);
}

TEST_F(FormatAssociationTest, IndexesOutsideTheListChangeNothing)
{
    CImageFormatList list(&m_desktop);
    // Starting with every flag at 1 makes a stray write from a bad index visible as a drop in
    // AreAllEnabled.
    list.SetAllEnabled(1);
    for (int index : { -1, 26 }) {
        list.SetEnabledAt(index, 0);
        EXPECT_EQ(list.IsEnabledAt(index), 0);
    }
    EXPECT_EQ(list.AreAllEnabled(), 1);
    // 25 is the last valid index, and clearing that single entry is enough to turn AreAllEnabled
    // from 1 to 0.
    list.SetEnabledAt(25, 0);
    EXPECT_EQ(list.AreAllEnabled(), 0);
    EXPECT_EQ(list.IsEnabledAt(25), 0);
}

TEST_F(FormatAssociationTest, ApplyingWritesTheClassKeysAndPerceivedTypes)
{
    // PNG starts out in other hands and TIFF as already taken, with its PerceivedType parked under
    // the prefixed name. One ApplyAll then covers both taking and giving back.
    m_classes.WriteString(u".PNG", u"PerceivedType", u"image");
    m_classes.WriteString(u".TIFF", u"KELVOVIEW_PerceivedType", u"image");
    m_classes.WriteString(u".TIFF", nullptr, u"KELVOVIEW_TIFF");
    m_user.WriteString((CImageFormatList::FileExtsKey(u"PNG") + u"\\UserChoice").c_str(), u"Progid", u"pngfile");
    m_user.WriteString(CImageFormatList::FileExtsKey(u"PNG").c_str(), u"Application", u"other.exe");

    CImageFormatList list(&m_desktop);
    list.SetAllEnabled(1);
    list.SetEnabledAt(2, 0); // TIFF
    ASSERT_EQ(list.ApplyAll(), 1);

    EXPECT_EQ(ClassDefault(u"PNG"), u"KELVOVIEW_PNG");
    std::u16string text;
    // Taking a type moves PerceivedType to the prefixed name, which keeps the old text available
    // for the restore checked on TIFF below.
    EXPECT_FALSE(m_classes.ReadString(u".PNG", u"PerceivedType", text));
    ASSERT_TRUE(m_classes.ReadString(u".PNG", u"KELVOVIEW_PerceivedType", text));
    EXPECT_EQ(text, u"image");
    CRegValue openWith;
    // Only the presence of a value named after our ProgID is checked here, not its content.
    EXPECT_TRUE(m_classes.ReadValue(u".PNG\\OpenWithProgids", u"KELVOVIEW_PNG", openWith));
    // A leftover choice of pngfile would outrank the class key, and PNG would read as disabled at
    // the refresh below.
    EXPECT_FALSE(m_user.KeyExists((CImageFormatList::FileExtsKey(u"PNG") + u"\\UserChoice").c_str()));
    EXPECT_FALSE(m_user.ReadString(CImageFormatList::FileExtsKey(u"PNG").c_str(), u"Application", text));
    ASSERT_TRUE(
        m_user.ReadString((CImageFormatList::FileExtsKey(u"PNG") + u"\\OpenWithProgids").c_str(), nullptr, text));
    EXPECT_EQ(text, u"KELVOVIEW_PNG");

    // TIFF given back: an empty opener and its saved PerceivedType restored.
    EXPECT_EQ(ClassDefault(u"TIFF"), u"");
    ASSERT_TRUE(m_classes.ReadString(u".TIFF", u"PerceivedType", text));
    EXPECT_EQ(text, u"image");
    EXPECT_FALSE(m_classes.ReadString(u".TIFF", u"KELVOVIEW_PerceivedType", text));

    // Reading the states back from the registry shows that the written keys, not just the flags
    // set earlier, give the expected result.
    list.RefreshStates();
    EXPECT_EQ(list.IsEnabledAt(2), 0);
    EXPECT_EQ(list.IsEnabledAt(6), 1);

    // The desktop is told once, after every type, with the MIME types of the enabled ones.
    ASSERT_EQ(m_desktop.calls.size(), 1u);
    EXPECT_EQ(m_desktop.calls[0].count("image/png"), 1u);
    EXPECT_EQ(m_desktop.calls[0].count("image/jpeg"), 1u);
    EXPECT_EQ(m_desktop.calls[0].count("image/tiff"), 1u) << "TIF still claims the TIFF type";
    EXPECT_EQ(m_desktop.calls[0].count(""), 0u);
}

TEST_F(FormatAssociationTest, ReclaimingPointsTheUserChoiceBackAtTheViewer)
{
    m_classes.WriteString(u".GIF", nullptr, u"KELVOVIEW_GIF");
    m_user.WriteString((CImageFormatList::FileExtsKey(u"GIF") + u"\\UserChoice").c_str(), u"Progid", u"giffile");
    m_user.WriteString((CImageFormatList::FileExtsKey(u"PNG") + u"\\UserChoice").c_str(), u"Progid", u"pngfile");
    CImageFormatList list(&m_desktop);
    // No flags are set or refreshed first: the class keys decide which types are reclaimed. GIF
    // qualifies through KELVOVIEW_GIF, while PNG has only a user choice, so it is also absent from
    // the set sent to the desktop.
    list.ReclaimUserChoices();
    EXPECT_EQ(CImageFormatList::IsUserChoiceOwn(u"GIF"), 1);
    EXPECT_EQ(CImageFormatList::IsUserChoiceOwn(u"PNG"), 0) << "not ours in the class key: left alone";
    ASSERT_EQ(m_desktop.calls.size(), 1u);
    EXPECT_EQ(m_desktop.calls[0], std::set<std::string> { "image/gif" });
}

class DesktopMirrorTest : public DialogsRegistryTest {
protected:
    fs::path MimeApps() const { return m_env.configHome() / "mimeapps.list"; }
    DesktopAssociations m_desktop;
};

TEST_F(DesktopMirrorTest, TakingAndGivingBackTypesKeepsTheUsersOtherChoices)
{
    // image/png stands in two sections, so an edit that ignored the headings would hit the wrong
    // line. image/jpeg has no line yet and must be added.
    WriteFile(MimeApps(),
        "[Added Associations]\n"
        "image/png=gimp.desktop;\n"
        "\n"
        "[Default Applications]\n"
        "image/png=eog.desktop;\n"
        "text/plain=gedit.desktop\n"
        "\n"
        "[Removed Associations]\n"
        "image/gif=foo.desktop;\n");
    // Apply takes the complete set of types to hold, not an addition to it; the empty set further
    // down therefore gives everything back.
    ASSERT_TRUE(m_desktop.Apply({ "image/png", "image/jpeg" }));
    EXPECT_EQ(DesktopAssociations::DefaultFor("image/png"), "kelvoviewer.desktop");
    EXPECT_EQ(DesktopAssociations::DefaultFor("image/jpeg"), "kelvoviewer.desktop");
    EXPECT_EQ(DesktopAssociations::DefaultFor("text/plain"), "gedit.desktop");
    std::string text = ReadFile(MimeApps());
    // Our entry goes in front and the former default stays behind it, so DefaultFor now answers
    // with ours.
    EXPECT_NE(text.find("image/png=kelvoviewer.desktop;eog.desktop;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Added Associations]\nimage/png=gimp.desktop;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Removed Associations]\nimage/gif=foo.desktop;\n"), std::string::npos) << text;
    // The new line has to land inside the default section, before the next heading. A missing line
    // fails too, since npos is not less than any position.
    EXPECT_LT(text.find("image/jpeg=kelvoviewer.desktop;"), text.find("[Removed Associations]")) << text;

    const std::string desktopFile = ReadFile(DesktopAssociations::DesktopFilePath());
    // The types come out in sorted order, JPEG before PNG, although the call named PNG first.
    EXPECT_NE(desktopFile.find("MimeType=image/jpeg;image/png;\n"), std::string::npos) << desktopFile;
    EXPECT_NE(desktopFile.find("Exec=\""), std::string::npos) << desktopFile;
    EXPECT_NE(desktopFile.find("/KelvoViewer\" %f\n"), std::string::npos) << desktopFile;

    // Applying the same again changes nothing (the saved default is not overwritten by ours).
    ASSERT_TRUE(m_desktop.Apply({ "image/png", "image/jpeg" }));
    EXPECT_EQ(ReadFile(MimeApps()), text);

    // The user picks another program for JPEG; then both types are given back.
    text = ReadFile(MimeApps());
    const auto at = text.find("image/jpeg=kelvoviewer.desktop;");
    // The entry must have been found, because replace throws when its start position is npos.
    text.replace(at, std::string("image/jpeg=kelvoviewer.desktop;").size(), "image/jpeg=shotwell.desktop;");
    WriteFile(MimeApps(), text);
    ASSERT_TRUE(m_desktop.Apply({}));
    EXPECT_EQ(DesktopAssociations::DefaultFor("image/png"), "eog.desktop");
    EXPECT_EQ(DesktopAssociations::DefaultFor("image/jpeg"), "shotwell.desktop") << "the user's later choice stays";
    text = ReadFile(MimeApps());
    EXPECT_NE(text.find("image/png=eog.desktop;\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("kelvoviewer"), std::string::npos) << text;
    // The desktop file itself remains after everything is given back, with an empty type list.
    EXPECT_NE(ReadFile(DesktopAssociations::DesktopFilePath()).find("MimeType=\n"), std::string::npos);
}

TEST_F(DesktopMirrorTest, ATypeWithoutAnEarlierDefaultLosesItsLineWhenGivenBack)
{
    ASSERT_TRUE(m_desktop.Apply({ "image/gif" }));
    // The whole file is compared, so Apply must create the section heading itself when there is
    // nothing to edit, and the heading outlives the removed line.
    EXPECT_EQ(ReadFile(MimeApps()), "[Default Applications]\nimage/gif=kelvoviewer.desktop;\n");
    ASSERT_TRUE(m_desktop.Apply({}));
    EXPECT_EQ(ReadFile(MimeApps()), "[Default Applications]\n");
}

TEST_F(DesktopMirrorTest, ApplyingTheListMirrorsToTheDesktop)
{
    CImageFormatList list(&m_desktop);
    list.SetAllEnabled(1);
    ASSERT_EQ(list.ApplyAll(), 1);
    for (const char* type : { "image/bmp", "image/jpeg", "image/tiff", "image/x-portable-pixmap", "image/wmf" })
        EXPECT_EQ(DesktopAssociations::DefaultFor(type), "kelvoviewer.desktop") << type;
    list.SetAllEnabled(0);
    ASSERT_EQ(list.ApplyAll(), 1);
    EXPECT_EQ(DesktopAssociations::DefaultFor("image/jpeg"), "");
}

TEST_F(DesktopMirrorTest, TheContextMenuSwitchInstallsTheFileManagerAction)
{
    // This has to run before the switch is used, so that changing the setting reaches the file
    // manager action.
    InstallDesktopIntegration();
    CZPRegData store;
    store.Load();
    const fs::path action = DesktopAssociations::ContextActionPath();
    store.SetShellContext(0, 1);
    ASSERT_TRUE(fs::exists(action));
    const std::string text = ReadFile(action);
    EXPECT_NE(text.find("Type=Action\n"), std::string::npos);
    EXPECT_NE(text.find("MimeTypes=image/*;\n"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test that the path begins with the data folder.
    EXPECT_EQ(action.string().rfind(m_env.dataHome().string(), 0), 0u);
    store.SetShellContext(0, 0);
    EXPECT_FALSE(fs::exists(action));
    // The mirror is static and would outlast this test, so it is cleared to keep later tests from
    // triggering it.
    CZPRegData::SetShellContextMirror(nullptr);
}

} // namespace

} // namespace viewer
