/*
 * Answers the Win32 private profile calls on POSIX files. A call takes the lock, turns the file
 * name into a path and loads the file into an IniFile; nothing is cached between calls. A section
 * is not an object of its own but a run of lines, from its header up to the next header, found by
 * linear scans that ignore case. Readers copy names or values out of those lines under the Win32
 * truncation rules. Writers edit the line list and hand it to Save. The helpers take no lock
 * themselves, so an exported call must hold it before loading and until saving is done.
 */
#include "winprofile.h"

#include "stringapiset.h"
#include "sysinfoapi.h"
#include "winstring.h"
#include "winutf.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// INI files are read whole, changed as a list of lines and written back whole through a
// temporary file, so a reader never sees half a file. Lines we do not change are written
// back as the bytes we read (comments, spacing, line ends, and bytes that are not valid in
// the file's encoding), so a write never damages what it was not asked to touch.

namespace {

// Ansi means code page 949 here. Utf8 and Utf8Bom decode alike and differ in whether the mark is
// written back.
enum class Encoding { Ansi, Utf8, Utf8Bom, Utf16Le, Utf16Be };

struct Line {
    std::u16string text;
    std::u16string eol;
    // The text's bytes as read from an 8-bit file; dropped when the text changes.
    std::optional<std::string> bytes;
};

struct IniFile {
    // Stays false both for a missing file and for one that could not be read; writers look at the
    // error from Load to tell the two apart.
    bool exists { false };
    // A new file starts as Ansi, the same answer Detect gives for plain ASCII.
    Encoding encoding { Encoding::Ansi };
    // Used for lines added by a write. SplitLines replaces it with the file's first line end, so
    // CR LF remains just for files that have no line end yet.
    std::u16string newline { u"\r\n" };
    std::vector<Line> lines;
    // An odd last byte of a UTF-16 file, which is no character but is kept.
    std::string tail;
};

// One lock for every profile call, so a read never interleaves with a rewrite.
std::mutex g_profileMutex;

constexpr UINT kAnsiCodePage = 949;

// ---- encodings ------------------------------------------------------------------------

// Code page 949 through the text layer; encoding fails when a character has no 949 form.
std::u16string DecodeAnsi(const std::string& bytes)
{
    // Win32 treats a zero length as an invalid argument to this conversion, so empty text is
    // answered before the call.
    if (bytes.empty())
        return {};
    // The first call has no buffer and returns the number of units needed; the second fills a
    // string of exactly that size.
    int n = MultiByteToWideChar(kAnsiCodePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string result(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(kAnsiCodePage, 0, bytes.data(), static_cast<int>(bytes.size()), result.data(), n);
    return result;
}

bool EncodeAnsi(const std::u16string& text, std::string& bytes)
{
    bytes.clear();
    if (text.empty())
        return true;
    // Set by the sizing pass when a character would be replaced by the default one, so lossy text
    // is refused before anything is encoded. Serialize reacts to that refusal by changing the
    // file's encoding.
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(
        kAnsiCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, &usedDefault);
    if (n <= 0 || usedDefault)
        return false;
    bytes.resize(static_cast<size_t>(n));
    WideCharToMultiByte(
        kAnsiCodePage, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
    return true;
}

std::u16string DecodeUtf16(const std::string& bytes, size_t start, bool bigEndian)
{
    std::u16string text;
    // Needs start <= bytes.size(), or the unsigned subtraction wraps. Detect keeps to this because
    // it moves start past a mark only after finding that mark.
    text.reserve((bytes.size() - start) / 2);
    // The test on i + 1 leaves an odd last byte out. With 7 bytes and start 2, the pairs at 2 and
    // 4 give two units and byte 6 is left for IniFile::tail.
    for (size_t i = start; i + 1 < bytes.size(); i += 2) {
        // Going through unsigned char keeps bytes from 0x80 up from being sign-extended into the
        // high half of the unit.
        const unsigned a = static_cast<unsigned char>(bytes[i]);
        const unsigned b = static_cast<unsigned char>(bytes[i + 1]);
        text += static_cast<char16_t>(bigEndian ? (a << 8) | b : a | (b << 8));
    }
    return text;
}

// The encoding from the byte-order mark or, without one, from the bytes; `start` is where
// the text begins after the mark.
Encoding Detect(const std::string& bytes, size_t& start)
{
    auto startsWith
        = [&](const char* mark, size_t n) { return bytes.size() >= n && std::memcmp(bytes.data(), mark, n) == 0; };
    start = 0;
    if (startsWith("\xFF\xFE", 2)) {
        start = 2;
        return Encoding::Utf16Le;
    }
    if (startsWith("\xFE\xFF", 2)) {
        start = 2;
        return Encoding::Utf16Be;
    }
    if (startsWith("\xEF\xBB\xBF", 3)) {
        start = 3;
        return Encoding::Utf8Bom;
    }
    // Plain ASCII reads the same either way and is reported as Ansi, so Utf8 without a mark needs
    // at least one byte from 0x80 up and a sequence that is valid throughout. Text in code page
    // 949 whose bytes happen to form valid UTF-8 is therefore taken as UTF-8.
    const bool nonAscii
        = std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return nonAscii && win32::IsValidUtf8(bytes) ? Encoding::Utf8 : Encoding::Ansi;
}

bool IsUtf16(Encoding encoding)
{
    return encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be;
}

std::u16string DecodeNarrow(const std::string& bytes, Encoding encoding)
{
    return encoding == Encoding::Ansi ? DecodeAnsi(bytes) : win32::FromUtf8(bytes);
}

const char* ByteOrderMark(Encoding encoding)
{
    // None of the marks contains a zero byte, so they can be passed around as C strings.
    switch (encoding) {
    case Encoding::Utf8Bom: return "\xEF\xBB\xBF";
    case Encoding::Utf16Le: return "\xFF\xFE";
    case Encoding::Utf16Be: return "\xFE\xFF";
    default: return "";
    }
}

// Text without the mark; false when code page 949 has no form for a character.
bool Encode(const std::u16string& text, Encoding encoding, std::string& bytes)
{
    switch (encoding) {
    case Encoding::Ansi: return EncodeAnsi(text, bytes);
    case Encoding::Utf8:
    case Encoding::Utf8Bom: bytes = win32::ToUtf8(text); return true;
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
        const bool big = encoding == Encoding::Utf16Be;
        // The result replaces what the buffer held, which lets Serialize reuse one string for many
        // lines.
        bytes.clear();
        for (char16_t c : text) {
            const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
            bytes += big ? hi : lo;
            bytes += big ? lo : hi;
        }
        return true;
    }
    }
    return false;
}

// ---- text helpers ---------------------------------------------------------------------

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// The result is a view into the argument, so the string behind it must outlive the view. Spaces
// and tabs count as blank; other white space stays.
std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (towlower(a[i]) != towlower(b[i]))
            return false;
    }
    return true;
}

// The name ends at the first "]"; without one, find gives npos and the rest of the line is the
// name. "[ Video ] x" and "[Video" both give "Video". The name is a view into the line and is left
// alone when the line is no header.
bool SectionName(const std::u16string& line, std::u16string_view& name)
{
    std::u16string_view text = Trim(line);
    if (text.empty() || text.front() != u'[')
        return false;
    text.remove_prefix(1);
    size_t close = text.find(u']');
    name = Trim(text.substr(0, close));
    return true;
}

bool IsComment(std::u16string_view trimmed)
{
    return !trimmed.empty() && trimmed.front() == u';';
}

// A line of a section holding a key; a line without "=" is a key without value.
bool KeyLine(const std::u16string& line, std::u16string_view& key, std::u16string_view& value)
{
    std::u16string_view text = Trim(line);
    if (text.empty() || IsComment(text) || text.front() == u'[')
        return false;
    // The first "=" splits the line, so "a = b = c" gives key "a" and value "b = c". A line such
    // as "=x" has an empty key and is reported as no key line.
    size_t eq = text.find(u'=');
    key = Trim(text.substr(0, eq));
    value = eq == std::u16string_view::npos ? std::u16string_view() : Trim(text.substr(eq + 1));
    return !key.empty();
}

// ---- the file -------------------------------------------------------------------------

std::string ResolvePath(LPCWSTR fileName)
{
    std::u16string name = fileName ? fileName : u"win.ini";
    // Backslashes become slashes first, so the test for a bare name below has one separator to
    // look for. "conf\a.ini" becomes "conf/a.ini" and is used as a relative path.
    for (char16_t& c : name) {
        if (c == u'\\')
            c = u'/';
    }
    if (name.find(u'/') != std::u16string::npos)
        return win32::ToUtf8(name);
    // A bare file name lives in the Windows folder.
    std::u16string folder(GetWindowsDirectoryW(nullptr, 0), u'\0');
    // The sizing call counts the terminator while the filling call returns the length without it,
    // so this resize also drops the trailing NUL.
    folder.resize(GetWindowsDirectoryW(folder.data(), static_cast<UINT>(folder.size())));
    return win32::ToUtf8(folder) + "/" + win32::ToUtf8(name);
}

// Calls `onLine(text, eol)` for each line of `text` (a string of bytes or of UTF-16 units;
// in 949 and UTF-8 no byte of a character is CR or LF), and sets `newline` to the first
// line end.
template <class Text, class OnLine> void SplitLines(const Text& text, std::u16string& newline, OnLine onLine)
{
    using Char = typename Text::value_type;
    // The zero ends the set for find_first_of and is not itself a line break.
    const Char breaks[] = { Char('\r'), Char('\n'), Char(0) };
    bool newlineSeen = false;
    size_t start = 0;
    // Text that ends in a line end yields no extra empty line. "a\r\nb" gives ("a", "\r\n") and
    // ("b", ""), so an empty eol can come from the last line alone.
    while (start < text.size()) {
        size_t end = text.find_first_of(breaks, start);
        if (end == Text::npos) {
            onLine(text.substr(start), std::u16string());
            break;
        }
        // CR followed by LF is one line end of length 2; a CR or LF by itself has length 1.
        // Counting the pair as two would add an empty line after every line of a CR LF file.
        size_t eolLength = (text[end] == Char('\r') && end + 1 < text.size() && text[end + 1] == Char('\n')) ? 2 : 1;
        std::u16string eol(eolLength == 2 ? u"\r\n" : text[end] == Char('\r') ? u"\r" : u"\n");
        if (!newlineSeen) {
            newline = eol;
            newlineSeen = true;
        }
        onLine(text.substr(start, end - start), std::move(eol));
        start = end + eolLength;
    }
}

void ParseLines(IniFile& ini, const std::string& bytes)
{
    size_t start = 0;
    ini.encoding = Detect(bytes, start);
    if (IsUtf16(ini.encoding)) {
        // Every unit survives a round trip as it is, lone surrogates included.
        if ((bytes.size() - start) % 2 != 0)
            ini.tail = bytes.substr(bytes.size() - 1);
        // UTF-16 is decoded before it is split, because a byte 0x0A or 0x0D may be half of another
        // character. No bytes are kept for these lines, since encoding the units again gives the
        // same bytes.
        SplitLines(DecodeUtf16(bytes, start, ini.encoding == Encoding::Utf16Be), ini.newline,
            [&](std::u16string text, std::u16string eol) {
                ini.lines.push_back({ std::move(text), std::move(eol), std::nullopt });
            });
        return;
    }
    // The mark is skipped here and put back by Serialize from the encoding.
    SplitLines(bytes.substr(start), ini.newline, [&](std::string text, std::u16string eol) {
        // Braced initializers run from left to right, so the text is decoded before it is moved
        // into the bytes field. Swapping the fields of Line would decode a string that has already
        // been moved from.
        ini.lines.push_back({ DecodeNarrow(text, ini.encoding), std::move(eol), std::move(text) });
    });
}

// Reads the file; a missing or unreadable file reads as empty, with errno kept for writers.
IniFile Load(const std::string& path, int& error)
{
    IniFile ini;
    error = 0;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return ini;
    }
    struct stat st { };
    // Opening a directory for reading succeeds on POSIX, so it has to be recognised here to get a
    // definite error.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        error = EISDIR;
        return ini;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Taken before close, which may set errno itself. The lines are still empty at this
            // point, so a half-read file is not parsed.
            error = errno;
            close(fd);
            return ini;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    // Set once the whole file has been read; an empty file therefore exists and has no lines.
    ini.exists = true;
    ParseLines(ini, bytes);
    return ini;
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    // write may accept fewer bytes than asked, so the loop carries on from what was taken. A
    // result of zero counts as failure, which keeps the loop from spinning.
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The file's bytes: lines as read where unchanged, changed ones in the file's encoding.
std::string Serialize(IniFile& ini)
{
    std::string bytes = ByteOrderMark(ini.encoding);
    std::string encoded;
    for (const Line& line : ini.lines) {
        if (line.bytes) {
            bytes += *line.bytes;
        } else if (!Encode(line.text, ini.encoding, encoded)) {
            // Rather than lose characters to "?", the file becomes UTF-16, which readers
            // of INI files understand as well.
            ini.encoding = Encoding::Utf16Le;
            // The kept bytes are in the old encoding and would corrupt a UTF-16 file, so they are
            // dropped on every line and the text is encoded afresh. The result is then rebuilt
            // from the start, with the new mark. The recursion goes one level deep, because
            // encoding to UTF-16 does not fail.
            for (Line& each : ini.lines)
                each.bytes.reset();
            return Serialize(ini);
        } else {
            bytes += encoded;
        }
        Encode(line.eol, ini.encoding, encoded);
        bytes += encoded;
    }
    if (IsUtf16(ini.encoding))
        bytes += ini.tail;
    return bytes;
}

BOOL Save(IniFile& ini, std::string path)
{
    const std::string bytes = Serialize(ini);

    // Write through a link rather than replacing it.
    char real[PATH_MAX];
    struct stat st { };
    const bool existed = lstat(path.c_str(), &st) == 0;
    // When the link resolves, the temporary file is created beside the target and st is filled
    // again, so the permissions copied below are the target's and not the link's.
    if (existed && S_ISLNK(st.st_mode) && realpath(path.c_str(), real)) {
        path = real;
        stat(path.c_str(), &st);
    }

    static std::atomic<unsigned> s_counter { 0 };
    // Placed in the target's own folder so that the rename stays within one file system, where it
    // replaces the file in one step. Process id and counter keep names apart, and O_EXCL refuses a
    // file that is already there.
    const std::string temp = path + ".tmp" + std::to_string(getpid()) + "." + std::to_string(s_counter++);
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int err = errno;
        // With O_CREAT, ENOENT points to a missing folder rather than a missing file, hence the
        // path error.
        return win32::FailWith(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : win32::ErrorFromErrno(err));
    }
    // The mode given to open is cut down by the umask, so the old file's permissions are set
    // explicitly. The mask 07777 leaves out the file type bits.
    if (existed)
        fchmod(fd, st.st_mode & 07777);
    const bool written = WriteAll(fd, bytes);
    // Kept before close runs, because close may overwrite errno.
    const int writeError = errno;
    // close stands first in the condition so that it runs even after a failed write. Its own
    // failure counts too, since some file systems report a write error only at that point.
    if (close(fd) != 0 || !written) {
        unlink(temp.c_str());
        return win32::FailWith(win32::ErrorFromErrno(written ? errno : writeError));
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        unlink(temp.c_str());
        return win32::FailWith(win32::ErrorFromErrno(err));
    }
    return TRUE;
}

