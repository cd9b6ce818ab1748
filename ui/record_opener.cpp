/*
 * Opens a list entry in three steps: recordTarget finds the host path and line, editorCommand
 * builds the program and its arguments, and openRecord checks the file and starts the program
 * detached. The setting and environment for the command are gathered beforehand in
 * currentEditorChoice, so editorCommand works from its arguments alone. An empty path means there
 * is nothing to open and ends quietly; later failures are shown in a message box.
 */
#include "record_opener.h"

#include "dos/paths.h"
#include "engine/record_edit.h"
#include "engine/result_log.h"
#include "engine/settings.h"
#include "korvex.h"
#include "zapp/zmessage.h"
#include "zapp/ztext.h"

#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>

namespace {

// The host path a heading or a name line shows: as it is, or from its DOS name.
std::string hostPathOf(const std::string& shown)
{
    if (!shown.empty() && shown[0] == '/') return shown;
    std::string host;
    return dos::toHostPath(shown.c_str(), host) == 0 ? host : std::string{};
}

bool isFile(const std::string& path)
{
    // With an error_code the test does not throw: a missing or unreachable file is just false.
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// The file a heading or a names-only line names; "" for any other line.
std::string namedFile(const MyString& line)
{
    if (!line.buf || line.color1 != engine::settings().fileNameColor || line.cdisp1 >= 0) return {};
    std::string shown;
    // A heading's path is returned even when the file is gone, so that openRecord can report it; a
    // names-only line counts just when its text leads to an existing file.
    if (engine::headingName(line.buf, shown)) return hostPathOf(shown);
    const std::string path = hostPathOf(line.buf);
    return isFile(path) ? path : std::string{};
}

// The words of a command as a shell splits them, without anything else a
// shell does: blanks part words; '...' keeps everything as it is; in "..."
// a backslash keeps a following ", \, $ or `; elsewhere a backslash keeps
// the character after it.
std::vector<std::string> words(const std::string& command)
{
    std::vector<std::string> out;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (c == ' ' || c == '\t') {
            if (inWord) out.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        // Set before the quotes are looked at, so that a pair with nothing inside still makes a
        // word: a '' b gives three.
        inWord = true;
        if (c == '\'') {
            const std::size_t end = command.find('\'', i + 1);
            word += command.substr(i + 1, (end == std::string::npos ? command.size() : end) - i - 1);
            // An unclosed quote runs to the end of the command, and i at the size ends the loop.
            i = end == std::string::npos ? command.size() : end;
        } else if (c == '"') {
            // Stops on the closing quote, which the outer loop's ++i then steps over.
            for (++i; i < command.size() && command[i] != '"'; ++i) {
                if (command[i] == '\\' && i + 1 < command.size() &&
                    std::string_view("\"\\$`").find(command[i + 1]) != std::string_view::npos)
                    ++i;
                word += command[i];
            }
        } else if (c == '\\' && i + 1 < command.size()) {
            word += command[++i];
        } else {
            // A backslash at the very end has nothing to keep and lands here as itself.
            word += c;
        }
    }
    if (inWord) out.push_back(word);
    return out;
}

std::string baseName(const std::string& program)
{
    const std::size_t slash = program.find_last_of('/');
    return slash == std::string::npos ? program : program.substr(slash + 1);
}

enum class LineForm { plusLine, colonLine, dashG };

// The editors that run in a terminal, and how each is told the line.
bool terminalEditor(const std::string& program, LineForm& form)
{
    static const char* const plus[] = {"vi",        "vim",  "vim.basic", "vim.tiny", "nvim", "view", "nano",
                                       "rnano",     "pico", "micro",     "joe",      "ne",   "mg",   "emacs",
                                       "emacs-nox", "kak",  "mcedit",    "elvis",    "nvi",  "jove", "zile"};
    // Just the last component is compared, and in full: /usr/bin/vim counts, gvim does not.
    const std::string name = baseName(program);
    for (const char* p : plus)
        if (name == p) return form = LineForm::plusLine, true;
    if (name == "hx" || name == "helix") return form = LineForm::colonLine, true;
    if (name == "jed") return form = LineForm::dashG, true;
    return false;
}

// A name the editor cannot take for one of its options.
std::string asOperand(const std::string& path)
{
    return !path.empty() && path[0] == '-' ? "./" + path : path;
}

// One word of the EDITOR setting with %f, %l and %% put in.
std::string substituted(const std::string& word, const std::string& path, long line, bool& namesFile)
{
    // One pass, and what is put in is not read again, so a %l in a file name stays as it is. %%f
    // gives %f; an unknown letter after % and a % at the end are kept. namesFile is set but not
    // cleared here, so one flag can serve all words of a command.
    std::string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] == '%' && i + 1 < word.size()) {
            const char what = word[i + 1];
            if (what == 'f') {
                out += path;
                namesFile = true;
                ++i;
                continue;
            }
            if (what == 'l') {
                out += std::to_string(line);
                ++i;
                continue;
            }
            if (what == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += word[i];
    }
    return out;
}

}  // namespace

