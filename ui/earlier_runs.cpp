/*
 * Takes back a kept run that the user picks from a modal list. undoEarlierRun reads the lines,
 * gives them to chooseEarlierRun and hands the number it returns to undoBegin, so the list must
 * show the lines in the order keptRunLines gave them. Nothing is kept between calls; the lines are
 * read anew each time.
 */
#include "earlier_runs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include <new>

#include "engine/result_log.h"
#include "engine/undo_command.h"
#include "zapp/zmessage.h"
#include "zapp/ztext.h"
#include "zapp/zwindow.h"

int chooseEarlierRun(QWidget* owner, const std::vector<std::string>& lines)
{
    QDialog dialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog.setWindowTitle(QStringLiteral("Undo Earlier Run"));
    auto* label = new QLabel(QStringLiteral("&Kept runs, the newest first:"), &dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("keptRuns"));
    list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));  // the columns line up
    for (const std::string& line : lines) list->addItem(ztext::fromBytes(line.c_str()));
    // Starts on the newest run; with no lines there is no current row, and the function returns 0.
    list->setCurrentRow(0);
    label->setBuddy(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
    QPushButton* undo = buttons->addButton(QStringLiteral("&Undo Run"), QDialogButtonBox::AcceptRole);
    undo->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(list);
    layout->addWidget(buttons);
    dialog.resize(std::max(560, list->sizeHintForColumn(0) + 60), 320);
    // Rows count from 0 and runs from 1: the third row, currentRow 2, gives 3. Cancel gives 0,
    // which undoEarlierRun must not pass on, as undoBegin takes 0 for the last run.
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return 0;
    return list->currentRow() + 1;
}

void undoEarlierRun(zWindow* owner)
{
    try {
        const std::vector<std::string> lines = keptRunLines();
        if (lines.empty()) {
            zMessage(owner, QStringLiteral("No runs kept."), QStringLiteral("Undo Earlier Run"),
                     MB_OK | MB_ICONINFORMATION);
            return;
        }
        const int which = chooseEarlierRun(owner, lines);
        if (which > 0) undoBegin(which, false);
    } catch (const std::bad_alloc&) {
        oom();
    }
}