// Stands for "no such line" in the index results of FindSection and FindKey.
constexpr size_t kNone = static_cast<size_t>(-1);

// The first header with the name wins; a later section of the same name is not reached by lookups.
size_t FindSection(const IniFile& ini, std::u16string_view name)
{
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        std::u16string_view found;
        if (SectionName(ini.lines[i].text, found) && EqualsNoCase(found, name))
            return i;
    }
    return kNone;
}

// The line after the section's last line: the next section's header or the end.
size_t SectionEnd(const IniFile& ini, size_t header)
{
    std::u16string_view ignored;
    size_t i = header + 1;
    while (i < ini.lines.size() && !SectionName(ini.lines[i].text, ignored))
        ++i;
    return i;
}

// The first of several equal keys wins. Removing that line brings the next one into view, as one
// deletion takes out one line.
size_t FindKey(const IniFile& ini, size_t header, std::u16string_view key)
{
    const size_t end = SectionEnd(ini, header);
    for (size_t i = header + 1; i < end; ++i) {
        std::u16string_view found, value;
        if (KeyLine(ini.lines[i].text, found, value) && EqualsNoCase(found, key))
            return i;
    }
    return kNone;
}

// Copies a NUL-separated list ending in an extra NUL, by the truncation rule for lists.
DWORD CopyList(const std::vector<std::u16string>& items, LPWSTR out, DWORD size)
{
    std::u16string list;
    for (const auto& item : items) {
        list += item;
        list += u'\0';
    }
    if (list.size() + 1 <= size) {
        std::copy_n(list.data(), list.size(), out);
        out[list.size()] = 0;
        // An empty list still gets two NULs when there is room, so a caller that walks the list
        // finds its end.
        if (list.empty() && size > 1)
            out[1] = 0;
        return static_cast<DWORD>(list.size());
    }
    // One unit of room cannot hold the double NUL, and size - 2 would wrap, so the answer is an
    // empty string.
    if (size < 2) {
        out[0] = 0;
        return 0;
    }
    std::copy_n(list.data(), size - 2, out);
    out[size - 2] = 0;
    out[size - 1] = 0;
    SetLastError(ERROR_MORE_DATA);
    return size - 2;
}

