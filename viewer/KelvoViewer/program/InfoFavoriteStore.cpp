// The item information view's star over the favourites records.

#include "PhotoRecords.h"

#include "imageview/info/CItemInfoView.h"

namespace viewer {

namespace {

// Passes the view's reads and writes straight to the records and keeps no copy of a mark. Sharing
// ownership keeps the records alive as long as the store.
class InfoFavoriteStore : public FavoriteMarkStore {
public:
    explicit InfoFavoriteStore(std::shared_ptr<PhotoRecords> records)
        : m_records(std::move(records))
    {
    }
    int GetImportant(const std::u16string& path) override { return m_records->GetFavorite(path).important; }
    void SetImportant(const std::u16string& path, int important) override { m_records->SetImportant(path, important); }

private:
    std::shared_ptr<PhotoRecords> m_records;
};

std::unique_ptr<InfoFavoriteStore>& Joined()
{
    static std::unique_ptr<InfoFavoriteStore> store;
    return store;
}

} // namespace

void JoinInfoFavorites(const std::shared_ptr<PhotoRecords>& records)
{
    // The old store is unregistered first, because the next assignment deletes it. Null records
    // leave no store registered.
    SetFavoriteStore(nullptr);
    Joined() = records ? std::make_unique<InfoFavoriteStore>(records) : nullptr;
    SetFavoriteStore(Joined().get());
}

} // namespace viewer
