#include "save_output.h"

#include "engine/result_log.h"
#include "korvex.h"
#include "listed_text.h"
#include "zapp/zmessage.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(const char* what, int code)
{
    return QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromLocal8Bit(std::strerror(code)));
}

// Writes all of bytes, or fails with the error of the write that fell short.
bool writeAll(int fd, const std::string& bytes, int& code)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            code = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool saveOutput(const QString& path, QString& error)
{
    // A name that is a link is saved where the link leads, the link kept.
    const QFileInfo info(path);
    const QString target =
        info.isSymLink() && info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QByteArray name = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    std::string temporary =
        (folder + "/." + QFile::encodeName(QFileInfo(target).fileName()) + ".XXXXXX").toStdString();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = systemError("cannot make a file in its folder", errno);
        return false;
    }
    // The file gets the rights the old one had, or a new file's.
    struct stat old {};
    mode_t mode = 0;
    if (::stat(name.constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    int code = 0;
    bool written = ::fchmod(fd, mode) == 0 || (code = errno, false);
    // A line at a time: a list of millions of lines is not copied whole first.
    const long total = engine::listSize().totlines;
    std::string chunk;
    for (long i = 0; written && i < total; ++i) {
        chunk += listedText(engine::outputList()[i]);
        chunk += '\n';
        if (chunk.size() >= 1 << 16 || i + 1 == total) {
            written = writeAll(fd, chunk, code);
            chunk.clear();
        }
    }
    if (written && ::fsync(fd) != 0) written = (code = errno, false);
    if (::close(fd) != 0 && written) written = (code = errno, false);
    // Only a file that is all on the disk takes the old one's place.
    if (written && ::rename(temporary.c_str(), name.constData()) != 0) written = (code = errno, false);
    if (!written) {
        ::unlink(temporary.c_str());
        error = systemError("cannot write it", code);
        return false;
    }
    if (const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);  // the new name on the disk too
        ::close(dir);
    }
    return true;
}

void saveOutputAs()
{
    zWindow* owner = ui::shell().mWin ? static_cast<zWindow*>(ui::shell().mWin) : ui::shell().wMain;
    const QString path = QFileDialog::getSaveFileName(owner, QStringLiteral("Save Output As"), QString(),
                                                      QStringLiteral("Text files (*.txt);;All files (*)"));
    if (path.isEmpty()) return;
    QString error;
    if (!saveOutput(path, error)) {
        zMessage(owner, QStringLiteral("Unable to save the output as %1: %2").arg(path, error),
                 QStringLiteral("ERROR"), MB_OK | MB_ICONHAND);
        return;
    }
    if (ui::shell().mWin && ui::shell().mWin->pSB)
        ui::shell().mWin->pSB->setText(QStringLiteral("Output saved as %1").arg(path));
}
