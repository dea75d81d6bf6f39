/*
 * Packs RGBA pixels into PNG bytes and unpacks PNG bytes into RGBA, with zlib doing the deflating
 * and the checksums. Writing goes from WritePng, which checks the size, through EncodePng, which
 * lays down the signature and three chunks, to a temporary file that is renamed. Reading goes from
 * ReadPng, which loads the file, to DecodePng, which walks the chunks, inflates the joined picture
 * data, undoes the row filters and widens the pixels to four channels. DecodePng sets its outputs
 * last, so a refused picture leaves the caller's size and pixels as they were.
 */
#include "platform/sdl/Png.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sdl {

namespace {
// PNG stores its numbers high byte first whatever the machine's order, so the bytes are cut out by
// shifts: 13 goes out as 0, 0, 0, 13.
void Be32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void Chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    Be32(out, static_cast<uint32_t>(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    // The checksum covers the type and the data but not the length, hence the start mark taken
    // after the length and the 4 extra bytes. The pointer is taken only now because the inserts
    // above may have moved the buffer.
    uLong crc = crc32(0, out.data() + start, static_cast<uInt>(size + 4));
    Be32(out, static_cast<uint32_t>(crc));
}
}  // namespace

// The pixels are read without a check of their count: rgba must hold width × height × 4 bytes,
// which WritePng makes sure of before it calls this.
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
    std::vector<uint8_t> raw((row + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw[static_cast<size_t>(y) * (row + 1)] = 0;
        std::memcpy(&raw[static_cast<size_t>(y) * (row + 1) + 1],
                    &rgba[static_cast<size_t>(y) * row], row);
    }
    // compressBound gives the most the packed data can take; compress2 then lowers packedSize to
    // the length it really wrote, and only that much goes into the chunk.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6);
    Chunk(out, "IDAT", packed.data(), packedSize);
    Chunk(out, "IEND", nullptr, 0);
    return out;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error) {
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
    // Closed whether or not the write went well, so the handle is not leaked. Buffered bytes may
    // leave the program only at the close, so its result counts as much as fwrite's.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

namespace {
uint32_t ReadBe32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The left, up and up-left neighbour's guess that is nearest their sum.
uint8_t Paeth(int a, int b, int c) {
    // Ties go to the left, then to up, an order the format fixes; another order would decode some
    // rows wrongly. With a 10, b 20 and c 15 the sum p is 15, the distances are 5, 5 and 0, and c
    // is taken.
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}
}  // namespace

bool DecodePng(const uint8_t* bytes, size_t size, int& width, int& height,
               std::vector<uint8_t>& rgba, std::string& error) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(bytes, kSignature, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    uint32_t w = 0, h = 0;
    int channels = 0;
    std::vector<uint8_t> packed;
    bool header = false, ended = false;
    for (size_t at = 8; !ended;) {
        // A chunk takes at least 12 bytes: length, type and checksum. at starts at 8 and moves on
        // only past chunks that fit, so it never exceeds size and the subtraction cannot wrap.
        if (size - at < 12) {
            error = "the PNG file ends early";
            return false;
        }
        const uint32_t len = ReadBe32(bytes + at);
        const uint8_t* type = bytes + at + 4;
        const uint8_t* data = type + 4;
        if (len > size - at - 12) {
            error = "the PNG file ends early";
            return false;
        }
        if (crc32(0, type, len + 4) != ReadBe32(data + len)) {
            error = "a damaged PNG chunk (its checksum is wrong)";
            return false;
        }
        if (!header && std::memcmp(type, "IHDR", 4) != 0) {
            error = "the PNG file has no header first";
            return false;
        }
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (header || len != 13) {
                error = "a malformed PNG header";
                return false;
            }
            header = true;
            w = ReadBe32(data);
            h = ReadBe32(data + 4);
            const uint8_t depth = data[8], colour = data[9];
            channels = colour == 0 ? 1 : colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 0;
            if (depth != 8 || channels == 0) {
                error = "a PNG of " + std::to_string(depth) + "-bit colour type " +
                        std::to_string(colour) +
                        " (only 8-bit grey, grey and alpha, RGB and "
                        "RGBA are read)";
                return false;
            }
            if (data[10] != 0 || data[11] != 0 || data[12] != 0) {
                error = "an interlaced or unknown kind of PNG";
                return false;
            }
            // Larger than any screen.
            constexpr uint32_t kMaxSide = 16384;
            if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
                error = "a PNG of " + std::to_string(w) + "x" + std::to_string(h) + " pixels";
                return false;
            }
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // A picture's data may be split over several IDAT chunks at arbitrary places; they
            // form one stream and are joined before unpacking.
            packed.insert(packed.end(), data, data + len);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        } else if (!(type[0] & 0x20)) {
            // A capital first letter marks a chunk a reader must understand, so it ends the
            // reading. Chunks with a small first letter fall through and are skipped.
            error = "a PNG with a chunk it needs that is not read here: " +
                    std::string(reinterpret_cast<const char*>(type), 4);
            return false;
        }
        at += 12 + len;
    }

