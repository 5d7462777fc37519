// Throughput of the export's base64 decoder and latency of a favourite toggle with its save.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>

#include "app_config/app_config.hpp"
#include "commands/base64.hpp"
#include "commands/prefs_cmd.hpp"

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
    if (!lumifa::commands::decode_base64(text, bytes, error)) state.SkipWithError(error.c_str());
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

}  // namespace

BENCHMARK_MAIN();
