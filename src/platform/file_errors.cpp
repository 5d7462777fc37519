#include <string>

#include "platform/files.hpp"

namespace lumifa::platform {
namespace {

class FileCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "file"; }
  // In the app's language, as the system's own texts are.
  std::string message(int) const override { return "不是普通文件"; }
};

}  // namespace

std::error_code not_a_regular_file() {
  static const FileCategory category;
  return {1, category};
}

}  // namespace lumifa::platform
