/*
 * Builds a PNG in memory and writes it to disk. WritePng checks the sizes, has EncodePng make the
 * bytes, then puts them in place through a temporary file. EncodePng lays down the signature and
 * the header, pixel and end chunks, each framed by Chunk.
 */
#include "platform/sdl/Png.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sdl {

namespace {
// Highest byte first, as PNG stores its numbers: 258 becomes 0, 0, 1, 2.
void Be32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// The length counts the data alone, while the checksum also covers the four type letters, so it
// runs from `start`, just past the length. An empty chunk may pass null data.
void Chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    Be32(out, static_cast<uint32_t>(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    uLong crc = crc32(0, out.data() + start, static_cast<uInt>(size + 4));
    Be32(out, static_cast<uint32_t>(crc));
}
}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> out(kSignature, kSignature + 8);
    std::vector<uint8_t> ihdr;
    Be32(ihdr, static_cast<uint32_t>(width));
    Be32(ihdr, static_cast<uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    Chunk(out, "IHDR", ihdr.data(), ihdr.size());

    // Each row starts with its filter type (none).
    const size_t row = static_cast<size_t>(width) * 4;
    // One extra byte per row: a 2 by 3 picture takes (8 + 1) * 3 = 27 bytes.
    std::vector<uint8_t> raw((row + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw[static_cast<size_t>(y) * (row + 1)] = 0;
        std::memcpy(&raw[static_cast<size_t>(y) * (row + 1) + 1],
                    &rgba[static_cast<size_t>(y) * row], row);
    }
    // Goes in as the room available and comes back as the bytes used, which is the size IDAT
    // takes.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6);
    Chunk(out, "IDAT", packed.data(), packedSize);
    Chunk(out, "IEND", nullptr, 0);
    return out;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error) {
    // EncodePng reads width * height * 4 bytes unchecked, so the sizes must agree first.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "no picture to save";
        return false;
    }
    std::vector<uint8_t> bytes = EncodePng(width, height, rgba);
    // Written beside the target and renamed, so a failed write leaves no half file.
    const std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may fail only at the close, and the file must be closed even after a short
    // write, so fclose stands before `ok`.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace sdl
