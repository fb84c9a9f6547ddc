/*
 * Makes random suffixes for temporary names and recognises names built from a prefix and such a
 * suffix. Both sides share one alphabet and one length, so a change to either also changes which
 * existing names are recognised.
 */
#include "os/temporary_name.hpp"

#include <algorithm>
#include <array>

#include "os/random_bytes.hpp"

namespace os {
namespace {

constexpr std::string_view SUFFIX_ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

std::string random_temporary_suffix() {
  std::array<unsigned char, TEMPORARY_SUFFIX_LENGTH> random{};
  fill_random(random);
  std::string suffix;
  // The remainder keeps the index inside the 62 characters: byte 200 gives 14, the letter O.
  for (const unsigned char byte : random) suffix += SUFFIX_ALPHABET[byte % SUFFIX_ALPHABET.size()];
  return suffix;
}

bool is_temporary_name(std::string_view entry, std::string_view prefix) noexcept {
  // The length is compared first, so the substr below starts within the entry and cannot throw.
  if (entry.size() != prefix.size() + TEMPORARY_SUFFIX_LENGTH || !entry.starts_with(prefix)) return false;
  return std::ranges::all_of(entry.substr(prefix.size()),
                             [](char c) { return SUFFIX_ALPHABET.find(c) != std::string_view::npos; });
}

}  // namespace os
