// A help file as the help engine reads it: a book of topics.
//
// File format (plain text, UTF-8, lines end in LF or CR LF):
//
//   .HELP <title of the help window>
//   .TOPIC <context> <name> <topic title>
//   <topic text in Markdown>
//   .TOPIC <context> <name> <topic title>
//   ...
//
// - The first line that is not empty must be the .HELP line.
// - Every topic starts with a .TOPIC line at the start of a line. <context>
//   is the topic's context number (decimal, 0 to 4294967295) or "-" for a
//   topic that programs cannot ask for by number. <name> is made of the
//   letters a-z, the digits and "-" or "_"; topics link to each other by
//   name with Markdown links whose target is "topic:<name>".
// - The first topic is the contents topic.
// - Context numbers and names must be unique. A file without topics, or with
//   a broken .TOPIC line, is refused as a whole.
// - Lines before the first .TOPIC line (after .HELP) are ignored; use them
//   for notes about the file.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

struct HelpTopic {
    std::optional<unsigned long> context;  // empty: reachable by link only
    QString name;
    QString title;
    QString markdown;  // the topic's text, without its .TOPIC line
};

struct HelpBook {
    QString title;
    std::vector<HelpTopic> topics;  // topics[0] is the contents topic

    const HelpTopic* byContext(unsigned long context) const;
    const HelpTopic* byName(const QString& name) const;
};

// Either a book or the reason the text is not one.
struct HelpReadResult {
    std::optional<HelpBook> book;
    QString error;
};

// Help files larger than this are refused unread: no help text is that big,
// and it keeps a wrongly named file from being loaded whole.
constexpr qint64 maxHelpFileBytes = 4 * 1024 * 1024;

HelpReadResult parseHelpText(const QByteArray& text);
HelpReadResult readHelpFile(const QString& hostPath);

// The topic name behind a link target "topic:<name>", or an empty string.
QString topicNameOfLink(const QString& target);
