#include "answer_reader.h"

#include "line_format.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// First non-blank character of the line, or 0 for an empty one.
int firstCharacter(const char* line, long length)
{
    for (long i = 0; i < length; ++i) {
        if (!std::isspace(static_cast<unsigned char>(line[i]))) return line[i];
    }
    return 0;
}

}  // namespace

char readAnswer(std::FILE* answers, std::FILE* prompts)
{
    char* line = nullptr;
    std::size_t capacity = 0;
    char answer = 0;
    while (answer == 0) {
        std::fputs("Yes (y), No (n), Next File (x), Cancel (c), Help (?): ", prompts);
        std::fflush(prompts);
        const long length = getline(&line, &capacity, answers);
        if (length < 0) {
            std::fputs("\n", prompts);
            answer = 'C';
            break;
        }
        // A terminal has shown the answer as it was typed; answers from a file or
        // a pipe are shown here, so the question and its answer read as one line.
        if (!isatty(fileno(answers))) {
            std::string shown;
            std::string_view typed(line, static_cast<std::size_t>(length));
            if (typed.back() == '\n') typed.remove_suffix(1);
            appendBytes(shown, typed, isatty(fileno(prompts)) ? ByteView::visible : ByteView::raw);
            shown += '\n';
            std::fwrite(shown.data(), 1, shown.size(), prompts);
        }
        switch (std::tolower(firstCharacter(line, length))) {
        case 'y': answer = 'Y'; break;
        case 'n':
        case 0: answer = 'N'; break;
        case 'x': answer = 'X'; break;
        case 'c': answer = 'C'; break;
        case '?':
        case 'h': answer = 'H'; break;
        default: std::fputs("Please answer y, n, x, c or ?.\n", prompts); break;
        }
    }
    std::free(line);
    return answer;
}

void printAnswerHelp(std::FILE* prompts)
{
    std::fputs("  y  make this change\n"
               "  n  leave this occurrence (in delete mode: this record) as it is\n"
               "  x  leave it, and change nothing more in this file\n"
               "  c  stop the whole run; this file keeps its old content, earlier files keep their changes\n"
               "  ?  this help; then the same question again\n",
               prompts);
}
