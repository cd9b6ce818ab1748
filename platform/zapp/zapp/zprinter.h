// The printer display: a drawing surface on the pages of a printer, chosen
// by the user in the system's Print dialog. It draws directly: there is no
// window behind it and nothing to repaint.
#pragma once

#include "zapp/zcolor.h"

#include <QFont>
#include <QPageSize>
#include <QRect>
#include <QString>

#include <memory>

class QPainter;
class QPrinter;
class zWindow;

// A font asked for by its cell, as printing programs describe it.
struct zPrinterFontSpec {
    QString face;      // "Courier": a metric-compatible face with the characters of UTF-8 text
    int height = 0;    // cell height, printer pixels
    int width = 0;     // character width, printer pixels
    int weight = 400;  // 0-1000; up to 550 is regular, above bold
    bool fixedPitch = true;
};

struct zPrinterTextMetrics {
    int height = 0;           // character height (ascent + descent)
    int externalLeading = 0;  // space the font asks for between lines
    int maxCharWidth = 0;
    int ascent = 0;
};

class zPrinterDisplay {
public:
    // A display for the default printer. Without a printer system that is
    // printing to a PDF file.
    zPrinterDisplay();
    ~zPrinterDisplay();
    zPrinterDisplay(const zPrinterDisplay&) = delete;
    zPrinterDisplay& operator=(const zPrinterDisplay&) = delete;

    // The system Print dialog, without page range and without selection.
    // 0 when the user cancels; otherwise 1, and the display prints to the
    // printer (or file) the user chose.
    int printerSetup(zWindow* parent);

    // The printable area: 0,0 to the horizontal and vertical resolution.
    QRect visibleArea() const;
    int pixelsPerInchX() const;
    int pixelsPerInchY() const;

    // Brackets drawing calls, as on every display.
    void lock() { ++locks_; }
    void unlock()
    {
        if (locks_ > 0) --locks_;
    }

    // The font that fills the asked-for cell on this printer, and selecting
    // it for the text that follows.
    QFont createFont(const zPrinterFontSpec& spec) const;
    void font(const QFont& f);
    const QFont& font() const { return font_; }
    zPrinterTextMetrics textMetrics() const;

    // The printer's default text colour is black.
    void textColor(const zColor& c) { text_ = c; }

    // Draws 8-bit program text with its top-left corner at (x, y), one
    // character cell (see cells/text_cells.h) per maximum character width of
    // the font.
    void text(int x, int y, const char* bytes, int length);

    // The document, driven by the print job. startDoc is false when the
    // printer cannot be opened (the job then ends at once).
    bool startDoc(const QString& jobName);
    bool newPage();
    // False when the document could not be completed.
    bool endDoc();
    // Ends the document unfinished; nothing of it reaches an output file.
    void abortDoc();
    bool inDoc() const { return painter_ != nullptr; }

    QPrinter* printer() const { return printer_.get(); }
    // The file printed to, or empty for a printer.
    QString outputFile() const;

    // Where "the default printer" prints when there is no printer system,
    // and its paper: for headless runs (tests, pictures). Empty: Qt's own.
    static void setDefaultOutputFile(const QString& path, const QPageSize& paper);

private:
    void dropPartFile();

    std::unique_ptr<QPrinter> printer_;
    QString targetFile_, partFile_;  // printing to a file: the file, and where it is written first
    std::unique_ptr<QPainter> painter_;
    QFont font_;
    int cellWidth_ = 0;  // the font's maximum character width
    zColor text_{0, 0, 0};
    int locks_ = 0;
};
