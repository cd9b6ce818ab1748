#include "zapp/zprinter.h"

#include "cell_drawing.h"
#include "zapp/ztext.h"
#include "zapp/zwindow.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>

#include <cstdio>

namespace {

struct DefaultOutput {
    QString file;
    QPageSize paper;
};

DefaultOutput& defaultOutput()
{
    static DefaultOutput output;
    return output;
}

// The printed text is UTF-8 as often as not: Courier stands for a face of
// the same metrics that has the characters of today's text (Liberation Mono,
// else DejaVu Sans Mono), and only where neither is installed for itself.
QString printerFace(const QString& face)
{
    const QStringList families = QFontDatabase::families();
    if (face.compare(QStringLiteral("Courier"), Qt::CaseInsensitive) == 0 ||
        face.compare(QStringLiteral("Courier New"), Qt::CaseInsensitive) == 0)
        for (const QString& standIn : {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")})
            if (families.contains(standIn)) return standIn;
    return face;  // the font system picks its nearest match
}

}  // namespace

zPrinterDisplay::zPrinterDisplay() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    const DefaultOutput& output = defaultOutput();
    if (!output.file.isEmpty() && printer_->outputFormat() == QPrinter::PdfFormat) {
        printer_->setOutputFileName(output.file);
        printer_->setPageSize(output.paper);
    }
}

zPrinterDisplay::~zPrinterDisplay()
{
    if (inDoc()) abortDoc();
}

void zPrinterDisplay::setDefaultOutputFile(const QString& path, const QPageSize& paper)
{
    defaultOutput() = DefaultOutput{path, paper};
}

int zPrinterDisplay::printerSetup(zWindow* parent)
{
    QPrintDialog dialog(printer_.get(), parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

QString zPrinterDisplay::outputFile() const
{
    if (!targetFile_.isEmpty()) return targetFile_;
    return printer_->outputFormat() == QPrinter::PdfFormat ? printer_->outputFileName() : QString();
}

QRect zPrinterDisplay::visibleArea() const
{
    return QRect(0, 0, printer_->width(), printer_->height());
}
int zPrinterDisplay::pixelsPerInchX() const
{
    return printer_->logicalDpiX();
}
int zPrinterDisplay::pixelsPerInchY() const
{
    return printer_->logicalDpiY();
}

QFont zPrinterDisplay::createFont(const zPrinterFontSpec& spec) const
{
    QFont f(printerFace(spec.face));
    f.setStyleHint(spec.fixedPitch ? QFont::TypeWriter : QFont::AnyStyle, QFont::PreferQuality);
    f.setFixedPitch(spec.fixedPitch);
    f.setWeight(spec.weight > 550 ? QFont::Bold : QFont::Normal);
    f.setKerning(false);
    if (spec.height <= 0) return f;

    // Size the font so that its cell (ascent + descent) is the asked height,
    // then narrow or widen it to the asked character width.
    f.setPixelSize(spec.height);
    const QFontMetrics first(f, printer_.get());
    if (first.height() > 0) f.setPixelSize(std::max(1, spec.height * spec.height / first.height()));
    if (spec.width > 0) {
        const int natural = QFontMetrics(f, printer_.get()).horizontalAdvance(QLatin1Char('M'));
        if (natural > 0) f.setStretch(std::clamp(100 * spec.width / natural, 1, 4000));
    }
    return f;
}

void zPrinterDisplay::font(const QFont& f)
{
    font_ = f;
    cellWidth_ = textMetrics().maxCharWidth;
}

zPrinterTextMetrics zPrinterDisplay::textMetrics() const
{
    const QFontMetrics m(font_, printer_.get());
    zPrinterTextMetrics t;
    t.height = m.height();
    t.externalLeading = std::max(0, m.leading());
    t.maxCharWidth = m.horizontalAdvance(QLatin1Char('M'));
    for (char16_t c = 0x20; c < 0x7f; ++c)
        t.maxCharWidth = std::max(t.maxCharWidth, m.horizontalAdvance(QChar(c)));
    t.ascent = m.ascent();
    return t;
}

void zPrinterDisplay::text(int x, int y, const char* bytes, int length)
{
    if (!painter_ || length <= 0) return;
    painter_->setFont(font_);
    painter_->setPen(text_.toQColor());
    const QFontMetricsF metrics(font_, printer_.get());
    const qreal baseline = y + metrics.ascent();
    // Characters of the font go out in runs (one text object each, as a
    // reader of the file expects); each run starts at its own cell, and any
    // other character is drawn alone in its cell.
    QString run;
    int runStart = 0, column = 0;
    const auto flush = [&] {
        if (!run.isEmpty()) painter_->drawText(QPointF(x + runStart * cellWidth_, baseline), run);
        run.clear();
    };
    for (std::string_view rest(bytes, std::size_t(length)); !rest.empty(); ++column) {
        const cells::Cell cell = cells::first(rest);
        rest.remove_prefix(cell.length);
        const char32_t glyph = ztext::glyph(cell);
        if (zcells::drawnAlone(glyph) || !metrics.inFontUcs4(glyph)) {
            flush();
            zcells::drawAlone(*painter_, font_, QPointF(x + column * cellWidth_, baseline), cellWidth_,
                              glyph);
            continue;
        }
        if (run.isEmpty()) runStart = column;
        run += QChar(static_cast<char16_t>(glyph));
    }
    flush();
}

bool zPrinterDisplay::startDoc(const QString& jobName)
{
    printer_->setDocName(jobName);
    // A document printed to a file is written beside it under a name of its
    // own and put in place when it is complete, so a cancelled job leaves no
    // half-written file and an earlier file of that name intact.
    if (printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty()) {
        targetFile_ = printer_->outputFileName();
        QTemporaryFile part(targetFile_ + QStringLiteral(".XXXXXX"));
        part.setAutoRemove(false);
        if (!part.open()) {
            targetFile_.clear();
            return false;
        }
        partFile_ = part.fileName();
        printer_->setOutputFileName(partFile_);
    }
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(printer_.get())) {
        painter_.reset();
        dropPartFile();
        return false;
    }
    return true;
}

void zPrinterDisplay::dropPartFile()
{
    if (partFile_.isEmpty()) return;
    QFile::remove(partFile_);
    printer_->setOutputFileName(targetFile_);
    partFile_.clear();
    targetFile_.clear();
}

bool zPrinterDisplay::newPage()
{
    return inDoc() && printer_->newPage();
}

bool zPrinterDisplay::endDoc()
{
    if (!painter_) return false;
    const bool written = painter_->end() && printer_->printerState() != QPrinter::Error;
    painter_.reset();
    if (partFile_.isEmpty()) return written;
    const QString part = partFile_, target = targetFile_;
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
    if (!written ||
        std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        dropPartFile();
        return false;
    }
    partFile_.clear();
    targetFile_.clear();
    printer_->setOutputFileName(target);
    return true;
}

void zPrinterDisplay::abortDoc()
{
    if (!painter_) return;
    printer_->abort();
    painter_->end();
    painter_.reset();
    dropPartFile();
}
