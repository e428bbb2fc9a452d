/*
 * Keeps the process-wide creator table, storyboard reader and shutdown hook that registration sets
 * and the getters hand out.
 */
#include "xamlui/ElementTypes.h"

#include <array>

namespace XamlUi {

namespace {

// Filled once at start-up on the UI thread, read-only afterwards.
std::array<ElementCreator, static_cast<size_t>(ElementKind::Count)> g_creators {};
StoryboardReader g_storyboardReader = nullptr;
ElementShutdown g_shutdown = nullptr;

} // namespace

void RegisterElementKind(ElementKind kind, ElementCreator creator)
{
    // Count is also the table size, so a kind at or past it is ignored instead of being written
    // out of bounds.
    if (kind < ElementKind::Count)
        g_creators[static_cast<size_t>(kind)] = creator;
}

ElementCreator GetElementCreator(ElementKind kind)
{
    return kind < ElementKind::Count ? g_creators[static_cast<size_t>(kind)] : nullptr;
}

void RegisterStoryboardReader(StoryboardReader reader)
{
    g_storyboardReader = reader;
}

StoryboardReader GetStoryboardReader()
{
    return g_storyboardReader;
}

void RegisterElementShutdown(ElementShutdown shutdown)
{
    g_shutdown = shutdown;
}

void RunElementShutdown()
{
    if (g_shutdown)
        g_shutdown();
}

void ClearElementKinds()
{
    // RunElementShutdown has to be called before this, because the hook it runs is dropped here.
    g_creators.fill(nullptr);
    g_storyboardReader = nullptr;
    g_shutdown = nullptr;
}

} // namespace XamlUi
