// The start-up and exit steps of KORVEXW.
#include "korvex.h"

#include "desktop_start.h"
#include "engine/record_edit.h"
#include "engine/result_log.h"
#include "engine/rewrite_journal.h"
#include "engine/settings.h"
#include "services.h"
#include "session_memory.h"

#include <QCoreApplication>

int pgmInit()
{
    recoverInterruptedUpdates();
    for (int i = 0; i < 16; ++i) ui::shell().colors[i] = zColor(colorx[i]);
    const QByteArray dir = QCoreApplication::applicationDirPath().toLocal8Bit();
    const int result = pgmInitSettings(dir.constData());
    findInstalledHelp();
    // The last session's values where KORVEXW.INI has not changed since.
    session::startFromMemory(engine::runRequest(), engine::settings().openMaximized != 0);
    return result;
}

void pgmQuit()
{
    if (ui::shell().quitalready) return;
    ui::shell().quitalready = 1;
    delArrayAtExit();
    helpQuit();
    delwork();
}
