// Whether the engine composites with GL, chosen from the GL renderer's name.
#include "shell/gtk/web_settings.hpp"

#include <gtest/gtest.h>

namespace {

using lumifa::shell::gtk::composite_with_gl;

TEST(WebSettings, CompositesWithGlOnlyOnAGpu) {
  const struct {
    const char* renderer;
    bool gl;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", false},
      {"softpipe", false},
      {"SwiftShader Device (Subzero)", false},
      {"Software Rasterizer", false},
      {"", false},  // no usable driver at all
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true},
      {"AMD Radeon RX 580 Series (radeonsi, polaris10, LLVM 15.0.6, DRM 3.49)", true},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", true},
  };
  for (const auto& c : cases) EXPECT_EQ(composite_with_gl(c.renderer), c.gl) << '"' << c.renderer << '"';
}

}  // namespace
