/*
 * Checks the settings store against a registry and an in-memory secret store: what it loads, which
 * event each setter raises, and what a save writes and where. Most tests put values in place
 * through m_registry or m_secrets, build a store with Loaded, change it, save, and then read the
 * result directly or through a second store that plays the next program start. Setters take a
 * notify argument first, and the events they raise collect in m_events. Automatic login is a
 * switch that other values depend on, so several tests set UseAutoLogin before anything else.
 */
#include "common/settings/CRegDataMgr.h"
#include "common/registry/CRegValue.h"
#include "common/registry/CRegistry.h"
#include "common/settings/CZPRegData.h"

#include "secret/MemorySecretStore.h"
#include "RegistryTestSupport.h"
#include "secretstore.h"

#include "winutf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace common;

namespace fs = std::filesystem;

namespace {

using Id = RegValueId;
constexpr int None = kRegEventNone;

// Every value as users of the store know it, written down apart from the store's own table.
struct Expected {
    Id id;
    const char16_t* section;
    const char16_t* name;
    RegValueKind kind;
    int defaultValue;
    // The id handed to OnRegDataChanged handlers. 0 is a real id, raised for ShellContext, so a
    // value without an event needs None instead.
    int event;
    unsigned flags; // RegValueFlag bits
};

// Prev rows also remember the value they had before the last set. Secret rows live in the secret
// store and not in the registry. AutoLogin rows are loaded and saved only while UseAutoLogin is 1.
constexpr unsigned Prev = RegValueFlag::Previous;
constexpr unsigned Secret = RegValueFlag::Secret;
constexpr unsigned AutoLogin = RegValueFlag::AutoLoginOnly;

constexpr RegValueKind D = RegValueKind::Dword;
constexpr RegValueKind S = RegValueKind::String;
constexpr RegValueKind B = RegValueKind::Binary;

// A new setting needs a row here as well, or the count check in the first test fails. Ids may
// repeat on purpose: the two music texts share 14, the two fit modes share 26, and the four values
// of the last location share 45.
const Expected kExpected[] = {
    { Id::ShellContext, u"Environ", u"ShellContext", D, 1, 0, 0 },
    { Id::AutoUpdate, u"Environ", u"AutoUpdate", D, 0, 1, 0 },
    { Id::SaveAlertAfterEdit, u"Environ", u"SaveAlertAfterEdit", D, 1, 2, 0 },
    { Id::AlertDefaultViewer, u"Environ", u"AlertDefaultViewer", D, 1, 3, 0 },
    { Id::ImgProcessingAtPlusMinus, u"Environ", u"ImgProcessingAtPlusMinus", D, 1, 4, Prev },
    { Id::HideMinimapAtPlus, u"Environ", u"HideMinimapAtPlus", D, 0, 5, Prev },
    { Id::AutoRotate, u"Environ", u"AutoRotate", D, 1, 6, Prev },
    { Id::ShowLoadingState, u"Environ", u"ShowLoadingState", D, 1, 7, 0 },
    { Id::UseThumbnailStamp, u"Environ", u"UseThumbnailStamp", D, 1, 8, 0 },
    { Id::UseNavigation, u"Environ", u"UseNavigation", D, 0, 9, Prev },
    { Id::ChangeLeftRightPhoto, u"Environ", u"ChangeLeftRightPhoto", D, 0, 10, Prev },
    { Id::AlwaysOnTop, u"Environ", u"AlwaysOnTop", D, 0, 11, 0 },
    { Id::ThumbNailView, u"Environ", u"ThumbNailView", D, 0, 12, 0 },
    { Id::ChangeTransPhoto, u"Environ", u"ChangeTransPhoto", D, 0, 13, 0 },
    { Id::MusicPath, u"Environ", u"MusicPath", S, 0, 14, 0 },
    { Id::MusicNameInternal, u"Environ", u"MusicNameInternal", S, 0, 14, 0 },
    { Id::ChooseEMail, u"Environ", u"ChooseEMail", D, 0, 15, 0 },
    { Id::VeloramailOrOutlook, u"Environ", u"VeloramailOrOutlook", D, 0, 16, 0 },
    { Id::UseAutoLogin, u"Environ", u"UseAutoLogin", D, 0, 18, 0 },
    { Id::SaveIdInfo, u"Environ", u"SaveIdInfo", D, 0, 19, 0 },
    { Id::SavePwInfo, u"Environ", u"SavePwInfo", D, 0, 20, 0 },
    { Id::ExcuteAutoLogin, u"Environ", u"ExcuteAutoLogin", D, 0, 21, 0 },
    { Id::UseSSL, u"Environ", u"UseSSL", D, 1, 17, 0 },
    { Id::LoginID, u"Environ", u"LoginID", S, 0, None, AutoLogin },
    { Id::OptLoginId, u"Environ", u"OptLoginId", S, 0, 62, 0 },
    { Id::OptLoginPw, u"Environ", u"OptLoginPw", S, 0, 63, Secret },
    { Id::OptLoginInfo, u"Environ", u"OptLoginInfo", D, 0, 64, 0 },
    { Id::KeepOtp, u"Environ", u"KeepOtp", D, 0, 66, 0 },
    { Id::KeepOtpInfo, u"Environ", u"KeepOtpInfo", S, 0, 65, Secret },
    { Id::ThumbRound, u"Environ", u"ThumbRound", D, 1, 57, 0 },
    { Id::ShowThumbNail, u"Environ", u"ShowThumbNail", D, 1, 58, 0 },
    { Id::HoldFocus, u"Environ", u"HoldFocus", D, 1, 60, 0 },
    { Id::CenterFocus, u"Environ", u"CenterFocus", D, 0, 59, 0 },
    { Id::UseMinimapCursor, u"Environ", u"UseMinimapCursor", D, 0, 61, 0 },
    { Id::HowToShowList, u"Etc", u"HowToShowList", D, -1, 22, 0 },
    { Id::HowToSortList, u"Etc", u"HowToSortList", D, -1, 23, 0 },
    { Id::HowToSortAscend, u"Etc", u"HowToSortAscend", D, 1, 24, 0 },
    { Id::HowToTreeViewWidth, u"Etc", u"HowToTreeViewWidth", D, -1, 25, 0 },
    { Id::HowToFitShowingPhoto, u"Etc", u"HowToFitShowingPhoto", D, 0, 26, 0 },
    { Id::LastHowToFitShowingPhoto, u"Etc", u"LastHowToFitShowingPhoto", D, 0, 26, 0 },
    { Id::LockShowingPhoto, u"Etc", u"LockShowingPhoto", D, 0, 27, 0 },
    { Id::ZoomModeLeftPhoto, u"Etc", u"ZoomModeLeftPhoto", D, 0, 28, 0 },
    { Id::ZoomLeftPhoto, u"Etc", u"ZoomLeftPhoto", D, 0, 29, 0 },
    { Id::ZoomModeRightPhoto, u"Etc", u"ZoomModeRightPhoto", D, 0, 30, 0 },
    { Id::ZoomRightPhoto, u"Etc", u"ZoomRightPhoto", D, 0, 31, 0 },
    { Id::HideFilenameInListview, u"Etc", u"HideFilenameInListview", D, 1, 32, 0 },
    { Id::SetTopMost, u"Etc", u"SetTopMost", D, 0, 33, 0 },
    { Id::ShowPhotoDetailedInfo, u"Etc", u"ShowPhotoDetailedInfo", D, 0, 34, 0 },
    { Id::PhotoPlusRatio, u"Etc", u"PhotoPlusRatio", D, 0, 35, 0 },
    { Id::SlideshowMusicType, u"Etc", u"SlideshowMusicType", D, 1, None, 0 },
    { Id::SlideshowMusicOn, u"Etc", u"SlideshowMusicOn", D, 1, 36, 0 },
    { Id::SlideshowMusicRepeat, u"Etc", u"SlideshowMusicRepeat", D, 1, 37, 0 },
    { Id::SlideshowPeriod, u"Etc", u"SlideshowPeriod", D, 3, 38, 0 },
    { Id::SlideshowTheme, u"Etc", u"SlideshowTheme", D, 0, 40, 0 },
    { Id::LastDirIDSize, u"Etc", u"LastDirIDSize", D, 0, 45, 0 },
    { Id::SlideshowFilenameShow, u"Etc", u"SlideshowFilenameShow", D, 0, 39, 0 },
    { Id::DrawThumbnailSize, u"Etc", u"DrawThumbnailSize", D, 150, 41, 0 },
    { Id::DefaultViewerAlertCheck, u"Etc", u"DefaultViewerAlertCheck", D, 0, 42, 0 },
    { Id::TreeFoldBookmark, u"Etc", u"TreeFoldBookmark", D, 0, 53, 0 },
    { Id::TreeFoldMyPC, u"Etc", u"TreeFoldMyPC", D, 0, 54, 0 },
    { Id::TreeFoldStovia, u"Etc", u"TreeFoldStovia", D, 1, 55, 0 },
    { Id::TreeFoldBtnTools, u"Etc", u"TreeFoldBtnTools", D, 0, 56, 0 },
    { Id::VeloraLoginCookie, u"Etc", u"VeloraLoginCookie", S, 0, None, Secret },
    { Id::LastDir, u"Etc", u"LastDir", B, 0, 45, 0 },
    { Id::LastDirID, u"Etc", u"LastDirID", B, 0, 45, 0 },
    { Id::LastPathType, u"Etc", u"LastPathType", D, 0, 45, 0 },
    { Id::ShowSlideToolBar, u"Etc", u"ShowSlideToolBar", D, 0, 50, 0 },
    { Id::ThumbListMaximize, u"Etc", u"ThumbListMaximize", D, 0, 52, 0 },
    { Id::ShowTwoPhoto, u"Etc", u"ShowTwoPhoto", D, 0, 48, 0 },
    { Id::ShowToolBar, u"Etc", u"ShowToolBar", D, 0, 49, 0 },
    { Id::ImportSavePath, u"Import", u"ImportSavePath", S, 0, 67, 0 },
    { Id::ImportSubFolder, u"Import", u"ImportSubFolder", D, 0, 68, 0 },
    { Id::ImportSubFolderIndex, u"Import", u"ImportSubFolderIndex", D, 0, 69, 0 },
    { Id::ImportPass, u"Import", u"ImportPass", D, 1, 70, 0 },
    { Id::ImportUploadToStovia, u"Import", u"ImportUploadToStovia", D, 1, 71, 0 },
    { Id::InstallEvent, u"Event", u"InstallEvent", D, 1, 72, 0 },
};

// Gives the full path of a section below the product key, so Key(u"Etc") ends in "\Etc". The same
// path also serves as the folder name in the secret store.
std::u16string Key(const char16_t* section)
{
    return std::u16string(CZPRegData::kProductKey) + u"\\" + section;
}

std::string Utf8(const std::u16string& text)
{
    return win32::ToUtf8(text);
}

// Gives each test its own secret store, a registry handle for looking behind the settings store's
// back, and a record of the events raised.
class RegDataTest : public RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        // Code that asks for the process's default secret store now gets the same object that
        // MakeStore passes in explicitly.
        secret::SetDefaultStoreForTests(&m_secrets);
    }
    void TearDown() override
    {
        // m_secrets dies with the fixture, so the default must stop pointing at it first.
        secret::SetDefaultStoreForTests(nullptr);
        RegistryTest::TearDown();
    }

    // A store whose change events are recorded in m_events.
    std::unique_ptr<CZPRegData> MakeStore()
    {
        auto store = std::make_unique<CZPRegData>(&m_secrets);
        // The handler holds a pointer to the fixture, so a store made here must not outlive its
        // test.
        store->OnRegDataChanged.Hook([this](int id) { m_events.push_back(id); });
        return store;
    }

    // Acts as a fresh program start that reads what is saved at this moment. It also empties
    // m_events to drop the load event, so check earlier events before calling it again.
    std::unique_ptr<CZPRegData> Loaded()
    {
        auto store = MakeStore();
        store->Load();
        m_events.clear();
        return store;
    }

    void WriteDword(const std::u16string& key, const char16_t* name, DWORD value)
    {
        // A failed ASSERT leaves only this helper, not the calling test, which carries on with the
        // value missing.
        ASSERT_TRUE(m_registry.WriteDword(key.c_str(), name, value));
    }
    void WriteString(const std::u16string& key, const char16_t* name, const char16_t* text)
    {
        ASSERT_TRUE(m_registry.WriteString(key.c_str(), name, text));
    }
    bool HasValue(const std::u16string& key, const char16_t* name)
    {
        CRegValue value;
        return m_registry.ReadValue(key.c_str(), name, value);
    }

    MemorySecretStore m_secrets;
    CRegistry m_registry { HKEY_CURRENT_USER };
    // Shared by every store a test makes through MakeStore, in the order the events came.
    std::vector<int> m_events;
};