// Needs size of at least 1. "1920" fits size 5 and returns 4; with size 4 it becomes "192",
// returns 3 and sets ERROR_MORE_DATA.
DWORD CopyValue(std::u16string_view value, LPWSTR out, DWORD size)
{
    if (value.size() < size) {
        std::copy_n(value.data(), value.size(), out);
        out[value.size()] = 0;
        return static_cast<DWORD>(value.size());
    }
    std::copy_n(value.data(), size - 1, out);
    out[size - 1] = 0;
    SetLastError(ERROR_MORE_DATA);
    return size - 1;
}

// Removes one pair of equal quotes. A value that opens with one kind and closes with the other
// stays as it is, and so does a single quote character alone.
std::u16string_view Unquote(std::u16string_view value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Null is accepted because ResolvePath turns it into win.ini; an empty string is refused.
bool ValidFileName(LPCWSTR fileName)
{
    return !fileName || *fileName;
}

// Without kept bytes, Serialize encodes the text in whatever encoding the file has by then.
Line MakeLine(const IniFile& ini, std::u16string text)
{
    return { std::move(text), ini.newline, std::nullopt };
}

// Makes sure the last line ends, so text appended after it starts on a line of its own.
void EndLastLine(IniFile& ini)
{
    if (!ini.lines.empty() && ini.lines.back().eol.empty())
        ini.lines.back().eol = ini.newline;
}

void AppendSection(IniFile& ini, std::u16string_view section, std::vector<std::u16string> lines)
{
    EndLastLine(ini);
    ini.lines.push_back(MakeLine(ini, u"[" + std::u16string(section) + u"]"));
    for (auto& text : lines)
        ini.lines.push_back(MakeLine(ini, std::move(text)));
}

// After the section's last non-blank line, so blank lines that part it from the next
// section stay where they are.
size_t InsertionPoint(const IniFile& ini, size_t header)
{
    size_t end = SectionEnd(ini, header);
    // With a header at 0, "a=1" at 1, a blank at 2 and the next header at 3, the result is 2. In a
    // section of blank lines alone it stops right after the header.
    while (end > header + 1 && Trim(ini.lines[end - 1].text).empty())
        --end;
    return end;
}

void InsertLine(IniFile& ini, size_t at, std::u16string text)
{
    // The line before may be the last of a file that has no final line end; without this the new
    // text would run on from it.
    if (at > 0 && ini.lines[at - 1].eol.empty())
        ini.lines[at - 1].eol = ini.newline;
    ini.lines.insert(ini.lines.begin() + static_cast<ptrdiff_t>(at), MakeLine(ini, std::move(text)));
}

} // namespace

