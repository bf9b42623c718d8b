#include "runprogram.h"

#include <QProcess>
#include <QProcessEnvironment>

ProgramRun RunProgram(const String &path, const String &aliasFile)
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
