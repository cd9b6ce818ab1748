// What the printing tests share: the application with the program's print
// resources, and a PDF file read back as text pages.
#pragma once

#include "zapp/zapp.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <vector>

#include <memory>

// The application object with the "Print" dialog template loaded; null (and
// error set) when the resources could not be read.
inline std::unique_ptr<zApp> startPrintTestApp(QString& error)
{
    static int argc = 1;
    static char name[] = "print_test";
    static char* argv[] = {name, nullptr};
    auto application = std::make_unique<zApp>(argc, argv);
    if (!application->loadResources(QStringLiteral(KORVEXW_SCRIPT), &error)) return nullptr;
    return application;
}

// The text of each page of a PDF file, as pdftotext -layout lays it out.
inline QStringList pdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {QStringLiteral("<pdftotext failed>")};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();  // after the last page
    return pages;
}

// The names of the fonts a PDF file uses, as pdffonts lists them.
inline QString pdfFonts(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {pdf});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QStringLiteral("<pdffonts failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The top of each word (in points from the top of the page) on page 1 of a
// PDF file whose text is word, as pdftotext -bbox places them.
inline std::vector<double> pdfWordTops(const QString& pdf, const QString& word)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
             QStringLiteral("1"), pdf, QStringLiteral("-")});
    std::vector<double> tops;
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return tops;
    static const QRegularExpression shape(
        QStringLiteral("<word xMin=\"[^\"]*\" yMin=\"([^\"]*)\"[^>]*>([^<]*)</word>"));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    for (auto m = shape.globalMatch(html); m.hasNext();) {
        const QRegularExpressionMatch hit = m.next();
        if (hit.captured(2) == word) tops.push_back(hit.captured(1).toDouble());
    }
    return tops;
}
