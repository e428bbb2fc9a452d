/*
 * Exercises the shell namespace over real directories: item id lists, folder listings, names,
 * attributes and order, special folders, file types with their icons, and the task allocator. A
 * typical test creates files, turns a path into an ITEMIDLIST, binds the desktop folder to it and
 * asks the resulting IShellFolder about its children. Lists used with the desktop are whole paths,
 * while those used with a bound folder hold one item relative to it. Lists are freed with ILFree
 * and COM objects with Release, mostly through the List and Ptr wrappers. The mount table and the
 * MIME directory are overridden for the whole process, so the fixture clears them after each test.
 */
#include "TempEnv.h"
#include "fileapi.h"
#include "objidl.h"
#include "shlobj.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

namespace {

namespace fs = std::filesystem;
using glimmora::test::WriteFile;

struct ListFree {
    void operator()(ITEMIDLIST* list) const { ILFree(list); }
};
using List = std::unique_ptr<ITEMIDLIST, ListFree>;

// COM objects end through their reference count, so the smart pointer gives its reference back
// instead of deleting.
struct Releaser {
    void operator()(IUnknown* object) const { object->Release(); }
};
// Takes over the reference that a successful call handed out and adds none of its own, so a raw
// pointer may be wrapped only once.
template <typename T> using Ptr = std::unique_ptr<T, Releaser>;

std::u16string W(const fs::path& path)
{
    return win32::FromUtf8(path.string());
}

class ShellNamespace : public glimmora::test::TempEnvTest {
protected:
    // Left in place, both overrides would send later tests to files of a test that has ended.
    void TearDown() override
    {
        shell::SetMountInfoPath({});
        shell::SetMimeDirectory({});
    }
    fs::path Dir() const { return tempDir(); }

    Ptr<IShellFolder> Desktop() const
    {
        IShellFolder* desktop = nullptr;
        // An EXPECT, because the ASSERT macros return without a value and so cannot be used in a
        // function that returns one.
        EXPECT_EQ(SHGetDesktopFolder(&desktop), S_OK);
        return Ptr<IShellFolder>(desktop);
    }

    // Names come back in the order the folder lists them, and callers compare that order too. A
    // failed EnumObjects also gives an empty vector, so an empty result alone does not prove an
    // empty folder.
    static std::vector<std::u16string> Enumerate(IShellFolder* folder, SHCONTF flags)
    {
        std::vector<std::u16string> names;
        IEnumIDList* raw = nullptr;
        if (folder->EnumObjects(nullptr, flags, &raw) != S_OK)
            return names;
        Ptr<IEnumIDList> items(raw);
        LPITEMIDLIST item = nullptr;
        // One item is asked for at a time, which lets the fetched count be null. Any result but
        // S_OK ends the loop.
        while (items->Next(1, &item, nullptr) == S_OK) {
            names.push_back(shell::ItemIdName(item));
            // Each item handed out by Next belongs to the caller; its name has been copied by now.
            ILFree(item);
        }
        return names;
    }

