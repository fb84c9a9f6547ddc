#include "yix/hook_check.hpp"

#include <cstring>
#include <exception>
#include <system_error>

#include "yix/envelope.hpp"
#include "yix/hook_record.hpp"
#include "yix/primer.hpp"
#include "yix/sentinel.hpp"

namespace yix {
namespace {

// Longer texts (a parser error can quote a long token) are cut here.
constexpr std::size_t max_detail_bytes = 400;

// One line on standard error, whatever the detail holds.
HookReply diagnostic(std::string_view what, std::string_view detail) {
  std::string line = "yix hook-check: ";
  line += what;
  line += ": ";
  for (const char c : detail.substr(0, max_detail_bytes)) {
    const auto byte = static_cast<unsigned char>(c);
    line += (byte < 0x20 || byte == 0x7f) ? ' ' : c;
  }
  if (detail.size() > max_detail_bytes) line += "...";
  line += '\n';
  return {{}, std::move(line)};
}

HookReply decide(const RecordInput& input, const HookSettings& settings) {
  if (input.read_errno != 0) return diagnostic("cannot read the hook record", std::strerror(input.read_errno));
  if (input.too_large) {
    return diagnostic("ignoring the hook record", "larger than " + std::to_string(max_record_bytes) + " bytes");
  }
  HookRecord record;
  try {
    record = parse_hook_record(input.bytes);
  } catch (const BadHookRecord& error) {
    return diagnostic("ignoring the hook record", error.what());
  }

  if (settings.echo_commune || record.agent_id) return {};
  if (!settings.plugin_home) {
    return diagnostic("primer not offered", "no plugin home: neither QOR_HOME nor HOME is set");
  }

  // Built before the claim, so that nothing is recorded for a primer that
  // could not be written out (a version that is not UTF-8 throws here).
  std::string envelope = pre_tool_use_envelope(primer_text(settings.running_version));
  try {
    if (claim_sentinel(*settings.plugin_home, settings.running_version) == Claim::already_recorded) return {};
  } catch (const std::system_error& error) {
    return diagnostic("primer not offered, it cannot be recorded", error.what());
  }
  return {std::move(envelope), {}};
}

}  // namespace

HookReply hook_check(const RecordInput& input, const HookSettings& settings) noexcept {
  try {
    return decide(input, settings);
  } catch (const std::exception& error) {
    try {
      return diagnostic("primer not offered", error.what());
    } catch (...) {
      return {};  // out of memory even for one line: silence is all that is left
    }
  } catch (...) {
    return {};
  }
}

}  // namespace yix
