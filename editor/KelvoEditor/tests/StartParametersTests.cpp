#include "CUrlProtocolMgr.h"
#include "EditorTestSupport.h"
#include "StartParameters.h"
#include "suite/db/EditorDb.h"

#include <filesystem>
#include <vector>

using namespace suite;

namespace editor::test {
namespace {

using Args = std::vector<std::u16string>;

class StartParametersTest : public EditorTest {
protected:
    void TearDown() override
    {
        ParameterFactory::DestroyInstance();
        EditorTest::TearDown();
    }

    // Makes a new EditorDb on each call, so the result is what the table holds at that moment.
    std::vector<std::u16string> EditablePaths()
    {
        EditorDb db;
        std::vector<std::u16string> paths;
        for (const StoredPath& stored : db.GetEditablePaths())
            paths.push_back(stored.path);
        return paths;
    }
};

TEST_F(StartParametersTest, SwitchesGiveTheirKindAndFlags)
{
    struct Case {
        const char* name;
        Args args;
        int kind;
        bool layout;
        bool open;
    };
    // The first argument is the program's name, and the switch follows it. The kind comes from the
    // switch alone: -add without a path is still kStartAdd, but OpenStart stays false because
    // there is nothing to open.
    const Case cases[] = {
        { "no argument", { u"KelvoEditor" }, kStartNone, false, false },
        { "empty argument", { u"KelvoEditor", u"" }, kStartNone, false, false },
        { "unknown argument", { u"KelvoEditor", u"/photos/a.jpg" }, kStartNone, false, false },
        { "layout with more words", { u"KelvoEditor", u"-layout", u"x", u"y" }, kStartEditing, true, true },
        { "editing in mixed case", { u"KelvoEditor", u"-Editing" }, kStartEditing, false, true },
        { "capitals", { u"KelvoEditor", u"-LAYOUT" }, kStartEditing, true, true },
        { "add without a path", { u"KelvoEditor", u"-add" }, kStartAdd, false, false },
        { "toolbar without a path", { u"KelvoEditor", u"-toolbar" }, kStartToolbar, false, false },
        { "add of a missing file", { u"KelvoEditor", u"-add", u"/nowhere/a.jpg" }, kStartAdd, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a row that matches nothing would find the parameter of the row before it
        // instead of null.
        ParameterFactory::DestroyInstance();
        EXPECT_EQ(DispatchArguments(c.args), c.kind);
        const auto current = ParameterFactory::GetInstance().GetCurrentParameter();
        if (c.kind == kStartNone) {
            EXPECT_EQ(current, nullptr);
            continue;
        }
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->LayoutStart(), c.layout);
        EXPECT_EQ(current->OpenStart(), c.open);
    }
    // None of the rows may store a path: one names a photo without a switch and another a file
    // that does not exist.
    EXPECT_TRUE(EditablePaths().empty());
}

TEST_F(StartParametersTest, OnlyRegularFilesOfEditableTypesEnterTheTable)
{
    // The extension in capitals shows that the type check ignores case.
    const std::u16string photo = MakeFile("a.JPG");
    const std::u16string tiff = MakeFile("b.tif");
    const std::u16string noExtension = MakeFile("c");
    // Folder and link both end in .png, so the type check cannot be what rejects them; the folder
    // is no regular file, and the link's target is never created.
    const std::u16string folder = (tempDir() / "photos" / "d.png").u16string();
    std::filesystem::create_directories(folder);
    const std::u16string link = (tempDir() / "photos" / "e.png").u16string();
    std::filesystem::create_symlink(tempDir() / "photos" / "gone.png", link);
    // A path with quotes and SQL in it is a name like any other.
    const std::u16string quoted = MakeFile("x'); drop table editable; --.png");

    struct Case {
        const char* name;
        const char16_t* swtch;
        std::u16string path;
        int kind;
        bool added;
    };
    const Case cases[] = {
        { "jpeg", u"-add", photo, kStartAdd, true },
        // Already in the table: the row stays once and the photo still opens.
        { "jpeg again", u"-toolbar", photo, kStartToolbar, true },
        { "tiff", u"-add", tiff, kStartAdd, false },
        { "no extension", u"-toolbar", noExtension, kStartToolbar, false },
        { "folder", u"-add", folder, kStartAdd, false },
        { "dangling link", u"-toolbar", link, kStartToolbar, false },
        { "quoted name", u"-toolbar", quoted, kStartToolbar, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A rejected path does not change the kind: the tiff row still gives kStartAdd, and only
        // OpenStart tells that no photo was taken.
        EXPECT_EQ(DispatchArguments({ u"KelvoEditor", c.swtch, c.path }), c.kind);
        EXPECT_EQ(ParameterFactory::GetInstance().GetCurrentParameter()->OpenStart(), c.added);
    }
    const auto paths = EditablePaths();
    // Three rows count as added, but two of them name the same jpeg, which leaves two paths in the
    // table.
    EXPECT_EQ(paths.size(), 2u);
    EXPECT_NE(std::find(paths.begin(), paths.end(), photo), paths.end());
    EXPECT_NE(std::find(paths.begin(), paths.end(), quoted), paths.end());
}

TEST_F(StartParametersTest, PhotosWithoutASwitchAreTheEditableFilesAmongTheArguments)
{
    const std::u16string a = MakeFile("a.jpg");
    MakeFile("b.tif");
    const std::u16string c = MakeFile("c.png");
    const std::u16string folder = (tempDir() / "photos").u16string();
    // The folder is the base for relative names: c.png becomes the folder plus /c.png, while the
    // full path in a stays as it is. The tif, the empty argument, the missing file and the switch
    // drop out, and the order of the rest is kept.
    const auto photos = PhotoArguments({ u"KelvoEditor", a, u"b.tif", u"", u"c.png", u"missing.jpg", u"-add" }, folder);
    EXPECT_EQ(photos, (std::vector<std::u16string> { a, folder + u"/c.png" }));
    EXPECT_TRUE(PhotoArguments({ u"KelvoEditor" }, folder).empty());
    EXPECT_EQ(AddEditablePhotos(photos), 2);
    // The result counts the photos that are in the table after the call, not the new rows: the
    // second call gives 2 again while the table stays at two paths.
    EXPECT_EQ(AddEditablePhotos(photos), 2);
    EXPECT_EQ(EditablePaths().size(), 2u);
    (void)c;
}

TEST_F(StartParametersTest, ToolbarOpensTheDecorateTab)
{
    DispatchArguments({ u"KelvoEditor", u"-toolbar" });
    // The cast gives null both when there is no current parameter and when it is of another type,
    // so the check below covers both.
    auto toolbar = std::dynamic_pointer_cast<IToolbarParameter>(ParameterFactory::GetInstance().GetCurrentParameter());
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->GetTabIndex(), 3);
    EXPECT_EQ(toolbar->GetPanelIndex(), 1);
}

TEST_F(StartParametersTest, ALaterLookUpThatMatchesNothingKeepsTheCurrentParameter)
{
    ParameterFactory& factory = ParameterFactory::GetInstance();
    ASSERT_NE(factory.Parse({ u"KelvoEditor", u"diz://type=edit&imageid=42" }), nullptr);
    EXPECT_TRUE(factory.ShouldForwardToRunningInstance());
    // A miss returns null but leaves the current parameter alone, so the address with image id 42
    // can still be read after two misses. The match on -editing further down replaces it, and with
    // it the answer about forwarding.
    EXPECT_EQ(factory.Parse({ u"KelvoEditor", u"-unknown" }), nullptr);
    EXPECT_EQ(factory.Parse({ u"KelvoEditor" }), nullptr);
    ASSERT_NE(factory.GetUrlProtocolParameter(), nullptr);
    EXPECT_EQ(factory.GetUrlProtocolParameter()->GetValue(CUrlProtocolMgr::kKeyImageId), u"42");
    ASSERT_NE(factory.Parse({ u"KelvoEditor", u"-editing" }), nullptr);
    EXPECT_FALSE(factory.ShouldForwardToRunningInstance());
}

TEST(UrlProtocolTest, AddressesAreTakenOnlyWhenWellFormed)
{
    struct Case {
        const char* name;
        const char16_t* argument;
        bool url;
        const char16_t* type;
        const char16_t* id;
        const char16_t* editId;
        const char16_t* imageId;
    };
    // A medit address needs both id and editid, while edit gets by with imageid. Empty tokens,
    // tokens without = and empty keys are skipped, but a bad value rejects the whole address. The
    // id limit goes by digits and not by value: 1234567890123456789 would fit a signed 64-bit
    // number and is still refused for having 19 digits.
    const Case cases[] = {
        { "medit", u"diz://type=medit&id=7&editid=9", true, u"medit", u"7", u"9", u"" },
        { "empty tokens", u"diz://type=edit&&imageid=5&", true, u"edit", u"", u"", u"5" },
        { "quotes and slashes", u"diz://type=edit&imageid='42'/", true, u"edit", u"", u"", u"42" },
        { "blanks around", u"diz:// type=edit&imageid=3 ", true, u"edit", u"", u"", u"3" },
        { "double quotes", u"diz://\"type=edit&imageid=7\"", true, u"edit", u"", u"", u"7" },
        { "a later pair overwrites", u"diz://type=edit&imageid=1&imageid=2", true, u"edit", u"", u"", u"2" },
        { "a token without =", u"diz://type=edit&junk&imageid=5", true, u"edit", u"", u"", u"5" },
        { "an empty key", u"diz://type=edit&=9&imageid=6", true, u"edit", u"", u"", u"6" },
        { "scheme in capitals", u"DIZ://type=edit&imageid=1", true, u"edit", u"", u"", u"1" },
        { "scheme not at the start", u"xyzpe://type=edit&imageid=1", false, u"", u"", u"", u"" },
        { "scheme inside", u"http://x/?diz://type=edit&imageid=1", false, u"", u"", u"", u"" },
        { "unknown type", u"diz://type=delete&imageid=1", false, u"", u"", u"", u"" },
        { "key in capitals", u"diz://TYPE=edit&imageid=1", false, u"", u"", u"", u"" },
        { "id not decimal", u"diz://type=edit&imageid=1%3B", false, u"", u"", u"", u"" },
        { "negative id", u"diz://type=edit&imageid=-1", false, u"", u"", u"", u"" },
        { "missing id", u"diz://type=medit&id=7", false, u"", u"", u"", u"" },
        { "value with =", u"diz://type=edit&imageid=1=2", false, u"", u"", u"", u"" },
        { "id of 18 digits", u"diz://type=edit&imageid=123456789012345678", true, u"edit", u"", u"", u"123456789012345678" },
        { "id of 19 digits", u"diz://type=edit&imageid=1234567890123456789", false, u"", u"", u"", u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUrlProtocolMgr url({ u"KelvoEditor", c.argument });
        EXPECT_EQ(url.IsUrl(), c.url);
        EXPECT_EQ(url.Name(), c.url ? std::u16string(c.argument) : std::u16string(u"DIZ://"));
        // A rejected address leaves no partial values: with imageid=-1 the type reads as empty
        // too, although type=edit was well formed.
        EXPECT_EQ(url.GetValue(CUrlProtocolMgr::kKeyType), c.type);
        EXPECT_EQ(url.GetValue(CUrlProtocolMgr::kKeyId), c.id);
        EXPECT_EQ(url.GetValue(CUrlProtocolMgr::kKeyEditId), c.editId);
        EXPECT_EQ(url.GetValue(CUrlProtocolMgr::kKeyImageId), c.imageId);
        EXPECT_EQ(url.GetValue(499), u"");
        EXPECT_EQ(url.GetValue(504), u"");
        // These three answers are the same for rejected addresses, so a caller has to ask IsUrl to
        // tell a good one from a bad one.
        EXPECT_EQ(url.Execute(), kStartUrl);
        EXPECT_TRUE(url.OpenStart());
        EXPECT_FALSE(url.LayoutStart());
    }
}

TEST(UrlProtocolTest, ParsingNeedsTheSchemeSeparator)
{
    CUrlProtocolMgr plain({ u"KelvoEditor", u"type=edit&imageid=1" });
    EXPECT_FALSE(plain.IsUrl());
    // The pairs themselves are well formed; without the scheme in front, parsing gives 0 and no
    // value is set.
    EXPECT_EQ(plain.ParseUrl(), 0);
    EXPECT_EQ(plain.GetValue(CUrlProtocolMgr::kKeyType), u"");
    CUrlProtocolMgr url({ u"KelvoEditor", u"diz://type=edit&imageid=1" });
    // The table test above reads values without calling ParseUrl, so the call is not needed first;
    // made here, it gives 1 and the value is still there.
    EXPECT_EQ(url.ParseUrl(), 1);
    EXPECT_EQ(url.GetValue(CUrlProtocolMgr::kKeyImageId), u"1");
    CUrlProtocolMgr none({ u"KelvoEditor" });
    EXPECT_FALSE(none.IsUrl());
    EXPECT_EQ(none.Name(), u"DIZ://");
}

TEST(UrlProtocolTest, OnlyAnAddressWithoutCapitalsIsFoundByTheFactory)
{
    ParameterFactory factory;
    EXPECT_NE(factory.Parse({ u"KelvoEditor", u"diz://type=edit&imageid=4" }), nullptr);
    // A second factory is used because a miss keeps the earlier match, which would leave the
    // forwarding answer true. CUrlProtocolMgr itself accepts the scheme in capitals, so it is the
    // factory's look-up that is stricter.
    ParameterFactory other;
    EXPECT_EQ(other.Parse({ u"KelvoEditor", u"DIZ://type=edit&imageid=4" }), nullptr);
    EXPECT_FALSE(other.ShouldForwardToRunningInstance());
}

TEST(UrlProtocolTest, ValuesArePercentEncodedForRequests)
{
    struct Case {
        const char16_t* value;
        const char16_t* encoded;
    };
    // Letters and the marks -._~ stay as they are, and a space becomes %20, not a plus sign. Other
    // text is encoded byte by byte from its UTF-8 form: the two Korean syllables take three bytes
    // each, which gives six escapes.
    const Case cases[] = { { u"edit", u"edit" }, { u"a b&c=d", u"a%20b%26c%3Dd" }, { u"-._~", u"-._~" },
        { u"사진", u"%EC%82%AC%EC%A7%84" }, { u"/?#%", u"%2F%3F%23%25" } };
    for (const Case& c : cases)
        EXPECT_EQ(PercentEncode(c.value), c.encoded);
}

} // namespace
} // namespace editor::test