DWORD GetPrivateProfileStringW(
    LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR returned, DWORD size, LPCWSTR fileName)
{
    if (!returned || size == 0)
        return 0;
    if (!ValidFileName(fileName)) {
        returned[0] = 0;
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    }
    std::lock_guard lock(g_profileMutex);
    int error = 0;
    const IniFile ini = Load(ResolvePath(fileName), error);
    // Sets the starting last error; a missing key or a truncated result overrides it further down.
    // A missing file goes on as an empty one, so the caller still gets the default or an empty
    // list.
    SetLastError(ini.exists ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);

    if (!section) {
        std::vector<std::u16string> names;
        for (const Line& line : ini.lines) {
            std::u16string_view name;
            if (SectionName(line.text, name))
                names.emplace_back(name);
        }
        return CopyList(names, returned, size);
    }
    const size_t header = FindSection(ini, section);
    if (!key) {
        std::vector<std::u16string> keys;
        if (header != kNone) {
            const size_t end = SectionEnd(ini, header);
            for (size_t i = header + 1; i < end; ++i) {
                std::u16string_view name, value;
                if (KeyLine(ini.lines[i].text, name, value))
                    keys.emplace_back(name);
            }
        }
        return CopyList(keys, returned, size);
    }
    const size_t at = header == kNone ? kNone : FindKey(ini, header, key);
    if (at == kNone) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        std::u16string_view fallback = defaultValue ? std::u16string_view(defaultValue) : std::u16string_view();
        // Trailing blanks are cut from the default, while leading blanks and quotes stay.
        while (!fallback.empty() && IsBlank(fallback.back()))
            fallback.remove_suffix(1);
        return CopyValue(fallback, returned, size);
    }
    // These views point into ini, so the value has to be copied out before ini goes out of scope.
    std::u16string_view name, value;
    KeyLine(ini.lines[at].text, name, value);
    return CopyValue(Unquote(value), returned, size);
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName)
{
    // A value of more than 63 characters is cut before it is parsed.
    WCHAR text[64];
    // The default stands in for an empty value as well as a missing key. Text that does not start
    // with a number is different: "abc" gives 0 and "12abc" gives 12. The lock is taken inside the
    // call, so it must not be held here.
    if (!GetPrivateProfileStringW(section, key, u"", text, 64, fileName))
        return static_cast<UINT>(defaultValue);
    const char16_t* p = text;
    while (IsBlank(*p))
        ++p;
    bool negative = false;
    if (*p == u'-' || *p == u'+')
        negative = *p++ == u'-';
    long long value = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        value = value * 10 + (*p - u'0');
        // Clamping at each digit keeps long inputs from overflowing: "99999999999" ends as
        // 0xFFFFFFFF. A negative number wraps in the cast, so "-5" returns 0xFFFFFFFB.
        if (value > 0xFFFFFFFFLL)
            value = 0xFFFFFFFFLL;
    }
    return static_cast<UINT>(negative ? -value : value);
}

