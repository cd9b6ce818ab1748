/*
 * Drives the real windows from test code. Setup builds one application object and a replaceable
 * main window, both reached through the shared shell state. Steps for modal dialogs are polling
 * timers under one hidden owner object, so they must be registered before the call that opens the
 * dialog, since that call blocks until the dialog ends. The remaining helpers feed input, fill or
 * read the output pane, and prepare files on disk.
 */
#include "ui_fixture.h"

#include "dos/drives.h"
#include "engine/result_log.h"
#include "engine/settings.h"
#include "gui_port.h"
#include "korvexw.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <string>

namespace ui_testing {

void startApplication()
{
    if (app) return;
    // QApplication keeps references to argc and argv, so all three must live as long as the static
    // application.
    static int argc = 1;
    static char name[] = "korvexw_test";
    static char* argv[] = {name, nullptr};
    static zApp application(argc, argv);
    QString error;
    if (!application.loadResources(zApp::defaultResources(), &error)) qFatal("%s", qPrintable(error));
    zApp::initIntPack();
    setUiPort(&guiPort());
    for (int i = 0; i < 16; ++i) ui::shell().colors[i] = zColor(colorx[i]);
}

DMain* openMainWindow(int width, int height)
{
    closeMainWindow();
    engine::setOpenMaximized(false);
    ui::shell().mWin = new DMain(nullptr, 502);
    ui::shell().mWin->resize(width, height);
    QApplication::processEvents();
    return ui::shell().mWin;
}

void closeMainWindow()
{
    delArray();  // a new main window starts with an empty list, as the program does
    delete ui::shell().mWin;
    ui::shell().mWin = nullptr;
}

namespace {
QObject& pendingSteps()
{
    static QObject owner;
    return owner;
}
}  // namespace

void cancelDialogSteps()
{
    for (QTimer* t : pendingSteps().findChildren<QTimer*>()) {
        // Stopping comes first: deleteLater() only acts once control returns to an event loop, and
        // the timer could fire before then.
        t->stop();
        t->deleteLater();
    }
}

void whenDialogRuns(std::function<void(zFormDialog*)> step)
{
    auto* timer = new QTimer(&pendingSteps());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        auto* dialog = dynamic_cast<zFormDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->inModal()) return;
        // Stopped before step runs, because step may enter another event loop in which this timer
        // would fire again.
        timer->stop();
        timer->deleteLater();
        step(dialog);
    });
    timer->start();
}

void type(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        // The key code is 0, so the widget has only the event's text to go by; no release event
        // follows.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

QPushButton* button(zFormDialog* dialog, int id)
{
    return qobject_cast<QPushButton*>(dialog->controlWidget(id));
}

void fillOutput(int lines, int length)
{
    delArray();
    engine::measureAfresh();
    for (int i = 0; i < lines; ++i) {
        std::string text(static_cast<size_t>(length), 'x');
        const std::string number = std::to_string(i).substr(0, text.size());
        text.replace(0, number.size(), number);  // the line's index at its start, same length
        infoline(text.c_str());
    }
}

QList<QByteArray> paneRows()
{
    QList<QByteArray> rows;
    ui::shell().mWin->Pane1->grab();
    for (int r = 0; r < ui::shell().mWin->Pane1->rows(); ++r) rows << ui::shell().mWin->Pane1->rowText(r);
    while (!rows.isEmpty() && rows.last().isEmpty()) rows.removeLast();
    return rows;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool mapAsDriveC(const QTemporaryDir& tree, const QList<std::pair<QString, QByteArray>>& files)
{
    if (!tree.isValid()) return false;
    // A name with a subfolder needs that folder to exist already, as QFile creates none. Files
    // written before a failure stay in tree.
    for (const auto& [name, bytes] : files)
        if (!writeFile(tree.filePath(name), bytes)) return false;
    return dos::setDriveTable({{'C', tree.path().toStdString()}}) == 0;
}

}  // namespace ui_testing
