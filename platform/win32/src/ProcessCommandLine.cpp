/*
 * Turns command lines into argument lists and back under the Windows quoting rules.
 * SplitCommandLine parses the form that QuoteArgument writes, so a change to the escaping in one
 * needs the matching change in the other. GetCommandLineW builds one line, once, from the
 * arguments the kernel keeps for this process, and CommandLineToArgvW hands a split line to its
 * caller as a single heap block. Text from the system arrives as UTF-8 and is UTF-16 from there
 * on.
 */
#include "ProcessInternal.h"
#include "processthreadsapi.h"
#include "winutf.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

namespace win32::detail {

namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// Wider than IsBlank: a newline or vertical tab gets quotes too, though SplitCommandLine would not
// break there. An empty argument needs them because it would otherwise vanish between two blanks.
bool NeedsQuotes(std::u16string_view argument)
{
    return argument.empty() || argument.find_first_of(u" \t\n\v\"") != std::u16string_view::npos;
}

} // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view line, bool firstIsProgram)
{
    std::vector<std::u16string> arguments;
    size_t i = 0;
    const size_t n = line.size();
    while (i < n && IsBlank(line[i]))
        ++i;
    // The program name: quotes group, backslashes are plain characters.
    if (firstIsProgram && i < n) {
        std::u16string program;
        bool quoted = false;
        // A quote toggles grouping and is dropped, so "a b"c gives the name a bc.
        for (; i < n && (quoted || !IsBlank(line[i])); ++i) {
            if (line[i] == u'"')
                quoted = !quoted;
            else
                program += line[i];
        }
        arguments.push_back(std::move(program));
    }
    for (;;) {
        while (i < n && IsBlank(line[i]))
            ++i;
        if (i >= n)
            break;
        std::u16string argument;
        bool quoted = false;
        // A blank ends the argument outside quotes only; an unclosed quote runs to the end of the
        // line.
        while (i < n && (quoted || !IsBlank(line[i]))) {
            char16_t c = line[i];
            if (c == u'\\') {
                size_t backslashes = 0;
                while (i < n && line[i] == u'\\') {
                    ++backslashes;
                    ++i;
                }
                if (i < n && line[i] == u'"') {
                    // 2n backslashes and a quote: n backslashes and a quote mark;
                    // 2n+1 backslashes and a quote: n backslashes and a literal quote.
                    argument.append(backslashes / 2, u'\\');
                    // An even run leaves i on the quote, which the next pass takes as a mark.
                    // Three backslashes and a quote give 3 / 2 = 1 backslash and, as 3 is odd, a
                    // literal quote consumed here.
                    if (backslashes % 2) {
                        argument += u'"';
                        ++i;
                    }
                } else {
                    argument.append(backslashes, u'\\');
                }
            } else if (c == u'"') {
                // Inside quotes, "" is a literal quote and closes the quoted part.
                if (quoted && i + 1 < n && line[i + 1] == u'"') {
                    // So "a""b c" yields a"b first: the blank after b is already outside the
                    // quotes.
                    argument += u'"';
                    i += 2;
                    quoted = false;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument += c;
                ++i;
            }
        }
        // Pushed even when empty, since "" stands for an empty argument.
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

std::u16string QuoteArgument(std::u16string_view argument)
{
    if (!NeedsQuotes(argument))
        return std::u16string(argument);
    std::u16string quoted = u"\"";
    // Backslashes are held back until the next character shows whether they stand before a quote.
    size_t backslashes = 0;
    for (char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // One backslash before a quote becomes 1 * 2 + 1 = 3, which SplitCommandLine reads as one
        // backslash and a literal quote.
        if (c == u'"')
            quoted.append(backslashes * 2 + 1, u'\\');
        else
            quoted.append(backslashes, u'\\');
        backslashes = 0;
        quoted += c;
    }
    // Trailing backslashes meet the closing quote, so they are doubled; a single one would turn
    // that quote into text.
    quoted.append(backslashes * 2, u'\\');
    quoted += u'"';
    return quoted;
}

} // namespace win32::detail

using namespace win32;

LPWSTR GetCommandLineW()
{
    // Kept until the process ends, because callers hold a pointer into this string.
    static std::u16string* line = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        std::ifstream file("/proc/self/cmdline", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        line = new std::u16string;
        size_t start = 0;
        bool first = true;
        while (start < bytes.size()) {
            size_t end = bytes.find('\0', start);
            if (end == std::string::npos)
                end = bytes.size();
            auto argument = FromUtf8(std::string_view(bytes).substr(start, end - start));
            if (!first)
                *line += u' ';
            // The program name cannot carry escaped quotes; it is only grouped.
            if (first)
                *line += argument.find_first_of(u" \t") == std::u16string::npos && !argument.empty()
                    ? argument
                    : u"\"" + argument + u"\"";
            else
                *line += detail::QuoteArgument(argument);
            first = false;
            start = end + 1;
        }
    });
    return line->data();
}

LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* argumentCount)
{
    if (!argumentCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::u16string> arguments;
    // Without a line, the list holds one entry: the path of the running executable.
    if (!commandLine || !*commandLine)
        arguments.push_back(FromUtf8(detail::ExecutablePath().string()));
    else
        arguments = detail::SplitCommandLine(commandLine, true);

    // One block: the pointer array (null-terminated), then the strings.
    size_t bytes = (arguments.size() + 1) * sizeof(LPWSTR);
    for (const auto& a : arguments)
        bytes += (a.size() + 1) * sizeof(WCHAR);
    auto* block = static_cast<unsigned char*>(malloc(bytes));
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto** pointers = reinterpret_cast<LPWSTR*>(block);
    // The text lies in the same allocation as the pointers, so releasing the block releases the
    // strings too. WCHAR needs no stricter alignment than a pointer, so no padding is required.
    auto* text = reinterpret_cast<WCHAR*>(block + (arguments.size() + 1) * sizeof(LPWSTR));
    for (size_t i = 0; i < arguments.size(); ++i) {
        pointers[i] = text;
        memcpy(text, arguments[i].c_str(), (arguments[i].size() + 1) * sizeof(WCHAR));
        text += arguments[i].size() + 1;
    }
    pointers[arguments.size()] = nullptr;
    *argumentCount = static_cast<int>(arguments.size());
    return pointers;
}
