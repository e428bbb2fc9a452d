/*
 * Builds one log message in memory and hands it over as a whole when the entry ends. A constructor
 * writes the source position, if given, and a label for the kind; the << operators append to
 * m_text and return the entry so that they can be chained. End emits the text, and the destructor
 * calls it, so a temporary entry is logged at the end of its statement.
 */
#include "common/log/CLogEntry.h"

#include "common/log/DebugLog.h"
#include "common/text/StringUtil.h"

#include "processthreadsapi.h"
#include "wformat.h"

namespace common {

CLogEntry::CLogEntry(const WCHAR* file, const WCHAR* function, int line, int kind)
    : m_kind(kind)
{
    WritePrefix(file ? file : u"", function ? function : u"", line);
}

CLogEntry::CLogEntry(const WCHAR* file, const char* function, int line, int kind)
    : m_kind(kind)
{
    std::u16string wideFunction;
    AppendAnsi(wideFunction, function);
    WritePrefix(file ? file : u"", wideFunction, line);
}

CLogEntry::CLogEntry(int kind)
    : m_kind(kind)
{
    // Without a source position the text starts directly with the label.
    WriteKind();
}

CLogEntry::~CLogEntry()
{
    End();
}

void CLogEntry::WritePrefix(const std::u16string& file, const std::u16string& function, int line)
{
    m_text = file + u"(" + win32::FormatW(u"%d", line) + u"): " + function + u"(): ";
    WriteKind();
}

void CLogEntry::WriteKind()
{
    switch (m_kind) {
    case Logging: m_text += u"Logging: "; break;
    case LineTrace: m_text += u"LineTrace: "; break;
    case DebuggingBox:
        m_text += win32::FormatW(u"DebuggingBox: tid=%lu; ", static_cast<unsigned long>(GetCurrentThreadId()));
        break;
    // Any kind not named above is labelled as a failed check.
    default: m_text += u"Check Failed: "; break;
    }
}

CLogEntry& CLogEntry::operator<<(const WCHAR* text)
{
    // A null pointer adds nothing, and the chain goes on.
    if (text)
        m_text += text;
    return *this;
}

CLogEntry& CLogEntry::operator<<(const std::u16string& text)
{
    m_text += text;
    return *this;
}

CLogEntry& CLogEntry::operator<<(const char* text)
{
    AppendAnsi(m_text, text);
    return *this;
}

CLogEntry& CLogEntry::operator<<(int value)
{
    m_text += win32::FormatW(u"%d", value);
    return *this;
}

CLogEntry& CLogEntry::operator<<(unsigned value)
{
    m_text += win32::FormatW(u"%u", value);
    return *this;
}

CLogEntry& CLogEntry::operator<<(long value)
{
    // The width of long differs between platforms, so it is widened to match %lld everywhere.
    m_text += win32::FormatW(u"%lld", static_cast<long long>(value));
    return *this;
}

CLogEntry& CLogEntry::operator<<(unsigned long value)
{
    m_text += win32::FormatW(u"%llu", static_cast<unsigned long long>(value));
    return *this;
}

CLogEntry& CLogEntry::operator<<(long long value)
{
    m_text += win32::FormatW(u"%lld", value);
    return *this;
}

CLogEntry& CLogEntry::operator<<(unsigned long long value)
{
    m_text += win32::FormatW(u"%llu", value);
    return *this;
}

void CLogEntry::End()
{
    // An explicit End followed by the destructor must emit the entry once. Text appended after End
    // is not logged.
    if (m_ended)
        return;
    m_ended = true;
    glimmora::detail::EmitLogEntry(std::move(m_text), m_kind);
    m_text.clear();
}

} // namespace common
