#pragma once
// Finds the hook output envelope on a hook's standard output: the first line
// holding one JSON object whose /hookSpecificOutput/hookEventName is
// "PreToolUse".

#include <cstddef>
#include <string>
#include <string_view>

#include "support/option.hpp"

namespace fixture {

// The deepest nesting of arrays and objects that a line may have to be read:
// a line nested deeper is taken for one that is not JSON. An envelope needs
// two levels; a hook's line of nothing but brackets would otherwise cost the
// parser's memory for every one of them.
inline constexpr std::size_t ENVELOPE_MAX_NESTING = 512;

// The `additionalContext` string of the first "PreToolUse" envelope in
// `stdout_text`, unescaped; absent when there is no such envelope or when the
// first one holds no string there (later envelopes are never read). Lines
// nested deeper than ENVELOPE_MAX_NESTING are passed over.
[[nodiscard]] Option<std::string> extract_additional_context(std::string_view stdout_text);

}  // namespace fixture
