// Takes the pictures of KORVEXW for the documentation: the main window with
// the results of a replacing run, the parameters dialog and the confirmation
// dialog, all on a small sample tree made in a temporary folder.
//
//   korvexw_screenshots <output folder>
#include "engine/record_edit.h"
#include "engine/result_log.h"
#include "engine/search_run.h"
#include "korvex.h"
#include "picture_session.h"
#include "zapp/zapp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// Runs step on the next dialog that opens, once it is on the screen.
void onNextDialog(std::function<void(zFormDialog*)> step)
{
    auto* timer = new QTimer(qApp);  // one still waiting at the end goes with the application
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        auto* dialog = dynamic_cast<zFormDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->inModal()) return;
        timer->stop();
        timer->deleteLater();
        QApplication::processEvents();
        step(dialog);
    });
    timer->start();
}

void clickControl(zFormDialog* dialog, int id)
{
    if (auto* b = qobject_cast<QPushButton*>(dialog->controlWidget(id))) b->click();
}

void writeFile(const QString& path, const char* text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(text);
}

void makeSampleTree(const QString& root)
{
    // Names as people give them: mixed case, blanks, longer than 8.3.
    QDir(root).mkpath(QStringLiteral("Notes"));
    writeFile(root + "/Readme.txt",
              "The cat sat on the mat.\r\nNothing to see here.\r\nA cat, another cat and a third cat.\r\n");
    writeFile(root + "/Shopping list.txt",
              "Buy milk for the cat: 1 l à 1,29 €\r\nand bread (Grüße an Zoë).\r\n");
    writeFile(root + "/Notes/Diary 2026.txt",
              "Monday: fed the cat.\r\nTuesday: the\tcat slept all day long, as cats do when the sun shines "
              "through the window onto the old armchair by the stove, and woke only for supper.\r\n");
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    zApp application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvexw_screenshots <output folder>\n");
        return 2;
    }
    PictureSession session("korvexw_screenshots", QString::fromLocal8Bit(argv[1]));
    if (!session.start(makeSampleTree)) return 1;
    DMain* window = session.window();

    // The parameters as a user would type them.
    std::strcpy(engine::runRequest().params.kvwpath, "C:\\*.TXT");
    std::strcpy(engine::runRequest().params.kvwsearch, "cat");
    std::strcpy(engine::runRequest().params.kvwrep, "dog");
    engine::runRequest().options.recurse = 1;
    engine::runRequest().options.y = 0;
    onNextDialog([&session](zFormDialog* d) {
        session.save(d, "parameters-dialog.png");
        clickControl(d, 1);
    });
    clickedSetup(window);

    // A replacing run: the first question is pictured, every question answered Yes.
    bool pictured = false;
    std::function<void(zFormDialog*)> answerYes = [&](zFormDialog* d) {
        if (!pictured) session.save(d, "confirmation-dialog.png");
        pictured = true;
        clickControl(d, 116);
        onNextDialog(answerYes);
    };
    onNextDialog(answerYes);
    searchBegin();
    QApplication::processEvents();
    session.save(window, "main-window.png");

    return session.allSaved() && pictured ? 0 : 1;
}
