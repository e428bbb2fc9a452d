/*
 * Holds the one registered cloud photo source as a plain pointer, not owned here.
 */
#include "tools/collage/CloudPhotos.h"

namespace editor::tools {

namespace {

ICloudPhotoSource* g_source = nullptr;

} // namespace

void SetCloudPhotoSource(ICloudPhotoSource* source)
{
    g_source = source;
}

ICloudPhotoSource* GetCloudPhotoSource()
{
    return g_source;
}

} // namespace editor::tools
