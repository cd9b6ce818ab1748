#include "winhelp.h"

#include "helpbook.h"
#include "helppath.h"
#include "helpwindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace {

// The one help window this program opened; it is gone when the reader
// closed it (the window deletes itself on close).
QPointer<HelpWindow>& helpWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

int tellUser(QWidget* owner, const QString& text)
{
    QMessageBox::warning(owner, QStringLiteral("Help"), text);
    return 0;
}

int showHelp(QWidget* owner, const char* file, unsigned command, unsigned long data, bool takeFocus = true)
{
    const QString name = QString::fromLocal8Bit(file ? file : "");
    if (name.trimmed().isEmpty())
        return tellUser(owner, QStringLiteral("No help file was named, so no help can be shown."));

    // Read the file anew on every request, so that a changed or removed file is
    // noticed at once.
    const HelpReadResult read = readHelpFile(helpHostPath(name));
    if (!read.book)
        return tellUser(owner, QStringLiteral("The help file %1 cannot be read: %2.").arg(name, read.error));

    std::size_t index = 0;  // HELP_CONTENTS: the first topic
    if (command == HELP_CONTEXT) {
        const HelpTopic* topic = read.book->byContext(data);
        if (!topic)
            return tellUser(
                owner,
                QStringLiteral("The help file %1 has no topic for context number %2.").arg(name).arg(data));
        index = static_cast<std::size_t>(topic - read.book->topics.data());
    }

    QPointer<HelpWindow>& window = helpWindow();
    if (!window) {
        window = new HelpWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->setBook(name, *read.book);
    window->showTopic(index, takeFocus);
    return 1;
}

int quitHelp()
{
    QPointer<HelpWindow>& window = helpWindow();
    // At process exit the application object may already be gone; then there is
    // no window left to close and widgets must not be touched.
    if (window && QApplication::instance()) delete window.data();
    window.clear();
    return 1;
}

}  // namespace

int WinHelp(QWidget* owner, const char* file, unsigned command, unsigned long data)
{
    switch (command) {
    case HELP_CONTENTS:
    case HELP_CONTEXT: return showHelp(owner, file, command, data);
    case HELP_QUIT: return quitHelp();
    default: return 0;  // not a request this engine knows
    }
}

int WinHelpBeside(QWidget* owner, const char* file)
{
    return showHelp(owner, file, HELP_CONTENTS, 0, false);
}
