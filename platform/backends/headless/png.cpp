/*
 * Writes surfaces as PNG through libpng and reads them back, a row at a time, converting between
 * packed pixels and bytes of red, green and blue. When libpng fails it calls PngError, which
 * stores the message in the caller's string and jumps to the caller's setjmp; there the libpng
 * structs are destroyed and the failure becomes a std::runtime_error. The jump point is therefore
 * set before the first call that does I/O.
 */
#include "platform/backends/headless/png.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace orv::backends {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void PngError(png_structp png, png_const_charp message) {
  auto* what = static_cast<std::string*>(png_get_error_ptr(png));
  *what = message;
  // libpng does not allow an error handler to return, and an exception would have to unwind
  // through its C frames.
  png_longjmp(png, 1);
}

}  // namespace

// Opening with "wb" empties an existing file at once, so a later failure leaves it incomplete.
void WritePng(const raster::Surface& surface, const std::string& path) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) throw std::runtime_error("cannot write " + path);
  WritePng(surface, file.get(), path);
}

void WritePng(const raster::Surface& surface, std::FILE* file, const std::string& path) {
  std::string error;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, PngError, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("cannot write " + path + ": out of memory");
  }
  // Declared before setjmp, so that a jump back skips no destructor.
  std::vector<png_byte> row(static_cast<std::size_t>(surface.width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("cannot write " + path + ": " + error);
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(surface.width),
               static_cast<png_uint_32>(surface.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::int32_t y = 0; y < surface.height; ++y) {
    for (std::int32_t x = 0; x < surface.width; ++x) {
      const raster::Pixel p = surface.at(x, y);
      const auto i = static_cast<std::size_t>(x) * 3;
      // Each cast keeps the low byte: 0x123456 at x = 2 puts 0x12, 0x34 and 0x56 at 6, 7 and 8.
      // Bits above the low 24 are dropped.
      row[i] = static_cast<png_byte>(p >> 16);
      row[i + 1] = static_cast<png_byte>(p >> 8);
      row[i + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Flushed here so that a failed buffered write, as on a full disk, is reported; FileCloser
  // ignores what fclose returns.
  if (std::fflush(file) != 0) throw std::runtime_error("cannot write " + path);
}

raster::Surface ReadPng(const std::string& path) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) throw std::runtime_error("cannot read " + path);
  std::string error;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, PngError, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error("cannot read " + path + ": out of memory");
  }
  raster::Surface out;
  std::vector<png_byte> row;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error("cannot read " + path + ": " + error);
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  // Whatever the file holds, read it as 8-bit RGB.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  // Updates info for the conversions asked for above, so that png_get_rowbytes gives the size of a
  // converted row, not of one as stored.
  png_read_update_info(png, info);
  out.width = static_cast<std::int32_t>(png_get_image_width(png, info));
  out.height = static_cast<std::int32_t>(png_get_image_height(png, info));
  row.resize(png_get_rowbytes(png, info));
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (std::int32_t y = 0; y < out.height; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (std::int32_t x = 0; x < out.width; ++x) {
      const auto i = static_cast<std::size_t>(x) * 3;
      // The reverse of WritePng: bytes 0x12, 0x34, 0x56 give 0x123456.
      out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                 static_cast<std::size_t>(x)] =
          (raster::Pixel{row[i]} << 16) | (raster::Pixel{row[i + 1]} << 8) | row[i + 2];
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}

}  // namespace orv::backends
