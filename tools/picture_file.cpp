#include "tools/picture_file.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "stb_image.h"
#include "stb_image_write.h"
#include "base/text.h"
#include "tools/bmp_file.h"
#include "tools/jpeg_markers.h"
#include "tools/png_chunks.h"

namespace {

// A JPEG or PNG file is read whole; no picture within the size limits needs
// more, and the decoder takes its length as an int.
constexpr int64_t kMaxCompressedBytes = int64_t{512} << 20;
constexpr int kJpegQuality = 95;
constexpr char kNotAPicture[] = "not a BMP, PNG, JPEG, MPO or JPS picture";

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

struct StbFree {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};
using StbPixels = std::unique_ptr<stbi_uc, StbFree>;

// A stretch of a file held in memory.
struct Bytes {
    const uint8_t* data;
    size_t size;
};

// Reads the whole file; "" or the problem.
std::string ReadWholeFile(FILE* f, std::vector<uint8_t>* bytes) {
    if (std::fseek(f, 0, SEEK_END) != 0) return "cannot be read";
    const long length = std::ftell(f);
    if (length < 0 || std::fseek(f, 0, SEEK_SET) != 0) return "cannot be read";
    if (length > kMaxCompressedBytes) return "too large: a file over 512 MB";
    bytes->resize(static_cast<size_t>(length));
    if (length > 0 && std::fread(bytes->data(), 1, bytes->size(), f) != bytes->size()) {
        return "cannot be read";
    }
    return "";
}

std::string Truncated(PictureFormat format) {
    return std::string("truncated ") + PictureFormatName(format);
}

std::string Corrupt(PictureFormat format, const std::string& why) {
    return std::string("corrupt ") + PictureFormatName(format) + ": " + why;
}

std::string DecoderReason() {
    const char* reason = stbi_failure_reason();
    return reason != nullptr ? reason : "undecodable";
}

// Copies w x h top-down RGB pixels into the image's columns from x0 on.
void PutRgbPixels(const uint8_t* rgb, int width, int height, DibImage image, int x0) {
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = rgb + static_cast<size_t>(y) * 3 * static_cast<size_t>(width);
        uint8_t* out = DibPixel(image, x0, y);
        for (int x = 0; x < width; ++x) {
            out[3 * x + 0] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x + 0];
        }
    }
}

// The sides a JPEG or PNG header declares, without decoding anything.
// A JPEG-coded picture's sides are checked against its bytes here too; a PNG's
// in ReadPng, which knows its bits per pixel.
bool HeaderSides(Bytes b, PictureFormat format, int* width, int* height, std::string* problem) {
    int comp = 0;
    if (!stbi_info_from_memory(b.data, static_cast<int>(b.size), width, height, &comp)) {
        *problem = Corrupt(format, DecoderReason());
        return false;
    }
    // Sides beyond the size limits are refused as too large when the frame is made.
    if (format != PictureFormat::kPng && PictureSizeProblem(*width, *height).empty()) {
        const std::string coded = JpegCodedSizeProblem(static_cast<uint64_t>(*width),
                                                       static_cast<uint64_t>(*height), b.size);
        if (!coded.empty()) {
            *problem = Corrupt(format, coded);
            return false;
        }
    }
    return true;
}

// Decodes one JPEG or PNG into columns x0.. of the frame; the sides were
// checked already.
bool DecodeInto(Bytes b, PictureFormat format, int width, int height, DibImage frame, int x0,
                std::string* problem) {
    int w = 0, h = 0, comp = 0;
    StbPixels pixels(stbi_load_from_memory(b.data, static_cast<int>(b.size), &w, &h, &comp, 3));
    if (!pixels) {
        *problem = Corrupt(format, DecoderReason());
        return false;
    }
    if (w != width || h != height) {
        *problem = Corrupt(format, "the picture's size differs from its header's");
        return false;
    }
    PutRgbPixels(pixels.get(), w, h, frame, x0);
    return true;
}

DibImage NewFrame(uint64_t width, uint64_t height, PictureFormat format, std::string* problem) {
    const std::string sizeProblem = PictureSizeProblem(width, height);
    if (!sizeProblem.empty()) {
        *problem = std::string(PictureFormatName(format)) + " " + sizeProblem;
        return nullptr;
    }
    DibImage frame = CreateDibImage(static_cast<int32_t>(width), static_cast<int32_t>(height));
    if (frame == nullptr) *problem = "not enough memory";
    return frame;
}

