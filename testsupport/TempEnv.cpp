/*
 * Builds a fresh folder tree and points the environment at it, keeping the earlier values in
 * m_saved; the destructor puts them back before deleting the tree. The file helpers treat contents
 * as raw bytes and differ on failure: writing throws, while a file that cannot be opened reads as
 * empty.
 */
#include "TempEnv.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace glimmora::test {

namespace {

std::filesystem::path MakeRoot()
{
    const char* base = std::getenv("GLIMMORA_TEST_TMP");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/glimmora-test-XXXXXX";
    // mkdtemp replaces the six X in place, so pattern then holds the real folder name.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

} // namespace

ScopedTempEnv::ScopedTempEnv()
    : m_root(MakeRoot())
    , m_saved { { "HOME", false, {} }, { "XDG_DATA_HOME", false, {} }, { "XDG_CONFIG_HOME", false, {} },
        { "XDG_RUNTIME_DIR", false, {} }, { "TMPDIR", false, {} }, { "DBUS_SESSION_BUS_ADDRESS", false, {} } }
{
    // Paired by index with m_saved: dirs[1], the data folder, goes to XDG_DATA_HOME. Both lists
    // must keep the same order.
    const std::filesystem::path dirs[] = { home(), dataHome(), configHome(), runtimeDir(), tempDir() };
    for (size_t i = 0; i < 5; ++i) {
        if (const char* v = std::getenv(m_saved[i].name)) {
            m_saved[i].present = true;
            // Copied now, because the setenv below replaces the value v points to.
            m_saved[i].value = v;
        }
        std::filesystem::create_directories(dirs[i]);
        std::filesystem::permissions(
            dirs[i], std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
        setenv(m_saved[i].name, dirs[i].c_str(), 1);
    }
    // No test reaches the desktop's session bus; a test that needs one starts its own.
    if (const char* v = std::getenv(m_saved[5].name)) {
        m_saved[5].present = true;
        m_saved[5].value = v;
    }
    unsetenv(m_saved[5].name);
}

ScopedTempEnv::~ScopedTempEnv()
{
    for (auto& s : m_saved) {
        if (s.present)
            setenv(s.name, s.value.c_str(), 1);
        else
            unsetenv(s.name);
    }
    // The error_code overloads keep filesystem failures from throwing out of the destructor.
    std::error_code ec;
    // Tests may leave read-only folders behind; make them writable before removal.
    for (auto it = std::filesystem::recursive_directory_iterator(m_root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // is_directory follows links, so links are excluded; otherwise the mode of a folder
        // outside the tree could change. A folder is opened up before increment descends into it.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            std::filesystem::permissions(
                it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(m_root, ec);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    // A bare file name has no parent folder to create.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace glimmora::test
