/*
 * Decodes, crops and encodes PNG pictures with the Windows Imaging Component and puts them on the
 * clipboard. Pixels is the form in between: 32-bit BGRA, top row first, without padding between
 * rows. crop_png() is a decode followed by an encode of one area, and copy_png_to_clipboard()
 * offers both the original bytes and a bitmap made from the decoded pixels. Failures are thrown as
 * std::runtime_error, and the calling thread must have COM initialized.
 */
#include "shell/win/win_images.hpp"

#include <shlwapi.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "shell/win/com.hpp"

namespace lumifa::shell::win {
namespace {

ComPtr<IWICImagingFactory> imaging() {
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.put()))))
    throw std::runtime_error("the imaging component is not available");
  return factory;
}

// Turns a failed COM call into an exception, so the steps that use it can follow one another
// without checks of their own.
void check(HRESULT result, const char* what) {
  if (FAILED(result))
    throw std::runtime_error(std::string(what) + " (HRESULT " + std::to_string(static_cast<unsigned long>(result)) +
                             ")");
}

// A global memory block of at least `total` bytes starting with `size` bytes from `data`, for
// the clipboard to own.
HGLOBAL global_copy(const void* data, std::size_t size, std::size_t total = 0) {
  // The clipboard requires movable memory, which has an address only while locked. The larger size
  // wins, so the default total of 0 means just the data.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::max(total, size));
  if (!block) return nullptr;
  auto* bytes = static_cast<std::uint8_t*>(GlobalLock(block));
  std::memcpy(bytes, data, size);
  GlobalUnlock(block);
  return block;
}

}  // namespace

bool is_png(const std::string& bytes) {
  static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
  // Eight bytes are compared, leaving out the literal's closing zero. A signature with nothing
  // after it is refused.
  return bytes.size() > 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

Pixels decode_png(const std::string& png) {
  auto factory = imaging();
  ComPtr<IStream> stream;
  *stream.put() = SHCreateMemStream(reinterpret_cast<const BYTE*>(png.data()), static_cast<UINT>(png.size()));
  if (!stream) throw std::runtime_error("out of memory");
  ComPtr<IWICBitmapDecoder> decoder;
  check(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put()),
        "the PNG cannot be read");
  ComPtr<IWICBitmapFrameDecode> frame;
  check(decoder->GetFrame(0, frame.put()), "the PNG has no picture");
  ComPtr<IWICFormatConverter> converter;
  check(factory->CreateFormatConverter(converter.put()), "no format converter");
  // Whatever format the file uses, palette or grey included, comes out as BGRA with alpha not
  // multiplied into the colours. encode_png() and the clipboard's bitmap header rely on that
  // layout.
  check(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                              WICBitmapPaletteTypeCustom),
        "the PNG cannot be converted");
  Pixels pixels;
  check(converter->GetSize(&pixels.width, &pixels.height), "the PNG has no size");
  // The width is widened first, so that the product is computed as std::size_t.
  pixels.bgra.resize(std::size_t{pixels.width} * pixels.height * 4);
  // A null rectangle means the whole picture, and width * 4 packs the rows without gaps.
  check(converter->CopyPixels(nullptr, pixels.width * 4, static_cast<UINT>(pixels.bgra.size()), pixels.bgra.data()),
        "the PNG's pixels cannot be read");
  return pixels;
}

std::string crop_png(const std::string& png, RECT area) { return encode_png(decode_png(png), area); }

