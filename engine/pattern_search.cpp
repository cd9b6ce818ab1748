#include "engine/pattern_search.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace {

// A pathological pattern such as (a+)+$ on a full record of 584 bytes gives up
// at these limits in a few tens of milliseconds with the JIT and about a tenth
// of a second without, while an ordinary pattern on such a record stays far
// below them.
constexpr std::uint32_t matchLimit = 10'000'000;   // backtracking steps for one record
constexpr std::uint32_t depthLimit = 20'000;       // nested backtracking points (interpreter)
constexpr std::uint32_t heapLimitKiB = 64 * 1024;  // the interpreter's backtracking frames
// The JIT's own stack: enough for deep but sound patterns on a full record.
constexpr PCRE2_SIZE jitStackStart = 32 * 1024;
constexpr PCRE2_SIZE jitStackMost = 1024 * 1024;

// The bytes that mean more than themselves somewhere in a pattern (']' and
// '}' only after one of these).
constexpr char metacharacters[] = "\\^$.[|()?*+{";

template <class T>
T* made(T* p)
{
    if (!p) throw std::bad_alloc();
    return p;
}

// Expands `$` references of typed into out; the rest is copied as typed.
// Groups answers appendGroup(out, n) and appendNamed(out, name), each false
// when the pattern has no such group (the reference then stands as typed).
template <class Groups>
std::string expand(const char* typed, const Groups& groups)
{
    if (!std::strchr(typed, '$')) return typed;
    std::string out;
    for (const char* p = typed; *p;) {
        if (p[0] == '$' && p[1] == '$') {
            out += '$';
            p += 2;
            continue;
        }
        if (p[0] == '$' && p[1] >= '0' && p[1] <= '9' && groups.appendGroup(out, p[1] - '0')) {
            p += 2;
            continue;
        }
        if (p[0] == '$' && p[1] == '{') {
            const char* close = std::strchr(p + 2, '}');
            if (close && close > p + 2) {
                const std::string inside(p + 2, close);
                const bool number =
                    inside.size() <= 5 && inside.find_first_not_of("0123456789") == std::string::npos;
                if (number ? groups.appendGroup(out, std::stoi(inside)) : groups.appendNamed(out, inside)) {
                    p = close + 1;
                    continue;
                }
            }
        }
        out += *p++;
    }
    return out;
}

}  // namespace

SearchPattern::~SearchPattern()
{
    release();
}

SearchPattern::SearchPattern(SearchPattern&& other) noexcept
{
    take(other);
}

SearchPattern& SearchPattern::operator=(SearchPattern&& other) noexcept
{
    if (this != &other) {
        release();
        take(other);
    }
    return *this;
}

void SearchPattern::take(SearchPattern& other) noexcept
{
    code_ = std::exchange(other.code_, nullptr);
    matchData_ = std::exchange(other.matchData_, nullptr);
    matchContext_ = std::exchange(other.matchContext_, nullptr);
    jitStack_ = std::exchange(other.jitStack_, nullptr);
    jitted_ = std::exchange(other.jitted_, false);
    limitedStarts_ = std::exchange(other.limitedStarts_, false);
    start_ = std::exchange(other.start_, -1);
    length_ = std::exchange(other.length_, 0);
    groupsSet_ = std::exchange(other.groupsSet_, 0);
}

void SearchPattern::release()
{
    pcre2_match_data_free(matchData_);
    pcre2_match_context_free(matchContext_);
    pcre2_jit_stack_free(jitStack_);
    pcre2_code_free(code_);
    matchData_ = nullptr;
    matchContext_ = nullptr;
    jitStack_ = nullptr;
    code_ = nullptr;
    jitted_ = false;
    start_ = -1;
    length_ = 0;
    groupsSet_ = 0;
}

