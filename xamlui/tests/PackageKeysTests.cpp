/*
 * Checks the built package against a plain text list of the keys it must hold. The list is parsed
 * into rows, and the tests walk those rows, asking the package for a picture, a document or a text
 * depending on the row's kind. Further tests compare the documents' picture references with the
 * list, build the message layers from fake elements, and look at single pixels of a few pictures.
 * The fixture opens and closes the package around each test.
 */
#include "xamlui/XamlLoader.h"
#include "xamlui/XamlUi.h"
#include "xamlui/ZipManager.h"

#include "FakeElement.h"

#include "atlimage.h"
#include "gdiplus.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <iomanip>
#include <sstream>

using namespace XamlUi;

namespace {

// One line of the key list: the kind chooses the check, and the options, such as "pending" or
// "frames=4", adjust it.
struct Row {
    std::string kind;
    std::string key;
    std::vector<std::string> options;
};

// Reads lines such as: image "a b.png" frames=4, which gives the key a b.png and one option. Lines
// with fewer than two fields and lines starting with # are skipped. A file that cannot be opened
// gives an empty list, so a caller that must not pass on nothing has to check the size.
std::vector<Row> KeyList()
{
    std::vector<Row> rows;
    std::ifstream file(GLIMMORA_PACKAGE_KEYS);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream in(line);
        Row row;
        // A key holding a blank is written in double quotes.
        if (!(in >> row.kind >> std::quoted(row.key)) || row.kind[0] == '#')
            continue;
        for (std::string option; in >> option;)
            row.options.push_back(option);
        rows.push_back(row);
    }
    return rows;
}

bool Has(const Row& row, const std::string& option)
{
    return std::find(row.options.begin(), row.options.end(), option) != row.options.end();
}

class BuiltPackage : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::u16string path = win32::FromUtf8(std::string(GLIMMORA_PACKAGE_DIR) + "/GlimmoraApp.zip");
        // No font list is passed, since these tests draw no text.
        ASSERT_EQ(InitXamlUiEx(nullptr, path), 1) << "the build makes GlimmoraApp.zip";
    }
    void TearDown() override
    {
        UninitXamlUiEx();
        // Element kinds outlive a loader, so those registered by one test are dropped here before
        // the next one starts.
        ClearElementKinds();
    }
};

} // namespace

TEST_F(BuiltPackage, EveryListedKeyIsThereAndDecodes)
{
    auto rows = KeyList();
    // Without this floor an unreadable or cut-off list would let the loop below pass with nothing
    // checked.
    ASSERT_GT(rows.size(), 700u);
    auto* zm = ZipManager::GetInstance();
    int images = 0, documents = 0, texts = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind + " " + row.key);
        std::u16string key = win32::FromUtf8(row.key);
        if (row.kind == "image") {
            // Callers spell the paths with a leading "/".
            Gdiplus::Image* image = zm->GetImage(u"/" + key);
            // The same entry is fetched in both forms the manager offers, and their widths must
            // agree.
            CImage* bitmap = zm->GetCImage(u"/" + key);
            ASSERT_NE(image, nullptr);
            ASSERT_NE(bitmap, nullptr);
            EXPECT_GT(image->GetWidth(), 0u);
            EXPECT_EQ(static_cast<int>(image->GetWidth()), bitmap->GetWidth());
            // A state strip splits into four equal frames.
            std::string name = row.key.substr(row.key.rfind('/') + 1);
            // The name rule applies only to rows without options, so an option of any sort on a
            // btn or bnt picture turns it off, and "frames=4" turns the check on whatever the name
            // is.
            bool strip = Has(row, "frames=4")
                || (row.options.empty() && (name.rfind("btn", 0) == 0 || name.rfind("bnt", 0) == 0));
            if (strip) {
                EXPECT_EQ(image->GetWidth() % 4, 0u);
            }
            ++images;
        } else if (row.kind == "xaml") {
            // A pending document may be absent from the package, and it does not count towards the
            // minimum below.
            if (Has(row, "pending"))
                continue;
            const auto* bytes = zm->GetEntryBytes(key);
            ASSERT_NE(bytes, nullptr);
            XElement document;
            EXPECT_TRUE(document.ParseBytes(bytes->data(), bytes->size()));
            // The parsed XElement acts as the document node, with the root element as its one
            // child.
            EXPECT_EQ(document.GetChildCount(), 1u);
            ++documents;
        } else if (row.kind == "text") {
            EXPECT_FALSE(zm->GetString(key).empty());
            ++texts;
        } else {
            ADD_FAILURE() << "unknown kind";
        }
    }
    // The totals catch a list that is long enough but has lost most rows of one kind.
    EXPECT_GT(images, 500);
    EXPECT_GE(documents, 4);
    EXPECT_GT(texts, 200);
}