    // A STRRET can hold its text in several forms, and StrRetToBufW turns each into plain
    // characters. A failure gives "<failed>", which matches none of the expected names.
    static std::u16string DisplayName(IShellFolder* folder, LPCITEMIDLIST item, SHGDNF flags)
    {
        STRRET name {};
        if (folder->GetDisplayNameOf(item, flags, &name) != S_OK)
            return u"<failed>";
        WCHAR buffer[MAX_PATH];
        EXPECT_EQ(StrRetToBufW(&name, item, buffer, MAX_PATH), S_OK);
        return buffer;
    }
};

TEST_F(ShellNamespace, ItemIdsAreACountAndUtf16Name)
{
    struct Case {
        std::u16string name;
        std::vector<BYTE> bytes;
    };
    // The first two bytes are a little-endian size that counts itself: one UTF-16 unit gives 2 + 2
    // = 4, two give 6. The two syllables are U+C0AC and U+C9C4, stored low byte first as AC C0 C4
    // C9.
    const std::vector<Case> cases = {
        { u"a", { 4, 0, 'a', 0 } },
        { u"사진", { 6, 0, 0xAC, 0xC0, 0xC4, 0xC9 } },
        { u"/", { 4, 0, '/', 0 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell::MakeItemId(c.name), c.bytes);
        std::vector<BYTE> list = c.bytes;
        // A size of zero ends a list, and ILGetSize counts those two bytes as well: the list for
        // "a" is 6 bytes long.
        list.push_back(0);
        list.push_back(0);
        auto* item = reinterpret_cast<LPCITEMIDLIST>(list.data());
        EXPECT_EQ(ILGetSize(item), list.size());
        EXPECT_EQ(shell::ItemIdName(item), c.name);
    }
    // 40000 units need 80002 bytes, while the size field reaches only 65535. The result is empty
    // rather than an item with a wrapped size.
    EXPECT_TRUE(shell::MakeItemId(std::u16string(40000, u'x')).empty()) << "a count above 16 bits";
}

TEST_F(ShellNamespace, PathsRoundTripThroughLists)
{
    WriteFile(Dir() / "사진" / "a b.jpg", "x");
    const fs::path file = Dir() / "사진" / "a b.jpg";
    List list(ILCreateFromPathW(W(file).c_str()));
    ASSERT_TRUE(list);
    WCHAR path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListW(list.get(), path));
    EXPECT_EQ(std::u16string(path), W(file));
    // "/" then one item per component, then the terminator.
    size_t expected = 4 + 2;
    // The path is taken relative to the root because the root's 4 bytes are already counted. Each
    // component adds 2 plus two bytes per UTF-16 unit: "a b.jpg" has 7 units and takes 16 bytes.
    for (const auto& part : fs::relative(file, "/"))
        expected += 2 + win32::FromUtf8(part.string()).size() * 2;
    EXPECT_EQ(ILGetSize(list.get()), expected);

    EXPECT_EQ(shell::ItemIdName(ILFindLastID(list.get())), u"a b.jpg");
    // ILRemoveLastID shortens a list in place, so it works on a clone and the full list stays
    // usable for the comparison below.
    List copy(ILClone(list.get()));
    ASSERT_TRUE(ILRemoveLastID(copy.get()));
    ASSERT_TRUE(SHGetPathFromIDListW(copy.get(), path));
    EXPECT_EQ(std::u16string(path), W(file.parent_path()));
    List joined(ILCombine(copy.get(), ILFindLastID(list.get())));
    EXPECT_TRUE(ILIsEqual(joined.get(), list.get()));

    // Backslashes are separators; missing names parse to nothing.
    std::u16string windowsForm = W(file);
    for (auto& c : windowsForm) {
        if (c == u'/')
            c = u'\\';
    }
    List again(ILCreateFromPathW(windowsForm.c_str()));
    EXPECT_TRUE(ILIsEqual(again.get(), list.get()));
    EXPECT_EQ(ILCreateFromPathW(W(Dir() / "missing.jpg").c_str()), nullptr);
    // Only absolute paths become lists; a relative one gives null just as a missing file does.
    EXPECT_EQ(ILCreateFromPathW(u"relative/name"), nullptr);
    EXPECT_EQ(ILGetSize(nullptr), 0u);
}

// A backslash in a native name is part of the name everywhere the namespace hands names and
// paths out, so what it lists opens; one written by a caller still separates.
TEST_F(ShellNamespace, ABackslashOfANameIsKeptThroughListingsAndPaths)
{
    WriteFile(Dir() / "in\\side" / "a\\b.jpg", "x");
    // WidePath keeps a backslash that belongs to a native name apart from a separator, so the
    // folder is found as one component and not as "in" followed by "side".
    const std::u16string folderPath = win32::WidePath((Dir() / "in\\side").string());
    LPITEMIDLIST parsed = nullptr;
    ASSERT_EQ(Desktop()->ParseDisplayName(nullptr, nullptr, const_cast<LPWSTR>(folderPath.c_str()), nullptr, &parsed,
                  nullptr),
        S_OK);
    List folderList(parsed);
    IShellFolder* raw = nullptr;
    ASSERT_EQ(Desktop()->BindToObject(folderList.get(), nullptr, IID_IShellFolder, reinterpret_cast<void**>(&raw)),
        S_OK);
    Ptr<IShellFolder> folder(raw);
    // In names handed out the native backslash appears as kNameBackslash, which no parser of paths
    // takes for a separator.
    const std::u16string name = std::u16string(u"a") + win32::kNameBackslash + u"b.jpg";
    EXPECT_EQ(Enumerate(folder.get(), SHCONTF_NONFOLDERS), std::vector<std::u16string> { name });

    List item(ILCreateFromPathW((folderPath + u"\\" + name).c_str()));
    ASSERT_TRUE(item) << "a listed name with the written separator before it";
    WCHAR path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListW(item.get(), path));
    // NativePath turns the marked character back, so the path taken from the list equals the one
    // on disk byte for byte.
    EXPECT_EQ(win32::NativePath(path), (Dir() / "in\\side" / "a\\b.jpg").string());
    EXPECT_NE(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES) << "the path handed out opens";
    EXPECT_EQ(shell::ItemIdName(ILFindLastID(item.get())), name);
}

