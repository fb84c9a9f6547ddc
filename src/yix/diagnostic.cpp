/*
 * Builds the warning text by escaping each part on its own, so the line feed added last is the
 * only one.
 */
#include "yix/diagnostic.hpp"

#include "text/escape.hpp"

namespace yix {

std::string printable(std::string_view text, std::size_t max_bytes) {
  // The cut counts bytes and may split a character, whose leftover bytes then show as \xHH.
  std::string out = text::escape(text.substr(0, max_bytes), text::ONE_LINE);
  if (text.size() > max_bytes) out += "...";
  return out;
}

std::string warning_line(std::string_view command, std::string_view what, std::string_view detail) {
  std::string line = "yix ";
  line += printable(command);
  line += ": ";
  line += printable(what);
  line += ": ";
  line += printable(detail);
  line += '\n';
  return line;
}

}  // namespace yix
