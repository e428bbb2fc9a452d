/*
 * Keeps one program-wide source; SetCloudPhotoSource replaces it whole, and until then its
 * functions are empty.
 */
#include "imageview/layers/CloudPhotoSource.h"

namespace viewer {

namespace {

CloudPhotoSource& Source()
{
    static CloudPhotoSource source;
    return source;
}

} // namespace

void SetCloudPhotoSource(CloudPhotoSource source)
{
    Source() = std::move(source);
}

const CloudPhotoSource& GetCloudPhotoSource()
{
    return Source();
}

} // namespace viewer
