#pragma once
// The getting-started primer offered on the first run of a plugin version.

#include <string>
#include <string_view>

namespace yix {

// The primer for `version`, wrapped in <qor-primer> ... </qor-primer>. It is
// plain text for the agent: it carries none of the message tags or banners
// that yix puts around relayed messages, so the agent does not mistake it
// for one.
[[nodiscard]] std::string primer_text(std::string_view version);

}  // namespace yix
