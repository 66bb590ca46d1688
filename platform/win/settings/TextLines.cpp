#include "platform/win/settings/TextLines.h"

#include <algorithm>

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

}  // namespace

std::string_view MissingLineEnd(std::string_view data, std::string_view newline) {
    if (data.empty() || data.ends_with('\n')) return {};
    return data.ends_with('\r') ? "\n" : newline;
}

std::vector<TextLine> SplitLines(std::string_view data) {
    std::vector<TextLine> lines;
    std::size_t pos = 0;
    while (pos < data.size()) {
        const std::size_t lf = data.find('\n', pos);
        const bool last = lf == std::string_view::npos;
        TextLine line{pos, pos == 0 && data.starts_with(kBom) ? kBom.size() : pos,
                      last ? data.size() : lf, last ? data.size() : lf + 1};
        // CRs before the line feed belong to the line ending: CR CR LF is what a CR LF file
        // becomes when a tool converts its line ends once more. A CR that ends the file is the
        // start of a line ending cut short, not text: otherwise the line would change meaning
        // once a line feed is written after it.
        while (line.textEnd > line.textBegin && data[line.textEnd - 1] == '\r') --line.textEnd;
        line.textEnd = std::max(line.textEnd, line.textBegin);
        lines.push_back(line);
        pos = line.end;
    }
    return lines;
}
