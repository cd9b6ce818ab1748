// The SETUP distribution the build makes (target "dist"), installed as a
// user would install it: SETUP run on it headless, its dialogs answered,
// into a temporary folder with temporary menu folders; then the installed
// KORVEXW is started and must find its help and read its settings.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>
#include <string>
#include <vector>

#include "dos/drives.h"
#include "dos/paths.h"
#include "resources/setup/setup_resources.h"
#include "setup.h"
#include "setup_driver.h"
#include "windows/testing.h"

using setupdriver::click;
using setupdriver::typeAndContinue;

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::string dosPathOf(const QString& host)
{
    std::string dos;
    return dos::toDosPath(host.toStdString(), dos) == 0 ? dos : std::string();
}

}  // namespace

class DistTest : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;

private slots:
    void initTestCase()
    {
        QVERIFY(setResourceScript(setupResourceScript()));
        QVERIFY(scratch.isValid());
        dos::resetDriveTable();  // C: is "/": the paths are the host's own
    }

    void setupInstallsAWorkingKorvex()
    {
        const QString dist = KVW_DIST_DIR;
        QVERIFY2(QFileInfo(dist + "/SETUP.INI").isFile(), "the dist target has not made the distribution");
        const QString dest = scratch.filePath("KORVEX");
        qputenv("XDG_DATA_HOME", scratch.filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", scratch.filePath("config").toUtf8());

        setupdriver::Steps steps = {
            {"dlg_Welcome", click(1)},
            {"dlg_InstallTo", typeAndContinue(QString::fromStdString(dosPathOf(dest)))}};
        setupdriver::answerInTurn(steps);
        std::vector<std::string> boxes;
        winlayer::testing::setMessageBoxHook(
            [&](HWND, const std::string& text, const std::string& caption, UINT) {
                boxes.push_back(caption + "|" + text);
                return IDNO;  // the read-me offer: not now
            });
        resetSetupState();
        const int code = setupMain(nullptr, dosPathOf(dist + "/SETUP").c_str(), SW_SHOWNORMAL);
        winlayer::testing::clearHooks();
        QCOMPARE(code, 0);
        QCOMPARE(boxes, std::vector<std::string>{"README.TXT|KORVEX has been successfully installed.\nDo you "
                                                 "wish to view README.TXT?"});

        // Every file under the name it had, text files expanded.
        QStringList installed = QDir(dest).entryList(QDir::Files);
        installed.sort();
        QCOMPARE(installed, (QStringList{"KORVEXW", "KORVEXW.HLP", "KORVEXW.INI", "README.TXT", "korvex"}));
        QCOMPARE(contents(dest + "/KORVEXW.HLP"), contents(KVW_SOURCE_DIR "/resources/korvexw/KORVEXW.HLP"));
        QCOMPARE(contents(dest + "/KORVEXW.INI"), contents(KVW_SOURCE_DIR "/resources/korvexw/KORVEXW.INI"));
        QCOMPARE(contents(dest + "/README.TXT"), contents(KVW_SOURCE_DIR "/setup/sample/README.TXT"));
        QVERIFY(QFileInfo(dest + "/KORVEXW").isExecutable());
        QVERIFY(QFileInfo(dest + "/korvex").isExecutable());

        // The menu has a launcher for the program where it now is.
        QDirIterator launchers(scratch.filePath("data/applications"), {"*.desktop"});
        QVERIFY(launchers.hasNext());
        QVERIFY(
            contents(launchers.next()).contains(QFileInfo(dest + "/KORVEXW").absoluteFilePath().toUtf8()));

        // The installed program, started on its own with no settings of the user's.
        QProcess korvexw;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", scratch.filePath("config"));
        env.insert("PATH", "/usr/bin:/bin");
        korvexw.setProcessEnvironment(env);
        korvexw.setWorkingDirectory(scratch.path());
        korvexw.start(dest + "/KORVEXW", {"--where"});
        QVERIFY(korvexw.waitForFinished(60000));
        const QString report = QString::fromLocal8Bit(korvexw.readAllStandardOutput());
        QCOMPARE(korvexw.exitCode(), 0);
        // Help opens the help file installed beside it ...
        QVERIFY2(report.contains("(read from " + QFileInfo(dest + "/KORVEXW.HLP").canonicalFilePath() + ")"),
                 qPrintable(report));
        // ... and the installed settings gave the start path.
        QVERIFY2(report.contains("start path: *.TXT\n"), qPrintable(report));
    }
};

QTEST_MAIN(DistTest)
#include "dist_test.moc"
