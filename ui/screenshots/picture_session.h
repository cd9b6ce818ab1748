// What every picture tool of the documentation starts with: the program's
// resources, colours and user-interface port, drive C: on a fresh sample tree
// in a temporary folder, and the main window at a fixed size, as a user first
// sees it. The tools then drive the window and save what they show.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>

class DMain;
class QWidget;

class PictureSession {
public:
    // tool names the program in its messages; pictures go to outDir.
    PictureSession(const char* tool, const QString& outDir);
    ~PictureSession();

    // Loads the resources, fills the sample tree with makeSampleTree(root),
    // maps drive C: to it and opens the main window. False (with a message on
    // standard error) when any of that fails.
    bool start(const std::function<void(const QString& root)>& makeSampleTree);

    // Saves the widget as outDir/name (a PNG); a failure is noted in allSaved().
    void save(QWidget* widget, const char* name);
    bool allSaved() const { return saved; }

    DMain* window() const { return main; }
    const char* tool() const { return name; }

private:
    const char* name;
    QString outDir;
    QTemporaryDir sample;
    DMain* main = nullptr;
    bool saved = true;
};
