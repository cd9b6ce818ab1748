// Reading resource scripts: the small text format described in README.md.
#pragma once

#include "rc/resource_model.h"

#include <QString>

namespace rc {

// Parses one script's text into `out`. `baseDir` is the folder that bitmap
// file names are relative to (":/korvexw" for a script in Qt's resources).
// On a fault returns false and says where in `error` ("line 12: ...");
// `out` then holds what came before the faulty line.
bool parseScript(const QString& text, const QString& baseDir, ResourceSet& out, QString* error);

// Reads and parses the script at `path` (a file or a ":/" resource path);
// bitmap names are taken relative to the script's own folder.
bool loadScript(const QString& path, ResourceSet& out, QString* error);

}  // namespace rc
