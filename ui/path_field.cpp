#include "path_field.h"

#include <QLineEdit>
#include <QValidator>

#include <algorithm>
#include <cstring>

#include "engine/typed_path.h"
#include "zapp/ztext.h"

namespace pathfield {

namespace {

// The host path last typed and the absolute path the run was given for it:
// the field shows the first while the request still holds the second.
struct LastHostPath {
    std::string typed;
    std::string searched;
};
LastHostPath lastHostPath;

class PathValidator : public QValidator {
public:
    PathValidator(bool dosNames, QObject* parent) : QValidator(parent), dosNames_(dosNames) {}
    void given(qsizetype bytes) { given_ = bytes; }
    State validate(QString& input, int&) const override
    {
        const bool dos = inDosForm(input, dosNames_);
        if (dos) input = input.toUpper();
        const qsizetype limit = dos ? dosPathLimit : qsizetype(engine::hostPathTextLimit);
        const qsizetype bytes = ztext::toBytes(input).size();
        if (bytes > std::max(limit, given_)) return Invalid;
        given_ = std::min(given_, bytes);  // shortened: the longer text is no more
        return Acceptable;
    }

private:
    bool dosNames_;
    mutable qsizetype given_ = 0;
};

void copyCut(const QByteArray& bytes, char* buffer, std::size_t capacity)
{
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), capacity - 1);
    // Cut at a character boundary: never inside a UTF-8 sequence.
    while (n > 0 && n < static_cast<std::size_t>(bytes.size()) && (bytes[qsizetype(n)] & 0xC0) == 0x80) --n;
    std::memcpy(buffer, bytes.constData(), n);
    buffer[n] = '\0';
}

}  // namespace

bool inDosForm(const QString& text, bool dosNames)
{
    return dosNames || engine::typedAsDosPath(text.toStdString());
}

void applyRules(QLineEdit* field, bool dosNames)
{
    if (!field) return;
    field->setValidator(new PathValidator(dosNames, field));
}

void givenText(QLineEdit* field, qsizetype bytes)
{
    if (!field) return;
    if (auto* v = dynamic_cast<PathValidator*>(const_cast<QValidator*>(field->validator()))) v->given(bytes);
}

QByteArray openingText(const engine::Params& params)
{
    if (params.longpath.empty()) return QByteArray(params.kvwpath);
    if (params.longpath == lastHostPath.searched) return QByteArray::fromStdString(lastHostPath.typed);
    return QByteArray::fromStdString(params.longpath);
}

void storeTyped(const QByteArray& typed, engine::Params& params, bool dosNames)
{
    copyCut(typed, params.kvwpath, sizeof params.kvwpath);
    params.longpath.clear();
    lastHostPath = {};
    if (inDosForm(ztext::fromBytes(typed), dosNames)) return;
    const std::string text = typed.toStdString();
    const std::string absolute = engine::absoluteHostPath(text);
    // An absolute path that fits is searched from kvwpath as it stands.
    if (absolute.empty() || (absolute == text && text.size() < sizeof params.kvwpath)) return;
    params.longpath = absolute;
    lastHostPath = {text, absolute};
}

}  // namespace pathfield
