#include "record_output.h"

#include <nlohmann/json.hpp>

using engine::LineSource;
using Role = engine::LineSource::Role;
// Keys in the order the messages are usually written: "type" before "data".
using json = nlohmann::ordered_json;

namespace {

std::string base64(std::string_view bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? digits[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// Well-formed UTF-8: no stray continuation byte, no overlong form, no surrogate, nothing past U+10FFFF.
bool validUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t n = 0;
        std::uint32_t point = 0, least = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1, point = c & 0x1Fu, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2, point = c & 0x0Fu, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3, point = c & 0x07u, least = 0x10000;
        } else {
            return false;
        }
        if (i + n >= text.size()) return false;  // cut short
        for (std::size_t k = 1; k <= n; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = point << 6 | (next & 0x3Fu);
        }
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

// A path or a text as the messages carry it: text when it is UTF-8, its bytes in base64 otherwise.
json textOrBytes(std::string_view bytes)
{
    json value = json::object();
    if (validUtf8(bytes))
        value["text"] = std::string(bytes);
    else
        value["bytes"] = base64(bytes);
    return value;
}

json duration(std::chrono::steady_clock::duration d)
{
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    char human[32];
    std::snprintf(human, sizeof human, "%.6fs", static_cast<double>(nanos) / 1e9);
    return json{{"secs", nanos / 1000000000}, {"nanos", nanos % 1000000000}, {"human", human}};
}

}  // namespace

// A file's or the run's figures. The bytes searched are not counted: the scan
// passes over the text without a match in bulk and tells no one.
json RecordOutput::statsOf(const Stats& stats, std::chrono::steady_clock::duration elapsed)
{
    json figures;
    figures["elapsed"] = duration(elapsed);
    figures["searches"] = stats.searches;
    figures["searches_with_match"] = stats.searchesWithMatch;
    figures["bytes_searched"] = 0;
    figures["bytes_printed"] = stats.bytesPrinted;
    figures["matched_lines"] = stats.matchedLines;
    figures["matches"] = stats.matches;
    return figures;
}

namespace {

// The record without its line feed, as a line of text shows it.
std::string_view withoutLineEnd(const std::string& text)
{
    std::string_view shown(text);
    if (!shown.empty() && shown.back() == '\n') shown.remove_suffix(1);
    return shown;
}

// A file's name before its records, shown as the line's text is (a terminal gets no control byte).
std::string nameFor(const std::string& file, const LineStyle& style)
{
    std::string shown;
    appendBytes(shown, file, style.view);
    return shown;
}

}  // namespace

RecordOutput::RecordOutput(OutputForm form, bool lineNumbers, bool context, bool rewriting)
    : form_(form), lineNumbers_(lineNumbers), context_(context), rewriting_(rewriting)
{}

std::optional<std::string> RecordOutput::lineFor(const LineSource& source, const LineAttrs& attrs,
                                                 std::string_view shown, const LineStyle& style)
{
    if (form_ == OutputForm::json) return jsonLine(source);
    if (form_ == OutputForm::headings) {
        // Records around a match are listed as records are, whatever their text looks like,
        // and numbered N- where matches are N:.
        if (source.role == Role::gap) return formatLine(shown, attrs, style);
        if (source.role != Role::context) return std::nullopt;
        return formatLine(shown, attrs, style, lineNumbers_ ? std::to_string(source.line) + "-" : "");
    }
    switch (source.role) {
    case Role::heading:
    case Role::fileEnd: return std::string();
    case Role::gap: return form_ == OutputForm::flat ? std::optional<std::string>() : std::string();
    case Role::change: return std::nullopt;
    default: break;
    }
    if (form_ == OutputForm::flat) return flatLine(source, attrs, shown, style);
    // --vimgrep: each occurrence of a matching record, its column counted in bytes from 1.
    if (source.role != Role::match) return std::string();
    std::string out;
    for (const LineSource::Span& span : source.spans) {
        const std::string prefix = nameFor(source.file, style) + ":" + std::to_string(source.line) + ":" +
                                   std::to_string(span.start + 1) + ":";
        const LineAttrs highlighted{attrs.color1, span.start, attrs.color2, span.end, attrs.color3};
        out += formatLine(withoutLineEnd(source.text), highlighted, style, prefix);
    }
    return out;
}

std::string RecordOutput::flatLine(const LineSource& source, const LineAttrs& attrs, std::string_view shown,
                                   const LineStyle& style)
{
    // Groups of different files do not touch either, as grep sees them.
    std::string out;
    if (context_ && wroteRecord_ && source.file != lastFile_) out += "--" + std::string(1, style.lineEnd);
    wroteRecord_ = true;
    lastFile_ = source.file;
    const char mark = source.role == Role::context ? '-' : ':';
    std::string prefix = nameFor(source.file, style) + mark;
    if (lineNumbers_) prefix += std::to_string(source.line) + mark;
    // A preview shows the record as the change would make it: the list's text.
    if (source.role == Role::preview) return out + formatLine(shown, attrs, style, prefix);
    return out + formatLine(withoutLineEnd(source.text), attrs, style, prefix);
}

std::string RecordOutput::jsonLine(const LineSource& source)
{
    json message;
    switch (source.role) {
    case Role::heading:
        file_ = Stats{};
        lastMatchedLine_ = 0;
        file_.searches = 1;
        fileStarted_ = std::chrono::steady_clock::now();
        message["type"] = "begin";
        message["data"]["path"] = textOrBytes(source.file);
        break;
    case Role::match:
    case Role::context:
    case Role::change: {
        // A rewriting run tells its changes, one message each; its records as listed are no news.
        if (source.role == Role::match && rewriting_) return std::string();
        json submatches = json::array();
        for (const LineSource::Span& span : source.spans) {
            json submatch = json::object();
            submatch["match"] = textOrBytes(std::string_view(source.text)
                                                .substr(static_cast<std::size_t>(span.start),
                                                        static_cast<std::size_t>(span.end - span.start)));
            submatch["start"] = span.start;
            submatch["end"] = span.end;
            if (source.role == Role::change) submatch["replacement"] = textOrBytes(source.replacement);
            submatches.push_back(std::move(submatch));
        }
        message["type"] = source.role == Role::context ? "context" : "match";
        json& fields = message["data"];
        fields["path"] = textOrBytes(source.file);
        fields["lines"] = textOrBytes(source.text);
        fields["line_number"] = source.line;
        fields["absolute_offset"] = source.offset;
        fields["submatches"] = std::move(submatches);
        if (source.role == Role::change) message["data"]["replacement"] = textOrBytes(source.replacement);
        if (source.role != Role::context) {
            // A record changed twice is one matched line.
            if (source.line != lastMatchedLine_) ++file_.matchedLines;
            lastMatchedLine_ = source.line;
            file_.matches += static_cast<long>(source.spans.size());
        }
        break;
    }
    case Role::fileEnd:
        file_.searchesWithMatch = 1;
        message["type"] = "end";
        message["data"]["path"] = textOrBytes(source.file);
        message["data"]["binary_offset"] = nullptr;
        message["data"]["stats"] = statsOf(file_, std::chrono::steady_clock::now() - fileStarted_);
        total_.searches += file_.searches;
        total_.searchesWithMatch += file_.searchesWithMatch;
        total_.matchedLines += file_.matchedLines;
        total_.matches += file_.matches;
        break;
    default: return std::string();
    }
    std::string line = message.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    file_.bytesPrinted += static_cast<long long>(line.size());
    total_.bytesPrinted += static_cast<long long>(line.size());
    return line;
}

std::string RecordOutput::summary() const
{
    json message;
    message["type"] = "summary";
    const auto elapsed = std::chrono::steady_clock::now() - started_;
    message["data"]["elapsed_total"] = duration(elapsed);
    message["data"]["stats"] = statsOf(total_, elapsed);
    return message.dump() + "\n";
}
