// PNG pictures through the Windows Imaging Component: cropping the view's picture and putting a
// picture on the clipboard. Call with COM initialised on the calling thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lumifa::shell::win {

/// Tells whether the bytes start with the PNG signature.
bool is_png(const std::string& bytes);

/// A decoded picture: 32-bit BGRA pixels, top row first.
struct Pixels {
  UINT width = 0, height = 0;
  std::vector<std::uint8_t> bgra;
};

/// Decodes a PNG. Throws std::runtime_error when it cannot be read.
Pixels decode_png(const std::string& png);

/// The part `area` (pixels, clipped to the picture) of a picture, as a PNG.
std::string encode_png(const Pixels& source, RECT area);

/// The part `area` (pixels, clipped to the picture) of a PNG, as a PNG.
std::string crop_png(const std::string& png, RECT area);

/// Puts the PNG on the clipboard twice: as itself ("PNG", which browsers and newer office
/// programs read) and as a CF_DIBV5 bitmap with alpha (which every program reads). Throws
/// std::runtime_error when the bytes are not a PNG or the clipboard cannot be had.
void copy_png_to_clipboard(HWND owner, const std::string& png);

}  // namespace lumifa::shell::win
