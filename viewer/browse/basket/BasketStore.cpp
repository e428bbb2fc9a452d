/*
 * Holds the installed basket store behind one lock, handing it out either as a plain pointer or as
 * a shared one, and works out how a list on show follows a newly read one.
 */
#include "browse/basket/BasketStore.h"

#include <algorithm>
#include <mutex>

namespace viewer {

namespace {

std::mutex g_storeLock;
std::shared_ptr<IBasketStore> g_store;

} // namespace

// The plain pointer owns nothing: it is good only while that store stays installed.
IBasketStore* GetBasketStore()
{
    std::lock_guard lock(g_storeLock);
    return g_store.get();
}

std::shared_ptr<IBasketStore> ShareBasketStore()
{
    std::lock_guard lock(g_storeLock);
    return g_store;
}

void SetBasketStore(std::shared_ptr<IBasketStore> store)
{
    std::lock_guard lock(g_storeLock);
    g_store = std::move(store);
}

// With B, C shown and A, C listed, position 0 goes and A is added; if nothing shown survives, the
// whole list is new.
BasketRefreshPlan PlanBasketRefresh(const std::vector<std::u16string>& shown, const std::vector<std::u16string>& listed)
{
    BasketRefreshPlan plan;
    size_t firstKept = listed.size();
    bool found = false;
    for (size_t i = 0; i < shown.size(); ++i) {
        auto at = std::find(listed.begin(), listed.end(), shown[i]);
        if (at == listed.end()) {
            plan.removed.push_back(i);
        } else if (!found) {
            found = true;
            firstKept = static_cast<size_t>(at - listed.begin());
        }
    }
    plan.added.assign(listed.begin(), listed.begin() + static_cast<long>(firstKept));
    return plan;
}

} // namespace viewer
