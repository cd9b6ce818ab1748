// Takes the pictures of printing, help and the About box for the
// documentation: the About box, the help window, the print progress dialog
// while a job prints, and the printout itself as a PDF file.
//
//   korvexw_service_pictures <output folder> <help file>
#include "about_box.h"
#include "engine/search_run.h"
#include "engine/settings.h"
#include "korvex.h"
#include "picture_session.h"
#include "print_pane.h"
#include "services.h"
#include "zapp/zapp.h"
#include "zapp/zprinter.h"
#include "zapp/zprintjob.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// Runs the event loop until done() holds (or a minute has passed).
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 60000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QWidget* topLevel(const char* objectName)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(objectName)) return w;
    return nullptr;
}

void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(text);
}

// A few files that mention printing, so that the printout has two pages.
void makeSampleTree(const QString& root)
{
    QByteArray manual, log, notes;
    for (int i = 1; i <= 30; ++i) {
        manual += "Chapter " + QByteArray::number(i) + ": print the report, then file the printed copy.\r\n";
        manual += "Nothing here.\r\n";
        log += "12:" + QByteArray::number(10 + i) + " job " + QByteArray::number(400 + i) +
               " sent to the print queue\r\n";
    }
    notes = "Remember: print two copies of the invoice — 1 250 €.\r\nAsk about the printer toner.\r\n"
            "Zoë: print the Größe chart (Ω, µ, ß) in colour.\r\n";
    writeFile(root + "/MANUAL.TXT", manual);
    writeFile(root + "/QUEUE.LOG", log);
    writeFile(root + "/NOTES.TXT", notes);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    zApp application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvexw_service_pictures <output folder> <help file>\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    PictureSession session("korvexw_service_pictures", outDir);
    engine::setHelpFile(
        QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath().toLocal8Bit().constData());
    if (!session.start(makeSampleTree)) return 1;
    DMain* window = session.window();

    // The About box as the About command shows it.
    DAbout* about = new DAbout(window, 501);
    QApplication::processEvents();
    session.save(about, "about-box.png");
    delete about;

    // The help topic of the parameters dialog.
    entryHelp();
    QWidget* help = topLevel("kvwHelpWindow");
    if (help) help->resize(660, 620);
    QApplication::processEvents();
    session.save(help, "help-window.png");
    helpQuit();

    // A listing run, then its output printed to a PDF file.
    std::strcpy(engine::runRequest().params.kvwpath, "C:\\*.*");
    std::strcpy(engine::runRequest().params.kvwsearch, "print");
    engine::runRequest().params.kvwrep[0] = '\0';
    searchBegin();
    QApplication::processEvents();

    zPrinterDisplay::setDefaultOutputFile(QDir(outDir).filePath(QStringLiteral("printout.pdf")),
                                          QPageSize(QPageSize::A4));
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) d->accept();
    });
    printWin();
    printPane* pane = window->Panep;
    if (!pane || !pane->pjd) {
        std::fprintf(stderr, "korvexw_service_pictures: the print job did not start\n");
        return 1;
    }
    // The dialog as it shows the first band: one pass of the loop at a time.
    QPointer<zDefPrJobDlg> progress = pane->pjd;
    const auto bandText = [&] {
        auto* label =
            progress ? qobject_cast<QLabel*>(progress->controlWidget(zDefPrJobDlg::bandText)) : nullptr;
        return label ? label->text() : QString();
    };
    while (progress && !bandText().startsWith(QStringLiteral("Band #"))) QApplication::processEvents();
    session.save(progress, "print-progress.png");
    const bool printed = waitFor([&] { return !pane->printing(); });
    return session.allSaved() && printed ? 0 : 1;
}
