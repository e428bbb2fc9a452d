// The thumbnail cells' star over the favourites records.

#include "PhotoRecords.h"

#include "suitelists/ThumbCellServices.h"

using namespace suite;

namespace viewer {

using namespace suitelists;

namespace {

class ThumbFavoriteStore : public IFavoriteStore {
public:
    explicit ThumbFavoriteStore(std::shared_ptr<PhotoRecords> records)
        : m_records(std::move(records))
    {
    }
    bool Contains(const std::u16string& path) override { return m_records->HasFavorite(path); }
    FavoriteRow Get(const std::u16string& path) override
    {
        const FavoriteRecord record = m_records->GetFavorite(path);
        return { record.path, record.important, record.tag, record.memo };
    }
    // A star click carries the path and the new mark only: the tag and memo are kept, not
    // overwritten with the click's empty ones.
    int Save(const FavoriteRow& row) override { return m_records->SetImportant(row.path, row.important) ? 1 : 0; }

private:
    std::shared_ptr<PhotoRecords> m_records;
};

std::unique_ptr<ThumbFavoriteStore>& Joined()
{
    static std::unique_ptr<ThumbFavoriteStore> store;
    return store;
}

} // namespace

void JoinThumbFavorites(const std::shared_ptr<PhotoRecords>& records)
{
    SetThumbFavoriteStore(nullptr);
    Joined() = records ? std::make_unique<ThumbFavoriteStore>(records) : nullptr;
    SetThumbFavoriteStore(Joined().get());
}

} // namespace viewer
