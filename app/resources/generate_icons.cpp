// Draws the application's icons and writes them into a directory:
//   orvanta.ico      32x32 in 2 colours, 32x32 in 16 colours, 16x16 in 16 colours, then
//                    16, 24, 32, 48 and 256 pixels in 32 bits with alpha (the PNG files'
//                    pixels; the 256 one as orvanta-256.png itself), in that order
//   orvanta-32.png   the 32x32 colour drawing, for the desktop's icon theme
//   orvanta-24.png   the 24x24 colour drawing
//   orvanta-16.png   the 16x16 colour drawing
//   orvanta-48.png   the 16x16 drawing, each pixel 3 x 3: the icon theme's smallest size
//   orvanta-256.png  the 32x32 drawing, each pixel 8 x 8
//   icon_pixels.cpp  the 32x32 and 16x16 colour drawings as 0x00RRGGBB pixels, for the window
// The outputs are committed; rebuild them with the orv_icon_assets target after a change here.
//
//   generate_icons OUTPUT_DIR

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// An image as palette indices, with its palette as 0x00RRGGBB.
struct Image {
  int size = 0;
  int bits = 0;  // 1 or 4
  std::vector<std::uint32_t> palette;
  std::vector<std::uint8_t> index;  // row-major, top row first
  std::vector<std::uint8_t> clear;  // 1 where the icon is transparent: its cut corners

  void Fill(int x0, int y0, int x1, int y1, std::uint8_t colour) {  // inclusive corners
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) index[static_cast<std::size_t>(y * size + x)] = colour;
    }
  }
  std::uint32_t Rgb(int x, int y) const {
    return palette[index[static_cast<std::size_t>(y * size + x)]];
  }
  bool Clear(int x, int y) const { return clear[static_cast<std::size_t>(y * size + x)] != 0; }
};

// Palette slots shared by the drawings.
constexpr std::uint8_t kBlack = 0, kFace = 1, kGrey = 2, kWhite = 3;

constexpr std::uint32_t kFaceRgb = 0x80B800;  // the clock's yellow-green
constexpr std::uint32_t kGreyRgb = 0x808080;  // the clock's outer frame line

// A segment of an "8": horizontal (left x, row y, length) or vertical (column x, top y,
// length), `thick` pixels across; the outer rows or columns of a segment 3 or more across
// stop one pixel short at each end, which gives the segments their pointed tips.
struct Segment {
  bool horizontal;
  int x, y, length;
};

void DrawSegment(Image& image, const Segment& s, int thick, std::uint8_t colour) {
  for (int k = 0; k < thick; ++k) {
    const int inset = (thick > 2 && k != thick / 2) ? 1 : 0;
    if (s.horizontal) {
      image.Fill(s.x + inset, s.y + k, s.x + s.length - 1 - inset, s.y + k, colour);
    } else {
      image.Fill(s.x + k, s.y + inset, s.x + k, s.y + s.length - 1 - inset, colour);
    }
  }
}

// 32 pixels: a frame of two lines, and an "8" of 3-pixel segments in a 16 x 23 box.
//   a (top), b (upper right), c (lower right), d (bottom), e (lower left), f (upper left), g
const Segment kEight32[] = {
    {true, 11, 5, 10}, {false, 21, 8, 7}, {false, 21, 18, 7}, {true, 11, 25, 10},
    {false, 8, 18, 7}, {false, 8, 8, 7},  {true, 11, 15, 10},
};
// 24 pixels: the same with 2-pixel segments in an 11 x 16 box.
const Segment kEight24[] = {
    {true, 8, 4, 7},   {false, 15, 6, 5}, {false, 15, 13, 5}, {true, 8, 18, 7},
    {false, 6, 13, 5}, {false, 6, 6, 5},  {true, 8, 11, 7},
};
// 16 pixels: the same with 1-pixel segments in a 6 x 9 box.
const Segment kEight16[] = {
    {true, 6, 3, 4},  {false, 10, 4, 3}, {false, 10, 8, 3}, {true, 6, 11, 4},
    {false, 5, 8, 3}, {false, 5, 4, 3},  {true, 6, 7, 4},
};

