#pragma once

// The editor's settings store: one per process, made on first use by GetInstance and never
// destroyed. Secrets go to the user's keyring.

#include "common/system/CSingleton.h"
#include "common/settings/CZPRegData.h"

namespace common {

class CRegDataMgr : public CZPRegData, public CSingleton<CRegDataMgr> {
public:
    using CSingleton<CRegDataMgr>::GetInstance;

private:
    friend class CSingleton<CRegDataMgr>;
    CRegDataMgr() = default;
    ~CRegDataMgr() override = default;
};

} // namespace common
