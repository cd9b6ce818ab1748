/*
 * Turns the text of a resource script into dialogs, menus, strings and bitmap references in a
 * ResourceSet. loadScript reads a file and hands its text to parseScript, which cuts it into
 * lines, splits each into tokens and feeds them to a single Parser. The Parser picks the handler
 * for a line from the innermost open block, so its state has to last from the first line to the
 * final finish(). Dialogs and menus are gathered in members and added at their 'end', strings and
 * bitmaps on their own line. The first error stops the parse, and what was added before it stays
 * in the set.
 */
#include "rc/resource_script.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <initializer_list>

namespace rc {
namespace {

struct Token {
    QString text;
    // Keeps "end" in quotes apart from the bare word end: keywords, numbers and ids must be
    // unquoted, while captions, titles and file names must be quoted.
    bool quoted = false;
};

// Splits one line into words and quoted strings; '#' outside a string starts
// a comment. Inside a string \" \\ \n and \t are the usual escapes.
bool tokenize(const QString& line, std::vector<Token>& tokens, QString& error)
{
    tokens.clear();
    int i = 0;
    const int n = line.size();
    while (i < n) {
        const QChar c = line[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'#') break;
        if (c == u'"') {
            Token t{QString(), true};
            ++i;
            bool closed = false;
            while (i < n) {
                QChar d = line[i++];
                if (d == u'"') {
                    closed = true;
                    break;
                }
                if (d == u'\\') {
                    // A backslash as the last character of the line leaves closed false, so it is
                    // reported as a string not closed.
                    if (i >= n) break;
                    const QChar e = line[i++];
                    if (e == u'n')
                        d = u'\n';
                    else if (e == u't')
                        d = u'\t';
                    else if (e == u'"' || e == u'\\')
                        d = e;
                    else {
                        error = QStringLiteral("unknown escape \\%1").arg(e);
                        return false;
                    }
                }
                t.text += d;
            }
            if (!closed) {
                error = QStringLiteral("string not closed");
                return false;
            }
            tokens.push_back(std::move(t));
            continue;
        }
        // The character here is no blank, quote or '#', so the loop takes at least one character;
        // the word is never empty and the outer loop always advances.
        Token t;
        while (i < n && !line[i].isSpace() && line[i] != u'"' && line[i] != u'#') t.text += line[i++];
        tokens.push_back(std::move(t));
    }
    return true;
}

bool isWord(const Token& t, const char* word)
{
    return !t.quoted && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Decimal only, with an optional sign; the whole word must be a number that fits an int, so 12ab
// and 0x10 fail.
bool toInt(const Token& t, int& value)
{
    if (t.quoted) return false;
    bool ok = false;
    value = t.text.toInt(&ok, 10);
    return ok;
}

// The number is tried first, so 502 becomes a numeric id and dlg_Welcome a named one. A word such
// as 5abc is neither, since a name may not begin with a digit.
bool toId(const Token& t, ResourceId& id)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    int number = 0;
    if (toInt(t, number)) {
        id = ResourceId(number);
        return true;
    }
    if (t.quoted || !name.match(t.text).hasMatch()) return false;
    id = ResourceId(t.text);
    return true;
}

// A template's coordinates and sizes are 16-bit, as the old dialog templates
// held them; the window layers scale them to pixels with no room for more.
constexpr int minUnits = -32768, maxUnits = 32767;

// Checks values that toInt has already accepted as int: 32767 passes, 32768 fails. The message
// names the first value outside the range.
bool unitsInRange(std::initializer_list<int> values, QString& error)
{
    for (const int v : values) {
        if (v < minUnits || v > maxUnits) {
            error =
                QStringLiteral("dialog units out of range: %1 (%2 to %3)").arg(v).arg(minUnits).arg(maxUnits);
            return false;
        }
    }
    return true;
}

// Also used for a control's class name. Unlike an id, the word may not begin with an underscore.
bool isStyleWord(const Token& t)
{
    static const QRegularExpression word(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    return !t.quoted && word.match(t.text).hasMatch();
}

// The parser walks the lines with a stack of open blocks.
class Parser {
public:
    Parser(const QString& baseDir, ResourceSet& out) : baseDir_(baseDir), out_(out) {}

    bool line(std::vector<Token>& t, QString& error);
    bool finish(QString& error);

private:
    // None is never pushed; it stands for the empty stack, which means top level. Only Popup can
    // nest, inside a Menu or another Popup.
    enum class Block { None, Dialog, Menu, Popup, Strings };

    bool topLevel(std::vector<Token>& t, QString& error);
    bool dialogLine(std::vector<Token>& t, QString& error);
    bool menuLine(std::vector<Token>& t, QString& error);
    bool stringsLine(std::vector<Token>& t, QString& error);
    bool closeBlock(QString& error);
    std::vector<MenuItem>& currentMenuItems();

    QString baseDir_;
    // Held by reference, so the set must outlive the parser.
    ResourceSet& out_;
    std::vector<Block> blocks_;
    DialogTemplate dialog_;
    MenuTemplate menu_;
    // Points into the item lists of menu_, one entry for each Popup in blocks_; the two must be
    // pushed and popped together.
    std::vector<MenuItem*> popups_;  // open popups, innermost last
};

bool Parser::line(std::vector<Token>& t, QString& error)
{
    if (t.empty()) return true;
    // Tested before the dispatch, so 'end' closes every kind of block and the handlers never see
    // it.
    if (isWord(t[0], "end")) {
        if (t.size() != 1) {
            error = QStringLiteral("nothing may follow 'end'");
            return false;
        }
        return closeBlock(error);
    }
    switch (blocks_.empty() ? Block::None : blocks_.back()) {
    case Block::None: return topLevel(t, error);
    case Block::Dialog: return dialogLine(t, error);
    case Block::Menu:
    case Block::Popup: return menuLine(t, error);
    case Block::Strings: return stringsLine(t, error);
    }
    return false;
}

bool Parser::topLevel(std::vector<Token>& t, QString& error)
{
    ResourceId id;
    if (isWord(t[0], "dialog")) {
        if (t.size() != 2 || !toId(t[1], id)) {
            error = QStringLiteral("expected: dialog <id>");
            return false;
        }
        // Starts from a fresh template, because closing the previous dialog moved its contents out
        // of dialog_.
        dialog_ = DialogTemplate();
        dialog_.id = id;
        blocks_.push_back(Block::Dialog);
        return true;
    }
    if (isWord(t[0], "menu")) {
        if (t.size() != 2 || !toId(t[1], id)) {
            error = QStringLiteral("expected: menu <id>");
            return false;
        }
        menu_ = MenuTemplate();
        menu_.id = id;
        popups_.clear();
        blocks_.push_back(Block::Menu);
        return true;
    }
    if (isWord(t[0], "strings")) {
        if (t.size() != 1) {
            error = QStringLiteral("expected: strings");
            return false;
        }
        blocks_.push_back(Block::Strings);
        return true;
    }
    if (isWord(t[0], "bitmap")) {
        if (t.size() != 3 || !toId(t[1], id) || !t[2].quoted || t[2].text.isEmpty()) {
            error = QStringLiteral("expected: bitmap <id> \"<file>\"");
            return false;
        }
        QString path = t[2].text;
        // Absolute paths and Qt resource paths, which begin with ':', stay as written. With the
        // base folder /res, a.bmp becomes /res/a.bmp.
        if (QFileInfo(path).isRelative() && !path.startsWith(u':')) path = baseDir_ + u'/' + path;
        if (!out_.add(BitmapRef{id, path})) {
            error = QStringLiteral("bitmap %1 declared twice").arg(id.toString());
            return false;
        }
        return true;
    }
    error = QStringLiteral("unknown statement '%1'").arg(t[0].text);
    return false;
}

bool Parser::dialogLine(std::vector<Token>& t, QString& error)
{
    int a = 0, b = 0;
    if (isWord(t[0], "caption")) {
        if (t.size() != 2 || !t[1].quoted) {
            error = QStringLiteral("expected: caption \"<text>\"");
            return false;
        }
        dialog_.caption = t[1].text;
        return true;
    }
    // Several style lines add up, whereas a repeated caption, font or menu line replaces the
    // earlier one.
    if (isWord(t[0], "style")) {
        for (size_t i = 1; i < t.size(); ++i) {
            if (!isStyleWord(t[i])) {
                error = QStringLiteral("bad style word '%1'").arg(t[i].text);
                return false;
            }
            dialog_.style.add(t[i].text);
        }
        return true;
    }
    if (isWord(t[0], "font")) {
        // Zero points is refused because a fontPoints of 0 means that no font was given.
        if (t.size() != 3 || !toInt(t[1], a) || a <= 0 || !t[2].quoted) {
            error = QStringLiteral("expected: font <points> \"<face>\"");
            return false;
        }
        dialog_.fontPoints = a;
        dialog_.fontFace = t[2].text;
        return true;
    }
    if (isWord(t[0], "menu")) {
        ResourceId id;
        if (t.size() != 2 || !toId(t[1], id)) {
            error = QStringLiteral("expected: menu <id>");
            return false;
        }
        dialog_.menu = id;
        return true;
    }
    // moveTo keeps the size and setSize keeps the corner, so the two statements may come in either
    // order: position 10 20 and size 180 60 give the box 10, 20, 180, 60.
    if (isWord(t[0], "position") || isWord(t[0], "size")) {
        if (t.size() != 3 || !toInt(t[1], a) || !toInt(t[2], b)) {
            error = QStringLiteral("expected: %1 <x> <y>").arg(t[0].text.toLower());
            return false;
        }
        if (!unitsInRange({a, b}, error)) return false;
        if (isWord(t[0], "position"))
            dialog_.box.moveTo(a, b);
        else
            dialog_.box.setSize(QSize(a, b));
        return true;
    }
    if (isWord(t[0], "control")) {
        // control <id> <class> "<text>" <x> <y> <cx> <cy> [style words]
        ControlTemplate c;
        int box[4];
        // The count is tested first, which makes t[1] to t[7] valid here and in the loop below;
        // box is filled completely only if ok stays true.
        bool ok = t.size() >= 8 && toInt(t[1], c.id) && !t[2].quoted && isStyleWord(t[2]) && t[3].quoted;
        for (int i = 0; ok && i < 4; ++i) ok = toInt(t[4 + i], box[i]);
        if (!ok) {
            error = QStringLiteral("expected: control <id> <class> \"<text>\" <x> <y> <cx> <cy> [style...]");
            return false;
        }
        if (!unitsInRange({box[0], box[1], box[2], box[3]}, error)) return false;
        c.className = t[2].text.toLower();
        c.text = t[3].text;
        c.box = QRect(box[0], box[1], box[2], box[3]);
        for (size_t i = 8; i < t.size(); ++i) {
            if (!isStyleWord(t[i])) {
                error = QStringLiteral("bad style word '%1'").arg(t[i].text);
                return false;
            }
            c.style.add(t[i].text);
        }
        // Only positive ids must be unique within a dialog; 0 and negative ids such as -1 may
        // repeat.
        if (c.id > 0 && dialog_.control(c.id)) {
            error = QStringLiteral("control %1 declared twice").arg(c.id);
            return false;
        }
        dialog_.controls.push_back(std::move(c));
        return true;
    }
    error = QStringLiteral("unknown dialog statement '%1'").arg(t[0].text);
    return false;
}

// The list that the next item, separator or popup joins: the innermost open popup's, or the menu's
// own when none is open.
std::vector<MenuItem>& Parser::currentMenuItems()
{
    return popups_.empty() ? menu_.items : popups_.back()->items;
}

bool Parser::menuLine(std::vector<Token>& t, QString& error)
{
    int command = 0;
    if (isWord(t[0], "item")) {
        if (t.size() != 3 || !toInt(t[1], command) || !t[2].quoted) {
            error = QStringLiteral("expected: item <command> \"<text>\"");
            return false;
        }
        MenuItem item;
        item.command = command;
        item.text = t[2].text;
        currentMenuItems().push_back(std::move(item));
        return true;
    }
    if (isWord(t[0], "separator")) {
        if (t.size() != 1) {
            error = QStringLiteral("expected: separator");
            return false;
        }
        MenuItem item;
        item.kind = MenuItem::Kind::Separator;
        currentMenuItems().push_back(std::move(item));
        return true;
    }
    if (isWord(t[0], "popup")) {
        if (t.size() != 2 || !t[1].quoted) {
            error = QStringLiteral("expected: popup \"<title>\"");
            return false;
        }
        MenuItem item;
        item.kind = MenuItem::Kind::Popup;
        item.text = t[1].text;
        // The popup joins its parent's list before it has any items, and later lines fill it in
        // place through the pointer. After popup "File", an item line lands in File's items; after
        // the matching 'end', it lands beside File.
        auto& items = currentMenuItems();
        items.push_back(std::move(item));
        popups_.push_back(&items.back());  // safe: a popup's list is not appended to until it closes
        blocks_.push_back(Block::Popup);
        return true;
    }
    error = QStringLiteral("unknown menu statement '%1'").arg(t[0].text);
    return false;
}

bool Parser::stringsLine(std::vector<Token>& t, QString& error)
{
    int number = 0;
    if (t.size() != 2 || !toInt(t[0], number) || !t[1].quoted) {
        error = QStringLiteral("expected: <number> \"<text>\"");
        return false;
    }
    if (!out_.addString(number, t[1].text)) {
        error = QStringLiteral("string %1 declared twice").arg(number);
        return false;
    }
    return true;
}

bool Parser::closeBlock(QString& error)
{
    if (blocks_.empty()) {
        error = QStringLiteral("'end' without a block");
        return false;
    }
    const Block block = blocks_.back();
    blocks_.pop_back();
    switch (block) {
    case Block::Dialog:
        // A duplicate id is noticed only here, so the reported line is that of the 'end', not of
        // the opening statement.
        if (!out_.add(std::move(dialog_))) {
            error = QStringLiteral("dialog declared twice");
            return false;
        }
        break;
    case Block::Menu:
        // Every popup has been closed by now, since its own 'end' must come first, so no pointer
        // in popups_ refers to the items moved away.
        if (!out_.add(std::move(menu_))) {
            error = QStringLiteral("menu declared twice");
            return false;
        }
        break;
    // The finished popup already sits in its parent's list; only the pointer to it is dropped.
    case Block::Popup: popups_.pop_back(); break;
    case Block::Strings:
    case Block::None: break;
    }
    return true;
}

bool Parser::finish(QString& error)
{
    if (blocks_.empty()) return true;
    error = QStringLiteral("block not closed with 'end' at the end of the script");
    return false;
}

}  // namespace

bool parseScript(const QString& text, const QString& baseDir, ResourceSet& out, QString* error)
{
    Parser parser(baseDir, out);
    std::vector<Token> tokens;
    QString message;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r')) line.chop(1);
        if (!tokenize(line, tokens, message) || !parser.line(tokens, message)) {
            if (error) *error = QStringLiteral("line %1: %2").arg(i + 1).arg(message);
            return false;
        }
    }
    if (!parser.finish(message)) {
        if (error) *error = message;
        return false;
    }
    return true;
}

bool loadScript(const QString& path, ResourceSet& out, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("%1: cannot be read").arg(path);
        return false;
    }
    // Bytes that are not valid UTF-8 become replacement characters instead of failing the load.
    const QString text = QString::fromUtf8(file.readAll());
    // A local message lets the path be put in front, and allows error to be null.
    QString message;
    if (!parseScript(text, QFileInfo(path).path(), out, &message)) {
        if (error) *error = path + QStringLiteral(": ") + message;
        return false;
    }
    return true;
}

}  // namespace rc