    if (packed.empty()) {
        error = "the PNG file has no picture data";
        return false;
    }
    // Each row: its filter type, then its bytes. Unpacked as the data comes,
    // so a header that claims a huge picture costs nothing until its data does.
    const size_t row = static_cast<size_t>(w) * static_cast<size_t>(channels);
    const size_t expected = (row + 1) * h;
    std::vector<uint8_t> raw;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        error = "cannot unpack the PNG's data";
        return false;
    }
    z.next_in = packed.data();
    z.avail_in = static_cast<uInt>(packed.size());
    int status = Z_OK;
    uint8_t piece[65536];
    // A picture of exactly the right size must still reach the stream's end, so the loop goes on
    // at equality. It stops once there is too much, at most one piece over, and so bounds the
    // memory a small file can unfold into.
    while (status == Z_OK && raw.size() <= expected) {
        z.next_out = piece;
        z.avail_out = sizeof piece;
        status = inflate(&z, Z_NO_FLUSH);
        raw.insert(raw.end(), piece, piece + (sizeof piece - z.avail_out));
        if (status == Z_BUF_ERROR && z.avail_in == 0) break;  // the data stops short
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END && status != Z_BUF_ERROR && raw.size() <= expected) {
        error = "the PNG's data is damaged";
        return false;
    }
    if (status != Z_STREAM_END || raw.size() != expected) {
        error = "the PNG's data is not its picture's size";
        return false;
    }

    std::vector<uint8_t> pixels(row * h);
    const size_t bpp = static_cast<size_t>(channels);
    for (size_t y = 0; y < h; ++y) {
        const uint8_t filter = raw[y * (row + 1)];
        const uint8_t* in = &raw[y * (row + 1) + 1];
        uint8_t* out = &pixels[y * row];
        const uint8_t* up = y > 0 ? out - row : nullptr;
        if (filter > 4) {
            error = "a PNG row with an unknown filter " + std::to_string(filter);
            return false;
        }
        for (size_t i = 0; i < row; ++i) {
            // Neighbours are a whole pixel back, not a byte, so red is guessed from red. They come
            // from the finished output, and those outside the picture count as 0.
            const int a = i >= bpp ? out[i - bpp] : 0, b = up ? up[i] : 0,
                      c = up && i >= bpp ? up[i - bpp] : 0;
            const int guess = filter == 1   ? a
                              : filter == 2 ? b
                              : filter == 3 ? (a + b) / 2
                              : filter == 4 ? Paeth(a, b, c)
                                            : 0;
            // The sum wraps at 256 as the filters require: 200 with a guess of 100 gives 300, kept
            // as 44.
            out[i] = static_cast<uint8_t>(in[i] + guess);
        }
    }

    rgba.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
        const uint8_t* p = &pixels[i * bpp];
        uint8_t* q = &rgba[i * 4];
        // One and two channels are grey, spread over red, green and blue: 90 with alpha 128
        // becomes 90, 90, 90, 128. Without an alpha channel the pixel is opaque.
        const bool grey = channels <= 2;
        q[0] = p[0];
        q[1] = grey ? p[0] : p[1];
        q[2] = grey ? p[0] : p[2];
        q[3] = channels == 2 ? p[1] : channels == 4 ? p[3] : 255;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba,
             std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    // fread returns 0 both at the end and on an error; ferror tells them apart, and must be asked
    // before the file is closed.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        error = "cannot read " + path;
        return false;
    }
    if (!DecodePng(bytes.data(), bytes.size(), width, height, rgba, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace sdl
