/*
 * Holds two process-wide callables, one that makes a thumbnail strip and one that finds the
 * current folder tree; until a setter installs one, asking for its result gives null.
 */
#include "imageview/toolbars/IThumbStrip.h"

namespace viewer {

namespace {

ThumbStripFactory& Factory()
{
    static ThumbStripFactory factory;
    return factory;
}

CurrentTreeSource& TreeSource()
{
    static CurrentTreeSource source;
    return source;
}

} // namespace

void SetThumbStripFactory(ThumbStripFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<IThumbStrip> MakeThumbStrip()
{
    return Factory() ? Factory()() : nullptr;
}

void SetCurrentTreeSource(CurrentTreeSource source)
{
    TreeSource() = std::move(source);
}

CFolderTreeCtrl* CurrentFolderTree()
{
    return TreeSource() ? TreeSource()() : nullptr;
}

} // namespace viewer