TEST_F(ShellNamespace, DesktopListsHomeRootAndMountedVolumes)
{
    fs::create_directories(Dir() / "media" / "USB STICK");
    fs::create_directories(Dir() / "mnt" / "data");
    const std::string media = (Dir() / "media" / "USB STICK").string();
    const std::string mnt = (Dir() / "mnt" / "data").string();
    // Volumes are recognised by where they are mounted; the fake table puts them there
    // through mount points we name by their real folders below.
    std::string escaped = media;
    // The kernel writes a space in a mount point as the octal escape \040, since spaces separate
    // the fields. The parser has to decode it, which the label "USB STICK" checks below.
    escaped.replace(escaped.find(' '), 1, "\\040");
    // Two lines should survive. The proc and root mounts lie outside the places for volumes, the
    // tmpfs is dropped for its file system type although it is under /media, and the last line
    // does not parse. The "shared:5" field tests that the part before the lone dash may vary in
    // length.
    WriteFile(Dir() / "mountinfo",
        "22 1 0:21 / /proc rw - proc proc rw\n"
        "30 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "40 30 8:17 / /media"
            + escaped
            + " rw,nosuid - vfat /dev/sdb1 rw\n"
              "41 30 8:18 / /mnt"
            + mnt
            + " rw shared:5 - ext4 /dev/sdc1 rw\n"
              "42 30 0:50 / /media/tmpfs rw - tmpfs tmpfs rw\n"
              "garbage line\n");
    shell::SetMountInfoPath((Dir() / "mountinfo").string());
    const auto volumes = shell::MountedVolumes();
    ASSERT_EQ(volumes.size(), 2u);
    // The temporary path is appended to /media, so this mount point exists only in the table.
    // Recognition therefore goes by the text of the table.
    EXPECT_EQ(volumes[0].mountPoint, "/media" + media);
    EXPECT_EQ(volumes[0].label, "USB STICK");
    // Volumes under /media count as removable and those under /mnt do not; both lines name a disk
    // partition.
    EXPECT_TRUE(volumes[0].removable);
    EXPECT_EQ(volumes[1].mountPoint, "/mnt" + mnt);
    EXPECT_FALSE(volumes[1].removable);

    auto desktop = Desktop();
    const auto names = Enumerate(desktop.get(), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
    ASSERT_FALSE(names.empty());
    // Home comes first in the desktop's listing, and callers may rely on the front entry.
    EXPECT_EQ(names.front(), win32::FromUtf8(std::getenv("HOME")));
    EXPECT_NE(std::find(names.begin(), names.end(), u"/"), names.end());
    // The desktop holds places only, so a request for plain files yields none.
    EXPECT_TRUE(Enumerate(desktop.get(), SHCONTF_NONFOLDERS).empty());

    // Shown in the desktop, each place has its own label: home its folder's name, the root "/".
    std::vector<std::u16string> labels;
    // Listed a second time because Enumerate gives back only names, while DisplayName needs the
    // items themselves.
    IEnumIDList* raw = nullptr;
    ASSERT_EQ(desktop->EnumObjects(nullptr, SHCONTF_FOLDERS, &raw), S_OK);
    Ptr<IEnumIDList> items(raw);
    LPITEMIDLIST item = nullptr;
    while (items->Next(1, &item, nullptr) == S_OK) {
        labels.push_back(DisplayName(desktop.get(), item, SHGDN_NORMAL));
        ILFree(item);
    }
    ASSERT_EQ(labels.size(), names.size());
    EXPECT_EQ(labels.front(), win32::FromUtf8(fs::path(std::getenv("HOME")).filename().string()));
    // Both listings have the same order and length, so the position of "/" among the names also
    // finds its label.
    EXPECT_EQ(labels[std::find(names.begin(), names.end(), u"/") - names.begin()], u"/");
}

TEST_F(ShellNamespace, SystemMountsAreNoVolumes)
{
    const fs::path mount = Dir() / "vol";
    fs::create_directories(mount);
    // Device and file system are those of an accepted volume above; only the mount point differs,
    // so that is what rules it out.
    WriteFile(Dir() / "mountinfo", "40 30 8:17 / " + mount.string() + " rw - vfat /dev/sdb1 rw\n");
    shell::SetMountInfoPath((Dir() / "mountinfo").string());
    EXPECT_TRUE(shell::MountedVolumes().empty()) << "only /media, /run/media and /mnt hold volumes";
}

TEST_F(ShellNamespace, FolderEnumerationFollowsTheFlags)
{
    WriteFile(Dir() / "p" / "a.jpg", "a");
    WriteFile(Dir() / "p" / ".hidden.jpg", "h");
    fs::create_directories(Dir() / "p" / "sub");
    fs::create_directories(Dir() / "p" / ".cache");
    List list(ILCreateFromPathW(W(Dir() / "p").c_str()));
    ASSERT_TRUE(list);
    auto desktop = Desktop();
    IShellFolder* raw = nullptr;
    ASSERT_EQ(desktop->BindToObject(list.get(), nullptr, IID_IShellFolder, reinterpret_cast<void**>(&raw)), S_OK);
    Ptr<IShellFolder> folder(raw);

    struct Case {
        SHCONTF flags;
        std::vector<std::u16string> names;
    };
    // A leading dot makes an entry hidden. The expected lists mix folders and files in plain name
    // order: listing does not put folders first, which is left to CompareIDs.
    const std::vector<Case> cases = {
        { SHCONTF_NONFOLDERS, { u"a.jpg" } },
        { SHCONTF_FOLDERS, { u"sub" } },
        { SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, { u"a.jpg", u"sub" } },
        { SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN,
            { u".cache", u".hidden.jpg", u"a.jpg", u"sub" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Enumerate(folder.get(), c.flags), c.names) << c.flags;

    IShellFolder* none = nullptr;
    List file(ILCreateFromPathW(W(Dir() / "p" / "a.jpg").c_str()));
    EXPECT_NE(desktop->BindToObject(file.get(), nullptr, IID_IShellFolder, reinterpret_cast<void**>(&none)), S_OK);
    // A refused bind leaves the out pointer null, so a caller that checks only the pointer sees
    // the failure too.
    EXPECT_EQ(none, nullptr);
    List folderList(ILCreateFromPathW(W(Dir() / "p" / "sub").c_str()));
    // The folder itself is valid here, so the error can come only from the missing out pointer.
    EXPECT_EQ(desktop->BindToObject(folderList.get(), nullptr, IID_IShellFolder, nullptr), E_POINTER);
}

TEST_F(ShellNamespace, AttributesDisplayNamesAndOrder)
{
    WriteFile(Dir() / "p" / "B.jpg", "b");
    WriteFile(Dir() / "p" / "a.jpg", "a");
    WriteFile(Dir() / "p" / ".h", "h");
    // The inner folder gives "z" a subfolder, which SFGAO_HASSUBFOLDER is expected to report.
    fs::create_directories(Dir() / "p" / "z" / "deeper");
    List parent(ILCreateFromPathW(W(Dir() / "p").c_str()));
    auto desktop = Desktop();
    IShellFolder* raw = nullptr;
    ASSERT_EQ(desktop->BindToObject(parent.get(), nullptr, IID_IShellFolder, reinterpret_cast<void**>(&raw)), S_OK);
    Ptr<IShellFolder> folder(raw);

    // Makes a one-item list relative to the bound folder. ParseDisplayName takes a writable
    // string, so the name is copied first.
    auto parse = [&](const char16_t* name) {
        std::u16string text = name;
        LPITEMIDLIST item = nullptr;
        EXPECT_EQ(folder->ParseDisplayName(nullptr, nullptr, text.data(), nullptr, &item, nullptr), S_OK)
            << win32::ToUtf8(name);
        return List(item);
    };
    List a = parse(u"a.jpg"), b = parse(u"B.jpg"), z = parse(u"z"), h = parse(u".h");

    struct AttrCase {
        LPCITEMIDLIST item;
        SFGAOF set;
        SFGAOF clear;
    };
    const SFGAOF ask = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_HASSUBFOLDER | SFGAO_HIDDEN | SFGAO_FILESYSANCESTOR;
    // An attribute in neither column is left open: for ".h", for instance, nothing is said about
    // SFGAO_HASSUBFOLDER.
    const std::vector<AttrCase> attrs = {
        { a.get(), SFGAO_FILESYSTEM, SFGAO_FOLDER | SFGAO_HIDDEN },
        { z.get(), SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR, SFGAO_HIDDEN },
        { h.get(), SFGAO_FILESYSTEM | SFGAO_HIDDEN, SFGAO_FOLDER },
    };
    for (const auto& c : attrs) {
        // The value goes both ways: it names the attributes asked for and comes back with those
        // that hold. It is therefore filled again for each item.
        SFGAOF value = ask;
        LPCITEMIDLIST items[] = { c.item };
        ASSERT_EQ(folder->GetAttributesOf(1, items, &value), S_OK);
        EXPECT_EQ(value & c.set, c.set);
        EXPECT_EQ(value & c.clear, 0u);
    }

    struct NameCase {
        SHGDNF flags;
        std::u16string name;
    };
    // SHGDN_FORPARSING alone gives the whole path, while together with SHGDN_INFOLDER it gives the
    // name as it parses within this folder.
    const std::vector<NameCase> names = {
        { SHGDN_NORMAL, u"a.jpg" },
        { SHGDN_INFOLDER | SHGDN_FORPARSING, u"a.jpg" },
        { SHGDN_FORPARSING, W(Dir() / "p" / "a.jpg") },
    };
    for (const auto& c : names)
        EXPECT_EQ(DisplayName(folder.get(), a.get(), c.flags), c.name) << c.flags;
    List absolute(ILCreateFromPathW(W(Dir() / "p" / "a.jpg").c_str()));
    EXPECT_EQ(DisplayName(desktop.get(), absolute.get(), SHGDN_FORPARSING), W(Dir() / "p" / "a.jpg"));

    // Folders first, then names without case; the same item in two forms is equal.
    auto order
        = [&](LPCITEMIDLIST x, LPCITEMIDLIST y) { return static_cast<short>(folder->CompareIDs(0, x, y) & 0xFFFF); };
    // CompareIDs puts a signed 16-bit result in the low half of an HRESULT, hence the cast to
    // short in order: without it a negative answer would read as a large positive one. "z" comes
    // before "a.jpg" because it is a folder.
    EXPECT_LT(order(z.get(), a.get()), 0);
    // By character code B (0x42) would come before a (0x61), so this holds only if case is
    // ignored.
    EXPECT_LT(order(a.get(), b.get()), 0);
    EXPECT_GT(order(b.get(), a.get()), 0);
    EXPECT_EQ(order(a.get(), a.get()), 0);
    List home(ILCreateFromPathW(W(std::getenv("HOME")).c_str()));
    LPITEMIDLIST homeChild = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PROFILE, &homeChild), S_OK);
    List homeList(homeChild);
    // One list was made from the path and the other from CSIDL_PROFILE; both name the home folder
    // and have to compare as equal.
    EXPECT_EQ(desktop->CompareIDs(0, home.get(), homeList.get()) & 0xFFFF, 0);

    // The name leads back to this very folder, which exists, so it is refused for its form and not
    // for a missing target.
    std::u16string bad = u"../p";
    LPITEMIDLIST item = nullptr;
    EXPECT_NE(folder->ParseDisplayName(nullptr, nullptr, bad.data(), nullptr, &item, nullptr), S_OK);
    EXPECT_EQ(item, nullptr);
}

TEST_F(ShellNamespace, SpecialFoldersFollowXdg)
{
    // The value holds $HOME as written in the file, and the result below shows it replaced by the
    // home folder.
    WriteFile(root() / "config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/사진\"\n");
    fs::create_directories(root() / "home" / "사진");
    WCHAR path[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_MYPICTURES, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(std::u16string(path), W(root() / "home" / "사진"));
    // The control panel has no directory on disk, so there is no path to give.
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_CONTROLS, nullptr, 0, path), E_FAIL);
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_MYPICTURES, nullptr, 0, nullptr), E_INVALIDARG);
    LPITEMIDLIST none = nullptr;
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_CONTROLS, &none), E_FAIL);
    EXPECT_EQ(none, nullptr);
    LPWSTR known = nullptr;
    ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known), S_OK);
    EXPECT_EQ(std::u16string(known), W(root() / "data"));
    // The string was allocated for the caller, who has to free it.
    CoTaskMemFree(known);
}

