/*
 * Makes the text of a path field from a dropped item or a chosen folder. The event filter accepts
 * a drag only if pathForDrop finds a local path in it, and at the drop passes the path to the fill
 * callback. Folders from either way go through pathForFolder, which carries over the file pattern
 * of the present text.
 */
#include "path_drop.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QWidget>

namespace pathdrop {

namespace {

// The last component of current when it is a file pattern ("*.txt", "?.c").
QString patternOf(const QString& current)
{
    // Either slash ends a folder part, and with neither the cut is -1, so mid(0) takes the whole
    // text: C:\SRC\*.C gives *.C, and *.txt gives itself.
    const qsizetype cut = std::max(current.lastIndexOf('/'), current.lastIndexOf('\\'));
    const QString last = current.mid(cut + 1);
    return last.contains('*') || last.contains('?') || last.contains('[') ? last : QString();
}

class DropTaker : public QObject {
public:
    // The target is the parent, so Qt deletes the filter with the widget; the callbacks must stay
    // valid that long.
    DropTaker(QWidget* target, std::function<QString()> current, std::function<void(const QString&)> fill)
        : QObject(target), current_(std::move(current)), fill_(std::move(fill))
    {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            // Only emptiness matters during a drag, so current_ is not asked until the drop.
            if (!drag->mimeData()->hasUrls() || pathForDrop(drag->mimeData()->urls(), QString()).isEmpty())
                return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!drop->mimeData()->hasUrls()) return false;
            const QString path = pathForDrop(drop->mimeData()->urls(), current_());
            if (path.isEmpty()) return false;
            drop->acceptProposedAction();
            fill_(path);
            return true;
        }
        default: return false;
        }
    }

private:
    std::function<QString()> current_;
    std::function<void(const QString&)> fill_;
};

}  // namespace

QString pathForFolder(const QString& folder, const QString& current)
{
    QString path = QDir::cleanPath(folder);
    const QString pattern = patternOf(current);
    if (pattern.isEmpty()) return path;
    return (path.endsWith('/') ? path : path + '/') + pattern;
}

QString pathForDrop(const QList<QUrl>& urls, const QString& current)
{
    // The first URL that names something existing decides; remote and missing ones are passed
    // over.
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        const QFileInfo info(url.toLocalFile());
        if (info.isDir()) return pathForFolder(info.absoluteFilePath(), current);
        if (info.exists()) return info.absoluteFilePath();
    }
    return QString();
}

void takePathDrops(QWidget* target, std::function<QString()> current,
                   std::function<void(const QString&)> fill)
{
    if (!target) return;
    target->setAcceptDrops(true);
    target->installEventFilter(new DropTaker(target, std::move(current), std::move(fill)));
}

QString browseForFolder(QWidget* parent, const QString& current)
{
    // Start where the field points, when that is a folder of the host's.
    QString start = QDir::currentPath();
    const QFileInfo typed(current.startsWith("~/") ? QDir::homePath() + current.mid(1) : current);
    if (!current.contains('\\') && typed.absoluteDir().exists())
        start = typed.isDir() ? typed.absoluteFilePath() : typed.absolutePath();
    QFileDialog chooser(parent, QStringLiteral("Choose a Folder to Search"), start);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly, true);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return QString();
    return pathForFolder(chooser.selectedFiles().first(), current);
}

}  // namespace pathdrop
