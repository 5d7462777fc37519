// The content origin's path resolver, over the embedded-style table and over a folder on disk:
// any request path ends in a served file of the table (or the catalogue document), with the
// media type of that file, the policy on documents only, and never a byte from outside the folder.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "check.hpp"
#include "content/content.hpp"

namespace {

namespace fs = std::filesystem;
using lumifa::content::Table;

const std::map<std::string, std::string, std::less<>> kFiles = {
    {"/index.html", "catalogue"},
    {"/lumifa.svg", "icon"},
    {"/assets/app.js", "script"},
    {"/animations/clock/index.html", "clock"},
    {"/animations/_theme/lf-theme.js", "theme"},
    {"/animations/clock/thumb.png", "thumb"},
};

class MemoryTable final : public Table {
 public:
  std::shared_ptr<const std::string> find(std::string_view path) const override {
    const auto it = kFiles.find(path);
    return it == kFiles.end() ? nullptr : std::make_shared<const std::string>(it->second);
  }
  std::vector<std::string> paths() const override {
    std::vector<std::string> out;
    for (const auto& [path, _] : kFiles) out.push_back(path);
    return out;
  }
};

// The same files in a folder, with a secret beside the folder and a link that leads out of it.
struct Folder {
  fs::path base, root;
  std::unique_ptr<Table> table;
  Folder() {
    std::string pattern = ((fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) / "lumifa-fuzz-XXXXXX").string();
    FUZZ_CHECK(mkdtemp(pattern.data()));
    base = pattern;
    root = base / "content";
    for (const auto& [path, text] : kFiles) {
      fs::create_directories((root / path.substr(1)).parent_path());
      std::ofstream(root / path.substr(1)) << text;
    }
    std::ofstream(base / "secret") << "secret";
    fs::create_symlink(base / "secret", root / "animations" / "leak");
    table = lumifa::content::make_directory_table(root.string());
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(base, ignored);
  }
};

// `exact`: the table answers only its own spelling of a path (a folder also answers equivalent
// spellings such as "/a/../a/b", served under the spelling asked for).
void check(const Table& table, std::string_view input, bool exact) {
  constexpr lumifa::content::Origins kOrigins{.catalogue = "lumifa://localhost", .modules = "lumifa://modules"};
  const auto response = lumifa::content::resolve(table, lumifa::content::Host::catalogue, input, kOrigins);
  FUZZ_CHECK(response.status == 200);
  FUZZ_CHECK(response.body);
  bool known = false;
  for (const auto& [path, text] : kFiles) known = known || *response.body == text;
  FUZZ_CHECK(known);  // never the secret, never anything else
  if (exact) FUZZ_CHECK(kFiles.contains(response.path) && kFiles.find(response.path)->second == *response.body);
  FUZZ_CHECK(response.media_type == lumifa::content::media_type_for(response.path));
  bool policy = false;
  for (const auto& [name, value] : response.headers) policy = policy || name == "Content-Security-Policy";
  FUZZ_CHECK(policy == response.path.ends_with(".html"));
  // Either the catalogue document, or what was asked for (up to the query) with at most a suffix.
  const auto asked = input.substr(0, input.find_first_of("?#"));
  FUZZ_CHECK(response.path == "/index.html" || response.path.starts_with(asked));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const MemoryTable memory;
  static const Folder folder;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check(memory, input, true);
  check(*folder.table, input, false);
  return 0;
}