int SearchPattern::compile(const char* pattern, bool ignoreCase, PatternError* error, PatternText text,
                           PatternChars chars, bool limitedStarts)
{
    release();
    limitedStarts_ = limitedStarts;
    pcre2_compile_context* context = made(pcre2_compile_context_create(nullptr));
    const bool lines = text == PatternText::lines;
    // The text a pattern sees holds no line end, but a pattern's own (*CR)
    // and the like must not change what `$` means either. Many lines at once:
    // `$` before a CR LF pair as before a line feed, and `.` takes neither.
    pcre2_set_newline(context, lines ? PCRE2_NEWLINE_ANYCRLF : PCRE2_NEWLINE_LF);
    // Bytes unless asked: records are in any code page, and a pattern's (*UTF)
    // would make a record that is not UTF-8 an error, case folding wider than
    // a-z. Asked, a record that is not all UTF-8 is still matched where it is.
    const std::uint32_t charOptions = chars == PatternChars::utf8
                                          ? PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF
                                          : PCRE2_NEVER_UTF | PCRE2_NEVER_UCP;
    const std::uint32_t options = charOptions | (lines ? PCRE2_MULTILINE : PCRE2_DOLLAR_ENDONLY) |
                                  (ignoreCase ? PCRE2_CASELESS : 0u) |
                                  (limitedStarts ? PCRE2_USE_OFFSET_LIMIT : 0u);
    int code = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, options, &code,
                          &offset, context);
    pcre2_compile_context_free(context);
    if (!code_) {
        if (code == PCRE2_ERROR_HEAP_FAILED) throw std::bad_alloc();
        if (error) {
            PCRE2_UCHAR message[256];
            if (pcre2_get_error_message(code, message, sizeof message) < 0) message[0] = 0;
            error->offset = static_cast<int>(offset);
            error->message = reinterpret_cast<const char*>(message);
        }
        return 1;
    }
    matchData_ = made(pcre2_match_data_create_from_pattern(code_, nullptr));
    matchContext_ = made(pcre2_match_context_create(nullptr));
    pcre2_set_match_limit(matchContext_, matchLimit);
    pcre2_set_depth_limit(matchContext_, depthLimit);
    pcre2_set_heap_limit(matchContext_, heapLimitKiB);
    // Without the JIT (not built for this machine, or no executable memory)
    // the interpreter gives the same matches, only slower.
    jitted_ = pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) == 0;
    if (jitted_) {
        jitStack_ = made(pcre2_jit_stack_create(jitStackStart, jitStackMost, nullptr));
        pcre2_jit_stack_assign(matchContext_, nullptr, jitStack_);
    }
    return 0;
}

PatternFind SearchPattern::find(const char* record, int length, int from, int lastStart)
{
    start_ = -1;
    length_ = 0;
    groupsSet_ = 0;
    if (!code_) return PatternFind::none;
    const int text = length > 0 && record[length - 1] == '\n' ? length - 1 : length;
    if (from < 0) from = 0;
    if (from > text) return PatternFind::none;
    if (limitedStarts_)
        pcre2_set_offset_limit(matchContext_,
                               lastStart >= 0 ? static_cast<PCRE2_SIZE>(lastStart) : PCRE2_UNSET);
    const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(record), static_cast<PCRE2_SIZE>(text),
                               static_cast<PCRE2_SIZE>(from), PCRE2_NOTEMPTY, matchData_, matchContext_);
    if (rc == PCRE2_ERROR_NOMATCH) return PatternFind::none;
    // Every other failure is a limit (steps, depth, memory, the JIT's stack):
    // the record could not be judged, so nothing may be done to it.
    if (rc < 0) return PatternFind::tooComplex;
    const PCRE2_SIZE* span = pcre2_get_ovector_pointer(matchData_);
    // \K can put a match's start after its end; such a match takes no byte.
    if (span[0] >= span[1]) return PatternFind::none;
    start_ = static_cast<int>(span[0]);
    length_ = static_cast<int>(span[1] - span[0]);
    // rc 0: the ovector was too small for every group; it is made to fit the
    // pattern, so this does not happen, but its pairs are all that is known.
    groupsSet_ = rc > 0 ? rc : static_cast<int>(pcre2_get_ovector_count(matchData_));
    return PatternFind::found;
}