TEST_F(BuiltPackage, ImagesReferencedByTheDocumentsAreListed)
{
    auto rows = KeyList();
    std::set<std::string> listed;
    // Keys of all kinds go into one set, so a reference is accepted whatever kind its row has.
    for (const auto& row : rows)
        listed.insert(row.key);
    for (const auto& row : rows) {
        if (row.kind != "xaml" || Has(row, "pending"))
            continue;
        SCOPED_TRACE(row.key);
        const auto* bytes = ZipManager::GetInstance()->GetEntryBytes(win32::FromUtf8(row.key));
        ASSERT_NE(bytes, nullptr);
        std::string text(bytes->begin(), bytes->end());
        // The search includes the opening quote, so it finds attribute values that begin with
        // /Assets/.
        for (size_t at = text.find("\"/Assets/"); at != std::string::npos; at = text.find("\"/Assets/", at + 1)) {
            // Skips the quote and the slash, because listed keys have no leading slash. For
            // "/Assets/a.png" at position 0 the closing quote is at 14, so 14 - 0 - 2 = 12
            // characters are taken: Assets/a.png.
            std::string key = text.substr(at + 2, text.find('"', at + 1) - at - 2);
            EXPECT_TRUE(listed.count(key)) << key;
        }
    }
}

TEST_F(BuiltPackage, MessageLayersHoldTheElementsTheDialogsLookUp)
{
    // The kinds must be known before Build, which creates the elements the document names.
    fake::RegisterKinds();
    struct Case {
        const char16_t* document;
        std::vector<const char16_t*> names;
    };
    const Case cases[] = {
        { u"OkLayer.xaml", { u"LayoutRoot", u"BgMain", u"BtnClose", u"TbTitle", u"BtnConfirm" } },
        { u"YESNOLayer.xaml", { u"LayoutRoot", u"BgMain", u"BtnClose", u"TbTitle", u"BtnConfirm", u"BtnLargeCancel" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.document));
        XamlLoader loader;
        // An arbitrary number serves as the parent handle; this test creates no window for it.
        loader.SetParent(reinterpret_cast<HWND>(0x4000));
        ASSERT_TRUE(loader.Load(c.document));
        loader.Build();
        for (const char16_t* name : c.names) {
            UIElement* e = loader.FindElementByPath(name);
            ASSERT_NE(e, nullptr) << win32::ToUtf8(name);
            EXPECT_EQ(e->GetName(), name);
        }
        // The root's own name must resolve to the root itself, not just to something below it.
        EXPECT_EQ(loader.FindElementByPath(u"LayoutRoot"), loader.GetRoot());
    }
}

// The photo windows' buttons without a painted sign would show only the placeholder dot in the
// middle of each frame: their frames carry ink away from the middle and none in it. The tool
// window's groove is a thin line of two shades, not a round button.
TEST_F(BuiltPackage, PhotoWindowButtonsCarryTheirSigns)
{
    auto* zm = ZipManager::GetInstance();
    const COLORREF ink = RGB(0x2F, 0x80, 0xED);
    for (const char* name : { "btn_Btm_fullscreen_02.png", "btn_Btm_photolist_01.png", "btn_Btm_photolist_02.png" }) {
        SCOPED_TRACE(name);
        CImage* image = zm->GetCImage(u"/Assets/Images/Main/Button/" + win32::FromUtf8(name));
        ASSERT_NE(image, nullptr);
        // A strip holds four frames side by side, and just the first is examined: a strip 120 wide
        // gives a frame of 30 with its middle at x = 15.
        const int frame = image->GetWidth() / 4, height = image->GetHeight();
        EXPECT_NE(image->GetPixel(frame / 2, height / 2), ink) << "the placeholder dot";
        // Counts exact matches of the ink colour, so blended edge pixels of a stroke do not add to
        // the total.
        int inked = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < frame; ++x)
                inked += image->GetPixel(x, y) == ink;
        EXPECT_GE(inked, 12) << "a sign of a few strokes";
    }

    CImage* groove = zm->GetCImage(u"/Assets/Images/Main/Background/img_Layer_line_01.png");
    ASSERT_NE(groove, nullptr);
    EXPECT_EQ(groove->GetWidth(), 2);
    EXPECT_EQ(groove->GetHeight(), 20);
    const COLORREF dark = groove->GetPixel(0, 10), light = groove->GetPixel(1, 10);
    // The margin is strict: a dark green value of 0x40 needs a light one above 0x50.
    EXPECT_LT(GetGValue(dark) + 16, GetGValue(light));
    EXPECT_LT(GetGValue(light), 0x80) << "a faint line on the dark band";
    // The top of the dark column and the bottom of the light one match the middle row, so the
    // shades do not fade towards the ends.
    EXPECT_EQ(groove->GetPixel(0, 0), dark);
    EXPECT_EQ(groove->GetPixel(1, 19), light);
}
