// The help-file reader, and the help file KORVEXW ships with.
#include "helpbook.h"

#include <QRegularExpression>
#include <QTextDocument>
#include <QtTest>

// Checks the help-file parser against small texts held in memory, then checks the contents of the
// help file that KORVEXW_HELP_FILE names. Qt Test runs the private slots, and a slot with a _data
// twin runs once for each row the twin adds. The parser tests cover both outcomes of a read: a
// book, or no book and an error text. The shipped-file tests each load their own copy through
// shippedBook() and look topics up in it by context number or by name, so none depends on another
// having run.
class HelpBookTest : public QObject {
    Q_OBJECT
private slots:
    void readsTopicsInOrder();
    void refusesMalformedFiles_data();
    void refusesMalformedFiles();
    void shippedFileHasTheTopicsTheProgramAsksFor();
    void shippedFileLinksOnlyToItsOwnTopics();
    void shippedFileCoversWhatUsersNeed_data();
    void shippedFileCoversWhatUsersNeed();
};

void HelpBookTest::readsTopicsInOrder()
{
    // The sample mixes CRLF and LF ends, starts with a blank line and has spare blanks around the
    // title. The text before the first .TOPIC must not turn up in any topic, and .TOPICAL must not
    // be taken for a .TOPIC line just because it begins like one.
    const QByteArray text = "\r\n.HELP  Demo help \r\n"
                            "notes before the first topic\r\n"
                            ".TOPIC 7 first First topic\r\n"
                            "Some *text*.\r\n"
                            ".TOPICAL is body text, not a topic\n"
                            ".TOPIC - second The second one\n"
                            "[back](topic:first)\n";
    const HelpReadResult r = parseHelpText(text);
    // A failed QVERIFY2 returns from the test, so the lines below may dereference r.book.
    QVERIFY2(r.book, qPrintable(r.error));
    QCOMPARE(r.book->title, QStringLiteral("Demo help"));
    QCOMPARE(r.book->topics.size(), std::size_t(2));
    const HelpTopic& first = r.book->topics[0];
    QCOMPARE(first.context.value(), 7ul);
    QCOMPARE(first.name, QStringLiteral("first"));
    QCOMPARE(first.title, QStringLiteral("First topic"));
    // The line ends come out as plain LF although the input had CRLF here.
    QCOMPARE(first.markdown, QStringLiteral("Some *text*.\n.TOPICAL is body text, not a topic\n"));
    // A "-" in place of the number gives a topic without a context. It must not be found under 0
    // either, which the byContext(0) check below covers.
    QVERIFY(!r.book->topics[1].context);
    QCOMPARE(r.book->byContext(7), &first);
    QVERIFY(r.book->byContext(0) == nullptr);
    QCOMPARE(r.book->byName(QStringLiteral("second")), &r.book->topics[1]);
}

void HelpBookTest::refusesMalformedFiles_data()
{
    // The column names and types must match the QFETCH lines of refusesMalformedFiles(). The
    // reason is a part of the expected error text, not the whole of it.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << QByteArray("\n\n") << "it is empty";
    // The length is given because the data holds a zero byte; without it the array would end after
    // three bytes.
    QTest::newRow("binary") << QByteArray("MZ\x90\x00\x03", 5) << "it does not start with a .HELP line";
    QTest::newRow("no topics") << QByteArray(".HELP x\ntext\n") << "it holds no topic";
    QTest::newRow("topic without title")
        << QByteArray(".HELP x\n.TOPIC 1 a\n") << "line 2: a topic line needs";
    QTest::newRow("context not a number")
        << QByteArray(".HELP x\n.TOPIC two a A\n") << "\"two\" is not a context";
    // A lone "-" means no context, but a minus sign before digits is still refused.
    QTest::newRow("negative context") << QByteArray(".HELP x\n.TOPIC -3 a A\n") << "\"-3\" is not a context";
    // 4294967296 is 2 to the 32nd, one more than the largest unsigned 32-bit number.
    QTest::newRow("context too big") << QByteArray(".HELP x\n.TOPIC 4294967296 a A\n") << "is not a context";
    QTest::newRow("upper-case name") << QByteArray(".HELP x\n.TOPIC 1 Abc A\n") << "a topic line needs";
    QTest::newRow("context twice") << QByteArray(".HELP x\n.TOPIC 2 a A\n.TOPIC 2 b B\n")
                                   << "line 3: context number 2 is used twice";
    // The second topic has no context number, so the name is the one thing that can clash.
    QTest::newRow("name twice") << QByteArray(".HELP x\n.TOPIC 1 a A\n.TOPIC - a B\n")
                                << "line 3: topic name a is used twice";
}

void HelpBookTest::refusesMalformedFiles()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    const HelpReadResult r = parseHelpText(text);
    QVERIFY(!r.book);
    QVERIFY2(r.error.contains(reason), qPrintable(r.error));
}

namespace {
// Gives the book by value, since the read result ends with this function. Callers keep it in a
// local variable for as long as they use topic pointers from byContext() or byName(), which point
// into it.
HelpBook shippedBook()
{
    const HelpReadResult r = readHelpFile(QStringLiteral(KORVEXW_HELP_FILE));
    // QVERIFY leaves its function with a bare return, which a function returning a book cannot
    // have, so an unreadable file ends the whole run here.
    if (!r.book) qFatal("shipped help file unreadable: %s", qPrintable(r.error));
    return *r.book;
}
}  // namespace

