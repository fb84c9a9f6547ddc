#pragma once
// Finds the hook output envelope on a hook's standard output: the first line
// holding one JSON object whose /hookSpecificOutput/hookEventName is
// "PreToolUse".

#include <string>
#include <string_view>

#include "harness/option.hpp"

namespace fixture {

// The `additionalContext` string of the first "PreToolUse" envelope in
// `stdout_text`, unescaped; absent when there is no such envelope or when the
// first one holds no string there (later envelopes are never read).
[[nodiscard]] harness::Option<std::string> extract_additional_context(std::string_view stdout_text);

}  // namespace fixture
