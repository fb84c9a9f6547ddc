#include "text/help_columns.hpp"

namespace text {
namespace {

// Appends `text` to `out`, wrapped at HELP_WIDTH; the first line continues
// what `out` holds, which is `column` characters long; the next lines start
// at HELP_COLUMN.
void append_wrapped(std::string& out, std::size_t column, std::string_view text) {
  bool first_word = true;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    if (!first_word && column + 1 + word.size() > HELP_WIDTH) {
      out += '\n';
      out.append(HELP_COLUMN, ' ');
      column = HELP_COLUMN;
    } else if (!first_word) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    first_word = false;
  }
  out += '\n';
}

}  // namespace

void append_help_entry(std::string& out, std::string_view name, std::string_view description) {
  const std::size_t start = out.size();
  out += "  ";
  out += name;
  if (out.size() - start + 1 >= HELP_COLUMN) {
    out += '\n';
    out.append(HELP_COLUMN, ' ');
  } else {
    out.append(HELP_COLUMN - (out.size() - start), ' ');
  }
  append_wrapped(out, HELP_COLUMN, description);
}

std::string help_entry(std::string_view name, std::string_view description) {
  std::string entry;
  append_help_entry(entry, name, description);
  return entry;
}

}  // namespace text