// The corners are cut (transparent in the icon's mask and the PNG's alpha; the window's icon,
// which has no transparency, shows them in the outline's colour) and the outline turns the
// corner one pixel in: the 32 pixel drawing cuts three pixels a corner, the 16 pixel one.
void CutCorners(Image& image, std::uint8_t outline) {
  image.clear.assign(image.index.size(), 0);
  const int last = image.size - 1;
  const bool large = image.size >= 32;
  for (const int cx : {0, last}) {
    for (const int cy : {0, last}) {
      const int in_x = cx == 0 ? 1 : -1, in_y = cy == 0 ? 1 : -1;
      auto cut = [&](int x, int y) {
        const auto at = static_cast<std::size_t>(y * image.size + x);
        image.clear[at] = 1;
        image.index[at] = outline;
      };
      cut(cx, cy);
      if (large) {
        cut(cx + in_x, cy);
        cut(cx, cy + in_y);
      }
      image.Fill(cx + in_x, cy + in_y, cx + in_x, cy + in_y, outline);
    }
  }
}

Image Draw(int size, int bits, bool colour) {
  Image image;
  image.size = size;
  image.bits = bits;
  image.palette.assign(std::size_t{1} << bits, 0x000000);
  image.index.assign(static_cast<std::size_t>(size * size), kBlack);
  const int last = size - 1;
  if (colour) {
    image.palette[kFace] = kFaceRgb;
    image.palette[kGrey] = kGreyRgb;
    image.palette[kWhite] = 0xFFFFFF;
    image.Fill(0, 0, last, last, kGrey);
    image.Fill(1, 1, last - 1, last - 1, kWhite);
    image.Fill(2, 2, last - 2, last - 2, kFace);
  } else {
    // Two colours: a black outline around a white face.
    image.palette[kFace] = 0xFFFFFF;
    image.Fill(1, 1, last - 1, last - 1, kFace);
  }
  if (size == 32) {
    for (const Segment& s : kEight32) DrawSegment(image, s, 3, kBlack);
  } else if (size == 24) {
    for (const Segment& s : kEight24) DrawSegment(image, s, 2, kBlack);
  } else {
    for (const Segment& s : kEight16) DrawSegment(image, s, 1, kBlack);
  }
  CutCorners(image, colour ? kGrey : kBlack);
  return image;
}

// The same drawing with each pixel a factor x factor block: larger sizes keep the design's
// hard pixel edges, as the clock itself has.
Image Scaled(const Image& image, int factor) {
  Image out = image;
  out.size = image.size * factor;
  out.index.assign(static_cast<std::size_t>(out.size * out.size), kBlack);
  out.clear.assign(out.index.size(), 0);
  for (int y = 0; y < out.size; ++y) {
    for (int x = 0; x < out.size; ++x) {
      const auto from = static_cast<std::size_t>(y / factor * image.size + x / factor);
      out.index[static_cast<std::size_t>(y * out.size + x)] = image.index[from];
      out.clear[static_cast<std::size_t>(y * out.size + x)] = image.clear[from];
    }
  }
  return out;
}

void Put16(std::string& out, unsigned v) {
  out.push_back(static_cast<char>(v & 0xFFu));
  out.push_back(static_cast<char>((v >> 8) & 0xFFu));
}
void Put32(std::string& out, unsigned v) {
  Put16(out, v & 0xFFFFu);
  Put16(out, v >> 16);
}

// An icon image's bitmap header: its height doubled for the mask, no compression.
void PutHeader(std::string& out, unsigned size, unsigned bits, unsigned bytes, unsigned colours) {
  Put32(out, 40);
  Put32(out, size);
  Put32(out, size * 2);
  Put16(out, 1);
  Put16(out, bits);
  Put32(out, 0);
  Put32(out, bytes);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, colours);
  Put32(out, 0);
}

