// The host commands that read and change the preferences, and application information.
#pragma once

#include <chrono>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app_config/app_config.hpp"
#include "commands/known_anim_ids.hpp"

namespace lumifa::commands {

// KNOWN_ANIM_IDS, the valid module ids in the registry's order (an id is valid only when it is
// byte-for-byte one of these), is generated from the module folders into the build tree.

/// The most recent entries kept by recent_touch.
inline constexpr std::size_t kRecentCap = 10;

/// Throws ipc::CommandError "unknown animation id: {id}" for an id not in KNOWN_ANIM_IDS.
void require_known(std::string_view id);

/// Returns {"name", "version", "description"} of the application.
nlohmann::json cmd_get_app_info();

/// Returns {"favorites": [...], "recents": [...]} (the recents' ids only, newest first).
nlohmann::json prefs_get(config::ConfigStore& prefs);

/// Adds the id to the end of the favourites or removes it, saves, and returns the favourites.
/// Throws ipc::CommandError "unknown animation id: {id}" for an id not in KNOWN_ANIM_IDS, or
/// with save_config's error text when the change cannot be saved (the record then keeps the
/// old list, as the page does).
nlohmann::json fav_toggle(config::ConfigStore& prefs, std::string_view id);

/// Returns whether the show and the presenter view swap screens (AppConfig::presenter_screens_swapped).
bool presenter_screens_get(config::ConfigStore& prefs);

/// Sets whether the show and the presenter view swap screens, saves, and returns the setting.
/// Throws ipc::CommandError with save_config's error text when it cannot be saved.
bool presenter_screens_set(config::ConfigStore& prefs, bool swapped);

/// Moves the id to the front of the recents with today's UTC date, keeps at most kRecentCap,
/// saves, and returns the recents' ids. Throws like fav_toggle for an unknown id or a failed save.
nlohmann::json recent_touch(config::ConfigStore& prefs, std::string_view id,
                            std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace lumifa::commands
