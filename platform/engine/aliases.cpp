#include "aliases.h"

#include "errors.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine::detail {
namespace {

String trim(const String &s)
{
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == String::npos)
        return String();
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

String directoryOf(const String &path)
{
    std::size_t slash = path.rfind('/');
    return slash == String::npos ? String(".") : path.substr(0, slash ? slash : 1);
}

// An environment variable naming an absolute directory, else home + fallback (XDG rules).
String xdgDirectory(const char *variable, const char *fallback)
{
    const char *v = std::getenv(variable);
    if (v && v[0] == '/')
        return v;
    const char *home = std::getenv("HOME");
    return String(home ? home : "") + fallback;
}

// A path from the file: "~/" is the home directory, a relative path is taken from base.
String resolvePath(const String &path, const String &base)
{
    if (path.rfind("~/", 0) == 0) {
        const char *home = std::getenv("HOME");
        return String(home ? home : "") + path.substr(1);
    }
    return path[0] == '/' ? path : base + "/" + path;
}

Status configError(const String &fileName, int line, const String &reason)
{
    return fail(ConfigInvalid, {Format("%s:%d: %s", {fileName, line, reason})});
}

// Checks a finished section: it needs a path and a driver the engine has.
Status finishAlias(const String &fileName, int line, const String &driver, const AliasInfo &alias)
{
    if (alias.path.empty())
        return configError(fileName, line, Format("alias %s has no path", {alias.name}));
    if (AnsiCompareText(driver, "sqlite") != 0)
        return fail(UnknownDriver, {Format("%s:%d: driver '%s' of alias %s is not known",
                                           {fileName, line, driver, alias.name})});
    return Ok;
}

} // namespace

// Reads INI text: "[ALIAS]" sections with "driver = sqlite" and "path = FILE" lines; blank
// lines and lines starting with '#' or ';' are ignored, and so is a UTF-8 byte-order mark at
// the start. A relative path is taken from the file's directory. Any other line, a repeated
// alias or key, an unknown key or a path holding a NUL byte (which no file name can) fails
// with ConfigInvalid naming file and line; a driver other than sqlite with UnknownDriver.
Status parseAliases(const String &text, const String &fileName, std::vector<AliasInfo> *aliases)
{
    const String base = directoryOf(fileName);
    std::vector<AliasInfo> found;
    String driver;
    bool haveDriver = false;
    int sectionLine = 0, lineNo = 0;
    const String byteOrderMark = "\xEF\xBB\xBF";
    std::istringstream in(text.rfind(byteOrderMark, 0) == 0 ? text.substr(byteOrderMark.size()) : text);
    String raw;
    auto closeSection = [&]() -> Status {
        if (found.empty())
            return Ok;
        Status s = finishAlias(fileName, sectionLine, haveDriver ? driver : "sqlite", found.back());
        haveDriver = false;
        return s;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        String line = trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line[0] == '[') {
            String name = line.back() == ']' ? AnsiUpperCase(trim(line.substr(1, line.size() - 2))) : "";
            if (name.empty() || name.find_first_of("[]") != String::npos)
                return configError(fileName, lineNo, "malformed alias name");
            if (Status s = closeSection())
                return s;
            for (const AliasInfo &a : found)
                if (a.name == name)
                    return configError(fileName, lineNo, Format("alias %s is defined twice", {name}));
            found.push_back({name, "sqlite", ""});
            sectionLine = lineNo;
            continue;
        }
        std::size_t eq = line.find('=');
        if (eq == String::npos)
            return configError(fileName, lineNo, "expected [ALIAS] or key = value");
        if (found.empty())
            return configError(fileName, lineNo, "key outside an [ALIAS] section");
        String key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        AliasInfo &alias = found.back();
        if (AnsiCompareText(key, "driver") == 0 && !haveDriver) {
            driver = value;
            haveDriver = true;
        } else if (AnsiCompareText(key, "path") == 0 && alias.path.empty()) {
            if (value.empty())
                return configError(fileName, lineNo, "empty path");
            if (value.find('\0') != String::npos)
                return configError(fileName, lineNo, "the path holds a NUL byte");
            alias.path = resolvePath(value, base);
        } else {
            return configError(fileName, lineNo, Format("unknown or repeated key '%s'", {key}));
        }
    }
    if (Status s = closeSection())
        return s;
    *aliases = std::move(found);
    return Ok;
}

// The configuration in force: the file QUILLMARK_ALIASES names (which must exist), else
// $XDG_CONFIG_HOME/quillmark/aliases.conf when it exists, else QMKLOCAL and DBDEMOS under
// $XDG_DATA_HOME/quillmark/.
Status loadAliases(std::vector<AliasInfo> *aliases)
{
    const char *named = std::getenv("QUILLMARK_ALIASES");
    String file = named && *named ? String(named)
                                  : xdgDirectory("XDG_CONFIG_HOME", "/.config") + "/quillmark/aliases.conf";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (named && *named)
            return fail(ConfigInvalid, {Format("%s: the file cannot be read", {file})});
        String data = xdgDirectory("XDG_DATA_HOME", "/.local/share") + "/quillmark/";
        *aliases = {{"QMKLOCAL", "sqlite", data + "qmklocal.db"}, {"DBDEMOS", "sqlite", data + "dbdemos.db"}};
        return Ok;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseAliases(text.str(), file, aliases);
}

} // namespace engine::detail
