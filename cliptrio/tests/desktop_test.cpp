// CLIPTRIO and other X clients sharing one desktop clipboard under a private X server. The
// test program runs itself a second time as the CLIPTRIO process (QMK_CLIPTRIO_ROLE set).
#include "application.h"
#include "formstesting.h"
#include "qmkcbu.h"

#include <QApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The CLIPTRIO side: "copy" copies "café €", "日本" and c and serves the clipboard until its input closes;
// "paste" pastes and prints the three edits.
int runCliptrio(const QByteArray &role)
{
    StartTestPlatform();
    RegisterPrivateFormat();
    Application->CreateForm(Form1);
    Form1->Show();
    if (role == "copy") {
        Form1->Edit1->setText("caf\xc3\xa9 \xe2\x82\xac");
        Form1->Edit2->setText("\xe6\x97\xa5\xe6\x9c\xac");
        Form1->Edit3->setText("c");
        ClickControl(Form1->Button1);
        std::printf("ready\n");
        std::fflush(stdout);
        // Closing the main window is what ends the message loop.
        QSocketNotifier input(0, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &input, [] {
            char buf[64];
            if (read(0, buf, sizeof buf) <= 0)
                Form1->Close();
        });
        Application->Run();
    } else {
        ClickControl(Form1->Button2);
        std::printf("%s|%s|%s\n", Form1->Edit1->text().c_str(), Form1->Edit2->text().c_str(),
                    Form1->Edit3->text().c_str());
    }
    StopPlatform();
    return 0;
}

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xclip").isEmpty())
            GTEST_SKIP() << "Xvfb or xclip is not installed";
        StartTestPlatform();
        // -displayfd picks a free display number and reports it once the server is ready.
        server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"});
        QByteArray out;
        while (!out.contains('\n') && server.waitForReadyRead(20000))
            out += server.readAllStandardOutput();
        ASSERT_FALSE(out.trimmed().isEmpty()) << "Xvfb did not start";
        env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", ":" + QString::fromLatin1(out.trimmed()));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
    }
    void TearDown() override
    {
        server.terminate();
        server.waitForFinished(10000);
    }
    void startCliptrio(QProcess &p, const char *role)
    {
        QProcessEnvironment e = env;
        e.insert("QMK_CLIPTRIO_ROLE", role);
        // In sanitizer builds the desktop's font library leaks at exit, which is not ours to judge.
        e.insert("LSAN_OPTIONS", "detect_leaks=0");
        p.setProcessEnvironment(e);
        p.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(p.waitForStarted(10000));
    }
    QByteArray xclip(const QStringList &args, const QByteArray &input = QByteArray())
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start("xclip", QStringList{"-selection", "clipboard"} + args);
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(20000);
        return p.readAllStandardOutput();
    }

    QProcess server;
    QTemporaryDir runtime;
    QProcessEnvironment env;
};

TEST_F(DesktopTest, AnotherClientReadsCliptriosCopyAsTheCfQmkTarget)
{
    QProcess cliptrio;
    startCliptrio(cliptrio, "copy");
    QByteArray out;
    while (!out.contains("ready") && cliptrio.waitForReadyRead(20000))
        out += cliptrio.readAllStandardOutput();
    ASSERT_TRUE(out.contains("ready")) << cliptrio.readAllStandardError().toStdString();

    EXPECT_TRUE(xclip({"-t", "TARGETS", "-o"}).contains("CF_QMK"));
    // One byte a character in Windows-1252, '?' for what it lacks; the text keeps everything.
    QByteArray block = xclip({"-t", "CF_QMK", "-o"});
    ASSERT_EQ(block.size(), 768);
    EXPECT_EQ(block.left(4), QByteArray("\x02??\0", 4));
    EXPECT_EQ(block.mid(256, 8), QByteArray("\x06" "caf\xe9 \x80\0", 8));
    EXPECT_EQ(block.mid(512, 3), QByteArray("\x01" "c\0", 3));
    EXPECT_EQ(xclip({"-t", "UTF8_STRING", "-o"}), "caf\xc3\xa9 \xe2\x82\xac\r\n\xe6\x97\xa5\xe6\x9c\xac\r\nc\r\n");

    cliptrio.closeWriteChannel();
    EXPECT_TRUE(cliptrio.waitForFinished(20000));
}

TEST_F(DesktopTest, CliptrioPastesABlockThatAnotherClientPlaced)
{
    QByteArray block(768, '\0');
    block[0] = 3;
    block.replace(1, 3, "\xe9t\xe9");
    block[256] = 3;
    block.replace(257, 3, "two");
    block[512] = 5;
    block.replace(513, 5, "three");
    // xclip serves the selection from a background process of its own until the server ends;
    // that process takes the selection after the command has returned, so wait until it has.
    xclip({"-t", "CF_QMK", "-i"}, block);
    bool offered = false;
    for (int tries = 0; tries < 100 && !offered; ++tries) {
        offered = xclip({"-t", "TARGETS", "-o"}).contains("CF_QMK");
        if (!offered)
            usleep(100 * 1000);
    }
    ASSERT_TRUE(offered);

    QProcess cliptrio;
    startCliptrio(cliptrio, "paste");
    ASSERT_TRUE(cliptrio.waitForFinished(30000));
    EXPECT_EQ(cliptrio.exitCode(), 0) << cliptrio.readAllStandardError().toStdString();
    EXPECT_EQ(cliptrio.readAllStandardOutput(), "two|\xc3\xa9t\xc3\xa9|three\n");
}

} // namespace

int main(int argc, char **argv)
{
    QByteArray role = qgetenv("QMK_CLIPTRIO_ROLE");
    if (!role.isEmpty())
        return runCliptrio(role);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