TEST_F(RegDataTest, TheValueTableMatchesRowByRow)
{
    // The loop below looks rows up by the ids listed here and would not notice an extra row in the
    // store's table; the count does.
    ASSERT_EQ(std::size(kExpected), kRegValueCount);
    for (const Expected& e : kExpected) {
        const RegValueInfo& row = RegValueRow(e.id);
        SCOPED_TRACE(Utf8(e.name));
        EXPECT_EQ(std::u16string(row.name), e.name);
        EXPECT_EQ(CZPRegData::SectionKey(row.section), Key(e.section));
        EXPECT_EQ(row.kind, e.kind);
        EXPECT_EQ(row.event, e.event);
        EXPECT_EQ(row.flags, e.flags);
        EXPECT_EQ(row.defaultValue, e.defaultValue);
    }
}

TEST_F(RegDataTest, EveryNumberLoadsFromItsSectionAndFallsBackToItsDefault)
{
    // Each number is stored in its section, then the same under a wrong type.
    for (const Expected& e : kExpected) {
        // 4000 plus the id differs from row to row and lies far above the largest default, 150. A
        // value read under the wrong name, or a default taken by mistake, therefore cannot pass.
        if (e.kind == RegValueKind::Dword)
            WriteDword(Key(e.section), e.name, 4000 + static_cast<DWORD>(e.id));
    }
    auto store = Loaded();
    for (const Expected& e : kExpected) {
        if (e.kind != RegValueKind::Dword)
            continue;
        SCOPED_TRACE(Utf8(e.name));
        EXPECT_EQ(store->Number(e.id), 4000 + static_cast<int>(e.id));
    }

    for (const Expected& e : kExpected) {
        // The text "7" looks like a number, and no default is 7, so a store that converted it
        // would fail every comparison below.
        if (e.kind == RegValueKind::Dword)
            WriteString(Key(e.section), e.name, u"7");
    }
    store = Loaded();
    for (const Expected& e : kExpected) {
        if (e.kind != RegValueKind::Dword)
            continue;
        SCOPED_TRACE(Utf8(e.name));
        EXPECT_EQ(store->Number(e.id), e.defaultValue);
    }
}