TEST_F(ShellNamespace, TypeNamesAndIconsFromTheMimeDatabase)
{
    const fs::path mime = Dir() / "mime";
    // Each line is weight, type and pattern, with flags at the end: "cs" makes *.SPC match upper
    // case only, while the other patterns ignore case.
    WriteFile(mime / "globs2",
        "# comment\n50:image/jpeg:*.jpg\n50:image/jpeg:*.jpeg\n60:image/x-special:*.SPC:cs\n50:text/plain:*.txt\n");
    WriteFile(mime / "generic-icons", "image/jpeg:image-x-generic\n");
    WriteFile(mime / "icons", "text/plain:text-plain\n");
    // The escaped ampersand and the comment marked as Korean test that entities are decoded and
    // that the language is respected.
    WriteFile(mime / "image" / "jpeg.xml",
        "<mime-type type=\"image/jpeg\">\n  <comment>JPEG image</comment>\n  <comment xml:lang=\"ko\">JPEG &amp; "
        "그림</comment>\n</mime-type>\n");
    WriteFile(mime / "inode" / "directory.xml", "<mime-type><comment>folder</comment></mime-type>\n");
    // The user's language may come before the plain comment.
    WriteFile(mime / "image" / "png.xml",
        "<mime-type><comment xml:lang=\"ko\">PNG 그림</comment><comment>PNG image</comment>"
        "<comment xml:lang=\"de\">PNG-Bild</comment></mime-type>\n");
    shell::SetMimeDirectory(mime.string());
    // Fixes the language, so the result does not depend on the machine's own settings.
    setenv("LANGUAGE", "en", 1);

    struct Case {
        const char16_t* name;
        DWORD attributes;
        const char* mimeType;
        std::u16string typeName;
        std::string icon;
    };
    // "photo.JPG" matches *.jpg without case, but "x.spc" misses the case-sensitive pattern and
    // has no type. Without a description the name falls back to the extension in capitals, as in
    // "TXT file", or to "File" when there is none. Icons come from the icons table, then
    // generic-icons, then the first half of the type: image/x-special gives image-x-generic. A
    // file of no known type gets text-x-generic.
    const std::vector<Case> cases = {
        { u"photo.JPG", FILE_ATTRIBUTE_NORMAL, "image/jpeg", u"JPEG image", "image-x-generic" },
        { u"x.spc", FILE_ATTRIBUTE_NORMAL, "", u"SPC file", "text-x-generic" },
        { u"x.SPC", FILE_ATTRIBUTE_NORMAL, "image/x-special", u"SPC file", "image-x-generic" },
        { u"notes.txt", FILE_ATTRIBUTE_NORMAL, "text/plain", u"TXT file", "text-plain" },
        { u"README", FILE_ATTRIBUTE_NORMAL, "", u"File", "text-x-generic" },
        { u"album", FILE_ATTRIBUTE_DIRECTORY, "", u"folder", "folder" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.name));
        if (!(c.attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            EXPECT_EQ(shell::MimeTypeOfName(win32::ToUtf8(c.name)), c.mimeType);
        }
        // SHGFI_USEFILEATTRIBUTES makes the call go by the name and the given attributes, so none
        // of these files has to exist.
        SHFILEINFOW info {};
        ASSERT_NE(SHGetFileInfoW(c.name, c.attributes, &info, sizeof info,
                      SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON),
            0u);
        EXPECT_EQ(std::u16string(info.szTypeName), c.typeName);
        EXPECT_EQ(shell::IconNameOfIndex(info.iIcon), c.icon);
    }
    // One icon has one place in the image list, however often it is asked for; an open folder
    // has an icon of its own.
    struct IconCase {
        const char16_t* name;
        DWORD attributes;
        UINT flags;
        std::string icon;
    };
    const IconCase icons[] = {
        { u"a.jpg", FILE_ATTRIBUTE_NORMAL, 0, "image-x-generic" },
        { u"b.jpeg", FILE_ATTRIBUTE_NORMAL, 0, "image-x-generic" },
        { u"c.txt", FILE_ATTRIBUTE_NORMAL, 0, "text-plain" },
        { u"d.txt", FILE_ATTRIBUTE_NORMAL, 0, "text-plain" },
        { u"album", FILE_ATTRIBUTE_DIRECTORY, 0, "folder" },
        { u"album", FILE_ATTRIBUTE_DIRECTORY, SHGFI_OPENICON, "folder-open" },
    };
    std::map<std::string, int> indexOfIcon;
    for (const IconCase& c : icons) {
        SCOPED_TRACE(win32::ToUtf8(c.name));
        SHFILEINFOW info {};
        ASSERT_NE(SHGetFileInfoW(c.name, c.attributes, &info, sizeof info,
                      SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON | c.flags),
            0u);
        EXPECT_EQ(shell::IconNameOfIndex(info.iIcon), c.icon);
        // emplace leaves an entry that is already there unchanged, so at->second is the index
        // first seen for this icon and each later answer has to repeat it.
        const auto [at, added] = indexOfIcon.emplace(c.icon, info.iIcon);
        EXPECT_EQ(at->second, info.iIcon);
    }
    setenv("LANGUAGE", "ko", 1);
    EXPECT_EQ(shell::MimeTypeDescription("image/jpeg"), u"JPEG & 그림");
    EXPECT_EQ(shell::MimeTypeDescription("image/png"), u"PNG 그림");
    // No French comment exists, so the plain one is used, although it stands neither first nor
    // last among the three.
    setenv("LANGUAGE", "fr", 1);
    EXPECT_EQ(shell::MimeTypeDescription("image/png"), u"PNG image");
    unsetenv("LANGUAGE");

    // From the disk, through an item id list.
    WriteFile(Dir() / "a.jpeg", "x");
    List list(ILCreateFromPathW(W(Dir() / "a.jpeg").c_str()));
    SHFILEINFOW info {};
    // With SHGFI_PIDL the first argument is an item id list in spite of its string type, hence the
    // cast.
    ASSERT_NE(
        SHGetFileInfoW(reinterpret_cast<LPCWSTR>(list.get()), 0, &info, sizeof info, SHGFI_PIDL | SHGFI_TYPENAME), 0u);
    EXPECT_EQ(std::u16string(info.szTypeName), u"JPEG image");
    // Without SHGFI_USEFILEATTRIBUTES the file is looked up on disk, so a missing one gives 0 even
    // though its extension is known.
    EXPECT_EQ(SHGetFileInfoW(W(Dir() / "gone.jpg").c_str(), 0, &info, sizeof info, SHGFI_TYPENAME), 0u);
}

} // namespace

