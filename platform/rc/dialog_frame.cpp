/*
 * Maps template style words and captions to the Qt window flags and title text of a frame, as pure
 * functions without state.
 */
#include "rc/dialog_frame.h"

namespace rc {

Qt::WindowFlags dialogWindowFlags(const StyleSet& style, bool owned)
{
    // With CustomizeWindowHint Qt drops its default title-bar hints, so a box shows only if its
    // hint is added below.
    Qt::WindowFlags flags = (owned ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style.has(u"sysmenu")) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style.has(u"minimizebox")) flags |= Qt::WindowMinimizeButtonHint;
    if (style.has(u"maximizebox")) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

Qt::WindowFlags messageBoxWindowFlags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
}

QString windowTitleFor(const QString& caption)
{
    return caption.isEmpty() ? QStringLiteral(" ") : caption;
}

}  // namespace rc
