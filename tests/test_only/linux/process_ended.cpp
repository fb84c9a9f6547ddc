#include "test_only/process_ended.hpp"

#include <fstream>
#include <string>

namespace unit_test {

bool has_ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string line;
  std::getline(stat, line);
  // The state follows the name, which is in parentheses and may hold any
  // character.
  const std::size_t after_name = line.rfind(')');
  return after_name != std::string::npos && line.size() > after_name + 2 && line[after_name + 2] == 'Z';
}

}  // namespace unit_test