std::string SearchPattern::replacement(const char* typed, const char* record) const
{
    struct Groups {
        const SearchPattern& pattern;
        const char* record;
        std::uint32_t count;  // groups of the pattern, 0 (the whole match) not counted

        bool isSet(int n) const
        {
            if (n >= pattern.groupsSet_) return false;
            const PCRE2_SIZE* span = pcre2_get_ovector_pointer(pattern.matchData_) + 2 * n;
            return span[0] != PCRE2_UNSET && span[1] >= span[0];
        }
        void appendSpan(std::string& out, int n) const
        {
            if (!isSet(n)) return;
            const PCRE2_SIZE* span = pcre2_get_ovector_pointer(pattern.matchData_) + 2 * n;
            out.append(record + span[0], span[1] - span[0]);
        }
        bool appendGroup(std::string& out, int n) const
        {
            if (n < 0 || static_cast<std::uint32_t>(n) > count) return false;
            appendSpan(out, n);
            return true;
        }
        bool appendNamed(std::string& out, const std::string& name) const
        {
            PCRE2_SPTR first = nullptr, last = nullptr;
            const int entrySize = pcre2_substring_nametable_scan(
                pattern.code_, reinterpret_cast<PCRE2_SPTR>(name.c_str()), &first, &last);
            if (entrySize <= 0) return false;
            // Groups may share a name ((?J), (?|...)): the first that took part counts.
            for (PCRE2_SPTR entry = first; entry <= last; entry += entrySize) {
                const int n = (entry[0] << 8) | entry[1];
                if (isSet(n)) {
                    appendSpan(out, n);
                    break;
                }
            }
            return true;
        }
    };
    std::uint32_t count = 0;
    if (code_) pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &count);
    if (!code_ || start_ < 0) count = 0;
    return expand(typed, Groups{*this, record, count});
}

bool patternIsLiteral(const char* pattern)
{
    return std::strpbrk(pattern, metacharacters) == nullptr;
}

bool patternStaysInLine(const char* pattern)
{
    bool inClass = false;
    for (const char* p = pattern; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < ' ') return false;  // a control byte may be a line end, or a range across one
        if (c == '\\') {
            const unsigned char e = static_cast<unsigned char>(*++p);
            const bool punctuation = e > ' ' && e < 0x7f && !std::isalnum(e);
            if (!punctuation && (e == 0 || !std::strchr("dwbB", e))) return false;
            continue;
        }
        if (inClass) {
            if (c == ']') inClass = false;
            if (c == '[' && p[1] == ':') return false;  // [:space:] and the like
            continue;
        }
        if (c == '[') {
            if (p[1] == '^') return false;
            inClass = true;
            if (p[1] == ']') ++p;  // a leading ] is one of the class
            continue;
        }
        if (c == '(' && p[1] == '*') return false;
        if (c == '(' && p[1] == '?') {
            const char* q = p + 2;
            const bool named =
                (q[0] == '<' || q[0] == '\'') && std::isalpha(static_cast<unsigned char>(q[1]));
            const bool pythonNamed = q[0] == 'P' && q[1] == '<';
            if (!named && !pythonNamed && q[0] != ':' && q[0] != '|') return false;
        }
    }
    return !inClass;
}

std::string literalPattern(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c > ' ' && c < 0x7f && !std::isalnum(c)) out += '\\';
        out += *p;
    }
    return out;
}

std::string literalReplacement(const char* typed, const char* match, int length)
{
    struct Groups {
        const char* match;
        int length;
        bool appendGroup(std::string& out, int n) const
        {
            if (n != 0) return false;
            out.append(match, static_cast<std::size_t>(length));
            return true;
        }
        bool appendNamed(std::string&, const std::string&) const { return false; }
    };
    return expand(typed, Groups{match, length});
}
