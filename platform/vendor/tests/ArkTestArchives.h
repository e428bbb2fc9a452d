/*
 * Writes small archives for the tests from a list of entries and a description of format, filter,
 * options and passphrase. Write does it in one pass: it sets up the writer, opens the file, adds
 * the entries in the order given and closes. Names are UTF-8, so it switches the thread to a UTF-8
 * locale for the duration. Most failures of the writer are thrown as std::runtime_error.
 */
#pragma once

// Archives made by the tests with libarchive's writer.

#include <archive.h>
#include <archive_entry.h>

#include <locale.h>

#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace arktest {

struct Entry {
    std::string name {}; // UTF-8
    std::string data {};
    mode_t type { AE_IFREG };
    std::string link {}; // symlink target or hardlink path
    // A fixed default keeps entry times independent of the clock.
    time_t mtime { 1'300'000'000 };
};

struct Format {
    const char* format; // "zip", "7zip", "paxr", "ustar"
    const char* filter { nullptr }; // "gzip" …
    std::vector<std::pair<std::string, std::string>> options {}; // e.g. {"zip:encryption", "zipcrypt"}
    const char* passphrase { nullptr };
};

inline void Write(const std::filesystem::path& file, const Format& f, const std::vector<Entry>& entries)
{
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    // libarchive converts names by the current locale; uselocale changes it for this thread only.
    locale_t previous = uselocale(utf8);
    archive* a = archive_write_new();
    archive_write_set_format_by_name(a, f.format);
    if (f.filter)
        archive_write_add_filter_by_name(a, f.filter);
    for (const auto& [key, value] : f.options) {
        // Splits "zip:encryption" into the module "zip" and the option "encryption".
        auto colon = key.find(':');
        if (archive_write_set_format_option(
                a, key.substr(0, colon).c_str(), key.substr(colon + 1).c_str(), value.c_str())
            < ARCHIVE_WARN)
            throw std::runtime_error(archive_error_string(a));
    }
    if (f.passphrase)
        archive_write_set_passphrase(a, f.passphrase);
    if (archive_write_open_filename(a, file.c_str()) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(a));
    for (const auto& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_filetype(entry, e.type);
        archive_entry_set_perm(entry, e.type == AE_IFDIR ? 0755 : 0644);
        archive_entry_set_mtime(entry, e.mtime, 0);
        if (e.type == AE_IFLNK)
            archive_entry_set_symlink(entry, e.link.c_str());
        else if (!e.link.empty())
            archive_entry_set_hardlink(entry, e.link.c_str());
        // Links and folders carry no data, so only a plain file declares a size; the header has to
        // state it before the data follows.
        if (e.type == AE_IFREG && e.link.empty())
            archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
        if (archive_write_header(a, entry) < ARCHIVE_WARN)
            throw std::runtime_error(archive_error_string(a));
        if (!e.data.empty())
            archive_write_data(a, e.data.data(), e.data.size());
        archive_entry_free(entry);
    }
    // Closing writes the end of the archive, such as the zip directory.
    archive_write_close(a);
    archive_write_free(a);
    // The old locale goes back first, as one in use must not be freed.
    uselocale(previous);
    freelocale(utf8);
}

} // namespace arktest
