// A folder or a file given to the path field from the desktop: chosen in
// the folder chooser ("&Browse…") or dropped on the window or the field.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace pathdrop {

// The path for a folder chosen while the field holds current: the folder,
// with current's file pattern when it has one (*.txt stays *.txt in the new
// folder), so that choosing a folder changes only where the run looks.
QString pathForFolder(const QString& folder, const QString& current);

// The path for what was dropped: a folder as pathForFolder gives it; a file
// as its folder with its own name as the pattern (that file alone is
// searched). "" when nothing dropped is a local file or folder.
QString pathForDrop(const QList<QUrl>& urls, const QString& current);

// Lets target take drops of local files and folders: each one dropped is
// given to fill as the path pathForDrop makes of it (current tells what the
// field holds now).
void takePathDrops(QWidget* target, std::function<QString()> current,
                   std::function<void(const QString&)> fill);

// Opens the desktop's folder chooser on the folder of current; the path
// for the folder chosen, "" when cancelled.
QString browseForFolder(QWidget* parent, const QString& current);

}  // namespace pathdrop
