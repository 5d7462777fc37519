#include "shell/gtk/web_settings.hpp"

#include <EGL/egl.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace lumifa::shell::gtk {
namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER
constexpr guint kWebProcessMemoryLimitMB = 2048;

// Creates a throw-away 1 × 1 OpenGL ES context on the default display and reads its renderer.
std::string query_renderer() {
  EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return "";
  std::string name;
  const EGLint config_attrs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
  const EGLint context_attrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  const EGLint surface_attrs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  using GetString = const unsigned char* (*)(unsigned);
  auto get_string = reinterpret_cast<GetString>(eglGetProcAddress("glGetString"));
  if (eglBindAPI(EGL_OPENGL_ES_API) && eglChooseConfig(display, config_attrs, &config, 1, &count) && count == 1 && get_string) {
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_attrs);
    EGLSurface surface = eglCreatePbufferSurface(display, config, surface_attrs);
    if (context != EGL_NO_CONTEXT && surface != EGL_NO_SURFACE && eglMakeCurrent(display, surface, surface, context)) {
      if (const auto* text = get_string(kGlRenderer)) name = reinterpret_cast<const char*>(text);
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
  }
  eglTerminate(display);
  return name;
}

// A GPU that the driver can use shows up as a DRM render node this user may open.
bool has_render_node() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    const auto name = entry.path().filename().string();
    if (name.starts_with("renderD") && access(entry.path().c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

}  // namespace

std::future<std::string> probe_gl_renderer() {
  // Without a render node GL can only run on the CPU: no need to load the driver to know that
  // (loading it would leave some 20 MB of it in this process).
  if (!has_render_node()) return std::async(std::launch::deferred, [] { return std::string(); });
  return std::async(std::launch::async, query_renderer);
}

bool is_software_renderer(const std::string& renderer) {
  if (renderer.empty()) return true;
  std::string name = renderer;
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  constexpr std::array kSoftware = {"llvmpipe", "softpipe", "swiftshader", "software", "swrast"};
  return std::any_of(kSoftware.begin(), kSoftware.end(), [&](const char* s) { return name.find(s) != std::string::npos; });
}

std::string choose_frame_presentation(const std::string& renderer) {
  constexpr const char* kVariable = "WEBKIT_DISABLE_DMABUF_RENDERER";
  if (const char* chosen = g_getenv(kVariable)) return std::string("frames: ") + kVariable + "=" + chosen + " as set in the environment";
  if (!is_software_renderer(renderer)) return "frames: the engine's DMA-BUF renderer (GPU)";
  g_setenv(kVariable, "1", FALSE);
  return "frames: shared memory, the DMA-BUF renderer is off (GL runs on the CPU)";
}

WebKitSettings* new_view_settings() {
  WebKitSettings* settings = webkit_settings_new();
  // Module documents go full screen with the Fullscreen API and the 3D ones draw with WebGL2.
  webkit_settings_set_enable_fullscreen(settings, TRUE);
  webkit_settings_set_enable_webgl(settings, TRUE);
  // The app opens no windows and has no history to swipe through.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  return settings;
}

WebKitWebContext* new_web_context(const std::filesystem::path& data_dir, const std::filesystem::path& cache_dir) {
  // Website data persists only with explicit folders under the user's data dir.
  WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  // A runaway page's web process is stopped (and the page reloaded) long before the machine
  // swaps; an ordinary page needs a few hundred MB. The engine frees caches past half the limit,
  // more past three quarters, and ends the process at the limit, measured every second (the
  // engine's default is to measure every 30 s and never to end the process).
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(memory, kWebProcessMemoryLimitMB);
  // Set from the top down: each threshold must stay below the one above it at every step.
  webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
  webkit_memory_pressure_settings_set_strict_threshold(memory, 0.75);
  webkit_memory_pressure_settings_set_conservative_threshold(memory, 0.5);
  webkit_memory_pressure_settings_set_poll_interval(memory, 1.0);
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager,
                                                  "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  g_object_unref(data_manager);
  return context;
}

}  // namespace lumifa::shell::gtk