TEST_F(RegDataTest, EveryTextLoadsFromItsSectionOrItsSecretStore)
{
    // LoginID is read only while this is 1; without it, that row would come back empty.
    WriteDword(Key(u"Environ"), u"UseAutoLogin", 1);
    for (const Expected& e : kExpected) {
        if (e.kind != RegValueKind::String)
            continue;
        const std::u16string text = u"text of " + std::u16string(e.name);
        if (e.flags & Secret) {
            ASSERT_TRUE(m_secrets.Set(Key(e.section), e.name, text));
            // A copy in the clear in the registry is never believed.
            WriteString(Key(e.section), e.name, u"clear text");
        } else {
            WriteString(Key(e.section), e.name, text.c_str());
        }
    }
    auto store = Loaded();
    for (const Expected& e : kExpected) {
        if (e.kind != RegValueKind::String)
            continue;
        SCOPED_TRACE(Utf8(e.name));
        EXPECT_EQ(store->Text(e.id), u"text of " + std::u16string(e.name));
    }

    // Numbers where texts belong read as empty texts.
    for (const Expected& e : kExpected) {
        // Secret rows are left out because the registry is not where their text comes from.
        // UseAutoLogin is still 1, so LoginID is empty here because of its type and not because of
        // the switch.
        if (e.kind == RegValueKind::String && !(e.flags & Secret))
            WriteDword(Key(e.section), e.name, 5);
    }
    store = Loaded();
    for (const Expected& e : kExpected) {
        if (e.kind == RegValueKind::String && !(e.flags & Secret)) {
            EXPECT_EQ(store->Text(e.id), u"") << Utf8(e.name);
        }
    }
}

TEST_F(RegDataTest, SettersRaiseTheirEventAndSaveIntoTheirSection)
{
    WriteDword(Key(u"Environ"), u"UseAutoLogin", 1);
    auto store = Loaded();
    for (const Expected& e : kExpected) {
        // Binary values go through SetLastLocation instead. The ShellContext setter also changes
        // the context menu registration and has its own test. UseAutoLogin has to keep its 1, or
        // LoginID would not be saved.
        if (e.kind == RegValueKind::Binary || e.id == Id::ShellContext || e.id == Id::UseAutoLogin)
            continue;
        SCOPED_TRACE(Utf8(e.name));
        m_events.clear();
        if (e.kind == RegValueKind::Dword)
            store->SetNumber(1, e.id, 9000 + static_cast<int>(e.id));
        else
            store->SetText(1, e.id, (u"saved " + std::u16string(e.name)).c_str());
        // Exactly one event per call, or an empty list for rows marked None.
        EXPECT_EQ(m_events, e.event == None ? std::vector<int> {} : std::vector<int> { e.event });
        m_events.clear();
        // The same number again with notify 0 must raise nothing.
        if (e.kind == RegValueKind::Dword)
            store->SetNumber(0, e.id, 9000 + static_cast<int>(e.id));
        EXPECT_TRUE(m_events.empty());
    }
    store->Save(0);

    // Reads the registry and the secret store directly. Going through a second store could hide a
    // wrong section name that loading and saving have in common.
    for (const Expected& e : kExpected) {
        if (e.kind == RegValueKind::Binary || e.id == Id::ShellContext || e.id == Id::UseAutoLogin)
            continue;
        SCOPED_TRACE(Utf8(e.name));
        if (e.kind == RegValueKind::Dword) {
            DWORD value = 0;
            EXPECT_TRUE(m_registry.ReadDword(Key(e.section).c_str(), e.name, value));
            EXPECT_EQ(value, 9000u + static_cast<DWORD>(e.id));
        } else if (e.flags & Secret) {
            // A secret must be absent from the registry as well as present in the secret store.
            EXPECT_FALSE(HasValue(Key(e.section), e.name));
            std::u16string text;
            EXPECT_TRUE(m_secrets.Get(Key(e.section), e.name, text));
            EXPECT_EQ(text, u"saved " + std::u16string(e.name));
        } else {
            std::u16string text;
            EXPECT_TRUE(m_registry.ReadString(Key(e.section).c_str(), e.name, text));
            EXPECT_EQ(text, u"saved " + std::u16string(e.name));
        }
    }
}

