#pragma once

#include "common/log/DebugLog.h"

#include <string>
#include <vector>

namespace editor::test {

// Collects the debug log's entries while it lives (through the message-box output, which tests
// may replace).
class LogCapture {
public:
    LogCapture()
    {
        Entries().clear();
        glimmora::detail::ResetLogForTests();
        common::SetLogMessageBoxHandler(&Record);
        common::SetLogMask(common::kLogToMessageBox);
    }
    ~LogCapture()
    {
        glimmora::detail::ResetLogForTests();
        common::SetLogMessageBoxHandler(nullptr);
        Entries().clear();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::u16string>& Lines() const { return Entries(); }
    // Whether one entry holds the text.
    bool Has(const std::u16string& text) const
    {
        for (const std::u16string& line : Entries())
            if (line.find(text) != std::u16string::npos)
                return true;
        return false;
    }
    void Clear() { Entries().clear(); }

private:
    static std::vector<std::u16string>& Entries()
    {
        static std::vector<std::u16string> entries;
        return entries;
    }
    static void Record(const std::u16string& text) { Entries().push_back(text); }
};

} // namespace editor::test