// The AND mask, bottom-up: 1 where the icon is transparent; rows padded to 4 bytes.
std::string Mask(const Image& image) {
  const auto mask_row = static_cast<std::size_t>((image.size + 31) / 32 * 4);
  std::string out;
  for (int y = image.size - 1; y >= 0; --y) {
    std::string row(mask_row, '\0');
    for (int x = 0; x < image.size; ++x) {
      if (!image.Clear(x, y)) continue;
      const auto byte = static_cast<std::size_t>(x / 8);
      row[byte] = static_cast<char>(static_cast<unsigned char>(row[byte]) | (0x80u >> (x % 8)));
    }
    out += row;
  }
  return out;
}

// One paletted image of an icon file: the header, the palette, the colour rows bottom-up
// (index 0, black, where the mask is transparent, so the screen shows through), the mask.
std::string IconImage(const Image& image) {
  const auto size = static_cast<unsigned>(image.size);
  const auto bits = static_cast<unsigned>(image.bits);
  const unsigned colour_row = (size * bits + 31) / 32 * 4;
  const std::string mask = Mask(image);
  std::string out;
  PutHeader(out, size, bits, colour_row * size + static_cast<unsigned>(mask.size()),
            static_cast<unsigned>(image.palette.size()));
  for (const std::uint32_t rgb : image.palette) {
    out.push_back(static_cast<char>(rgb & 0xFFu));
    out.push_back(static_cast<char>((rgb >> 8) & 0xFFu));
    out.push_back(static_cast<char>((rgb >> 16) & 0xFFu));
    out.push_back('\0');
  }
  const unsigned per_byte = 8 / bits;
  for (int y = image.size - 1; y >= 0; --y) {
    std::string row(colour_row, '\0');
    for (unsigned x = 0; x < size; ++x) {
      const unsigned index =
          image.Clear(static_cast<int>(x), y) ? 0u : image.index[static_cast<std::size_t>(y) * size + x];
      const unsigned shift = 8 - bits * (x % per_byte + 1);
      row[x / per_byte] =
          static_cast<char>(static_cast<unsigned char>(row[x / per_byte]) | (index << shift));
    }
    out += row;
  }
  return out + mask;
}

// A 32-bit image: the header, no palette, blue-green-red-alpha rows bottom-up (alpha 0 where
// the icon is clear), then the same mask, which 32-bit readers ignore.
std::string IconImage32(const Image& image) {
  const auto size = static_cast<unsigned>(image.size);
  const std::string mask = Mask(image);
  std::string out;
  PutHeader(out, size, 32, size * size * 4 + static_cast<unsigned>(mask.size()), 0);
  for (int y = image.size - 1; y >= 0; --y) {
    for (int x = 0; x < image.size; ++x) {
      const bool clear = image.Clear(x, y);
      Put32(out, clear ? 0u : image.Rgb(x, y) | 0xFF000000u);
    }
  }
  return out + mask;
}

// An entry of an icon file: its size, colour count (0 for 32 bits), bits and image bytes.
struct IconEntry {
  int size;
  unsigned colours;
  unsigned bits;
  std::string body;
};

IconEntry Paletted(const Image& image) {
  return {image.size, 1u << image.bits, static_cast<unsigned>(image.bits), IconImage(image)};
}
IconEntry Rgba(const Image& image) { return {image.size, 0, 32, IconImage32(image)}; }

