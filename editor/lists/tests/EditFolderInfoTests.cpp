#include "lists/edit/EditFolderContents.h"

#include "PhotoFiles.h"
#include "TempEnv.h"
#include "content/folders/CZPContentBase.h"
#include "content/folders/ContentId.h"
#include "content/folders/ContentRefPtr.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace content;

using namespace editorlists;

namespace {

class EditFolderInfoTest : public glimmora::test::TempEnvTest {
protected:
    static ContentRefPtr<CZPPhotoContent> Unmeasured()
    {
        int32_t id = NextContentId();
        return ContentRefPtr<CZPPhotoContent>::Adopt(new CZPPhotoContent(id, nullptr, nullptr, u"photo.jpg"));
    }
    static void Measure(CZPPhotoContent& photo, int32_t width, int32_t height)
    {
        int32_t bits = 24;
        photo.SetImageInfo(width, height, bits, 1);
    }
};

// A photo takes its size from its file's header while it has none; a photo measured already,
// even 1 pixel wide, keeps its size, and an unreadable file leaves the photo unmeasured.
TEST_F(EditFolderInfoTest, APhotoIsMeasuredFromItsFileOnlyWhileItHasNoSize)
{
    const std::filesystem::path file = tempDir() / "wide.jpg";
    phototest::WritePhoto(file, 60, 40, phototest::kRed);
    struct Case {
        const char* name;
        int measuredWidth; // 0: not measured
        bool readable;
        int width, height;
    };
    const Case cases[] = {
        { "unmeasured, a readable file", 0, true, 60, 40 },
        { "measured 1 wide", 1, true, 1, 7 },
        { "measured 2 wide", 2, true, 2, 7 },
        { "unmeasured, no file", 0, false, -1, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContentRefPtr<CZPPhotoContent> photo = Unmeasured();
        if (c.measuredWidth > 0)
            Measure(*photo, c.measuredWidth, 7);
        const int32_t width = photo->GetImageWidth(), height = photo->GetImageHeight();
        LoadImageInfo(photo.Get(), c.readable ? file.u16string() : (tempDir() / "gone.jpg").u16string());
        EXPECT_EQ(photo->GetImageWidth(), c.width < 0 ? width : c.width);
        EXPECT_EQ(photo->GetImageHeight(), c.height < 0 ? height : c.height);
    }
    LoadImageInfo(nullptr, file.u16string()); // no photo: nothing to do
}

} // namespace
