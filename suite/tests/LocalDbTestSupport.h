#pragma once

#include "suite/db/LocalDbFile.h"

#include "TempEnv.h"
#include "common/files/AppFolders.h"
#include "common/sqlite/SqliteDB.h"
#include "common/text/StringUtil.h"

#include <filesystem>
#include <string>

// Each test gets its own data folder; the data folder is worked out once per process, so it is
// forgotten on both sides of the test.
class LocalDbTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override { glimmora::detail::ResetUserDataFolderForTests(); }
    void TearDown() override { glimmora::detail::ResetUserDataFolderForTests(); }

    std::filesystem::path DbFile(const char* name) const
    {
        return m_env.dataHome() / "Velora/Glimmora/database" / name;
    }

    // A photo that exists, at a path under the temporary folder.
    std::u16string MakePhoto(const std::string& name) const
    {
        std::filesystem::path path = tempDir() / "photos" / name;
        glimmora::test::WriteFile(path, "jpeg");
        return path.u16string();
    }

    // The text of one query on a database file, read with a connection of its own.
    std::string QueryText(const char* file, const std::string& sql) const
    {
        common::SqliteDB db;
        db.open(DbFile(file).string().c_str());
        common::SqliteQuery query = db.execQuery(sql.c_str());
        return query.eof() || query.fieldIsNull(0) ? std::string("<none>") : std::string(query.fieldValue(0));
    }
};

inline std::string Utf8(const std::u16string& text)
{
    std::string utf8;
    common::WideToUtf8(text.c_str(), utf8);
    return utf8;
}