DibImage ReadSingle(Bytes b, PictureFormat format, std::string* problem) {
    int width = 0, height = 0;
    if (!HeaderSides(b, format, &width, &height, problem)) return nullptr;
    DibImage frame =
        NewFrame(static_cast<uint64_t>(width), static_cast<uint64_t>(height), format, problem);
    if (frame == nullptr) return nullptr;
    if (!DecodeInto(b, format, width, height, frame, 0, problem)) {
        FreeDibImage(frame);
        return nullptr;
    }
    return frame;
}

// Samples per pixel of a PNG colour type: grey, RGB, palette index, grey and
// alpha, RGBA; 1 for a type that no PNG has.
uint64_t PngChannels(uint8_t colourType) {
    switch (colourType) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 1;
    }
}

DibImage ReadPng(Bytes b, std::string* problem) {
    std::string why;
    switch (WalkPng(b.data, b.size, &why)) {
        case PngWalk::kTruncated:
            *problem = Truncated(PictureFormat::kPng);
            return nullptr;
        case PngWalk::kCorrupt:
            *problem = Corrupt(PictureFormat::kPng, why);
            return nullptr;
        case PngWalk::kOk:
            break;
    }
    // The sides from IHDR itself: the decoder refuses sides above its own limit
    // with a less telling message.
    auto be32 = [&](size_t at) {
        return (uint64_t{b.data[at]} << 24) | (uint64_t{b.data[at + 1]} << 16) |
               (uint64_t{b.data[at + 2]} << 8) | b.data[at + 3];
    };
    const std::string sizeProblem = PictureSizeProblem(be32(16), be32(20));
    if (!sizeProblem.empty()) {
        *problem = "PNG " + sizeProblem;
        return nullptr;
    }
    // Bit depth and colour type follow the sides; an unknown colour type is the
    // decoder's to refuse.
    const uint64_t depth = b.data[24];
    const uint64_t channels = PngChannels(b.data[25]);
    const std::string coded = PngCodedSizeProblem(be32(16), be32(20), depth * channels, b.size);
    if (!coded.empty()) {
        *problem = Corrupt(PictureFormat::kPng, coded);
        return nullptr;
    }
    return ReadSingle(b, PictureFormat::kPng, problem);
}

// One picture of an MPO, checked to be a whole JPEG inside the file.
bool MpoPart(Bytes file, const MpoPicture& part, const char* which, Bytes* out,
             std::string* problem) {
    if (part.offset > file.size || part.size > file.size - part.offset) {
        *problem = std::string("truncated MPO: the ") + which + " picture ends past the file";
        return false;
    }
    const Bytes b{file.data + part.offset, static_cast<size_t>(part.size)};
    JpegLayout layout;
    std::string why;
    switch (WalkJpeg(b.data, b.size, &layout, &why)) {
        case JpegWalk::kTruncated:
            *problem = std::string("truncated MPO: the ") + which + " picture is cut short";
            return false;
        case JpegWalk::kCorrupt:
            *problem = std::string("corrupt MPO: the ") + which + " picture: " + why;
            return false;
        case JpegWalk::kOk:
            break;
    }
    *out = Bytes{b.data, layout.end};
    return true;
}

DibImage ReadMpoPair(Bytes file, const MpoPicture& leftEntry, const MpoPicture& rightEntry,
                     std::string* problem) {
    Bytes left{}, right{};
    if (!MpoPart(file, leftEntry, "left", &left, problem)) return nullptr;
    if (!MpoPart(file, rightEntry, "right", &right, problem)) return nullptr;
    int lw = 0, lh = 0, rw = 0, rh = 0;
    if (!HeaderSides(left, PictureFormat::kMpo, &lw, &lh, problem)) return nullptr;
    if (!HeaderSides(right, PictureFormat::kMpo, &rw, &rh, problem)) return nullptr;
    if (lw != rw || lh != rh) {
        *problem = "MPO pictures of different sizes: left " + std::to_string(lw) + " x " +
                   std::to_string(lh) + ", right " + std::to_string(rw) + " x " +
                   std::to_string(rh) + "; a pair needs two of one size";
        return nullptr;
    }
    DibImage frame = NewFrame(2 * static_cast<uint64_t>(lw), static_cast<uint64_t>(lh),
                              PictureFormat::kMpo, problem);
    if (frame == nullptr) return nullptr;
    if (!DecodeInto(left, PictureFormat::kMpo, lw, lh, frame, 0, problem) ||
        !DecodeInto(right, PictureFormat::kMpo, rw, rh, frame, lw, problem)) {
        FreeDibImage(frame);
        return nullptr;
    }
    return frame;
}

