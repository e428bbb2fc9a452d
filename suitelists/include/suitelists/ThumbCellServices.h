#pragma once

// What the cells use of services outside the thumbnail lists: the favourites table and the
// click statistics. Nothing is installed until those services exist: then no photo is a
// favourite, a star click saves nothing, and nothing is counted.

#include "api/records/StoviaItemInfo.h"
#include "wintypes.h"

#include <functional>
#include <string>

namespace suitelists {

struct FavoriteRow {
    std::u16string path;
    int important { 0 };
    std::u16string tag;
    std::u16string memo;
};

class IFavoriteStore {
public:
    virtual ~IFavoriteStore() = default;
    virtual bool Contains(const std::u16string& path) = 0;
    virtual FavoriteRow Get(const std::u16string& path) = 0;
    // 1 on success.
    virtual int Save(const FavoriteRow& row) = 0;
};

// The store is not owned; null removes it.
void SetThumbFavoriteStore(IFavoriteStore* store);
IFavoriteStore* GetThumbFavoriteStore();

using ThumbClickStatisticSink = std::function<void(int kind, int entry)>;
void SetThumbClickStatisticSink(ThumbClickStatisticSink sink);
void SendThumbClickStatistic(int kind, int entry);

} // namespace suitelists
