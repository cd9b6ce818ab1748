#include "zapp/zapp.h"

#include "rc/resource_script.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyleFactory>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

zApp* app = nullptr;

zApp::zApp(int& argc, char** argv)
{
    if (!QApplication::instance()) qt_ = std::make_unique<QApplication>(argc, argv);
    idleTimer_ = new QTimer(QApplication::instance());
    idleTimer_->setInterval(0);  // a zero timer fires whenever the queue is empty
    QObject::connect(idleTimer_, &QTimer::timeout, [this] { runIdle(); });
    app = this;
}

zApp::~zApp()
{
    // Exit steps run while the desktop connection is still there.
    for (auto it = exitFns_.rbegin(); it != exitFns_.rend(); ++it) (*it)();
    delete idleTimer_;
    if (app == this) app = nullptr;
}

void zApp::go()
{
    // A request made before the loop runs ends it at its first step; running
    // it anyway lets Qt put its own quit state back for later loops.
    if (quitRequested_) QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QApplication::exec();
    quitRequested_ = false;  // the request has ended this loop
}

void zApp::quit()
{
    quitRequested_ = true;
    QCoreApplication::exit(0);  // ends the main loop and every loop inside it
}

void zApp::initIntPack()
{
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(style);
}

int zApp::addIdle(std::function<void()> step)
{
    const int handle = nextIdleHandle_++;
    idle_.push_back({handle, std::move(step)});
    idleTimer_->start();
    return handle;
}

void zApp::removeIdle(int handle)
{
    idle_.erase(
        std::remove_if(idle_.begin(), idle_.end(), [&](const IdleStep& s) { return s.handle == handle; }),
        idle_.end());
    if (idle_.empty()) idleTimer_->stop();
}

void zApp::runIdle()
{
    // A step may add or remove steps; run those present when the round began.
    std::vector<int> handles;
    for (const IdleStep& s : idle_) handles.push_back(s.handle);
    for (int h : handles) {
        auto it = std::find_if(idle_.begin(), idle_.end(), [&](const IdleStep& s) { return s.handle == h; });
        if (it != idle_.end()) {
            auto step = it->step;  // the step may remove itself
            step();
        }
    }
}

void zApp::atExit(void (*fn)())
{
    exitFns_.push_back(fn);
    std::atexit(fn);
}

bool zApp::loadResources(const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (!info.isDir()) return rc::loadScript(path, resources_, error);
    const QStringList scripts = QDir(path).entryList({QStringLiteral("*.rcs")}, QDir::Files, QDir::Name);
    if (scripts.isEmpty()) {
        if (error) *error = QStringLiteral("%1: no resource script").arg(path);
        return false;
    }
    for (const QString& script : scripts)
        if (!rc::loadScript(QDir(path).filePath(script), resources_, error)) return false;
    return true;
}