TEST_F(RegDataTest, AnEmptyRegistryGivesEveryDefault)
{
    // Uses MakeStore because Loaded would clear the load event that is checked below.
    auto store = MakeStore();
    EXPECT_EQ(store->IsLoaded(), 0);
    store->Load();
    EXPECT_EQ(store->IsLoaded(), 1);
    EXPECT_EQ(m_events, std::vector<int> { kRegEventLoaded });
    EXPECT_EQ(store->GetHowToShowList(), -1);
    EXPECT_EQ(store->GetHowToSortList(), -1);
    EXPECT_EQ(store->GetHowToTreeViewWidth(), -1);
    EXPECT_EQ(store->GetDrawThumbnailSize(), 150);
    EXPECT_EQ(store->GetSlideshowPeriod(), 3);
    EXPECT_EQ(store->GetTreeFoldStovia(), 1);
    // A missing location is a null pointer, not an empty buffer, so callers have to test for null
    // before reading it.
    EXPECT_EQ(store->GetLastDir(), nullptr);
    EXPECT_EQ(store->GetLastDirID(), nullptr);
    EXPECT_TRUE(store->GetBookmarks().empty());
    EXPECT_STREQ(win32::ToUtf8(store->GetLoginCookie()).c_str(), "");
}

TEST_F(RegDataTest, LastFitModeFollowsTheFitModeWhenMissing)
{
    struct Case {
        DWORD fit;
        int expected;
    };
    // Fit rules 0 to 3 carry over; 4 and above, and negative numbers read as unsigned, do not.
    const Case loads[] = { { 2, 2 }, { 7, 0 }, { 3, 3 }, { 0, 0 }, { 4, 0 }, { 0xFFFFFFFF, 0 } };
    for (const Case& c : loads) {
        // These stores are never saved, so LastHowToFitShowingPhoto stays missing for every case
        // and has to be worked out from the fit value. A fit of 3 gives 3, while 7 gives 0.
        WriteDword(Key(u"Etc"), u"HowToFitShowingPhoto", c.fit);
        EXPECT_EQ(Loaded()->GetLastHowToFitShowingPhoto(), c.expected) << c.fit;
    }
    // Once the last mode has a stored value of its own, that value wins over anything derived from
    // the fit mode.
    WriteDword(Key(u"Etc"), u"LastHowToFitShowingPhoto", 1);
    EXPECT_EQ(Loaded()->GetLastHowToFitShowingPhoto(), 1);

    struct Set {
        int fit;
        int last; // starting from 1
    };
    const Set sets[] = { { 5, 1 }, { 4, 1 }, { -1, 1 }, { 7, 1 }, { 3, 3 }, { 0, 0 } };
    for (const Set& c : sets) {
        // A new store for each case starts again from the stored 1, since nothing here is saved.
        // Setting 5 leaves that 1 alone, and setting 3 replaces it with 3.
        auto store = Loaded();
        m_events.clear();
        store->SetHowToFitShowingPhoto(1, c.fit);
        EXPECT_EQ(store->GetHowToFitShowingPhoto(), c.fit);
        EXPECT_EQ(store->GetLastHowToFitShowingPhoto(), c.last) << c.fit;
        // One event is raised even when the call changes both values.
        EXPECT_EQ(m_events, (std::vector<int> { 26 }));
    }
}

TEST_F(RegDataTest, SettersKeepThePreviousValue)
{
    WriteDword(Key(u"Environ"), u"AutoRotate", 1);
    auto store = Loaded();
    EXPECT_EQ(store->GetPreviousAutoRotate(), 1);
    store->SetAutoRotate(1, 0);
    EXPECT_EQ(store->GetAutoRotate(), 0);
    EXPECT_EQ(store->GetPreviousAutoRotate(), 1);
    EXPECT_EQ(m_events, std::vector<int> { 6 });
    // Two sets in a row, from 0 to 1 and back to 0. The previous value is then 1, the one before
    // the last set, and not the 0 the store was loaded with. It is kept with notify 0 too.
    store->SetUseNavigation(0, 1);
    store->SetUseNavigation(0, 0);
    EXPECT_EQ(store->GetPreviousUseNavigation(), 1);
}

TEST_F(RegDataTest, SaveRaisesItsEventOnlyWhenAsked)
{
    auto store = Loaded();
    store->Save(0);
    EXPECT_TRUE(m_events.empty());
    store->Save(2);
    EXPECT_TRUE(m_events.empty()) << "only 1 asks for the event";

    // The event comes after every write, the last section's included.
    store->SetShowSlideToolBar(0, 1);
    store->SetInstallEvent(0, 0);
    // 9 is neither of the saved values, so it remains visible if the handler never runs or finds
    // nothing to read.
    DWORD toolbar = 9;
    DWORD install = 9;
    // Reads the registry while the event is being raised. A save that raised its event before
    // writing the Event section would leave install at 9.
    store->OnRegDataChanged.Hook([&](int) {
        m_registry.ReadDword(Key(u"Etc").c_str(), u"ShowSlideToolBar", toolbar);
        m_registry.ReadDword(Key(u"Event").c_str(), u"InstallEvent", install);
    });
    store->Save(1);
    EXPECT_EQ(m_events, std::vector<int> { kRegEventSaved });
    EXPECT_EQ(toolbar, 1u);
    EXPECT_EQ(install, 0u);
}