namespace {

// Sorting a folder the way a view does: folders (links to folders too) first, then names
// without case and with digit runs as numbers, then with case; items of different folders by
// the first place they differ.
TEST_F(ShellNamespace, SortingByCompareIDsGivesTheShellOrder)
{
    const fs::path p = Dir() / "sort";
    for (const char* dir : { "Zeta", "alpha dir", "Zeta/inner", "10", "9" })
        fs::create_directories(p / dir);
    for (const char* file :
        { "b.txt", "B.txt", "a.jpg", "c", "Zeta/inner/deep.jpg", "Zeta/x.jpg", "img10.jpg", "IMG010.jpg", "img9.jpg" })
        WriteFile(p / file, "x");
    // A link to a folder, expected among the folders under its own name.
    fs::create_directory_symlink(p / "alpha dir", p / "link");
    // 9 precedes 10 as a number, though not as text. "Zeta" comes right before its contents, since
    // a folder sorts ahead of what lies below it. "Zeta/x.jpg" and "a.jpg" first differ at Zeta
    // against a.jpg, a folder against a file, so the deeper file comes first. "B.txt" and "b.txt"
    // tie without case, and the capital then goes first.
    const std::vector<std::string> expected = {
        "9",
        "10",
        "alpha dir",
        "link",
        "Zeta",
        "Zeta/inner/deep.jpg",
        "Zeta/x.jpg",
        "a.jpg",
        "B.txt",
        "b.txt",
        "c",
        "img9.jpg",
        "img10.jpg",
        "IMG010.jpg",
    };
    auto desktop = Desktop();
    std::vector<List> items;
    for (const auto& name : expected)
        items.emplace_back(ILCreateFromPathW(W(p / name).c_str()));
    // Reversed and rotated starts, twice each so a second sort sees the same answers.
    for (int start = 0; start < 4; ++start) {
        std::vector<LPCITEMIDLIST> order;
        for (const auto& item : items)
            order.push_back(item.get());
        std::reverse(order.begin(), order.end());
        // The shift is 0 for even and 3 for odd values of start, which makes two different
        // starting orders, each used twice.
        std::rotate(order.begin(), order.begin() + start % 2 * 3, order.end());
        // std::sort relies on a consistent strict order; contradictory answers from CompareIDs
        // would be undefined behaviour here, not just a wrong result.
        std::sort(order.begin(), order.end(), [&](LPCITEMIDLIST x, LPCITEMIDLIST y) {
            return static_cast<short>(desktop->CompareIDs(0, x, y) & 0xFFFF) < 0;
        });
        std::vector<std::string> names;
        for (LPCITEMIDLIST item : order) {
            WCHAR path[MAX_PATH] {};
            SHGetPathFromIDListW(item, path);
            // lexically_relative works on the text alone. fs::relative would resolve "link" to
            // "alpha dir" and lose the name under test.
            names.push_back(fs::path(win32::ToUtf8(path)).lexically_relative(p).string());
        }
        EXPECT_EQ(names, expected) << start;
    }
}

} // namespace

