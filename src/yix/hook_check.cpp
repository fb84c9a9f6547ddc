/*
 * Turns what was read from standard input, plus the settings, into the two texts the hook writes.
 * hook_check wraps decide, which checks the input's end, the record, the subagent and relay cases,
 * the plugin home, the version text and the closed output before it claims the sentinel, the one
 * step with a lasting effect. A check that stops the run leaves `out` empty, so only a fresh claim
 * lets the envelope through. lost_primer_warning serves the caller afterwards, when writing that
 * envelope has failed.
 */
#include "yix/hook_check.hpp"

#include <cerrno>
#include <cstring>
#include <exception>
#include <system_error>

#include "os/directory_lock.hpp"
#include "os/path_text.hpp"
#include "text/utf8.hpp"
#include "yix/diagnostic.hpp"
#include "yix/hook_record.hpp"
#include "yix/names.hpp"
#include "yix/primer.hpp"
#include "yix/sentinel.hpp"

namespace yix {
namespace {

constexpr std::string_view COMMAND = HOOK_CHECK_COMMAND;

// The empty first member is `out`, so a reply that carries a warning puts nothing on standard
// output.
HookReply warning(std::string_view what, std::string_view detail) { return {{}, warning_line(COMMAND, what, detail)}; }

std::string milliseconds_text(std::chrono::milliseconds duration) { return std::to_string(duration.count()) + " ms"; }

HookReply refuse_input(const RecordInput& input) {
  switch (input.end) {
    case RecordInput::End::read_failed:
      return warning("cannot read the hook record from standard input",
                     std::string(std::strerror(input.read_errno)) + "; the host must pass it there");
    case RecordInput::End::too_large:
      return warning("ignoring the hook record", "larger than " + std::to_string(MAX_RECORD_BYTES) +
                                                     " bytes; the host sends one small JSON object");
    case RecordInput::End::timed_out:
      return warning("ignoring the hook record", "standard input did not end within " +
                                                     milliseconds_text(RECORD_READ_TIMEOUT) +
                                                     "; the host must close it after the record");
    case RecordInput::End::complete: break;
  }
  // decide never gets here, since it calls this only for an end other than complete; an empty
  // reply would mean silence.
  return {};
}

HookReply decide(const RecordInput& input, const HookSettings& settings) {
  // Input that was cut off or timed out is refused unparsed, even if the bytes that did arrive
  // would form a valid record.
  if (input.end != RecordInput::End::complete) return refuse_input(input);
  HookRecord record;
  try {
    record = parse_hook_record(input.bytes);
  } catch (const BadHookRecord& error) {
    return warning("ignoring the hook record",
                   std::string(error.what()) + "; expected a JSON object with a string \"session_id\"");
  }

  // Both are ordinary runs, so they end without a warning, and before the claim, which keeps the
  // primer on offer for a later run. An agent_id of "" counts as a subagent too, because the
  // optional is set.
  if (settings.echo_commune || record.agent_id) return {};
  if (!settings.plugin_home) {
    return warning("primer not offered", std::string("no plugin home: neither ") + PLUGIN_HOME_VARIABLE + " nor " +
                                             USER_HOME_VARIABLE + " is set; set " + PLUGIN_HOME_VARIABLE);
  }
  const std::string& version = settings.running_version;
  // Must come before the envelope is built: pre_tool_use_envelope throws on text that is not
  // UTF-8, and the general handler in hook_check would report that without naming the variable to
  // set.
  if (!text::is_valid_utf8(version)) {
    return warning("primer not offered", "the running version \"" + printable(version) + "\" is not valid UTF-8; set " +
                                             VERSION_OVERRIDE_VARIABLE + " to a UTF-8 text");
  }
  if (holds_markup_or_controls(version)) {
    return warning("primer not offered", "the running version \"" + printable(version) +
                                             "\" holds markup (<, >, &) or control characters; set " +
                                             VERSION_OVERRIDE_VARIABLE + " to a plain version such as 1.2.3");
  }

  // A primer recorded as shown but never seen would not be offered again.
  if (settings.output_closed) {
    // Only reads the sentinel. If this version is recorded, no primer was due and the closed
    // output does not matter; otherwise the record stays as it is.
    if (read_recorded_version(*settings.plugin_home) == version) return {};
    return warning("primer not offered",
                   "standard output was closed when yix started; the host must read the hook's standard output, "
                   "and a later run offers the primer again");
  }
  // Built before the claim, so that nothing is recorded for a primer that
  // could not be written out.
  std::string envelope = pre_tool_use_envelope(primer_text(version));
  try {
    // Any result other than already_recorded goes on to return the envelope.
    if (claim_sentinel(*settings.plugin_home, version) == Claim::already_recorded) return {};
  } catch (const VersionTooLong& error) {
    return warning("primer not offered",
                   std::string(error.what()) + "; set " + VERSION_OVERRIDE_VARIABLE + " to a shorter version");
  } catch (const os::LockTimeout& error) {
    return warning("primer not offered this time",
                   std::string(error.what()) + "; a later run tries again (a stopped yix may hold the lock)");
  } catch (const std::system_error& error) {
    return warning("primer not offered, it cannot be recorded",
                   std::string(error.what()) + "; the plugin home must be a writable directory");
  }
  // Moving a string cannot throw, so nothing between a successful claim and the caller can lose
  // the envelope.
  return {std::move(envelope), {}};
}

}  // namespace

HookReply hook_check(const RecordInput& input, const HookSettings& settings) noexcept {
  try {
    return decide(input, settings);
  } catch (const std::exception& error) {
    // Building the warning allocates and may throw as well; an exception leaving this noexcept
    // function would end the process through std::terminate.
    try {
      return warning("primer not offered", error.what());
    } catch (...) {
      return {};  // out of memory even for one line: silence is all that is left
    }
  } catch (...) {
    // What is not a std::exception has no what() to quote.
    return {};
  }
}

std::string lost_primer_warning(int error_number, const HookSettings& settings) {
  // A timeout gets its own wording with the bound in it, "standard output stayed full for 1000
  // ms", where strerror would not name the stream.
  const std::string reason = error_number == ETIMEDOUT
                                 ? "standard output stayed full for " + milliseconds_text(OUTPUT_WRITE_TIMEOUT)
                                 : std::string(std::strerror(error_number));
  std::string remedy = "the sentinel records it as shown";
  // An envelope is only returned when a home is set; without one there is no path to name, so the
  // advice is left out.
  if (settings.plugin_home) {
    remedy += "; delete " + os::utf8_of(*settings.plugin_home / SENTINEL_FILE_NAME) + " to be offered it again";
  }
  return warning_line(COMMAND, "the primer could not be written to standard output", reason + "; " + remedy);
}

}  // namespace yix