RecordTarget recordTarget(long entry)
{
    const OutList& list = engine::outputList();
    if (entry < 0 || entry >= engine::listSize().totlines) return {};
    const MyString& line = list[entry];
    if (line.recno == 0) return {namedFile(line), 1};
    // A record belongs to the file of the heading above it.
    for (long i = entry - 1; i >= 0; --i) {
        std::string shown;
        // Colour alone is not enough: headingName has to accept the text too, or the search goes
        // on upwards. The nearest heading wins.
        if (list[i].buf && list[i].color1 == engine::settings().fileNameColor && list[i].cdisp1 < 0 &&
            engine::headingName(list[i].buf, shown))
            return {hostPathOf(shown), static_cast<long>(line.recno)};
    }
    return {};
}

EditorChoice currentEditorChoice()
{
    EditorChoice choice;
    choice.setting = engine::settings().editor;
    // getenv gives null for an unset variable, which must not reach std::string.
    if (const char* v = std::getenv("VISUAL")) choice.visual = v;
    if (const char* v = std::getenv("EDITOR")) choice.editor = v;
    choice.terminal = QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator")).toStdString();
    return choice;
}

std::vector<std::string> editorCommand(const EditorChoice& choice, const std::string& path, long line)
{
    const std::string file = asOperand(path);
    if (std::vector<std::string> setting = words(choice.setting); !setting.empty()) {
        bool namesFile = false;
        for (std::string& word : setting) word = substituted(word, file, line, namesFile);
        if (!namesFile) setting.push_back(file);
        return setting;
    }
    for (const std::string* variable : {&choice.visual, &choice.editor}) {
        std::vector<std::string> editor = words(*variable);
        LineForm form;
        // The empty test guards editor[0], and form has a value only after terminalEditor returns
        // true. An editor it does not know is passed over, even one in $VISUAL.
        if (editor.empty() || choice.terminal.empty() || !terminalEditor(editor[0], form)) continue;
        std::vector<std::string> command{choice.terminal, "-e"};
        command.insert(command.end(), editor.begin(), editor.end());
        switch (form) {
        case LineForm::plusLine: command.insert(command.end(), {"+" + std::to_string(line), file}); break;
        case LineForm::colonLine: command.push_back(file + ":" + std::to_string(line)); break;
        case LineForm::dashG: command.insert(command.end(), {file, "-g", std::to_string(line)}); break;
        }
        return command;
    }
    return {"xdg-open", file};
}

void openRecord(long entry)
{
    const RecordTarget target = recordTarget(entry);
    if (target.path.empty()) return;
    zWindow* owner = ui::shell().mWin ? static_cast<zWindow*>(ui::shell().mWin) : ui::shell().wMain;
    if (!isFile(target.path)) {
        zMessage(owner,
                 ztext::fromBytes(("Unable to open " + target.path + ": it is not there any more").c_str()),
                 QStringLiteral("ERROR"), MB_OK | MB_ICONHAND);
        return;
    }
    const std::vector<std::string> command = editorCommand(currentEditorChoice(), target.path, target.line);
    QStringList arguments;
    for (const std::string& word : command) {
        // The desktop passes arguments as UTF-8: a name in other bytes would reach the editor changed.
        if (QString::fromStdString(word).toStdString() != word) {
            zMessage(
                owner,
                ztext::fromBytes(("Unable to open " + target.path + ": its name is not UTF-8 text").c_str()),
                QStringLiteral("ERROR"), MB_OK | MB_ICONHAND);
            return;
        }
        // Addresses are compared, not text, so an argument that equals the program's name is not
        // dropped.
        if (&word != &command.front()) arguments << QString::fromStdString(word);
    }
    if (!QProcess::startDetached(QString::fromStdString(command[0]), arguments))
        zMessage(owner,
                 ztext::fromBytes(("Unable to start " + command[0] + " to open " + target.path).c_str()),
                 QStringLiteral("ERROR"), MB_OK | MB_ICONHAND);
}
