#include <algorithm>
#include <filesystem>
#include <fstream>

#include "content/content.hpp"

namespace lumifa::content {
namespace {

namespace fs = std::filesystem;

/// Reads files under a folder on each request; only for previewing content outside the host.
class DirectoryTable final : public Table {
 public:
  explicit DirectoryTable(std::string root) : root_(fs::weakly_canonical(fs::path(std::move(root)))) {}

  std::shared_ptr<const std::string> find(std::string_view path) const override {
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos) return nullptr;
    std::error_code ec;
    // Dot segments go first, as they do in a URL: left in, they would let a missing folder hide a
    // link that leads out of the root ("/a/missing/../link" keeps "link" out of the resolved part).
    const fs::path file = fs::weakly_canonical((root_ / fs::path(path.substr(1))).lexically_normal(), ec);
    if (ec || !is_inside_root(file) || !fs::is_regular_file(file, ec)) return nullptr;
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    return std::make_shared<const std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::vector<std::string> paths() const override {
    std::vector<std::string> out;
    for (const auto& item : fs::recursive_directory_iterator(root_))
      if (item.is_regular_file()) out.push_back("/" + fs::relative(item.path(), root_).generic_string());
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  bool is_inside_root(const fs::path& file) const {
    const auto rel = file.lexically_relative(root_);
    return !rel.empty() && *rel.begin() != "..";
  }

  fs::path root_;
};

}  // namespace

std::unique_ptr<Table> make_directory_table(std::string root) {
  return std::make_unique<DirectoryTable>(std::move(root));
}

}  // namespace lumifa::content
