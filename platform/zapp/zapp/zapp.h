// The application object: process entry, the message loop with its idle
// processing, quitting, and the program's resources.
//
// The layer owns main(): it makes the one zApp, reads the program's resource
// scripts (every *.rcs in the folder ":/app" of Qt's resources, by name) and
// calls zApp::main, which the program itself defines.
#pragma once

#include "rc/resource_model.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class QApplication;

class zApp {
public:
    zApp(int& argc, char** argv);
    ~zApp();
    zApp(const zApp&) = delete;
    zApp& operator=(const zApp&) = delete;

    // The program's main, written by the program.
    void main();

    // Runs the message loop until quit() is asked for (at once when it has
    // been asked for already); the request is then used up.
    void go();
    // Ends the message loop and every dialog loop running inside it; until
    // the message loop has ended, no dialog starts running.
    void quit();
    bool quitRequested() const { return quitRequested_; }

    // Sets up the look of the controls: one 3-D style for the whole program.
    static void initIntPack();

    // Functions that run once per idle step of the message loop (when no
    // other message waits). Returns a handle for removeIdle.
    int addIdle(std::function<void()> step);
    void removeIdle(int handle);

    // Runs fn when the application ends (after main returns, while windows
    // can still be closed) and, as a safety net, at process exit. fn must
    // tolerate being called more than once.
    void atExit(void (*fn)());

    const rc::ResourceSet& resources() const { return resources_; }
    // Adds one script, or every *.rcs of a folder; false with the reason on a fault.
    bool loadResources(const QString& scriptOrFolder, QString* error);

    static QString defaultResources() { return QStringLiteral(":/app"); }

private:
    void runIdle();

    std::unique_ptr<QApplication> qt_;
    rc::ResourceSet resources_;
    bool quitRequested_ = false;
    QPointer<QTimer> idleTimer_;  // goes with the Qt application object
    struct IdleStep {
        int handle;
        std::function<void()> step;
    };
    std::vector<IdleStep> idle_;
    int nextIdleHandle_ = 1;
    std::vector<void (*)()> exitFns_;
};

// The one application object, valid while it exists.
extern zApp* app;