namespace {

// A folder's listing tells folders from files by the entries' own types, following links as a
// lookup of the path does; the find data of each item are those a lookup of its path gives.
TEST_F(ShellNamespace, ListingsTypeEntriesAndHandOverTheirFindData)
{
    const fs::path p = Dir() / "listing";
    fs::create_directories(p / "폴더");
    WriteFile(p / "사진.jpg", std::string(1234, 'x'));
    WriteFile(p / ".숨김", "h");
    fs::create_directory_symlink(p / "폴더", p / "folder link");
    fs::create_symlink(p / "사진.jpg", p / "file link");
    // The target does not exist, so a lookup that follows the link fails and the entry has to be
    // described by the link itself.
    fs::create_symlink(p / "nowhere", p / "dangling");
    // Without the owner's write permission the file is expected to show as read-only.
    fs::permissions(p / "사진.jpg", fs::perms::owner_write, fs::perm_options::remove);

    List list(ILCreateFromPathW(W(p).c_str()));
    ASSERT_TRUE(list);
    auto desktop = Desktop();
    IShellFolder* raw = nullptr;
    ASSERT_EQ(desktop->BindToObject(list.get(), nullptr, IID_IShellFolder, reinterpret_cast<void**>(&raw)), S_OK);
    Ptr<IShellFolder> folder(raw);
    // The link to a folder is listed as a folder, while the dangling one appears below among the
    // files.
    EXPECT_EQ(Enumerate(folder.get(), SHCONTF_FOLDERS), (std::vector<std::u16string> { u"folder link", u"폴더" }));
    EXPECT_EQ(Enumerate(folder.get(), SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN),
        (std::vector<std::u16string> { u".숨김", u"dangling", u"file link", u"사진.jpg" }));

    IEnumIDList* rawItems = nullptr;
    ASSERT_EQ(
        folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, &rawItems), S_OK);
    Ptr<IEnumIDList> items(rawItems);
    LPITEMIDLIST item = nullptr;
    int seen = 0;
    while (items->Next(1, &item, nullptr) == S_OK) {
        // Takes over the item at once, so it is freed even when an assertion further down leaves
        // the test.
        List owned(item);
        const std::u16string name = shell::ItemIdName(item);
        SCOPED_TRACE(win32::ToUtf8(name));
        WIN32_FIND_DATAW found {};
        ASSERT_EQ(SHGetDataFromIDListW(folder.get(), item, SHGDFIL_FINDDATA, &found, sizeof found), S_OK);
        WIN32_FILE_ATTRIBUTE_DATA expected {};
        // The direct lookup of the path is the reference: attributes, size and both times have to
        // agree, whichever way the listing obtained its data.
        ASSERT_TRUE(GetFileAttributesExW(W(p / win32::ToUtf8(name)).c_str(), GetFileExInfoStandard, &expected));
        EXPECT_EQ(found.dwFileAttributes, expected.dwFileAttributes);
        EXPECT_EQ(found.nFileSizeLow, expected.nFileSizeLow);
        EXPECT_EQ(found.nFileSizeHigh, expected.nFileSizeHigh);
        EXPECT_EQ(std::memcmp(&found.ftLastWriteTime, &expected.ftLastWriteTime, sizeof(FILETIME)), 0);
        EXPECT_EQ(std::memcmp(&found.ftCreationTime, &expected.ftCreationTime, sizeof(FILETIME)), 0);
        EXPECT_EQ(std::u16string(found.cFileName), name);
        ++seen;
    }
    // Two links that resolve, one that does not, the folder, the photo and the hidden file make
    // six. The count also catches a loop that ended early.
    EXPECT_EQ(seen, 6);

