/*
 * Keeps one favourite store and one click sink for the whole process. The store is a borrowed
 * pointer, null until set; a statistic sent while the sink is empty is dropped.
 */
#include "suitelists/ThumbCellServices.h"

namespace suitelists {

namespace {
IFavoriteStore* g_favorites = nullptr;
ThumbClickStatisticSink& Sink()
{
    static ThumbClickStatisticSink sink;
    return sink;
}
} // namespace

void SetThumbFavoriteStore(IFavoriteStore* store)
{
    g_favorites = store;
}
IFavoriteStore* GetThumbFavoriteStore()
{
    return g_favorites;
}

void SetThumbClickStatisticSink(ThumbClickStatisticSink sink)
{
    Sink() = std::move(sink);
}

void SendThumbClickStatistic(int kind, int entry)
{
    if (Sink())
        Sink()(kind, entry);
}

} // namespace suitelists
