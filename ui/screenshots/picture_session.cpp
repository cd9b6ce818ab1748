/*
 * Brings the program up on a temporary sample tree and grabs widgets as PNG files. The application
 * object must exist before start is called; if start fails, window() stays null. A failed save
 * does not stop the run, it only clears a flag that later successes leave cleared.
 */
#include "picture_session.h"

#include "dos/drives.h"
#include "engine/settings.h"
#include "gui_port.h"
#include "korvex.h"
#include "zapp/zapp.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <cstdio>

PictureSession::PictureSession(const char* tool, const QString& folder) : name(tool), outDir(folder)
{
    QDir().mkpath(outDir);
}

PictureSession::~PictureSession()
{
    // Members are destroyed after this body, so the window goes before its sample folder does.
    // After a failed start main is null and the delete does nothing.
    delete main;
    ui::shell().mWin = nullptr;
}

bool PictureSession::start(const std::function<void(const QString& root)>& makeSampleTree)
{
    QString error;
    if (!app->loadResources(zApp::defaultResources(), &error)) {
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(error));
        return false;
    }
    zApp::initIntPack();
    setUiPort(&guiPort());
    for (int i = 0; i < 16; ++i) ui::shell().colors[i] = zColor(colorx[i]);

    makeSampleTree(sample.path());
    if (dos::setDriveTable({{'C', sample.path().toStdString()}}) != 0) {
        std::fprintf(stderr, "%s: cannot map the sample tree\n", name);
        return false;
    }

    engine::setOpenMaximized(false);
    main = new DMain(nullptr, 502);
    ui::shell().mWin = main;
    main->resize(900, 600);
    QApplication::processEvents();
    return true;
}

void PictureSession::save(QWidget* widget, const char* file)
{
    const QString path = QDir(outDir).filePath(QString::fromLatin1(file));
    if (!widget || !widget->grab().save(path, "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", name, qPrintable(path));
        saved = false;
    }
}
