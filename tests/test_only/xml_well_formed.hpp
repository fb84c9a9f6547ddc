#pragma once
// A small checker of XML 1.0 well-formedness, for the subset the JUnit
// report uses: the declaration, elements, attributes, character data, the
// five predefined entities and character references. Anything else (comments,
// CDATA, DTDs) counts as a problem, which is stricter than XML, not looser.

#include <string>
#include <string_view>

namespace harness_test {

// Empty when `document` is well-formed, else what is wrong and where.
[[nodiscard]] std::string xml_problem(std::string_view document);

}  // namespace harness_test