DibImage ReadJpegFamily(Bytes b, PictureFormat* format, std::string* problem) {
    JpegLayout layout;
    std::string why;
    switch (WalkJpeg(b.data, b.size, &layout, &why)) {
        case JpegWalk::kTruncated:
            *problem = Truncated(PictureFormat::kJpeg);
            return nullptr;
        case JpegWalk::kCorrupt:
            *problem = Corrupt(PictureFormat::kJpeg, why);
            return nullptr;
        case JpegWalk::kOk:
            break;
    }
    if (layout.hasMpf) {
        MpoPicture left, right;
        switch (ReadMpfPair(b.data, layout.mpfStart, layout.mpfLength, &left, &right, &why)) {
            case MpfIndex::kCorrupt:
                *problem = "corrupt MPO index: " + why;
                return nullptr;
            case MpfIndex::kOk:
                // A thumbnail or an undefined extra picture makes no pair.
                if (IsMultiFramePicture(right.attribute)) {
                    *format = PictureFormat::kMpo;
                    return ReadMpoPair(b, left, right, problem);
                }
                break;
            case MpfIndex::kOnePicture:
                break;
        }
    }
    *format = layout.hasJps ? PictureFormat::kJps : PictureFormat::kJpeg;
    return ReadSingle(Bytes{b.data, layout.end}, *format, problem);
}

std::string BmpProblem(BmpStatus status) {
    switch (status) {
        case kBmpMissing:
            return "missing";
        case kBmpNotBmp:
            return "corrupt BMP: its headers contradict themselves";
        case kBmpUnsupported:
            return "unsupported BMP: only uncompressed 24- and 32-bit files are read";
        case kBmpTruncated:
            return "truncated BMP";
        case kBmpTooLarge:
            return "BMP too large: more than 65535 pixels on a side or 1 GB of pixels";
        case kBmpOk:
        case kBmpWriteFailed:
            break;
    }
    return BmpStatusText(status);
}

bool WriteBytes(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0) ok = false;
    if (!ok) std::remove(path);
    return ok;
}

void AppendBytes(void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    const auto* p = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), p, p + size);
}

// The image's pixels as top-down RGB rows, as the encoder takes them.
std::vector<uint8_t> RgbRows(DibImage image) {
    const int width = GetDibWidth(image);
    const int height = GetDibHeight(image);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = DibPixel(image, 0, y);
        uint8_t* out = rgb.data() + static_cast<size_t>(y) * 3 * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            out[3 * x + 0] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x + 0];
        }
    }
    return rgb;
}

}  // namespace

const char* PictureFormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::kBmp:
            return "BMP";
        case PictureFormat::kPng:
            return "PNG";
        case PictureFormat::kJpeg:
            return "JPEG";
        case PictureFormat::kMpo:
            return "MPO";
        case PictureFormat::kJps:
            return "JPS";
    }
    return "?";
}

std::string PictureSizeProblem(uint64_t width, uint64_t height) {
    const std::string sides = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width > kMaxPictureSide || height > kMaxPictureSide) {
        return "too large: " + sides + ", more than 65535 on a side";
    }
    // Both sides are below 2^16 here, so the product cannot overflow.
    if (width * height > kMaxPicturePixels)
        return "too large: " + sides + ", more than 256 Mpixels";
    return "";
}

namespace {

std::string CannotBeCoded(uint64_t width, uint64_t height, uint64_t bytes) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels cannot be coded in " +
           std::to_string(bytes) + " bytes";
}

}  // namespace

std::string JpegCodedSizeProblem(uint64_t width, uint64_t height, uint64_t bytes) {
    constexpr uint64_t kBlocksPerByte = 16;
    // Sides within the size limits keep these products far from overflow.
    if (!PictureSizeProblem(width, height).empty()) return PictureSizeProblem(width, height);
    const uint64_t blocks = ((width + 7) / 8) * ((height + 7) / 8);
    if (blocks > kBlocksPerByte * bytes) return CannotBeCoded(width, height, bytes);
    return "";
}