std::string encode_png(const Pixels& source, RECT area) {
  // Right and bottom are clamped from the already clamped left and top, so a size is never
  // negative. On a picture 40 wide, -10 to 50 becomes 0 to 40; an area wholly outside shrinks to
  // nothing and throws below.
  area.left = std::clamp<LONG>(area.left, 0, static_cast<LONG>(source.width));
  area.right = std::clamp<LONG>(area.right, area.left, static_cast<LONG>(source.width));
  area.top = std::clamp<LONG>(area.top, 0, static_cast<LONG>(source.height));
  area.bottom = std::clamp<LONG>(area.bottom, area.top, static_cast<LONG>(source.height));
  const UINT width = static_cast<UINT>(area.right - area.left), height = static_cast<UINT>(area.bottom - area.top);
  if (width == 0 || height == 0) throw std::runtime_error("the picture's area is empty");

  auto factory = imaging();
  ComPtr<IStream> out;
  *out.put() = SHCreateMemStream(nullptr, 0);
  if (!out) throw std::runtime_error("out of memory");
  ComPtr<IWICBitmapEncoder> encoder;
  check(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put()), "no PNG encoder");
  check(encoder->Initialize(out.get(), WICBitmapEncoderNoCache), "the PNG encoder cannot start");
  ComPtr<IWICBitmapFrameEncode> frame;
  check(encoder->CreateNewFrame(frame.put(), nullptr), "the PNG encoder has no frame");
  check(frame->Initialize(nullptr), "the PNG frame cannot start");
  check(frame->SetSize(width, height), "the PNG frame takes no size");
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
  check(frame->SetPixelFormat(&format), "the PNG frame takes no pixel format");
  // The area is written straight from the source, so its rows lie a full source row apart. For a
  // source 100 wide and an area 20 × 3 at left 10, top 2, the stride is 400 and the first byte is
  // 2 * 400 + 10 * 4 = 840.
  const UINT stride = source.width * 4;
  const std::uint8_t* first =
      source.bgra.data() + static_cast<std::size_t>(area.top) * stride + static_cast<std::size_t>(area.left) * 4;
  // The last row counts only its own pixels: 400 * 2 + 80 = 880 bytes in that example. A full
  // stride there could reach past the buffer when the area touches the bottom.
  check(frame->WritePixels(height, stride, stride * (height - 1) + width * 4, const_cast<BYTE*>(first)),
        "the PNG's pixels cannot be written");
  // The frame has to be committed before the encoder, which then completes the file in the stream.
  check(frame->Commit(), "the PNG frame cannot be finished");
  check(encoder->Commit(), "the PNG cannot be finished");

  STATSTG stat{};
  check(out->Stat(&stat, STATFLAG_NONAME), "the PNG has no size");
  std::string bytes(static_cast<std::size_t>(stat.cbSize.QuadPart), '\0');
  const LARGE_INTEGER start{};
  // Writing has moved the stream's position, so reading starts with a return to the beginning.
  out->Seek(start, STREAM_SEEK_SET, nullptr);
  ULONG read = 0;
  check(out->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read), "the PNG cannot be read back");
  bytes.resize(read);
  return bytes;
}

void copy_png_to_clipboard(HWND owner, const std::string& png) {
  if (!is_png(png)) throw std::runtime_error("the picture is not a PNG");
  const Pixels pixels = decode_png(png);

  // The bitmap: a V5 header, then the rows bottom-up, as DIBs store them.
  BITMAPV5HEADER header{};
  // The header's size is how readers recognize a V5 header.
  header.bV5Size = sizeof header;
  header.bV5Width = static_cast<LONG>(pixels.width);
  // A positive height declares the rows bottom-up, matching the flip below.
  header.bV5Height = static_cast<LONG>(pixels.height);
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5SizeImage = static_cast<DWORD>(pixels.bgra.size());
  // The masks apply to a pixel read as a little-endian 32-bit number: the bytes B, G, R, A read as
  // 0xAARRGGBB.
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  header.bV5CSType = 0x73524742;  // LCS_sRGB, "sRGB" (the header spells it as a multi-character constant)
  header.bV5Intent = LCS_GM_IMAGES;
  const std::size_t row = std::size_t{pixels.width} * 4;
  std::vector<std::uint8_t> bottom_up(pixels.bgra.size());
  // With a height of 3, row 0 goes to place 2, row 1 stays and row 2 goes to place 0.
  for (UINT y = 0; y < pixels.height; ++y)
    std::memcpy(bottom_up.data() + (pixels.height - 1 - y) * row, pixels.bgra.data() + y * row, row);
  // Only the header is copied here, into a block with room for the rows as well. A 2 × 2 picture
  // takes 124 + 16 = 140 bytes.
  HGLOBAL bitmap = global_copy(&header, sizeof header, sizeof header + bottom_up.size());
  if (bitmap) {
    auto* bytes = static_cast<std::uint8_t*>(GlobalLock(bitmap));
    std::memcpy(bytes + sizeof header, bottom_up.data(), bottom_up.size());
    GlobalUnlock(bitmap);
  }
  HGLOBAL png_block = global_copy(png.data(), png.size());
  // Both blocks are ready before the clipboard is opened, so running out of memory leaves its
  // contents alone. GlobalFree ignores null, so it does not matter which of the two is missing.
  if (!bitmap || !png_block) {
    GlobalFree(bitmap);
    GlobalFree(png_block);
    throw std::runtime_error("out of memory");
  }

  // Another program may hold the clipboard for a moment.
  bool opened = false;
  // Up to 20 tries with 25 ms after each failure, so the calling thread can be held up for about
  // half a second.
  for (int attempt = 0; attempt < 20 && !(opened = OpenClipboard(owner)); ++attempt) Sleep(25);
  if (!opened) {
    GlobalFree(bitmap);
    GlobalFree(png_block);
    throw std::runtime_error("the clipboard is in use by another program");
  }
  EmptyClipboard();
  const UINT png_format = RegisterClipboardFormatW(L"PNG");
  // Once accepted, a block belongs to the system and must not be freed here; only a refused one is
  // still ours.
  if (!SetClipboardData(png_format, png_block)) GlobalFree(png_block);
  // For programs that do not know the registered "PNG" format; Windows also derives its older
  // bitmap formats from this one.
  if (!SetClipboardData(CF_DIBV5, bitmap)) GlobalFree(bitmap);
  CloseClipboard();
}

}  // namespace lumifa::shell::win