std::string IconFile(const std::vector<IconEntry>& entries) {
  std::string out;
  Put16(out, 0);
  Put16(out, 1);  // an icon, not a cursor
  Put16(out, static_cast<unsigned>(entries.size()));
  auto offset = static_cast<unsigned>(6 + 16 * entries.size());
  for (const IconEntry& entry : entries) {
    out.push_back(static_cast<char>(entry.size & 0xFF));  // 256 is written 0
    out.push_back(static_cast<char>(entry.size & 0xFF));
    out.push_back(static_cast<char>(entry.colours & 0xFFu));
    out.push_back('\0');
    Put16(out, 1);  // planes
    Put16(out, entry.bits);
    Put32(out, static_cast<unsigned>(entry.body.size()));
    Put32(out, offset);
    offset += static_cast<unsigned>(entry.body.size());
  }
  for (const IconEntry& entry : entries) out += entry.body;
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in) throw std::runtime_error("cannot read " + path);
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WritePng(const std::string& path, const Image& image) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  std::vector<png_byte> row(static_cast<std::size_t>(image.size) * 4);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    throw std::runtime_error("cannot write " + path);
  }
  png_init_io(png, file);
  const auto size = static_cast<png_uint_32>(image.size);
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.size; ++y) {
    for (int x = 0; x < image.size; ++x) {
      const std::uint32_t rgb = image.Rgb(x, y);
      const auto at = static_cast<std::size_t>(x) * 4;
      const bool clear = image.Clear(x, y);
      row[at] = clear ? 0 : static_cast<png_byte>((rgb >> 16) & 0xFFu);
      row[at + 1] = clear ? 0 : static_cast<png_byte>((rgb >> 8) & 0xFFu);
      row[at + 2] = clear ? 0 : static_cast<png_byte>(rgb & 0xFFu);
      row[at + 3] = clear ? 0 : 0xFF;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path);
}

void PixelArray(std::ostringstream& out, const Image& image, const char* name, const char* size) {
  out << "constexpr raster::Pixel " << name << "[" << size << " * " << size << "] = {\n";
  char hex[16];
  for (int y = 0; y < image.size; ++y) {
    out << "   ";
    for (int x = 0; x < image.size; ++x) {
      std::snprintf(hex, sizeof hex, " 0x%06X,", static_cast<unsigned>(image.Rgb(x, y)));
      out << hex;
      if (x % 8 == 7 && x + 1 < image.size) out << "\n   ";
    }
    out << '\n';
  }
  out << "};\n";
}

std::string PixelSource(const Image& large, const Image& small) {
  std::ostringstream out;
  out << "// Generated by generate_icons.cpp; rebuild with the orv_icon_assets target.\n"
         "#include \"app/resources/icon_pixels.h\"\n\n"
         "namespace orv::resources {\n\n"
         "namespace {\n";
  PixelArray(out, large, "kPixels", "kIconSize");
  PixelArray(out, small, "kSmallPixels", "kSmallIconSize");
  out << "}  // namespace\n\n"
         "std::span<const raster::Pixel> IconPixels() { return kPixels; }\n"
         "std::span<const raster::Pixel> SmallIconPixels() { return kSmallPixels; }\n\n"
         "}  // namespace orv::resources\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: generate_icons OUTPUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  try {
    const Image mono32 = Draw(32, 1, false);
    const Image colour32 = Draw(32, 4, true);
    const Image colour16 = Draw(16, 4, true);
    const Image colour24 = Draw(24, 4, true);
    const Image colour48 = Scaled(colour16, 3);
    WritePng(dir + "/orvanta-32.png", colour32);
    WritePng(dir + "/orvanta-24.png", colour24);
    WritePng(dir + "/orvanta-16.png", colour16);
    WritePng(dir + "/orvanta-48.png", colour48);
    WritePng(dir + "/orvanta-256.png", Scaled(colour32, 8));
    // Windows reads a 256 pixel image as PNG; the others as bitmaps.
    WriteFile(dir + "/orvanta.ico",
              IconFile({Paletted(mono32), Paletted(colour32), Paletted(colour16), Rgba(colour16),
                        Rgba(colour24), Rgba(colour32), Rgba(colour48),
                        {256, 0, 32, ReadFile(dir + "/orvanta-256.png")}}));
    WriteFile(dir + "/icon_pixels.cpp", PixelSource(colour32, colour16));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "generate_icons: %s\n", e.what());
    return 1;
  }
  return 0;
}