std::string PngCodedSizeProblem(uint64_t width, uint64_t height, uint64_t bitsPerPixel,
                                uint64_t bytes) {
    constexpr uint64_t kDeflateMostExpansion = 1032;
    if (!PictureSizeProblem(width, height).empty()) return PictureSizeProblem(width, height);
    if (bitsPerPixel == 0 || bitsPerPixel > 64) {
        return "no PNG has " + std::to_string(bitsPerPixel) + " bits a pixel";
    }
    const uint64_t rowBytes = 1 + (width * bitsPerPixel + 7) / 8;
    if (rowBytes * height > kDeflateMostExpansion * bytes)
        return CannotBeCoded(width, height, bytes);
    return "";
}

bool ReadPictureFile(const char* path, DibImage* image, PictureFormat* format,
                     std::string* problem) {
    *image = nullptr;
    File f(path != nullptr ? std::fopen(path, "rb") : nullptr);
    if (!f) {
        *problem = "missing";
        return false;
    }
    uint8_t head[2] = {};
    const size_t got = std::fread(head, 1, sizeof head, f.get());
    if (got == 0) {
        *problem = "empty file";
        return false;
    }
    if (got == 2 && head[0] == 'B' && head[1] == 'M') {
        f.reset();
        *format = PictureFormat::kBmp;
        const BmpStatus status = ReadBmpFile(path, image);
        if (status != kBmpOk) *problem = BmpProblem(status);
        return status == kBmpOk;
    }
    std::vector<uint8_t> bytes;
    *problem = ReadWholeFile(f.get(), &bytes);
    if (!problem->empty()) return false;
    const Bytes b{bytes.data(), bytes.size()};
    if (HasPngSignature(b.data, b.size)) {
        *format = PictureFormat::kPng;
        *image = ReadPng(b, problem);
    } else if (b.size >= 2 && b.data[0] == 0xFF && b.data[1] == 0xD8) {
        *format = PictureFormat::kJpeg;
        *image = ReadJpegFamily(b, format, problem);
    } else {
        *problem = kNotAPicture;
    }
    return *image != nullptr;
}

bool PictureFormatForOutput(const std::string& path, PictureFormat* format) {
    const struct {
        const char* suffix;
        PictureFormat format;
    } kinds[] = {{".bmp", PictureFormat::kBmp},
                 {".png", PictureFormat::kPng},
                 {".jpg", PictureFormat::kJpeg},
                 {".jpeg", PictureFormat::kJpeg}};
    for (const auto& kind : kinds) {
        if (EndsWithNoCase(path, kind.suffix)) {
            *format = kind.format;
            return true;
        }
    }
    return false;
}

bool WritePictureFile(const char* path, DibImage image, std::string* problem) {
    PictureFormat format = PictureFormat::kBmp;
    if (path == nullptr || !PictureFormatForOutput(path, &format)) {
        *problem = "unknown picture type: name it .bmp, .png, .jpg or .jpeg";
        return false;
    }
    if (format == PictureFormat::kBmp) {
        const bool ok = WriteBmpFile(path, image) == kBmpOk;
        if (!ok) *problem = "cannot write";
        return ok;
    }
    const int width = GetDibWidth(image);
    const int height = GetDibHeight(image);
    if (width == 0 || height == 0) {
        *problem = std::string("cannot write an empty picture as ") + PictureFormatName(format);
        return false;
    }
    const std::vector<uint8_t> rgb = RgbRows(image);
    std::vector<uint8_t> encoded;
    const int done =
        format == PictureFormat::kPng
            ? stbi_write_png_to_func(AppendBytes, &encoded, width, height, 3, rgb.data(), 3 * width)
            : stbi_write_jpg_to_func(AppendBytes, &encoded, width, height, 3, rgb.data(),
                                     kJpegQuality);
    if (done == 0) {
        *problem = std::string("cannot encode the picture as ") + PictureFormatName(format);
        return false;
    }
    if (!WriteBytes(path, encoded)) {
        *problem = "cannot write";
        return false;
    }
    return true;
}