TEST_F(RegDataTest, SaveWritesOnlyWhatThisProcessChanged)
{
    auto store = Loaded();
    store->Save(0);
    EXPECT_FALSE(m_registry.KeyExists(Key(u"Environ").c_str())) << "nothing was changed, nothing is written";
    EXPECT_FALSE(m_registry.KeyExists(Key(u"Etc").c_str()));

    store->SetSaveIdInfo(0, 1);
    store->Save(0);
    DWORD value = 0;
    EXPECT_TRUE(m_registry.ReadDword(Key(u"Environ").c_str(), u"SaveIdInfo", value));
    EXPECT_EQ(value, 1u);
    // Changing one value must not write its neighbours in the same section.
    EXPECT_FALSE(HasValue(Key(u"Environ"), u"SavePwInfo"));

    // Someone else changes a value this store also holds; saving again does not undo it.
    WriteDword(Key(u"Environ"), u"SaveIdInfo", 0);
    // The store still holds 1 here while the registry says 0. The first save has to clear the mark
    // that the value was changed, or this save would write the old 1 back.
    store->Save(0);
    EXPECT_TRUE(m_registry.ReadDword(Key(u"Environ").c_str(), u"SaveIdInfo", value));
    EXPECT_EQ(value, 0u);
}

TEST_F(RegDataTest, TwoProcessesSaveWithoutLosingEachOthersChanges)
{
    auto parent = Loaded();
    parent->SetAutoRotate(0, 0);

    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        close(go[1]);
        // The child builds its own store after the fork, so it shares nothing with the parent's
        // store except the registry beneath.
        CZPRegData store(&m_secrets);
        store.Load();
        store.SetDrawThumbnailSize(0, 200);
        store.SetShowToolBar(0, 1);
        store.Save(0);
        // Leaves at once, without running the exit handlers or the test teardown that the child
        // copied from its parent.
        _exit(0);
    }
    close(go[0]);
    close(go[1]);
    int status = 0;
    // Waiting here fixes the order: the child's values are in the registry before the parent
    // saves.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The parent loaded before the child saved and saves last.
    parent->Save(0);
    // The parent still held the old thumbnail size of 150, yet 200 survives because the parent
    // writes only AutoRotate, the one value it changed.
    auto fresh = Loaded();
    EXPECT_EQ(fresh->GetAutoRotate(), 0);
    EXPECT_EQ(fresh->GetDrawThumbnailSize(), 200);
    EXPECT_EQ(fresh->GetShowToolBar(), 1);
}

TEST_F(RegDataTest, ToolbarAndTwoPhotoSettingsComeBackFromWhereTheyWereSaved)
{
    auto store = Loaded();
    store->SetShowTwoPhoto(1, 1);
    store->SetShowToolBar(1, 1);
    EXPECT_EQ(m_events, (std::vector<int> { 48, 49 }));
    store->Save(0);
    // A second store finds the values only if loading looks in the same section that saving wrote
    // to.
    auto fresh = Loaded();
    EXPECT_EQ(fresh->GetShowTwoPhoto(), 1);
    EXPECT_EQ(fresh->GetShowToolBar(), 1);
}

TEST_F(RegDataTest, LastFolderNeedsItsExactSize)
{
    std::vector<BYTE> path(CZPRegData::kLastDirBytes, 0);
    // The text is 12 characters of two bytes each, which makes 24; the zeros behind it end the
    // string.
    std::memcpy(path.data(), u"/home/photos", 24);
    const std::u16string etc = Key(u"Etc");

    // 1000 bytes is less than the fixed size of the buffer, so the value is ignored as a whole and
    // not padded.
    ASSERT_TRUE(m_registry.WriteBinary(etc.c_str(), u"LastDir", path.data(), 1000));
    EXPECT_EQ(Loaded()->GetLastDir(), nullptr);

    ASSERT_TRUE(m_registry.WriteBinary(etc.c_str(), u"LastDir", path.data(), CZPRegData::kLastDirBytes));
    // An item list of 6 bytes: a two-byte size of 4 that counts itself, two bytes of data, then a
    // size of 0 as the end mark.
    const BYTE list[] = { 4, 0, 7, 7, 0, 0 };
    ASSERT_TRUE(m_registry.WriteBinary(etc.c_str(), u"LastDirID", list, sizeof(list)));
    WriteDword(etc, u"LastDirIDSize", 0);
    auto store = Loaded();
    ASSERT_NE(store->GetLastDir(), nullptr);
    EXPECT_EQ(std::memcmp(store->GetLastDir(), path.data(), CZPRegData::kLastDirBytes), 0);
    EXPECT_EQ(store->GetLastDirID(), nullptr) << "size 0: no list";

    // A size claimed in the registry that the stored list does not have gives no list.
    WriteDword(etc, u"LastDirIDSize", 0x7fffffff);
    // The claimed size must not be used as a length to read, since just 6 bytes are stored.
    EXPECT_EQ(Loaded()->GetLastDirID(), nullptr);

    // Claimed and stored size now agree at 6, and the list loads.
    WriteDword(etc, u"LastDirIDSize", sizeof(list));
    store = Loaded();
    ASSERT_NE(store->GetLastDirID(), nullptr);
    EXPECT_EQ(std::memcmp(store->GetLastDirID(), list, sizeof(list)), 0);
}

