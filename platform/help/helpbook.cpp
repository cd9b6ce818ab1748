/*
 * Turns help text into a book in one pass over its lines, or into a reason for refusing it.
 * readHelpFile() checks and loads the file, then hands the bytes to parseHelpText(), which leaves
 * topic lines to parseTopicLine() and appends the lines below them to the latest topic. A failure
 * carries no partial book. Lookups are linear and return pointers into the book's own vector, so
 * these last only as long as it stays unchanged.
 */
#include "helpbook.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <set>

namespace {

const QString helpDirective = QStringLiteral(".HELP");
const QString topicDirective = QStringLiteral(".TOPIC");

// The directive has to end the line or be followed by white space, so ".TOPICS" is ordinary text.
bool startsDirective(const QString& line, const QString& directive)
{
    return line.startsWith(directive) &&
           (line.size() == directive.size() || line.at(directive.size()).isSpace());
}

HelpReadResult failure(const QString& why)
{
    return HelpReadResult{std::nullopt, why};
}

// Parses "<context> <name> <title>" after ".TOPIC"; false when malformed.
bool parseTopicLine(const QString& rest, HelpTopic& topic, QString& why)
{
    // The title group is lazy, so trailing blanks fall to the final \s* and stay out of it.
    static const QRegularExpression shape(QStringLiteral("^\\s*(\\S+)\\s+([a-z0-9_-]+)\\s+(\\S.*?)\\s*$"));
    const QRegularExpressionMatch m = shape.match(rest);
    if (!m.hasMatch()) {
        why = QStringLiteral("a topic line needs a context number, a name and a title");
        return false;
    }
    const QString context = m.captured(1);
    if (context != QStringLiteral("-")) {
        bool ok = false;
        const qulonglong value = context.toULongLong(&ok, 10);
        // toULongLong() accepts a leading plus, so "+7" is refused here; the range check keeps the
        // cast lossless where unsigned long has 32 bits.
        if (!ok || value > 0xFFFFFFFFull || context.startsWith(QLatin1Char('+'))) {
            why = QStringLiteral("\"%1\" is not a context number").arg(context);
            return false;
        }
        topic.context = static_cast<unsigned long>(value);
    }
    topic.name = m.captured(2);
    topic.title = m.captured(3);
    return true;
}

}  // namespace

const HelpTopic* HelpBook::byContext(unsigned long context) const
{
    for (const HelpTopic& t : topics)
        if (t.context && *t.context == context) return &t;
    return nullptr;
}

const HelpTopic* HelpBook::byName(const QString& name) const
{
    for (const HelpTopic& t : topics)
        if (t.name == name) return &t;
    return nullptr;
}

QString topicNameOfLink(const QString& target)
{
    static const QString scheme = QStringLiteral("topic:");
    // An empty result matches no parsed topic, because the pattern for names demands at least one
    // character.
    return target.startsWith(scheme) ? target.mid(scheme.size()) : QString();
}

HelpReadResult parseHelpText(const QByteArray& text)
{
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);

    HelpBook book;
    std::set<unsigned long> contexts;
    std::set<QString> names;
    bool seenHeader = false;
    HelpTopic* current = nullptr;

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const QString where = QStringLiteral("line %1: ").arg(i + 1);
        if (!seenHeader) {
            if (line.trimmed().isEmpty()) continue;
            if (!startsDirective(line, helpDirective))
                return failure(QStringLiteral("it does not start with a .HELP line"));
            book.title = line.mid(helpDirective.size()).trimmed();
            seenHeader = true;
            continue;
        }
        if (startsDirective(line, topicDirective)) {
            HelpTopic topic;
            QString why;
            if (!parseTopicLine(line.mid(topicDirective.size()), topic, why)) return failure(where + why);
            // Topics marked "-" have no context and skip this check, so a book may hold several of
            // them.
            if (topic.context && !contexts.insert(*topic.context).second)
                return failure(where + QStringLiteral("context number %1 is used twice").arg(*topic.context));
            if (!names.insert(topic.name).second)
                return failure(where + QStringLiteral("topic name %1 is used twice").arg(topic.name));
            book.topics.push_back(topic);
            // push_back() may move the topics, so the pointer is taken afresh after each one.
            current = &book.topics.back();
            continue;
        }
        // Null until the first topic, which is how notes after the header are dropped.
        if (current) current->markdown += line + QLatin1Char('\n');
    }

    if (!seenHeader) return failure(QStringLiteral("it is empty"));
    if (book.topics.empty()) return failure(QStringLiteral("it holds no topic"));
    return HelpReadResult{std::move(book), QString()};
}

HelpReadResult readHelpFile(const QString& hostPath)
{
    QFileInfo info(hostPath);
    if (hostPath.isEmpty() || !info.exists()) return failure(QStringLiteral("the file does not exist"));
    if (!info.isFile()) return failure(QStringLiteral("it is not a file"));
    if (info.size() > maxHelpFileBytes) return failure(QStringLiteral("the file is too large"));
    QFile file(hostPath);
    if (!file.open(QIODevice::ReadOnly)) return failure(file.errorString());
    // Asking for one byte over the limit reveals a file that grew after the size check.
    const QByteArray bytes = file.read(maxHelpFileBytes + 1);
    if (file.error() != QFileDevice::NoError) return failure(file.errorString());
    if (bytes.size() > maxHelpFileBytes) return failure(QStringLiteral("the file is too large"));
    return parseHelpText(bytes);
}
