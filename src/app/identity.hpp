// The application's identity: constants of the build.
#pragma once

#include <string_view>

#include "lumifa_version.h"

namespace lumifa::app {

// Fixes at build time the strings that name the log file, the user data folder, the
// single-instance claim and the window; kVersion comes from a macro in lumifa_version.h.
inline constexpr std::string_view kProductName = "Lumifa";
inline constexpr std::string_view kVersion = LUMIFA_VERSION_STRING;
inline constexpr std::string_view kDescription = "Lumifa · 材料演示动画库（本地离线）";
inline constexpr std::string_view kIdentifier = "app.lumifa.Lumifa";
inline constexpr std::string_view kWindowTitle = "Lumifa · 材料演示动画";

}  // namespace lumifa::app