// A null key removes the whole section and a null value removes the key.
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName)
{
    if (!section || !ValidFileName(fileName))
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(g_profileMutex);
    const std::string path = ResolvePath(fileName);
    int error = 0;
    IniFile ini = Load(path, error);
    // ENOENT alone means "start a new file". After another read error the line list is empty
    // though the file may have content, and saving would replace that content.
    if (!ini.exists && error != ENOENT)
        return win32::FailWith(error == EISDIR ? ERROR_ACCESS_DENIED : win32::ErrorFromErrno(error));

    const size_t header = FindSection(ini, section);
    if (!key) {
        // Nothing to remove counts as success, and the file is neither created nor rewritten.
        if (header == kNone)
            return TRUE;
        // The range runs up to the next header, so comments and blank lines in the section go with
        // it.
        ini.lines.erase(ini.lines.begin() + static_cast<ptrdiff_t>(header),
            ini.lines.begin() + static_cast<ptrdiff_t>(SectionEnd(ini, header)));
        return Save(ini, path);
    }
    const size_t at = header == kNone ? kNone : FindKey(ini, header, key);
    if (!value) {
        if (at == kNone)
            return TRUE;
        ini.lines.erase(ini.lines.begin() + static_cast<ptrdiff_t>(at));
        return Save(ini, path);
    }
    std::u16string text = std::u16string(key) + u"=" + value;
    // A replaced line keeps its own line end but not its spacing around "=". A new key goes to the
    // end of its section, and a new section to the end of the file.
    if (at != kNone)
        ini.lines[at] = { std::move(text), ini.lines[at].eol, std::nullopt };
    else if (header != kNone)
        InsertLine(ini, InsertionPoint(ini, header), std::move(text));
    else
        AppendSection(ini, section, { std::move(text) });
    return Save(ini, path);
}

DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR returned, DWORD size, LPCWSTR fileName)
{
    if (!returned || size == 0)
        return 0;
    if (!section || !ValidFileName(fileName)) {
        returned[0] = 0;
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    }
    std::lock_guard lock(g_profileMutex);
    int error = 0;
    const IniFile ini = Load(ResolvePath(fileName), error);
    std::vector<std::u16string> lines;
    const size_t header = FindSection(ini, section);
    if (header != kNone) {
        const size_t end = SectionEnd(ini, header);
        for (size_t i = header + 1; i < end; ++i) {
            // Lines come back trimmed but otherwise raw: quotes stay, and lines without "=" are
            // included.
            std::u16string_view text = Trim(ini.lines[i].text);
            if (!text.empty() && !IsComment(text))
                lines.emplace_back(text);
        }
    }
    return CopyList(lines, returned, size);
}

DWORD GetPrivateProfileSectionNamesW(LPWSTR returned, DWORD size, LPCWSTR fileName)
{
    return GetPrivateProfileStringW(nullptr, nullptr, nullptr, returned, size, fileName);
}

BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR lines, LPCWSTR fileName)
{
    if (!section || !ValidFileName(fileName))
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    // Must come before the lock is taken: the called function locks the same mutex, which is not
    // recursive, so the order matters.
    if (!lines)
        return WritePrivateProfileStringW(section, nullptr, nullptr, fileName);
    std::vector<std::u16string> newLines;
    // Walks strings up to an empty one: "a=1", "b=2" and a closing NUL give two lines. An empty
    // list gives none, which clears the section but leaves its header.
    for (const char16_t* p = lines; *p; p += win32::WideLength(p) + 1)
        newLines.emplace_back(p);

    std::lock_guard lock(g_profileMutex);
    const std::string path = ResolvePath(fileName);
    int error = 0;
    IniFile ini = Load(path, error);
    if (!ini.exists && error != ENOENT)
        return win32::FailWith(error == EISDIR ? ERROR_ACCESS_DENIED : win32::ErrorFromErrno(error));
    const size_t header = FindSection(ini, section);
    if (header == kNone) {
        AppendSection(ini, section, std::move(newLines));
        return Save(ini, path);
    }
    // Blank lines at the end of the section keep parting it from the next one.
    const size_t end = InsertionPoint(ini, header);
    // Comments inside the replaced range go too, since the new lines stand for the whole body.
    ini.lines.erase(
        ini.lines.begin() + static_cast<ptrdiff_t>(header + 1), ini.lines.begin() + static_cast<ptrdiff_t>(end));
    size_t at = header + 1;
    // Moving the position on after each insertion keeps the caller's order.
    for (auto& text : newLines)
        InsertLine(ini, at++, std::move(text));
    return Save(ini, path);
}