TEST_F(RegDataTest, AStoredLocationListMustBeAnItemListWithinTheCap)
{
    const std::u16string etc = Key(u"Etc");
    std::vector<BYTE> path(CZPRegData::kLastDirBytes, 0);
    ASSERT_TRUE(m_registry.WriteBinary(etc.c_str(), u"LastDir", path.data(), CZPRegData::kLastDirBytes));
    struct Case {
        const char* name;
        std::vector<BYTE> list;
        bool loads;
    };
    // Each item begins with a two-byte size, low byte first, that includes those two bytes. In {
    // 3, 0, 9, 0 } the item ends at offset 3 and the single zero left counts as the end, which is
    // the form the setter stores. { 9, ... } reaches past its 6 bytes, a size of 1 cannot even
    // cover its own size field, and { 3, 0, 9, 5 } leaves a 5 where the end should be.
    const Case cases[] = {
        { "one item and its terminator", { 4, 0, 7, 7, 0, 0 }, true },
        { "terminator cut short by the spare zero byte", { 3, 0, 9, 0 }, true },
        { "item running past the end", { 9, 0, 1, 1, 0, 0 }, false },
        { "item of size 1 never ends", { 1, 0, 0, 0 }, false },
        { "no terminator, bytes left", { 3, 0, 9, 5 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(
            m_registry.WriteBinary(etc.c_str(), u"LastDirID", c.list.data(), static_cast<DWORD>(c.list.size())));
        // Claiming the true size leaves the shape of the list as the one thing that decides.
        WriteDword(etc, u"LastDirIDSize", static_cast<DWORD>(c.list.size()));
        EXPECT_EQ(Loaded()->GetLastDirID() != nullptr, c.loads);
    }

    // A list at the cap is taken, one byte more is not, whatever the registry holds.
    for (UINT size : { CZPRegData::kMaxLastDirIDBytes, CZPRegData::kMaxLastDirIDBytes + 1 }) {
        // One item of 4 bytes and zeros from there on is well formed at any length, so the total
        // size alone decides whether it loads.
        std::vector<BYTE> big(size, 0);
        big[0] = 4;
        ASSERT_TRUE(m_registry.WriteBinary(etc.c_str(), u"LastDirID", big.data(), size));
        WriteDword(etc, u"LastDirIDSize", size);
        EXPECT_EQ(Loaded()->GetLastDirID() != nullptr, size <= CZPRegData::kMaxLastDirIDBytes) << size;
    }

    // The setter keeps the list with one byte more, so its own cap is one below.
    auto store = Loaded();
    // One byte below the cap plus the added zero byte gives exactly the cap.
    std::vector<BYTE> atCap(CZPRegData::kMaxLastDirIDBytes - 1, 0);
    atCap[0] = 4;
    store->SetLastLocation(0, atCap.data(), static_cast<UINT>(atCap.size()), nullptr, 0, 0);
    EXPECT_EQ(store->GetLastDirIDSize(), static_cast<int>(CZPRegData::kMaxLastDirIDBytes));
    std::vector<BYTE> over(CZPRegData::kMaxLastDirIDBytes, 0);
    over[0] = 4;
    // With its extra byte this list would be one over the cap. It is dropped and the earlier list
    // stays, which the unchanged size shows.
    store->SetLastLocation(0, over.data(), static_cast<UINT>(over.size()), nullptr, 0, 0);
    EXPECT_EQ(store->GetLastDirIDSize(), static_cast<int>(CZPRegData::kMaxLastDirIDBytes))
        << "the longer list is not taken";
}

TEST_F(RegDataTest, SetLastLocationTakesWhatTheSizesSay)
{
    auto store = Loaded();
    const BYTE list[] = { 3, 0, 9 };
    // 700 characters are 1400 bytes, more than the path buffer takes.
    std::u16string longPath(700, u'x');
    store->SetLastLocation(1, list, sizeof(list), reinterpret_cast<const BYTE*>(longPath.data()),
        static_cast<UINT>(longPath.size() * 2), 2);
    // List, path and path type change together and raise a single event.
    EXPECT_EQ(m_events, std::vector<int> { kRegEventLastDir });
    // Three bytes were passed in, and the store adds one zero byte, so the size it reports and
    // saves is 4.
    EXPECT_EQ(store->GetLastDirIDSize(), 4);
    EXPECT_EQ(store->GetLastPathType(), 2);

    // A list of 2 bytes keeps the earlier list, but the path is cleared.
    const BYTE shortList[] = { 1, 1 };
    // The two arguments are handled separately: too short a list means "keep what you have", while
    // no path means "clear it".
    store->SetLastLocation(0, shortList, sizeof(shortList), nullptr, 0, 1);
    EXPECT_EQ(store->GetLastDirIDSize(), 4);
    store->Save(0);

    store = Loaded();
    ASSERT_NE(store->GetLastDir(), nullptr);
    // The buffer is still there and loads at full size; only its content is empty. Before this
    // call it began with the letter x.
    EXPECT_EQ(store->GetLastDir()[0], 0) << "the path was cleared";
    ASSERT_NE(store->GetLastDirID(), nullptr);
    const BYTE expected[] = { 3, 0, 9, 0 };
    EXPECT_EQ(std::memcmp(store->GetLastDirID(), expected, 4), 0);

    // A long path is cut at the buffer's 1040 bytes.
    store->SetLastLocation(
        0, nullptr, 0, reinterpret_cast<const BYTE*>(longPath.data()), static_cast<UINT>(longPath.size() * 2), 0);
    store->Save(0);
    store = Loaded();
    ASSERT_NE(store->GetLastDir(), nullptr);
    // The comparison covers the whole buffer, and all of it is x. A path that was cut has no
    // closing zero inside the buffer, so readers must stop at its size.
    EXPECT_EQ(std::memcmp(store->GetLastDir(), longPath.data(), CZPRegData::kLastDirBytes), 0);
}

TEST_F(RegDataTest, BookmarksSkipBrokenEntriesAndKeepTheirOrder)
{
    const std::u16string key = CZPRegData::BookmarkKey();
    // Entry 2 has no name and entry 4 has an empty path, so both are dropped. Entries 1 and 3 move
    // up to positions 0 and 1.
    WriteDword(key, u"Count", 4);
    WriteString(key, u"name#1", u"one");
    WriteString(key, u"path#1", u"/one");
    WriteString(key, u"path#2", u"/two");
    WriteString(key, u"name#3", u"three");
    WriteString(key, u"path#3", u"/three");
    WriteString(key, u"name#4", u"four");
    WriteString(key, u"path#4", u"");
    auto store = Loaded();
    ASSERT_EQ(store->GetBookmarks().size(), 2u);
    EXPECT_EQ(store->GetBookmarks()[0].name, u"one");
    EXPECT_EQ(store->GetBookmarks()[1].path, u"/three");

    RegBookmarkList five;
    // Makes the names a to e with the paths /a to /e.
    for (char16_t c = u'a'; c < u'f'; ++c)
        five.push_back({ std::u16string(1, c), u"/" + std::u16string(1, c) });
    store->SetBookmarks(1, five);
    EXPECT_EQ(m_events, std::vector<int> { kRegEventBookmarks });
    store->SaveBookmarks();
    // Saving two entries over five lowers the count but leaves the higher numbers in the registry.
    // Loading goes by the count and so stops after the second.
    store->SetBookmarks(0, { five[0], five[1] });
    store->SaveBookmarks();

    EXPECT_TRUE(HasValue(key, u"name#5")) << "left behind, never read";
    store = Loaded();
    ASSERT_EQ(store->GetBookmarks().size(), 2u);
    EXPECT_EQ(store->GetBookmarks()[1].path, u"/b");
}

TEST_F(RegDataTest, SettersWithoutOrWithSharedEvents)
{
    auto store = Loaded();
    store->SetSlideshowMusicType(1, 0);
    store->SetLoginID(1, u"kim");
    store->SetLoginCookie(u"a=1");
    EXPECT_TRUE(m_events.empty()) << "these three never raise, whatever notify says";
    EXPECT_EQ(store->GetSlideshowMusicType(), 0);
    // The cookie can be read back at once, before any save.
    EXPECT_EQ(std::u16string(store->GetLoginCookie()), u"a=1");
    store->SetMusicPath(1, u"/music/a.mp3");
    store->SetMusicNameInternal(1, u"a");
    // Both setters use the same id, so a handler hears 14 twice when the path and the name are set
    // one after the other.
    EXPECT_EQ(m_events, (std::vector<int> { 14, 14 }));
    EXPECT_EQ(std::u16string(store->GetMusicPath()), u"/music/a.mp3");
}

TEST_F(RegDataTest, LoginIdOnlyWithAutomaticLogin)
{
    WriteString(Key(u"Environ"), u"LoginID", u"kim");
    // UseAutoLogin is missing and therefore 0, so the stored name is treated as if it were not
    // there.
    EXPECT_EQ(Loaded()->GetLoginID(), u"");

    auto store = Loaded();
    // Changing the name with the switch off must leave the stored one alone, even though the store
    // marks changes for saving.
    store->SetLoginID(0, u"lee");
    store->Save(0);
    std::u16string text;
    ASSERT_TRUE(m_registry.ReadString(Key(u"Environ").c_str(), u"LoginID", text));
    EXPECT_EQ(text, u"kim") << "not written while UseAutoLogin is 0";

    WriteDword(Key(u"Environ"), u"UseAutoLogin", 1);
    // The switch was written behind the store's back, so a new store is needed to pick it up.
    store = Loaded();
    EXPECT_EQ(store->GetLoginID(), u"kim");
    store->SetLoginID(0, u"lee");
    store->Save(0);
    ASSERT_TRUE(m_registry.ReadString(Key(u"Environ").c_str(), u"LoginID", text));
    EXPECT_EQ(text, u"lee");
}

TEST_F(RegDataTest, LoginPasswordGoesToTheKeyringWhileAutomaticLoginIsOn)
{
    auto store = Loaded();
    // With the switch off the password is dropped at once: the getter gives nothing and nothing
    // reaches the secret store.
    store->SetLoginPassword(0, u"pw-when-off");
    EXPECT_EQ(store->GetLoginPassword(), u"");
    EXPECT_EQ(m_secrets.Count(), 0u);

    // The store goes by the switch it holds in memory, so setting it is enough for the next two
    // calls, without a save.
    store->SetUseAutoLogin(0, 1);
    store->SetLoginPassword(0, u"비밀번호1");
    EXPECT_EQ(store->GetLoginPassword(), u"비밀번호1");
    // A second store goes by the saved switch, which is still 0, and so hides the password.
    EXPECT_EQ(Loaded()->GetLoginPassword(), u"") << "UseAutoLogin was not saved yet";

    store->Save(0);
    EXPECT_EQ(Loaded()->GetLoginPassword(), u"비밀번호1");

    // Turning automatic login off and saving erases the password.
    store->SetUseAutoLogin(0, 0);
    store->Save(0);
    std::u16string text = u"untouched";
    ASSERT_TRUE(m_registry.ReadString(Key(u"Environ").c_str(), u"LoginPassword", text) || text == u"untouched");
    EXPECT_EQ(text, u"");
    // With the switch on again the password would show if it had merely been hidden. It stays
    // empty, so the save really erased it.
    store->SetUseAutoLogin(0, 1);
    EXPECT_EQ(store->GetLoginPassword(), u"");
    EXPECT_EQ(m_secrets.Count(), 0u);
}

// Reads in binary mode and returns the content with its zero bytes, which the search for two-byte
// text below depends on.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST_F(RegDataTest, SecretsNeverReachTheRegistryDatabase)
{
    const std::u16string secrets[] = { u"cookie=Zq81xYw", u"OptPw-9f3kQ", u"otp-4Lm2Vb", u"LoginPw-7Hs1" };
    // Clear copies an older version left behind are removed at the next save.
    WriteString(Key(u"Environ"), u"OptLoginPw", u"legacy-Clear-Pw");
    auto store = Loaded();
    store->SetLoginCookie(secrets[0].c_str());
    store->SetOptLoginPw(1, secrets[1].c_str());
    store->SetKeepOtpInfo(1, secrets[2].c_str());
    store->SetUseAutoLogin(0, 1);
    store->SetLoginPassword(0, secrets[3].c_str());
    // A plain setting beside them shows that the scan below finds what is there.
    store->SetMusicPath(0, u"/music/Plain-Setting-42");
    store->Save(0);

    // The old clear copy is removed, not overwritten with the new password.
    EXPECT_FALSE(HasValue(Key(u"Environ"), u"OptLoginPw"));
    std::u16string text;
    ASSERT_TRUE(m_secrets.Get(Key(u"Etc"), u"VeloraLoginCookie", text));
    EXPECT_EQ(text, secrets[0]);
    ASSERT_TRUE(m_secrets.Get(Key(u"Environ"), u"OptLoginPw", text));
    EXPECT_EQ(text, secrets[1]);
    ASSERT_TRUE(m_secrets.Get(Key(u"Environ"), u"KeepOtpInfo", text));
    EXPECT_EQ(text, secrets[2]);
    ASSERT_TRUE(m_secrets.Get(Key(u"Environ"), u"LoginPassword", text));
    EXPECT_EQ(text, secrets[3]);

    // Loading has to fetch all four from the secret store, since the registry has nothing to offer
    // for them.
    auto fresh = Loaded();
    EXPECT_EQ(std::u16string(fresh->GetLoginCookie()), secrets[0]);
    EXPECT_EQ(fresh->GetOptLoginPw(), secrets[1]);
    EXPECT_EQ(fresh->GetKeepOtpInfo(), secrets[2]);
    EXPECT_EQ(fresh->GetLoginPassword(), secrets[3]);

    // Close the database so every byte is in the files, then look at all of them.
    win32::ResetRegistryForTests();
    const fs::path folder = m_env.configHome() / "glimmora";
    ASSERT_TRUE(fs::exists(folder / "registry.db"));
    std::vector<std::u16string> needles(std::begin(secrets), std::end(secrets));
    const std::u16string plain = u"/music/Plain-Setting-42";
    bool plainFound = false;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Looks at every entry below the folder and not just registry.db, so that side files of
        // the database are searched too.
        const std::string bytes = ReadAll(entry.path());
        plainFound |= bytes.find(std::string(reinterpret_cast<const char*>(plain.data()), plain.size() * 2))
            != std::string::npos;
        for (const std::u16string& needle : needles) {
            // The registry may hold text as two-byte characters or as UTF-8, so each secret is
            // searched for in both forms. For a secret of 10 characters that is a run of 20 bytes
            // and one of 10.
            const std::string utf16(reinterpret_cast<const char*>(needle.data()), needle.size() * 2);
            EXPECT_EQ(bytes.find(utf16), std::string::npos) << entry.path() << " holds " << Utf8(needle);
            EXPECT_EQ(bytes.find(Utf8(needle)), std::string::npos) << entry.path() << " holds " << Utf8(needle);
        }
    }
    EXPECT_TRUE(plainFound);
}

TEST_F(RegDataTest, WithoutAKeyringSecretsAreNotKept)
{
    // Plays a machine without a keyring. Secrets may then be used in memory but must not fall back
    // to the registry.
    m_secrets.SetAvailable(false);
    auto store = Loaded();
    store->SetLoginCookie(u"cookie-value");
    store->SetOptLoginPw(0, u"opt-password");
    store->SetUseAutoLogin(0, 1);
    store->SetLoginPassword(0, u"password");
    EXPECT_EQ(std::u16string(store->GetLoginCookie()), u"cookie-value") << "kept for this run";
    store->Save(0);

    // The save leaves no clear copy behind when the secret store refuses the value.
    EXPECT_FALSE(HasValue(Key(u"Etc"), u"VeloraLoginCookie"));
    EXPECT_FALSE(HasValue(Key(u"Environ"), u"OptLoginPw"));
    // Switched back on before counting and loading, so the empty results below mean that nothing
    // was stored, not that the store could not be asked.
    m_secrets.SetAvailable(true);
    EXPECT_EQ(m_secrets.Count(), 0u);
    auto fresh = Loaded();
    EXPECT_EQ(std::u16string(fresh->GetLoginCookie()), u"");
    EXPECT_EQ(fresh->GetOptLoginPw(), u"");
    EXPECT_EQ(fresh->GetLoginPassword(), u"");
    // The rest of the save still went through: an ordinary setting is kept although the secrets
    // were not.
    EXPECT_EQ(fresh->GetUseAutoLogin(), 1);
}

TEST_F(RegDataTest, ContextMenuSwitchRegistersTheHandler)
{
    auto store = Loaded();
    CRegistry classes(HKEY_CLASSES_ROOT);
    // The setter registers the handler itself; no Save comes between this call and the checks that
    // follow.
    store->SetShellContext(1, 1);
    EXPECT_EQ(store->GetShellContext(), 1);
    EXPECT_EQ(m_events, std::vector<int> { 0 });
    std::u16string clsid;
    ASSERT_TRUE(classes.ReadString(CZPRegData::kContextMenuKey, u"", clsid));
    EXPECT_EQ(clsid, u"{A17A4844-C619-42FF-AD22-25620E887761}");

    store->SetShellContext(0, 0);
    EXPECT_EQ(store->GetShellContext(), 0);
    // Switching off deletes the handler's own key but must leave its parent, where other programs
    // register their handlers as well.
    EXPECT_FALSE(classes.KeyExists(CZPRegData::kContextMenuKey));
    EXPECT_TRUE(classes.KeyExists(u"*\\shellex\\ContextMenuHandlers"));
}

TEST_F(RegDataTest, TheEditorsStoreIsOneForTheProcess)
{
    CRegDataMgr* first = CRegDataMgr::GetInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CRegDataMgr::GetInstance(), first);
    // Loads through the base class pointer, so the calls made there have to reach the same store
    // and set its loaded flag.
    CZPRegDataBase* base = first;
    base->Load();
    EXPECT_EQ(base->IsLoaded(), 1);
}

