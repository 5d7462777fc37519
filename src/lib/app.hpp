// The host's setup routine: assembles the application and runs it.
#pragma once

#include <string_view>

namespace lumifa::app {

inline constexpr std::string_view kProductName = "Lumifa";
inline constexpr std::string_view kVersion = "0.1.0";
inline constexpr std::string_view kDescription = "Lumifa · 材料演示动画库（本地离线）";
inline constexpr std::string_view kIdentifier = "app.lumifa.Lumifa";
inline constexpr std::string_view kWindowTitle = "Lumifa · 材料演示动画";

struct Options {
  bool automation = false;  // let WebKit's WebDriver drive the window (tests)
};

/// Builds the application and runs its event loop; returns the process exit status.
int run(const Options& options);

}  // namespace lumifa::app
