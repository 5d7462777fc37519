// The web engine's settings for the app's one view, and the GL renderer the machine has (logged
// at start-up: it tells a slow classroom PC's software rendering apart from its GPU).
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <future>
#include <string>

namespace lumifa::shell::gtk {

/// Starts asking the system's OpenGL ES driver for its renderer's name, off the main thread
/// (it takes tens of milliseconds); "" when there is no GPU or no usable driver.
std::future<std::string> probe_gl_renderer();

/// Whether the renderer named (as probe_gl_renderer reports it) draws on the CPU: no GPU at all,
/// or a software rasteriser.
bool is_software_renderer(const std::string& renderer);

/// Where GL runs on the CPU, turns off the engine's DMA-BUF renderer unless the user's
/// environment chose for it: without a GPU the engine reads every frame of the whole window back
/// through the software rasteriser (some 140 ms of CPU per frame for a 1400 × 918 window), where
/// its shared-memory path costs a few. Must run before the first web view is made. Returns a
/// line for the log.
std::string choose_frame_presentation(const std::string& renderer);

/// Makes the settings object of the main view.
WebKitSettings* new_view_settings();

/// Makes the web context of the main view: website data (localStorage) kept in `data_dir`, the
/// cache in `cache_dir`, and a memory limit on the web process. The caller owns the reference.
WebKitWebContext* new_web_context(const std::filesystem::path& data_dir, const std::filesystem::path& cache_dir);

}  // namespace lumifa::shell::gtk
