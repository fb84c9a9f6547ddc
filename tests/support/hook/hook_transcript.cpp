/*
 * Renders a finished HookRun as the text shown for it, without changing the run.
 * format_transcript() writes the sections in a fixed order and leaves each to a helper that
 * appends to the same string. Bytes from the child, the home or the environment pass through an
 * escaping or debug form before they are added, so raw control characters do not reach the
 * terminal. Long streams and sentinels are shortened by middle_cut(), which keeps both ends.
 */
#include "support/hook/hook_transcript.hpp"

#include <fmt/format.h>

#include "harness/debug_form.hpp"
#include "support/hook/launcher.hpp"
#include "support/hook/reproduce_command.hpp"
#include "support/path_text.hpp"
#include "text/shell_quote.hpp"
#include "text/terminal_safe.hpp"
#include "text/utf8.hpp"

namespace fixture {

namespace {

// The most bytes a cut moves to reach a character boundary: a UTF-8
// character has at most three continuation bytes.
constexpr std::size_t MAX_CONTINUATION_BYTES = 3;

std::string format_duration(std::chrono::nanoseconds duration) {
  const double seconds = std::chrono::duration<double>(duration).count();
  // 250 ms is shown as "250.0 ms" and 1.5 s as "1.50 s".
  return seconds < 1.0 ? fmt::format("{:.1f} ms", seconds * 1000.0) : fmt::format("{:.2f} s", seconds);
}

std::string status_line(const HookRun& run) {
  // This returns before the status is formatted, because a run that never started holds only a
  // default exit status of 0.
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
  // The default `dropped` of 0 means a whole stream, and `bound` is then unused.
  const std::string cut = dropped == 0 ? std::string()
                                       : fmt::format(", cut at the {} bound: {} more bytes drained and dropped",
                                                     shown_size(bound), dropped);
  // The size is that of the bytes kept. With 1048576 kept and 20 dropped the line reads "stdout
  // (1048576 bytes, cut at the 1 MiB bound: 20 more bytes drained and dropped):". An empty stream
  // gets no colon, since no lines follow.
  transcript += fmt::format("{} ({} bytes{}){}\n", name, bytes.size(), cut, bytes.empty() ? "" : ":");
  if (bytes.empty()) return;
  std::string_view excerpt_view;
  const std::string excerpt = visible_excerpt(bytes, TRANSCRIPT_STREAM_BYTES);
  // The view points into `excerpt`, which therefore has to live until the loop ends.
  excerpt_view = excerpt;
  // Only one final line feed is removed, so "a\nb\n" gives two lines and not a third empty one,
  // while blank lines before it still show.
  if (excerpt_view.ends_with('\n')) excerpt_view.remove_suffix(1);
  for (;;) {
    const std::size_t line_feed = excerpt_view.find('\n');
    // Without a further line feed, substr() receives npos and yields the whole rest, which is the
    // last line.
    transcript += fmt::format("| {}\n", excerpt_view.substr(0, line_feed));
    if (line_feed == std::string_view::npos) return;
    excerpt_view.remove_prefix(line_feed + 1);
  }
}

// Where a text longer than `max_bytes` is cut: its head ends before
// `head_end`, its tail starts at `tail_start`, both at character boundaries.
struct Cut {
  std::size_t head_end;
  std::size_t tail_start;
};

// Requires `bytes` to be longer than `max_bytes`; otherwise the index could lie past the end and
// the subtraction could wrap. For 10 bytes and a limit of 5 the head ends at 2 and the tail starts
// at 7, leaving out 5. The head only moves back and the tail only forward, so the two never
// overlap and together never exceed the limit.
Cut middle_cut(std::string_view bytes, std::size_t max_bytes) {
  std::size_t head_end = max_bytes / 2;
  // The bound on moves matters for ill-formed input: in a long run of continuation bytes the cut
  // stops after three steps instead of eating up the head.
  for (std::size_t moved = 0;
       moved < MAX_CONTINUATION_BYTES && head_end > 0 && text::is_continuation_byte(bytes[head_end]); ++moved) {
    --head_end;
  }
  // An odd limit gives its extra byte to the tail.
  std::size_t tail_start = bytes.size() - (max_bytes - max_bytes / 2);
  for (std::size_t moved = 0;
       moved < MAX_CONTINUATION_BYTES && tail_start < bytes.size() && text::is_continuation_byte(bytes[tail_start]);
       ++moved) {
    ++tail_start;
  }
  return {head_end, tail_start};
}

// The sentinel's bytes as lossy text in debug form, cut in the middle like a
// stream.
std::string shown_sentinel_text(std::string_view bytes) {
  if (bytes.size() <= TRANSCRIPT_STREAM_BYTES) return harness::debug_form(text::to_text_lossy(bytes));
  const Cut cut = middle_cut(bytes, TRANSCRIPT_STREAM_BYTES);
  // Each end is converted and quoted separately, and the number between them counts raw bytes, not
  // converted characters.
  return fmt::format(
      "{} [... {} bytes left out ...] {}", harness::debug_form(text::to_text_lossy(bytes.substr(0, cut.head_end))),
      cut.tail_start - cut.head_end, harness::debug_form(text::to_text_lossy(bytes.substr(cut.tail_start))));
}

std::string shown_sentinel(const HomeSnapshot& home) {
  if (!home.sentinel) return "sentinel absent";
  switch (home.sentinel->kind) {
    case EntryKind::regular:
      return home.sentinel_bytes ? "sentinel " + shown_sentinel_text(*home.sentinel_bytes)
                                 : fmt::format("sentinel of {} bytes, too large to show", home.sentinel->size);
    case EntryKind::symlink:
      // The link's target is arbitrary text, so it is escaped and quoted like a command word. The
      // contents are added only when the snapshot could read them.
      return fmt::format("sentinel a link to {}{}", shown_command_line({home.sentinel_link_target}),
                         home.sentinel_bytes ? " holding " + shown_sentinel_text(*home.sentinel_bytes) : "");
    case EntryKind::directory: return "sentinel a directory";
    case EntryKind::fifo: return "sentinel a FIFO";
    case EntryKind::other: return "sentinel a special file";
  }
  // Reached only by a value outside the enumerators, since each of them has a case.
  return "sentinel of unknown kind";
}

std::string shown_entry(const HomeEntry& entry) {
  // The marks for size, "/" or "(link)" are added after quoting, so they cannot be mistaken for
  // part of the name.
  std::string name = shown_command_line({entry.name});
  switch (entry.kind) {
    case EntryKind::regular: return fmt::format("{} ({} bytes)", name, entry.size);
    case EntryKind::directory: return name + "/";
    case EntryKind::symlink: return name + " (link)";
    case EntryKind::fifo: return name + " (FIFO)";
    case EntryKind::other: return name + " (special file)";
  }
  return name;
}

// "home before: sentinel ...; perch yixery/ present; 2 other entries:" and
// one line for each entry kept, then a line counting those left out.
void append_home(std::string& transcript, std::string_view moment, const HomeSnapshot& home) {
  // After a failed listing the counts and the perch flag may be incomplete, so only the error is
  // shown.
  if (home.listing_error) {
    transcript += fmt::format("home {}: cannot be listed: {}\n", moment, *home.listing_error);
    return;
  }
  const std::string others = home.other_count == 0   ? std::string("no other entries")
                             : home.other_count == 1 ? std::string("1 other entry:")
                                                     : fmt::format("{} other entries:", home.other_count);
  transcript += fmt::format("home {}: {}; perch {}/ {}; {}\n", moment, shown_sentinel(home), PERCH_DIRECTORY_NAME,
                            home.perch ? "present" : "absent", others);
  for (const HomeEntry& entry : home.others) transcript += fmt::format("| {}\n", shown_entry(entry));
  // With 8 other entries and 5 kept, the last line says "... and 3 more".
  if (home.other_count > home.others.size()) {
    transcript += fmt::format("| ... and {} more\n", home.other_count - home.others.size());
  }
}

// "env set: NAME=value" for each variable the fixture set, then one "env
// removed:" line naming those it removed.
void append_environment(std::string& transcript, const EnvChanges& changes) {
  std::string removed;
  for (const EnvChange& change : changes) {
    if (change.value) {
      transcript +=
          fmt::format("env set: {}={}\n", text::terminal_safe(change.name), shown_command_line({*change.value}));
    } else {
      // Each name brings its own leading space, which is why the format below has none after the
      // colon.
      removed += ' ' + text::terminal_safe(change.name);
    }
  }
  if (!removed.empty()) transcript += fmt::format("env removed:{}\n", removed);
}

}  // namespace

std::string visible_excerpt(std::string_view bytes, std::size_t max_bytes) {
  if (bytes.size() <= max_bytes) return text::terminal_safe(bytes);
  // The cut is made before escaping, so `max_bytes` limits raw bytes, and no escape made by
  // terminal_safe() is split.
  const Cut cut = middle_cut(bytes, max_bytes);
  std::string excerpt = text::terminal_safe(bytes.substr(0, cut.head_end));
  // Keeps the marker on a line of its own when the head ends in the middle of a line.
  if (!excerpt.ends_with('\n')) excerpt += '\n';
  excerpt += fmt::format("[... {} bytes left out ...]\n", cut.tail_start - cut.head_end);
  excerpt += text::terminal_safe(bytes.substr(cut.tail_start));
  return excerpt;
}

std::string shown_command_line(const std::vector<std::string>& pieces) {
  std::string line;
  for (const std::string& piece : pieces) {
    if (!line.empty()) line += ' ';
    // Escaping comes before quoting, so the quotes are chosen for the text that is really printed.
    line += text::quoted_word(text::terminal_safe(piece));
  }
  return line;
}

std::string format_transcript(const HookRun& run) {
  std::string transcript = fmt::format("=== yix hook-check: {}\n", status_line(run));
  transcript += fmt::format("command: {}\n", shown_command_line(run.command_line));
  transcript +=
      fmt::format("binary: {} ({})\n", shown_command_line({path_text(run.binary.path)}),
                  run.binary.source == BinarySource::path_variable ? fmt::format("from {}", binary_path_variable("yix"))
                                                                   : std::string("beside the program"));
  if (run.launcher) {
    transcript +=
        fmt::format("launcher: {} (from {})\n", shown_command_line({*run.launcher}), launcher_variable_name());
  }
  append_environment(transcript, run.environment);
  append_home(transcript, "before", run.home_before);
  // Stdin is passed without a dropped count, so it is never reported as cut at the capture bound,
  // though a long one is still shortened in the middle.
  append_stream(transcript, "stdin", run.stdin_bytes);
  append_stream(transcript, "stdout", run.output.stdout_bytes, run.stdout_dropped, run.capture_limit);
  append_stream(transcript, "stderr", run.output.stderr_bytes, run.stderr_dropped, run.capture_limit);
  // A child that never started cannot have changed the home, so the second snapshot is left out.
  if (run.started) append_home(transcript, "after", run.home_after);
  transcript += fmt::format("reproduce: {}\n", reproduce_command(run));
  return transcript;
}

}  // namespace fixture
