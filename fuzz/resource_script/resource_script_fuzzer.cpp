// The resource script reader over any text, read as loadScript reads a file.
// A script it refuses is named by its fault; one it takes holds only what
// the window layers can build.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "rc/resource_script.h"
#include "support/private_place.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    rc::ResourceSet set;
    QString error;
    if (!rc::parseScript(text, QStringLiteral(":/fuzz"), set, &error)) FUZZ_CHECK(!error.isEmpty());
    return 0;
}
