#include "startupfailure.h"

#include "demosdb.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <fstream>
#include <gtest/gtest.h>

namespace {

struct ProgramRun {
    int exitCode = -1;
    String errors;
};

ProgramRun runProgram(const String &path, const String &aliasFile)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLMARK_ALIASES", QString::fromStdString(aliasFile));
    env.insert("QUILLMARK_AUTO_ANSWER", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(QString::fromStdString(path), {});
    ProgramRun run;
    // A program that does not end on its own fails the test rather than hanging it.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = process.readAllStandardError().toStdString();
    return run;
}

} // namespace

void ExpectStartupFailure(const String &path, const String &module)
{
    const struct {
        const char *aliases; // null: DBDEMOS as configured
        const char *message;
    } cases[] = {
        {nullptr, "Table does not exist"},
        {"[OTHER]\ndriver = sqlite\npath = demos.db\n", "Unknown database alias"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        DemosDatabase db;
        db.sql("CREATE TABLE OTHER (ID INTEGER PRIMARY KEY)");
        if (c.aliases)
            std::ofstream(db.aliasFile()) << c.aliases;
        ProgramRun run = runProgram(path, db.aliasFile());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.errors.find("Application Error"), String::npos) << run.errors;
        EXPECT_NE(run.errors.find("Exception EDBEngineError in\nmodule " + module + " at "), String::npos)
            << run.errors;
        EXPECT_NE(run.errors.find(c.message), String::npos) << run.errors;
    }
}
