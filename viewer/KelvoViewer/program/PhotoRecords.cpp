/*
 * Keeps the favourites, recent and basket databases behind one object and hands it to the parts of
 * the viewer that read or change them. A call takes the lock, brings its paths to one spelling and
 * then works on the databases directly. The lock is not recursive, so a method holding it must not
 * call another that takes it. Installing gives shared pointers to the users, and removing takes
 * them back before the databases are closed.
 */
#include "PhotoRecords.h"

#include "browse/basket/BasketStore.h"
#include "thumbs/lists/CBaseList.h"
#include "thumbs/lists/CLocalSearchThumbList.h"

#include <algorithm>

using namespace suite;

namespace viewer {

namespace {

// Returned by reference so that installing can fill the pointer and removing can move it out.
std::shared_ptr<PhotoRecords>& Installed()
{
    static std::shared_ptr<PhotoRecords> records;
    return records;
}

// The viewer composes paths with backslashes and the file system gives slashes: the records key
// a photo by its path, so they keep it in one spelling, the native one.
std::u16string RecordPath(std::u16string path)
{
    // C:\Pics\a.jpg becomes C:/Pics/a.jpg. Letter case is left alone, so paths that differ only in
    // case stay different strings here.
    std::replace(path.begin(), path.end(), u'\\', u'/');
    return path;
}

// Keeps the order of the rows and relies on their missing flag; the disk is not asked here.
std::vector<std::u16string> PresentPaths(const std::vector<StoredPath>& stored)
{
    std::vector<std::u16string> paths;
    for (const StoredPath& row : stored)
        if (!row.missing)
            paths.push_back(row.path);
    return paths;
}

// The basket's list is the editor database's table of photos handed to the editor.
class PhotoBasketStore : public IBasketStore {
public:
    explicit PhotoBasketStore(std::shared_ptr<PhotoRecords> records)
        : m_records(std::move(records))
    {
    }
    std::vector<std::u16string> GetEditablePaths() override { return m_records->BasketPaths(); }
    int AddEditable(const std::u16string& path) override { return m_records->AddToBasket(path); }

private:
    std::shared_ptr<PhotoRecords> m_records;
};

} // namespace

PhotoRecords::~PhotoRecords()
{
    // A holder may have used the records after RemovePhotoRecords closed them, which opens the
    // databases again, so they are closed once more.
    Close();
}

bool PhotoRecords::HasFavorite(const std::u16string& path)
{
    std::lock_guard guard(m_lock);
    return m_favorites.Exists(RecordPath(path));
}

FavoriteRecord PhotoRecords::GetFavorite(const std::u16string& path)
{
    std::lock_guard guard(m_lock);
    return m_favorites.Get(RecordPath(path));
}

bool PhotoRecords::SetImportant(const std::u16string& path, int important)
{
    std::lock_guard guard(m_lock);
    // The whole record is read, changed and saved under one lock, so the tag and memo go back as
    // they were and no other call can write in between.
    FavoriteRecord record = m_favorites.Get(RecordPath(path));
    record.path = RecordPath(path);
    record.important = important;
    return m_favorites.Save(record);
}

void PhotoRecords::CarryRecords(const std::u16string& from, const std::u16string& to, bool move)
{
    std::lock_guard guard(m_lock);
    // Read before the removal below, which would otherwise lose the mark, tag and memo. Removing
    // before saving also keeps the record when both paths come to the same spelling.
    FavoriteRecord record = m_favorites.Get(RecordPath(from));
    if (move) {
        m_favorites.Remove(RecordPath(from));
        m_recent.Remove(RecordPath(from));
    }
    record.path = RecordPath(to);
    m_favorites.Save(record);
    // The new path enters the recent list after a copy as well as after a move, whether or not the
    // old one was in it.
    m_recent.Enqueue(RecordPath(to));
}

void PhotoRecords::RenameRecords(const std::u16string& from, const std::u16string& to)
{
    std::lock_guard guard(m_lock);
    m_favorites.Rename(RecordPath(from), RecordPath(to));
    m_recent.Rename(RecordPath(from), RecordPath(to));
}

void PhotoRecords::RemoveRecords(const std::u16string& path)
{
    std::lock_guard guard(m_lock);
    m_favorites.Remove(RecordPath(path));
    m_recent.Remove(RecordPath(path));
}

int PhotoRecords::ClearRecent()
{
    std::lock_guard guard(m_lock);
    int removed = 0;
    // Walks the stored rows, not RecentPaths, so rows whose files are gone are cleared too. A row
    // that could not be removed is not counted.
    for (const StoredPath& row : m_recent.GetList())
        removed += m_recent.Remove(row.path) ? 1 : 0;
    return removed;
}

std::vector<std::u16string> PhotoRecords::ImportantPaths()
{
    std::lock_guard guard(m_lock);
    std::vector<std::u16string> paths;
    for (const FavoriteRecord& record : m_favorites.GetAll())
        if (record.important > 0 && !record.missing)
            paths.push_back(record.path);
    return paths;
}

void PhotoRecords::AddRecent(const std::u16string& path)
{
    std::lock_guard guard(m_lock);
    m_recent.Enqueue(RecordPath(path));
}

std::vector<std::u16string> PhotoRecords::RecentPaths()
{
    std::lock_guard guard(m_lock);
    return PresentPaths(m_recent.GetList());
}

int PhotoRecords::AddToBasket(const std::u16string& path)
{
    std::lock_guard guard(m_lock);
    return m_editor.AddEditable(RecordPath(path));
}

void PhotoRecords::ClearHandOver()
{
    std::lock_guard guard(m_lock);
    m_editor.ClearSendCheck();
}

bool PhotoRecords::AddToHandOver(const std::u16string& path)
{
    std::lock_guard guard(m_lock);
    const std::u16string recorded = RecordPath(path);
    m_editor.AddEditable(recorded);
    m_editor.AddSendCheck(recorded);
    // The result is read back from the database, because AddEditable also returns 0 for a path
    // that was already there.
    return m_editor.HasEditable(recorded) && m_editor.HasSendCheck(recorded);
}

std::vector<std::u16string> PhotoRecords::BasketPaths()
{
    std::lock_guard guard(m_lock);
    return PresentPaths(m_editor.GetEditablePaths());
}

void PhotoRecords::Close()
{
    // Waits for a call running on another thread, such as the basket's loader, before the
    // databases are closed.
    std::lock_guard guard(m_lock);
    m_favorites.Close();
    m_recent.Close();
    m_editor.Close();
}

std::shared_ptr<PhotoRecords> SharePhotoRecords()
{
    // The caller gets a pointer of its own, which keeps the object alive even after
    // RemovePhotoRecords.
    return Installed();
}

void InstallPhotoRecords()
{
    auto records = std::make_shared<PhotoRecords>();
    Installed() = records;
    JoinThumbFavorites(records);
    JoinInfoFavorites(records);
    // The list sources hold the records and run the query each time they are asked, so they give
    // the marks and recent photos of that moment.
    SetCollectionSource(kListImportant, [records] { return records->ImportantPaths(); });
    SetCollectionSource(kListRecent, [records] { return records->RecentPaths(); });
    SetBasketStore(std::make_shared<PhotoBasketStore>(records));
    SetPhotoRecordStore(records);
}

void RemovePhotoRecords()
{
    // The users let go before the databases are closed, since a later use would open them again.
    SetPhotoRecordStore(nullptr);
    SetBasketStore(nullptr);
    SetCollectionSource(kListRecent, nullptr);
    SetCollectionSource(kListImportant, nullptr);
    JoinInfoFavorites(nullptr);
    JoinThumbFavorites(nullptr);
    // The move empties the installed pointer, so a second call finds null and closes nothing.
    if (std::shared_ptr<PhotoRecords> records = std::move(Installed()))
        records->Close();
}

} // namespace viewer
