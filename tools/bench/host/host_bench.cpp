// Throughput of the export's base64 decoder, latency of a favourite toggle with its save, and
// what reading a posted request costs the host's main thread with and without the token.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>

#include "app_config/app_config.hpp"
#include "commands/prefs_cmd.hpp"
#include "ipc/base64.hpp"
#include "shell/gtk/js_request.hpp"

namespace {

namespace fs = std::filesystem;

std::string encode_base64(const std::string& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) out += kAlphabet[v >> shift & 63];
  }
  if (const std::size_t rest = bytes.size() - i) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

// A 4 MB image payload, as the export of a large chart sends it (random bytes: PNG data is
// compressed, so it looks random to the decoder).
void Base64Decode4MB(benchmark::State& state) {
  std::mt19937 random(42);
  std::string image(4 * 1024 * 1024, '\0');
  for (char& c : image) c = static_cast<char>(random());
  const std::string text = encode_base64(image);
  std::string bytes, error;
  for (auto _ : state) {
    if (!lumifa::ipc::decode_base64(text, bytes, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(bytes.data());
  }
  if (bytes != image) state.SkipWithError("decoded bytes differ");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(Base64Decode4MB)->Unit(benchmark::kMillisecond);

// One fav_toggle as the catalogue sends it: change the record, then save config.toml.
void FavToggleAndSave(benchmark::State& state) {
  std::string home = (fs::temp_directory_path() / "lumifa-bench-XXXXXX").string();
  if (!mkdtemp(home.data())) return state.SkipWithError("mkdtemp failed");
  setenv("HOME", home.c_str(), 1);
  unsetenv("USERPROFILE");
  lumifa::config::ConfigStore prefs;
  for (const auto id : lumifa::commands::KNOWN_ANIM_IDS) lumifa::commands::recent_touch(prefs, id);
  for (auto _ : state) benchmark::DoNotOptimize(lumifa::commands::fav_toggle(prefs, "microscope-3d"));
  fs::remove_all(home);
}
BENCHMARK(FavToggleAndSave)->Unit(benchmark::kMicrosecond);

// Reading one posted request whose "data" is a string of range(0) MB: checks and conversion to
// JSON when it carries the token (range(1) = 1), the refusal when it does not. The message is
// made in a script context, as the host receives it deserialized.
void ReadRequest(benchmark::State& state) {
  constexpr const char* kToken = "0123456789abcdef";
  JSCContext* context = jsc_context_new();
  const std::string script = "({ " + std::string(state.range(1) ? "token: '" + std::string(kToken) + "', " : "") +
                             "cmd: 'export_png', args: { name: 'x.png', data: 'A'.repeat(" + std::to_string(state.range(0) * 1'000'000) +
                             ") } })";
  JSCValue* message = jsc_context_evaluate(context, script.c_str(), -1);
  std::string refusal;
  for (auto _ : state) {
    auto request = lumifa::shell::gtk::read_request(message, kToken, refusal);
    if (static_cast<bool>(request) != static_cast<bool>(state.range(1))) state.SkipWithError(refusal.c_str());
    benchmark::DoNotOptimize(request);
  }
  g_object_unref(message);
  g_object_unref(context);
}
BENCHMARK(ReadRequest)->ArgNames({"MB", "token"})->ArgsProduct({{1, 10, 100}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
