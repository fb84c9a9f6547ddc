#include "support/hook/hook_transcript.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "support/hook/launcher.hpp"
#include "text/terminal_safe.hpp"
#include "text/utf8.hpp"

namespace fixture {

namespace {

// The most bytes a cut moves to reach a character boundary: a UTF-8
// character has at most three continuation bytes.
constexpr std::size_t MAX_CONTINUATION_BYTES = 3;

std::string format_duration(std::chrono::nanoseconds duration) {
  const double seconds = std::chrono::duration<double>(duration).count();
  return seconds < 1.0 ? fmt::format("{:.1f} ms", seconds * 1000.0) : fmt::format("{:.2f} s", seconds);
}

std::string status_line(const HookRun& run) {
  if (!run.started) {
    return run.stopped == process::StopReason::deadline ? "not started: the test's time limit had run out"
                                                        : "not started: the run was interrupted";
  }
  std::string line = fmt::format("{} after {}", run.output.status, format_duration(run.duration));
  if (run.stopped == process::StopReason::deadline) {
    line += run.time_limit ? fmt::format("; killed at the test's time limit of {} s", run.time_limit->count())
                           : "; killed at the test's time limit";
  } else if (run.stopped == process::StopReason::interrupted) {
    line += "; killed when the run was interrupted";
  }
  return line;
}

// "name (N bytes)" and the stream's lines, each behind "| ". A stream cut at
// the capture bound says so, with what was dropped.
void append_stream(std::string& transcript, std::string_view name, std::string_view bytes, std::uint64_t dropped = 0,
                   std::size_t bound = 0) {
  const std::string cut = dropped == 0 ? std::string()
                                       : fmt::format(", cut at the {} bound: {} more bytes drained and dropped",
                                                     shown_size(bound), dropped);
  transcript += fmt::format("{} ({} bytes{}){}\n", name, bytes.size(), cut, bytes.empty() ? "" : ":");
  if (bytes.empty()) return;
  std::string_view excerpt_view;
  const std::string excerpt = visible_excerpt(bytes, TRANSCRIPT_STREAM_BYTES);
  excerpt_view = excerpt;
  if (excerpt_view.ends_with('\n')) excerpt_view.remove_suffix(1);
  for (;;) {
    const std::size_t line_feed = excerpt_view.find('\n');
    transcript += fmt::format("| {}\n", excerpt_view.substr(0, line_feed));
    if (line_feed == std::string_view::npos) return;
    excerpt_view.remove_prefix(line_feed + 1);
  }
}

bool is_plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_-./=:,+@%").find(c) != std::string_view::npos;
}

}  // namespace

std::string visible_excerpt(std::string_view bytes, std::size_t max_bytes) {
  if (bytes.size() <= max_bytes) return text::terminal_safe(bytes);
  std::size_t head_end = max_bytes / 2;
  for (std::size_t moved = 0;
       moved < MAX_CONTINUATION_BYTES && head_end > 0 && text::is_continuation_byte(bytes[head_end]); ++moved) {
    --head_end;
  }
  std::size_t tail_start = bytes.size() - (max_bytes - max_bytes / 2);
  for (std::size_t moved = 0;
       moved < MAX_CONTINUATION_BYTES && tail_start < bytes.size() && text::is_continuation_byte(bytes[tail_start]);
       ++moved) {
    ++tail_start;
  }
  std::string excerpt = text::terminal_safe(bytes.substr(0, head_end));
  if (!excerpt.ends_with('\n')) excerpt += '\n';
  excerpt += fmt::format("[... {} bytes left out ...]\n", tail_start - head_end);
  excerpt += text::terminal_safe(bytes.substr(tail_start));
  return excerpt;
}

std::string shown_command_line(const std::vector<std::string>& pieces) {
  std::string line;
  for (const std::string& piece : pieces) {
    if (!line.empty()) line += ' ';
    const std::string shown = text::terminal_safe(piece);
    if (!shown.empty() && std::all_of(shown.begin(), shown.end(), is_plain)) {
      line += shown;
      continue;
    }
    line += '\'';
    for (const char c : shown) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += '\'';
  }
  return line;
}

std::string format_transcript(const HookRun& run) {
  std::string transcript = fmt::format("=== yix hook-check: {}\n", status_line(run));
  transcript += fmt::format("command: {}\n", shown_command_line(run.command_line));
  transcript +=
      fmt::format("binary: {} ({})\n", shown_command_line({run.binary.path.string()}),
                  run.binary.source == BinarySource::path_variable ? fmt::format("from {}", binary_path_variable("yix"))
                                                                   : std::string("beside the program"));
  if (run.launcher) {
    transcript +=
        fmt::format("launcher: {} (from {})\n", shown_command_line({*run.launcher}), launcher_variable_name());
  }
  append_stream(transcript, "stdin", run.stdin_bytes);
  append_stream(transcript, "stdout", run.output.stdout_bytes, run.stdout_dropped, run.capture_limit);
  append_stream(transcript, "stderr", run.output.stderr_bytes, run.stderr_dropped, run.capture_limit);
  return transcript;
}

}  // namespace fixture