TEST_F(RegDataTest, TheNewestHandlerHearsAChangeFirst)
{
    auto store = Loaded();
    std::vector<std::string> heard;
    // Hook returns the number that Unhook needs later. The handler from MakeStore was hooked
    // before these three and writes to m_events, so it does not show up in this list.
    const int first
        = store->OnRegDataChanged.Hook([&heard](int id) { heard.push_back("first " + std::to_string(id)); });
    store->OnRegDataChanged.Hook([&heard](int id) { heard.push_back("second " + std::to_string(id)); });
    store->OnRegDataChanged.Hook([&heard](int id) { heard.push_back("third " + std::to_string(id)); });
    store->SetAutoRotate(1, 0);
    // Handlers run from the newest to the oldest, the reverse of the order in which they were
    // hooked.
    EXPECT_EQ(heard, (std::vector<std::string> { "third 6", "second 6", "first 6" }));

    heard.clear();
    // Removing the oldest must not disturb the order of those that remain. The 47 heard afterwards
    // is the event of a save.
    store->OnRegDataChanged.Unhook(first);
    store->Save(1);
    EXPECT_EQ(heard, (std::vector<std::string> { "third 47", "second 47" }));
}

TEST_F(RegDataTest, HandlersCanBeUnhooked)
{
    // This store is never loaded; its setters raise their events all the same.
    auto store = MakeStore();
    std::vector<int> second;
    int cookie = store->OnRegDataChanged.Hook([&second](int id) { second.push_back(id); });
    store->SetAutoUpdate(1, 1);
    store->OnRegDataChanged.Unhook(cookie);
    store->SetAutoUpdate(1, 0);
    // Both lists hold the event id of AutoUpdate, which is 1, and not the values set. The
    // fixture's handler hears both calls, the unhooked one just the first.
    EXPECT_EQ(m_events, (std::vector<int> { 1, 1 }));
    EXPECT_EQ(second, std::vector<int> { 1 });
}

} // namespace