    // The photo read-only, with its size; a link to a folder is a folder.
    struct Case {
        const char16_t* name;
        DWORD set;
        DWORD clear;
        DWORD size;
    };
    for (const Case& c : std::vector<Case> {
             { u"사진.jpg", FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_DIRECTORY, 1234 },
             { u"folder link", FILE_ATTRIBUTE_DIRECTORY, 0, 0 },
             { u"file link", FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_DIRECTORY, 1234 },
             // The link itself: its size is its target's length.
             { u"dangling", FILE_ATTRIBUTE_REPARSE_POINT, FILE_ATTRIBUTE_DIRECTORY,
                 static_cast<DWORD>((p / "nowhere").string().size()) },
         }) {
        SCOPED_TRACE(win32::ToUtf8(c.name));
        std::u16string text = c.name;
        LPITEMIDLIST parsed = nullptr;
        ASSERT_EQ(folder->ParseDisplayName(nullptr, nullptr, text.data(), nullptr, &parsed, nullptr), S_OK);
        List owned(parsed);
        WIN32_FIND_DATAW found {};
        ASSERT_EQ(SHGetDataFromIDListW(folder.get(), parsed, SHGDFIL_FINDDATA, &found, sizeof found), S_OK);
        EXPECT_EQ(found.dwFileAttributes & c.set, c.set);
        EXPECT_EQ(found.dwFileAttributes & c.clear, 0u);
        // The photo's 1234 bytes are seen through "file link" as well. For "dangling" the size is
        // the length in bytes of the path stored in the link.
        EXPECT_EQ(found.nFileSizeLow, c.size);
    }

