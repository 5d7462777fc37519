// The journal of unfinished writes, as a damaged or hand-edited file may hold it: any bytes read
// as a list of paths, and each path written again reads back as itself, alone.
#include <cstdint>
#include <string_view>

#include "check.hpp"
#include "files/temporaries.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumifa::files;
  for (const auto& path : journal_paths(std::string_view(reinterpret_cast<const char*>(data), size))) {
    const auto again = journal_paths(journal_line(path));
    FUZZ_CHECK(again.size() == 1 && again[0] == path);
  }
  return 0;
}
