// Build-time tool: turns files into C++ sources.
//   embed_tool assets <folder> <out.cpp> <function>
//     every file under <folder>, brotli-compressed (quality 11, 22-bit window),
//     keyed by "/" + its relative path, with the SHA-256 hash sources of the
//     module scripts and of each HTML page's inline scripts and styles;
//   embed_tool blobs <out.cpp> <function> <name>=<file>...
//     the files as they are;
//   embed_tool ico <out.ico> <file.png>...
//     a Windows icon file holding the PNG images as they are, in that order.
// The output is rewritten only when its content changes.
#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <cctype>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_if_changed(const fs::path& path, const std::string& text) {
  std::error_code ignored;
  if (fs::exists(path, ignored) && read_file(path) == text) return;
  fs::create_directories(path.parent_path(), ignored);
  const fs::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + temporary.string());
  }
  fs::rename(temporary, path);
}

std::string byte_array(const std::string& name, const std::string& bytes) {
  std::ostringstream out;
  out << "alignas(16) constexpr std::uint8_t " << name << "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out << (i % 20 == 0 ? "\n    " : "") << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ",";
  }
  if (bytes.empty()) out << "0";
  out << "\n};\n";
  return out.str();
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string compress(const std::string& input) {
  std::string output(BrotliEncoderMaxCompressedSize(input.size()) + 16, '\0');
  std::size_t size = output.size();
  if (!BrotliEncoderCompress(11, 22, BROTLI_MODE_GENERIC, input.size(),
                             reinterpret_cast<const std::uint8_t*>(input.data()), &size,
                             reinterpret_cast<std::uint8_t*>(output.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  output.resize(size);
  return output;
}

std::string sha256_source(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  unsigned char encoded[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  EVP_EncodeBlock(encoded, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(encoded)) + "'";
}

std::string lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Whether an opening tag's attributes name a "src" attribute.
bool has_source_attribute(const std::string& attributes) {
  for (auto at = attributes.find("src"); at != std::string::npos; at = attributes.find("src", at + 1)) {
    if (at > 0 && !std::isspace(static_cast<unsigned char>(attributes[at - 1]))) continue;
    auto after = at + 3;
    while (after < attributes.size() && std::isspace(static_cast<unsigned char>(attributes[after]))) ++after;
    if (after < attributes.size() && attributes[after] == '=') return true;
  }
  return false;
}

// The content of inline <script> elements (those without a src attribute)
// and <style> elements of an HTML page, each with its kind.
std::vector<std::pair<std::string, std::string>> inline_blocks(const std::string& html) {
  std::vector<std::pair<std::string, std::string>> blocks;
  const std::string lower = lowercase(html);
  std::size_t position = 0;
  for (;;) {
    const auto script = lower.find("<script", position);
    const auto style = lower.find("<style", position);
    const auto start = std::min(script, style);
    if (start == std::string::npos) break;
    const std::string name = start == script ? "script" : "style";
    const auto name_end = start + 1 + name.size();
    if (name_end >= lower.size()) break;
    if (lower[name_end] != '>' && !std::isspace(static_cast<unsigned char>(lower[name_end]))) {
      position = name_end;
      continue;
    }
    const auto open_end = lower.find('>', name_end);
    const auto close = lower.find("</" + name, open_end);
    if (open_end == std::string::npos || close == std::string::npos) break;
    const std::string attributes = lower.substr(name_end, open_end - name_end);
    if (name == "style" || !has_source_attribute(attributes)) {
      blocks.emplace_back(name == "script" ? "Script" : "Style", html.substr(open_end + 1, close - open_end - 1));
    }
    position = close + name.size() + 2;
  }
  return blocks;
}

bool has_extension(const fs::path& path, std::initializer_list<const char*> extensions) {
  const std::string extension = lowercase(path.extension().string());
  for (const char* wanted : extensions) {
    if (extension == wanted) return true;
  }
  return false;
}

std::string generate_assets(const fs::path& folder, const std::string& function) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) throw std::runtime_error("no files under " + folder.string());
  std::ostringstream arrays, entries, global, pages;
  std::size_t page_index = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string content = read_file(files[i]);
    const std::string key = "/" + fs::relative(files[i], folder).generic_string();
    arrays << byte_array("kAsset" + std::to_string(i), compress(content));
    entries << "    {" << quoted(key) << ", kAsset" << i << "},\n";
    if (has_extension(files[i], {".js", ".mjs"})) {
      global << "    {CspHashKind::Script, " << quoted(sha256_source(content)) << "},\n";
    }
    if (has_extension(files[i], {".html", ".htm"})) {
      const auto blocks = inline_blocks(content);
      if (blocks.empty()) {
        pages << "    {" << quoted(key) << ", {}},\n";
      } else {
        arrays << "constexpr CspHashSource kPage" << page_index << "[] = {\n";
        for (const auto& [kind, block] : blocks) {
          arrays << "    {CspHashKind::" << kind << ", " << quoted(sha256_source(block)) << "},\n";
        }
        arrays << "};\n";
        pages << "    {" << quoted(key) << ", std::span<const CspHashSource>(kPage" << page_index << ")},\n";
      }
      ++page_index;
    }
  }
  std::ostringstream out;
  out << "// Generated at build time from the built front end; do not edit.\n"
      << "#include <cstdint>\n\n#include \"embedded_assets.hpp\"\n\nnamespace tessal::shell {\nnamespace {\n\n"
      << arrays.str() << "\nconstexpr EmbeddedAsset kEntries[] = {\n" << entries.str() << "};\n"
      << "constexpr CspHashSource kGlobalSources[] = {\n" << global.str()
      << (global.str().empty() ? "    {CspHashKind::Script, \"\"},\n" : "") << "};\n"
      << "constexpr PageHashSources kPageSources[] = {\n" << pages.str()
      << (pages.str().empty() ? "    {\"\", {}},\n" : "") << "};\n\n}  // namespace\n\n"
      << "const EmbeddedAssetSet& " << function << "() {\n"
      << "  static const EmbeddedAssetSet set(kEntries, std::span(kGlobalSources, "
      << (global.str().empty() ? "0" : "std::size(kGlobalSources)") << "), std::span(kPageSources, "
      << (pages.str().empty() ? "0" : "std::size(kPageSources)") << "));\n  return set;\n}\n\n"
      << "}  // namespace tessal::shell\n";
  return out.str();
}

std::string generate_blobs(const std::string& function, const std::vector<std::string>& specifications) {
  std::ostringstream arrays, entries;
  for (std::size_t i = 0; i < specifications.size(); ++i) {
    const auto equals = specifications[i].find('=');
    if (equals == std::string::npos) throw std::runtime_error("expected name=file: " + specifications[i]);
    const std::string content = read_file(specifications[i].substr(equals + 1));
    arrays << byte_array("kBlob" + std::to_string(i), content);
    entries << "    {" << quoted(specifications[i].substr(0, equals)) << ", std::string_view(reinterpret_cast<const char*>(kBlob"
            << i << "), " << content.size() << ")},\n";
  }
  std::ostringstream out;
  out << "// Generated at build time; do not edit.\n#include <cstdint>\n\n#include \"embedded_blob.hpp\"\n\n"
      << "namespace tessal::shell {\nnamespace {\n\n" << arrays.str() << "\nconst EmbeddedBlob kBlobs[] = {\n"
      << entries.str() << "};\n\n}  // namespace\n\nstd::span<const EmbeddedBlob> " << function
      << "() { return kBlobs; }\n\n}  // namespace tessal::shell\n";
  return out.str();
}

std::uint32_t big_endian_32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

void put_little_endian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// An icon directory (reserved 0, type 1 for icons, the count), one 16-byte
// entry per image (width and height with 0 for 256, no palette, one plane,
// 32 bits per pixel, the byte count and the offset), then the PNG files.
std::string generate_ico(const std::vector<std::string>& files) {
  static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
  std::vector<std::string> images;
  std::string out;
  put_little_endian(out, 0, 2);
  put_little_endian(out, 1, 2);
  put_little_endian(out, static_cast<std::uint32_t>(files.size()), 2);
  std::size_t offset = 6 + 16 * files.size();
  for (const auto& file : files) {
    std::string image = read_file(file);
    // The signature, then the IHDR chunk: length, "IHDR", width, height, bit depth, colour type.
    if (image.size() < 33 || image.compare(0, 8, kSignature) != 0 || image.compare(12, 4, "IHDR") != 0) {
      throw std::runtime_error(file + " is no PNG file");
    }
    const std::uint32_t width = big_endian_32(image, 16);
    const std::uint32_t height = big_endian_32(image, 20);
    if (width == 0 || width > 256 || height == 0 || height > 256) throw std::runtime_error(file + ": no icon size");
    if (image[24] != 8 || image[25] != 6) throw std::runtime_error(file + ": not 8-bit RGBA");
    out += static_cast<char>(width & 0xFF);  // 256 is written as 0
    out += static_cast<char>(height & 0xFF);
    put_little_endian(out, 0, 2);   // no palette, reserved
    put_little_endian(out, 1, 2);   // planes
    put_little_endian(out, 32, 2);  // bits per pixel
    put_little_endian(out, static_cast<std::uint32_t>(image.size()), 4);
    put_little_endian(out, static_cast<std::uint32_t>(offset), 4);
    offset += image.size();
    images.push_back(std::move(image));
  }
  for (const auto& image : images) out += image;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 4 && arguments[0] == "assets") {
      write_if_changed(arguments[2], generate_assets(arguments[1], arguments[3]));
      return 0;
    }
    if (arguments.size() >= 3 && arguments[0] == "blobs") {
      write_if_changed(arguments[1], generate_blobs(arguments[2], {arguments.begin() + 3, arguments.end()}));
      return 0;
    }
    if (arguments.size() >= 3 && arguments[0] == "ico") {
      write_if_changed(arguments[1], generate_ico({arguments.begin() + 2, arguments.end()}));
      return 0;
    }
    std::cerr << "usage: embed_tool assets <folder> <out.cpp> <function> | blobs <out.cpp> <function> name=file... |"
                 " ico <out.ico> file.png...\n";
  } catch (const std::exception& error) {
    std::cerr << "embed_tool: " << error.what() << "\n";
  }
  return 1;
}
