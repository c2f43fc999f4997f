// The Windows program's icon file (icon group 32512): six PNG images, 32 bits
// per pixel, 16 to 256 pixels square, each the program's own icon image.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads count bytes starting at at, last byte first. For example, the bytes 01 02 read with a
// count of 2 give 0x0201.
std::uint32_t little_endian(const std::string& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// PNG stores its numbers big-endian, so the bytes 00 00 01 00 give 256.
std::uint32_t big_endian_32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

TEST(WindowsIcon, SixPngImagesOfTheProgramsIconSizes) {
  // A macro defined outside this file, naming the folder that holds windows/ and icons/.
  const fs::path source = TESSAL_SHELL_SOURCE;
  const std::string icon = read_file(source / "windows" / "tessal-wallet.ico");
  ASSERT_GE(icon.size(), 6u);
  EXPECT_EQ(little_endian(icon, 0, 2), 0u);  // reserved
  EXPECT_EQ(little_endian(icon, 2, 2), 1u);  // an icon, not a cursor
  ASSERT_EQ(little_endian(icon, 4, 2), 6u);
  // Six directory entries of 16 bytes follow the 6-byte header, so there are 102 bytes before any
  // image data.
  ASSERT_GE(icon.size(), 6u + 6 * 16);
  const std::string png_signature("\x89PNG\r\n\x1a\n", 8);
  const unsigned sizes[] = {16, 24, 32, 48, 64, 256};
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(sizes[i]);
    // Entry i starts at 6 + 16 × i; for example, the last, 256-pixel entry starts at 86.
    const std::size_t entry = 6 + 16 * i;
    EXPECT_EQ(static_cast<unsigned char>(icon[entry]), sizes[i] % 256);  // 0 stands for 256
    EXPECT_EQ(static_cast<unsigned char>(icon[entry + 1]), sizes[i] % 256);
    EXPECT_EQ(little_endian(icon, entry + 4, 2), 1u);   // planes
    EXPECT_EQ(little_endian(icon, entry + 6, 2), 32u);  // bits per pixel
    const std::uint32_t length = little_endian(icon, entry + 8, 4);
    const std::uint32_t offset = little_endian(icon, entry + 12, 4);
    // Widened to 64 bits so that a large offset plus length cannot wrap around and slip past the
    // check.
    ASSERT_LE(std::uint64_t{offset} + length, icon.size());
    const std::string image = icon.substr(offset, length);
    ASSERT_GE(image.size(), 26u);
    EXPECT_EQ(image.substr(0, 8), png_signature) << "a BMP image where a PNG image belongs";
    // Bytes 8 to 11 hold the IHDR chunk length, and bytes 16 and 20 start the width and height.
    EXPECT_EQ(image.substr(12, 4), "IHDR");
    EXPECT_EQ(big_endian_32(image, 16), sizes[i]);
    EXPECT_EQ(big_endian_32(image, 20), sizes[i]);
    EXPECT_EQ(image[24], 8);  // 8 bits per channel,
    EXPECT_EQ(image[25], 6);  // RGBA: 32 bits per pixel
    // Each image must match the corresponding icons/icon-N.png byte for byte, so the icon file has
    // to be rebuilt whenever one of those PNGs changes.
    EXPECT_EQ(image, read_file(source / "icons" / ("icon-" + std::to_string(sizes[i]) + ".png")))
        << "rebuild it: tessal_embed_tool ico windows/tessal-wallet.ico icons/icon-{16,24,32,48,64,256}.png";
  }
}

}  // namespace
