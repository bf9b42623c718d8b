#include "enginefixture.h"

#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

void EngineTest::SetUp()
{
    aliases_ = std::make_unique<TempAliases>("", "qmk_engine");
    dir_ = aliases_->dir();
    dbPath_ = aliases_->path("test.db");
    ASSERT_EQ(useAliases("[TEST]\ndriver = sqlite\npath = test.db\n"), engine::Ok);
}

void EngineTest::TearDown()
{
    aliases_.reset();
}

engine::Status EngineTest::useAliases(const String &text)
{
    engine::shutdown();
    aliases_->write(text);
    return engine::init();
}

void EngineTest::createDatabase(const String &sql)
{
    rawExec(dbPath_, sql);
}

void EngineTest::rawSql(const String &sql)
{
    rawExec(dbPath_, sql);
}

engine::DatabaseHandle EngineTest::open()
{
    engine::DatabaseHandle db = 0;
    EXPECT_EQ(engine::openDatabase("test", &db), engine::Ok) << errorMessage(0);
    return db;
}

String EngineTest::errorMessage(engine::Status status) const
{
    return engine::errorMessage(status, engine::lastErrors());
}

std::vector<std::int64_t> readForward(engine::CursorHandle cursor, int field)
{
    std::vector<std::int64_t> keys;
    engine::Record r;
    // Any status but Ok ends the loop, so a failed read shows as a list that is too short.
    while (engine::getNextRecord(cursor, &r) == engine::Ok)
        keys.push_back(r.values[std::size_t(field)].asInteger());
    return keys;
}

std::vector<std::int64_t> readBackward(engine::CursorHandle cursor, int field)
{
    std::vector<std::int64_t> keys;
    engine::Record r;
    while (engine::getPriorRecord(cursor, &r) == engine::Ok)
        keys.push_back(r.values[std::size_t(field)].asInteger());
    return keys;
}

// GoogleTest finds this function through the namespace of Value, so it has to be in engine.
void engine::PrintTo(const Value &value, std::ostream *out)
{
    switch (value.kind()) {
    case Value::Kind::Null: *out << "null"; break;
    case Value::Kind::Integer: *out << value.asInteger(); break;
    case Value::Kind::Float: *out << value.asFloat(); break;
    case Value::Kind::Text: *out << '\'' << value.bytes() << '\''; break;
    case Value::Kind::Blob: *out << "blob(" << value.bytes().size() << ")"; break;
    }
}

namespace {

// Sets or clears the immutable attribute; false where the file system or the user cannot.
bool setImmutable(const String &path, bool on)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool ReadOnlyPaths::add(const String &path)
{
    paths_.push_back(path);
    const bool directory = std::filesystem::is_directory(path);
    chmod(path.c_str(), directory ? 0555 : 0444);
    if (access(path.c_str(), W_OK) != 0)
        return true;
    setImmutable(path, true);
    return access(path.c_str(), W_OK) != 0;
}

ReadOnlyPaths::~ReadOnlyPaths()
{
    for (const String &path : paths_) {
        setImmutable(path, false);
        chmod(path.c_str(), std::filesystem::is_directory(path) ? 0755 : 0644);
    }
}