    // The desktop's items are paths; bad requests and vanished items fail.
    List absolute(ILCreateFromPathW(W(p / "사진.jpg").c_str()));
    WIN32_FIND_DATAW found {};
    ASSERT_EQ(SHGetDataFromIDListW(desktop.get(), absolute.get(), SHGDFIL_FINDDATA, &found, sizeof found), S_OK);
    EXPECT_EQ(found.nFileSizeLow, 1234u);
    // The list holds a whole path, yet the find data carry only the last name.
    EXPECT_EQ(std::u16string(found.cFileName), u"사진.jpg");
    EXPECT_EQ(SHGetDataFromIDListW(desktop.get(), absolute.get(), 2, &found, sizeof found), E_INVALIDARG);
    // A buffer one byte short is refused outright instead of being filled in part.
    EXPECT_EQ(
        SHGetDataFromIDListW(desktop.get(), absolute.get(), SHGDFIL_FINDDATA, &found, sizeof found - 1), E_INVALIDARG);
    EXPECT_EQ(SHGetDataFromIDListW(nullptr, absolute.get(), SHGDFIL_FINDDATA, &found, sizeof found), E_INVALIDARG);
    std::u16string text = u"사진.jpg";
    LPITEMIDLIST parsed = nullptr;
    ASSERT_EQ(folder->ParseDisplayName(nullptr, nullptr, text.data(), nullptr, &parsed, nullptr), S_OK);
    // The list is made while the file still exists, so the call after the removal tests a valid
    // item whose file has gone.
    List photo(parsed);
    fs::permissions(p / "사진.jpg", fs::perms::owner_write, fs::perm_options::add);
    fs::remove(p / "사진.jpg");
    // The missing file is reported, so this answer is not taken from data read earlier for the
    // same path.
    EXPECT_EQ(SHGetDataFromIDListW(folder.get(), photo.get(), SHGDFIL_FINDDATA, &found, sizeof found),
        HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

} // namespace

namespace {

// The shell's allocator answers for IUnknown and IMalloc, itself both times, and nothing else.
TEST(TaskAllocator, AnswersOnlyForItself)
{
    IMalloc* allocator = nullptr;
    ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
    ASSERT_NE(allocator, nullptr);
    // The interface asked for is supported, so the error is about the null out pointer alone.
    EXPECT_EQ(allocator->QueryInterface(IID_IMalloc, nullptr), E_POINTER);
    void* object = nullptr;
    EXPECT_EQ(allocator->QueryInterface(IID_IUnknown, &object), S_OK);
    // COM tells objects apart by their IUnknown pointer, so the address has to be the allocator's
    // own.
    EXPECT_EQ(object, static_cast<void*>(allocator));
    object = nullptr;
    EXPECT_EQ(allocator->QueryInterface(IID_IMalloc, &object), S_OK);
    EXPECT_EQ(object, static_cast<void*>(allocator));
    // Starts as a non-null pointer so that the check below can see that a refusal clears it.
    object = allocator;
    EXPECT_EQ(allocator->QueryInterface(IID_IDataObject, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

// Whether an entry is a folder is trusted for two seconds when sorting: later, a file that
// became a folder sorts with the folders.
TEST_F(ShellNamespace, AFileThatBecameAFolderSortsFirstOnceTheTwoSecondsPass)
{
    // As files, "m" sorts after "b.jpg" by name. Once "m" is a folder the order turns round, so
    // the sign alone shows which kind was assumed.
    WriteFile(Dir() / "q" / "m", "m");
    WriteFile(Dir() / "q" / "b.jpg", "b");
    List parent(ILCreateFromPathW(W(Dir() / "q").c_str()));
    auto desktop = Desktop();
    IShellFolder* raw = nullptr;
    ASSERT_EQ(desktop->BindToObject(parent.get(), nullptr, IID_IShellFolder, reinterpret_cast<void**>(&raw)), S_OK);
    Ptr<IShellFolder> folder(raw);
    auto parse = [&](const char16_t* name) {
        std::u16string text = name;
        LPITEMIDLIST item = nullptr;
        EXPECT_EQ(folder->ParseDisplayName(nullptr, nullptr, text.data(), nullptr, &item, nullptr), S_OK);
        return List(item);
    };
    List m = parse(u"m"), b = parse(u"b.jpg");
    auto order = [&] { return static_cast<short>(folder->CompareIDs(0, m.get(), b.get()) & 0xFFFF); };
    // This first comparison also makes the shell look at both entries, so an answer that may be
    // reused exists before "m" is replaced.
    EXPECT_GT(order(), 0) << "two files: by name";
    fs::remove(Dir() / "q" / "m");
    fs::create_directories(Dir() / "q" / "m");
    // Half a second more than the two seconds leaves a margin for the timer. What a comparison
    // gives before that time is not tested.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_LT(order(), 0) << "a folder before a file";
}

TEST(ShellPaths, NoBufferOrNoListIsRefused)
{
    LPITEMIDLIST desktop = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop), S_OK);
    // The list is valid, so the failure comes from the missing buffer alone.
    EXPECT_FALSE(SHGetPathFromIDListW(desktop, nullptr));
    ILFree(desktop);
    // The out pointer is checked for the desktop as well as for a folder with a path of its own,
    // in case the two are handled apart.
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, nullptr), E_INVALIDARG);
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_MYPICTURES, nullptr), E_INVALIDARG);
}

} // namespace
