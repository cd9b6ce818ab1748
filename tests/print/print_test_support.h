// What the printing tests share: the application with the program's print
// resources, and a PDF file read back as text pages.
#pragma once

#include "zapp/zapp.h"

#include <QProcess>
#include <QStringList>

#include <memory>

// The application object with the "Print" dialog template loaded; null (and
// error set) when the resources could not be read.
inline std::unique_ptr<zApp> startPrintTestApp(QString& error) {
  static int argc = 1;
  static char name[] = "print_test";
  static char* argv[] = {name, nullptr};
  auto application = std::make_unique<zApp>(argc, argv);
  if (!application->loadResources(QStringLiteral(KORVEXW_SCRIPT), &error)) return nullptr;
  return application;
}

// The text of each page of a PDF file, as pdftotext -layout lays it out.
inline QStringList pdfPages(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {QStringLiteral("<pdftotext failed>")};
  QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
  if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();  // after the last page
  return pages;
}

// The names of the fonts a PDF file uses, as pdffonts lists them.
inline QString pdfFonts(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdffonts"), {pdf});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return QStringLiteral("<pdffonts failed>");
  return QString::fromUtf8(p.readAllStandardOutput());
}
