#include "save_output.h"

#include "engine/result_log.h"
#include "korvex.h"
#include "listed_text.h"
#include "zapp/zmessage.h"

#include <QFileDialog>
#include <QSaveFile>

bool saveOutput(const QString& path, QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    const long total = engine::listSize().totlines;
    // A line at a time: a list of millions of lines is not copied whole first.
    for (long i = 0; i < total; ++i) {
        std::string line = listedText(engine::outputList()[i]);
        line += '\n';
        if (file.write(line.data(), static_cast<qint64>(line.size())) != static_cast<qint64>(line.size())) {
            error = file.errorString();
            file.cancelWriting();
            return false;
        }
    }
    // commit() puts the file in place only when it was written and synced whole.
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

void saveOutputAs()
{
    zWindow* owner = mWin ? static_cast<zWindow*>(mWin) : wMain;
    const QString path = QFileDialog::getSaveFileName(owner, QStringLiteral("Save Output As"), QString(),
                                                      QStringLiteral("Text files (*.txt);;All files (*)"));
    if (path.isEmpty()) return;
    QString error;
    if (!saveOutput(path, error)) {
        zMessage(owner, QStringLiteral("Unable to save the output as %1: %2").arg(path, error), QStringLiteral("ERROR"),
                 MB_OK | MB_ICONHAND);
        return;
    }
    if (mWin && mWin->pSB) mWin->pSB->setText(QStringLiteral("Output saved as %1").arg(path));
}
