// How the frame of a dialog template, or of a message box, becomes a window
// on the desktop.
#pragma once

#include "rc/resource_model.h"

#include <QString>
#include <Qt>

namespace rc {

// A dialog of these template styles: a title bar, the system menu (with its
// close box) where the template has "sysmenu", and minimise and maximise
// boxes only where it has "minimizebox" and "maximizebox". The flags say
// which boxes there are, so the desktop adds none of its own.
Qt::WindowFlags dialogWindowFlags(const StyleSet& style, bool owned);

// A message box: a dialog frame with caption and system menu, no minimise
// or maximise box.
Qt::WindowFlags messageBoxWindowFlags();

// The title shown for a caption. A window whose title is empty is given the
// program's name by the desktop; an empty caption is shown as one blank
// instead, so the title bar stays as empty as the template says.
QString windowTitleFor(const QString& caption);

}  // namespace rc
