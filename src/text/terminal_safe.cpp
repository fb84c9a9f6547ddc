#include "text/terminal_safe.hpp"

#include "text/escape.hpp"

namespace text {
namespace {

// Large enough that a piece costs one write, small beside any output worth
// cutting into pieces.
constexpr std::size_t PIECE_SIZE = std::size_t{64} << 10;

}  // namespace

std::string terminal_safe(std::string_view bytes) { return escape(bytes, TERMINAL); }

void terminal_safe_in_pieces(std::string_view bytes, const std::function<void(std::string_view piece)>& write) {
  escape_in_pieces(bytes, TERMINAL, PIECE_SIZE, write);
}

}  // namespace text