void HelpBookTest::shippedFileHasTheTopicsTheProgramAsksFor()
{
    const HelpBook book = shippedBook();
    // front() needs at least one topic; the parser refuses a file that has none.
    QCOMPARE(book.topics.front().name, QStringLiteral("contents"));
    // The numbers 2 and 3 are fixed by the program's requests for help. The phrases checked below
    // make sure that each number still leads to the right text, not merely to some topic.
    const HelpTopic* parameters = book.byContext(2);
    const HelpTopic* confirm = book.byContext(3);
    QVERIFY(parameters && confirm);
    QVERIFY(parameters->markdown.contains(QStringLiteral("Enter Search Parameters")));
    QVERIFY(confirm->markdown.contains(QStringLiteral("Search String Found")));
}

void HelpBookTest::shippedFileLinksOnlyToItsOwnTopics()
{
    const HelpBook book = shippedBook();
    // Captures the target of a Markdown link up to the first closing parenthesis:
    // "[back](topic:first)" gives "topic:first".
    static const QRegularExpression link(QStringLiteral("\\]\\(([^)]*)\\)"));
    // The first topic counts as reached from the start, so it needs no link to it.
    QSet<QString> reached{book.topics.front().name};
    for (const HelpTopic& topic : book.topics) {
        for (const QRegularExpressionMatch& m : link.globalMatch(topic.markdown)) {
            const QString name = topicNameOfLink(m.captured(1));
            QVERIFY2(book.byName(name),
                     qPrintable(topic.name + QStringLiteral(" links to ") + m.captured(1)));
            reached.insert(name);
        }
    }
    // This needs a loop of its own after all links are gathered, because a topic may be linked
    // from one that comes later in the file.
    for (const HelpTopic& topic : book.topics)
        QVERIFY2(reached.contains(topic.name),
                 qPrintable(topic.name + QStringLiteral(" is not linked from anywhere")));
}

void HelpBookTest::shippedFileCoversWhatUsersNeed_data()
{
    // Each row names a topic and the phrases it must hold. A phrase has to match exactly, case
    // included, and must stand on one line of the Markdown source, since a line break inside it
    // would not match a blank.
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QStringList>("phrases");
    QTest::newRow("options") << "parameters"
                             << QStringList{
                                    "Path/filename:", "Search string:",          "Replace string:",
                                    "Ignore case",    "Delete matching records", "Prompt before action",
                                    "Test mode",      "Recurse subdirectories",  "Show paths/filenames only"};
    // The backquotes belong to the phrases: the source must have these escapes as code.
    QTest::newRow("escapes") << "strings" << QStringList{"`~b`", "`~e`", "`~f`", "`~n`",
                                                         "`~r`", "`~t`", "`~~`", "double quotes"};
    QTest::newRow("settings keys") << "settings"
                                   << QStringList{"IGNORECASEOPT",
                                                  "TESTMODEOPT",
                                                  "DELETEMATCHINGRECORDSOPT",
                                                  "RECURSESUBDIRECTORIESOPT",
                                                  "NAMESONLY",
                                                  "DEFAULTPATH",
                                                  "KORVEXFILESPATH",
                                                  "OPENMAXIMIZED",
                                                  "MATCHLINECOLOR",
                                                  "MATCHPHRASECOLOR",
                                                  "INFOCOLOR",
                                                  "FILENAMECOLOR"};
    QTest::newRow("pane keys") << "output"
                               << QStringList{"Page Up",     "Page Down",    "Ctrl+Home", "Ctrl+End",
                                              "Left, Right", "Ctrl+Page Up", "Home, End", "F1"};
    QTest::newRow("answers") << "confirm" << QStringList{"Yes", "No", "Next File", "Cancel", "Help"};
    QTest::newRow("kinds") << "kinds"
                           << QStringList{"Listing", "Replacing", "Deleting", "Names only", "Test mode"};
    QTest::newRow("this computer") << "names"
                                   << QStringList{"`C:` is the root folder `/`",
                                                  "KORVEX_DRIVES",
                                                  "Host paths.",
                                                  "DOS paths.",
                                                  "HIDDEN=Y",
                                                  "--max-depth",
                                                  "leads back to",
                                                  "alias",
                                                  "as it is on disk",
                                                  "64 characters",
                                                  "16 levels",
                                                  "584 characters",
                                                  "Cannot search",
                                                  "is longer than 584 characters: the rest of"};
    QTest::newRow("ignore case") << "parameters"
                                 << QStringList{"the letters a to z match in either case; no other"};
}

void HelpBookTest::shippedFileCoversWhatUsersNeed()
{
    QFETCH(QString, topic);
    QFETCH(QStringList, phrases);
    const HelpBook book = shippedBook();
    const HelpTopic* t = book.byName(topic);
    QVERIFY(t);
    // Stops at the first phrase that is missing and shows it.
    for (const QString& phrase : phrases) QVERIFY2(t->markdown.contains(phrase), qPrintable(phrase));
    // The Markdown must render to text that still shows the escapes: a stray
    // "~~" outside code would turn into strike-through and vanish.
    QTextDocument doc;
    doc.setMarkdown(t->markdown);
    for (const QString& phrase : phrases) {
        QString plain = phrase;
        // Rendered text has no code marks, so "`~~`" is looked for as "~~" and "`C:` is the root
        // folder `/`" as "C: is the root folder /".
        plain.remove(QLatin1Char('`'));
        QVERIFY2(doc.toPlainText().contains(plain), qPrintable(plain));
    }
}

// Supplies main(). The .moc file is included after it because a class with Q_OBJECT is declared in
// this source file rather than in a header.
QTEST_MAIN(HelpBookTest)
#include "help_book_test.moc"
