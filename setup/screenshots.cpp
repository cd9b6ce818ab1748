// Takes pictures of SETUP as it runs: the backdrop, each dialog over it, and
// the closing question. The desktop here has no window frames, so each
// window gets a plain frame and caption bar drawn around it.
//   setup_screenshots <host root mapped as C:> <picture directory>
// The distribution must be in <root>/DIST; files go to C:\KORVEX.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <string>

#include "dos/drives.h"
#include "resources/setup/setup_resources.h"
#include "setup.h"
#include "windows/testing.h"

namespace {

QString pictures;
QImage backdrop;

// A frame and caption bar in the style of the old desktop.
QImage framed(const QImage& client, const QString& title)
{
    const int border = 4, caption = 20;
    QImage out(client.width() + 2 * border, client.height() + caption + 2 * border, QImage::Format_RGB32);
    QPainter p(&out);
    p.fillRect(out.rect(), QColor(192, 192, 192));
    p.setPen(Qt::black);
    p.drawRect(out.rect().adjusted(0, 0, -1, -1));
    const QRect bar(border, border, client.width(), caption);
    p.fillRect(bar, QColor(0, 0, 128));
    const QRect menuBox(border, border, caption, caption);
    p.fillRect(menuBox.adjusted(1, 1, -1, -1), QColor(192, 192, 192));
    p.fillRect(QRect(menuBox.center().x() - 5, menuBox.center().y() - 1, 11, 3), Qt::white);
    QFont font = QApplication::font();
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(bar, Qt::AlignCenter, title);
    p.drawImage(border, border + caption, client);
    return out;
}

// The window over the backdrop, its client area where the desktop put it.
void save(const QString& name, QWidget* window)
{
    QImage scene = backdrop.copy();
    QPainter p(&scene);
    const QImage frame = framed(window->grab().toImage(), window->windowTitle());
    const QPoint client = window->mapToGlobal(QPoint(0, 0));
    p.drawImage(client - QPoint(4, 24), frame);
    p.end();
    scene.save(pictures + "/" + name);
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: setup_screenshots <root> <picture directory>\n");
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    pictures = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    QDir().mkpath(pictures);
    if (dos::setDriveTable({{'C', root.toStdString()}}) != 0) return 2;
    setResourceScript(setupResourceScript());

    bool welcomeTaken = false, destinationTaken = false;
    winlayer::testing::setDialogHook([&](HWND dialog, const std::string& name) {
        QWidget* w = winlayer::testing::widgetOf(dialog);
        if (name == "dlg_Welcome" && !welcomeTaken) {
            welcomeTaken = true;
            backdrop = winlayer::testing::canvasOf(setupState.mainWindow);
            backdrop.save(pictures + "/setup-backdrop.png");
            save("setup-welcome.png", w);
            PostMessage(dialog, WM_COMMAND, 1, 0);
            return true;
        }
        if (name == "dlg_InstallTo" && !destinationTaken) {
            destinationTaken = true;
            auto* edit = qobject_cast<QLineEdit*>(winlayer::testing::widgetOf(GetDlgItem(dialog, 101)));
            edit->setText("C:\\KORVEX");
            save("setup-destination.png", w);
            PostMessage(dialog, WM_COMMAND, 1, 0);
            return true;
        }
        return false;
    });
    winlayer::testing::setMessageBoxHook(
        [&](HWND owner, const std::string& text, const std::string& caption, UINT type) {
            if (caption == "File Already Exists" && owner) {
                // Half way through: the progress dialog as it stands.
                save("setup-copying.png", winlayer::testing::widgetOf(owner));
                return IDYES;
            }
            if ((type & MB_YESNO) && caption == setupState.readMeName) {
                auto box = winlayer::testing::messageBoxWidget(owner, text, caption, type);
                box->show();
                box->move((backdrop.width() - box->width()) / 2, (backdrop.height() - box->height()) / 2);
                QApplication::processEvents();
                save("setup-readme.png", box.get());
                return IDNO;
            }
            std::fprintf(stderr, "unexpected message: %s: %s\n", caption.c_str(), text.c_str());
            return IDOK;
        });

    const int code = setupMain(nullptr, "C:\\DIST\\SETUP.EXE", SW_SHOWNORMAL);
    std::printf("SETUP ended with exit code %d\n", code);
    return code;
}
