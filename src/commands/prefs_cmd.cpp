/*
 * Answers the preference commands from the config store: reads go through with, changes through
 * save_config and a callback that edits the record. The callbacks that edit a list also build the
 * reply from the record they have just changed, and that reply is returned only when save_config
 * gives an empty error text. Ids are checked before the store is touched, so an unknown one
 * changes nothing.
 */
#include "commands/prefs_cmd.hpp"

#include <algorithm>
#include <string>

#include "app/identity.hpp"
#include "calendar/utc_date.hpp"
#include "ipc/dispatch.hpp"

namespace lumifa::commands {
namespace {

using nlohmann::json;

bool known(std::string_view id) { return std::find(KNOWN_ANIM_IDS.begin(), KNOWN_ANIM_IDS.end(), id) != KNOWN_ANIM_IDS.end(); }

// What the page gets is capped at what the app itself can produce, whatever the file holds (a
// hand-made file of a million entries would otherwise be drawn whole): the kRecentCap newest
// recents, and the favourites that are known modules, each once. The record keeps the rest.
json recent_ids(const config::AppConfig& config) {
  json ids = json::array();
  // Relies on the list being newest first, the order recent_touch keeps; of 12 entries in the
  // file, the first 10 are returned.
  for (std::size_t i = 0; i < config.recent.size() && i < kRecentCap; ++i) ids.push_back(config.recent[i].id);
  return ids;
}

json favorite_ids(const std::vector<std::string>& favorites) {
  json ids = json::array();
  // Repeats are looked for in the output built so far, so the first occurrence sets the place:
  // known ids a, b, a come out as a, b.
  for (const auto& id : favorites)
    if (known(id) && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  return ids;
}

}  // namespace

void require_known(std::string_view id) {
  if (!known(id)) throw ipc::CommandError{"unknown animation id: " + std::string(id)};
}

json cmd_get_app_info() {
  return {{"name", app::kProductName}, {"version", app::kVersion}, {"description", app::kDescription}};
}

json prefs_get(config::ConfigStore& prefs) {
  return prefs.with([](const config::AppConfig& config) {
    return json{{"favorites", favorite_ids(config.favorites)}, {"recents", recent_ids(config)}};
  });
}

json fav_toggle(config::ConfigStore& prefs, std::string_view id) {
  require_known(id);
  json favorites;
  const std::string error = config::save_config(prefs, [id, &favorites](config::AppConfig& config) {
    auto& list = config.favorites;
    if (const auto found = std::find(list.begin(), list.end(), id); found != list.end())
      list.erase(found);
    else
      list.emplace_back(id);
    favorites = favorite_ids(list);
  });
  if (!error.empty()) throw ipc::CommandError{error};
  return favorites;
}

bool presenter_screens_get(config::ConfigStore& prefs) {
  return prefs.with([](const config::AppConfig& config) { return config.presenter_screens_swapped; });
}

bool presenter_screens_set(config::ConfigStore& prefs, bool swapped) {
  const std::string error =
      config::save_config(prefs, [swapped](config::AppConfig& config) { config.presenter_screens_swapped = swapped; });
  if (!error.empty()) throw ipc::CommandError{error};
  return presenter_screens_get(prefs);
}

json recent_touch(config::ConfigStore& prefs, std::string_view id, std::chrono::system_clock::time_point now) {
  require_known(id);
  const std::string today = calendar::utc_date(now);
  json recents;
  const std::string error = config::save_config(prefs, [id, &today, &recents](config::AppConfig& config) {
    auto& list = config.recent;
    // The old entry goes before the new one is inserted, so the id stays unique and a repeat
    // pushes nothing out: with ten distinct entries, touching the fourth still leaves the same
    // ten.
    std::erase_if(list, [id](const config::RecentAnim& entry) { return entry.id == id; });
    list.insert(list.begin(), {std::string(id), today});
    // The new entry is in front, so the cut drops the oldest from the end.
    if (list.size() > kRecentCap) list.resize(kRecentCap);
    recents = recent_ids(config);
  });
  if (!error.empty()) throw ipc::CommandError{error};
  return recents;
}

}  // namespace lumifa::commands
