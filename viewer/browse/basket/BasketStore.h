#pragma once

// The photo basket's list lives in the editor's database, which the records part keeps. Until
// that part is installed the basket is empty and takes nothing.

#include <memory>
#include <string>
#include <vector>

namespace viewer {

class IBasketStore {
public:
    virtual ~IBasketStore() = default;
    // Newest first; paths whose files are gone are left out.
    virtual std::vector<std::u16string> GetEditablePaths() = 0;
    // 1 when the path was added, 0 when it is already there or the insert failed.
    virtual int AddEditable(const std::u16string& path) = 0;
};

IBasketStore* GetBasketStore();
void SetBasketStore(std::shared_ptr<IBasketStore> store);
// The installed store, shared so that a loader thread keeps it while it reads.
std::shared_ptr<IBasketStore> ShareBasketStore();

// How the shown photos follow a new read of the list: the shown photos no longer listed go,
// and the listed paths ahead of the first photo still shown are new (in list order).
struct BasketRefreshPlan {
    std::vector<size_t> removed; // positions in the shown list
    std::vector<std::u16string> added;
};
BasketRefreshPlan PlanBasketRefresh(
    const std::vector<std::u16string>& shown, const std::vector<std::u16string>& listed);

} // namespace viewer
