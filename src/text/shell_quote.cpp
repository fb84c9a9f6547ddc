#include "text/shell_quote.hpp"

#include <algorithm>

namespace text {

namespace {

constexpr char FIRST_PRINTABLE = ' ';
constexpr char LAST_PRINTABLE = '~';

bool is_printable_ascii(char c) noexcept { return c >= FIRST_PRINTABLE && c <= LAST_PRINTABLE; }

void append_octal(std::string& out, unsigned char byte) {
  constexpr unsigned octal_digit = 07;
  out += '\\';
  out += static_cast<char>('0' + ((byte >> 6U) & octal_digit));
  out += static_cast<char>('0' + ((byte >> 3U) & octal_digit));
  out += static_cast<char>('0' + (byte & octal_digit));
}

}  // namespace

bool is_shell_plain(char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_-./=:,+@%").find(c) != std::string_view::npos;
}

std::string quoted_word(std::string_view printable) {
  if (!printable.empty() && std::all_of(printable.begin(), printable.end(), is_shell_plain))
    return std::string(printable);
  std::string word = "'";
  for (const char c : printable) {
    if (c == '\'') {
      word += R"('\'')";
    } else {
      word += c;
    }
  }
  word += '\'';
  return word;
}

std::string printf_format(std::string_view bytes) {
  std::string format = "'";
  for (const char c : bytes) {
    // A leading "-" would read as an option of printf.
    const bool leading_dash = c == '-' && format.size() == 1;
    if (c == '%') {
      format += "%%";
    } else if (c == '\\') {
      format += "\\\\";
    } else if (is_printable_ascii(c) && c != '\'' && !leading_dash) {
      format += c;
    } else {
      // Three digits always, so that a digit that follows stays a digit.
      append_octal(format, static_cast<unsigned char>(c));
    }
  }
  format += '\'';
  return format;
}

std::string ShellWords::word(std::string_view bytes) {
  if (std::all_of(bytes.begin(), bytes.end(), is_printable_ascii)) return quoted_word(bytes);
  const std::string variable = variable_prefix_ + std::to_string(++variables_);
  // A command substitution drops the trailing line ends of what it
  // captures: a "." written after the bytes keeps them, and is cut off again.
  std::string with_end(bytes);
  with_end += '.';
  definitions_ += variable + "=$(printf " + printf_format(with_end) + ") && " + variable + "=${" + variable + "%.} && ";
  return "\"$" + variable + '"';
}

}  // namespace text
