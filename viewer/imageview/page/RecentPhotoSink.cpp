/*
 * Holds one program-wide recent-photo sink, with empty functions until SetRecentPhotoSink replaces
 * it whole; readers get a reference.
 */
#include "imageview/page/RecentPhotoSink.h"

namespace viewer {

namespace {

RecentPhotoSink& Sink()
{
    static RecentPhotoSink sink;
    return sink;
}

} // namespace

void SetRecentPhotoSink(RecentPhotoSink sink)
{
    Sink() = std::move(sink);
}

const RecentPhotoSink& GetRecentPhotoSink()
{
    return Sink();
}

} // namespace viewer
