/*
 * Converts DOS names through toHostPath() in the local 8-bit encoding; names starting with a slash
 * bypass it.
 */
#include "helppath.h"

#include "dos/paths.h"

#include <string>

QString helpHostPath(const QString& name)
{
    if (name.startsWith(QLatin1Char('/'))) return name;
    std::string host;
    if (dos::toHostPath(name.toLocal8Bit().constData(), host) != 0) return QString();
    return QString::fromLocal8Bit(host.c_str());
}
