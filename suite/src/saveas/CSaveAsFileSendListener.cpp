/*
 * Counts the upload results that end an attempt (1, 2 and -1), sets a manual-reset event, then
 * passes a non-empty path to the refresh callback.
 */
#include "suite/saveas/CSaveAsFileSendListener.h"

#include "synchapi.h"

namespace suite {

CSaveAsFileSendListener::CSaveAsFileSendListener()
    : m_uploadEnded(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

void CSaveAsFileSendListener::OnSendResult(int code, const std::u16string& path)
{
    if (code != 1 && code != 2 && code != -1)
        return;
    ++m_ends;
    if (m_uploadEnded)
        SetEvent(m_uploadEnded.Get());
    if (m_refresh && !path.empty())
        m_refresh(path);
}

} // namespace suite
