// Damaged, cut and oversized files of every format the readers take: each
// gives no image and a problem naming what is wrong, and nothing leaks.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "picture_fixtures.h"
#include "tools/bmp_file.h"
#include "tools/picture_file.h"
#include "temp_folder_test.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;

class PictureHostileTest : public TempFolderTest {
   protected:
    PictureHostileTest() : TempFolderTest("tarven_hostile_") {}

    // Reads the bytes as a file; returns the problem, or "" when it read.
    std::string ReadBack(const Bytes& bytes, int* width = nullptr) const {
        const std::string path = (dir_ / "picture").string();
        EXPECT_TRUE(fixtures::WriteFile(path, bytes));
        DibImage image = nullptr;
        PictureFormat format = PictureFormat::kBmp;
        std::string problem;
        const bool ok = ReadPictureFile(path.c_str(), &image, &format, &problem);
        EXPECT_EQ(ok, image != nullptr);
        EXPECT_EQ(ok, problem.empty()) << problem;
        if (width != nullptr) *width = image != nullptr ? GetDibWidth(image) : -1;
        FreeDibImage(image);
        return problem;
    }
};

uint32_t GetLe32(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

void PutLe32(Bytes& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

Bytes Cut(const Bytes& b, size_t n) {
    return Bytes(b.begin(), b.begin() + static_cast<ptrdiff_t>(n));
}

Bytes Changed(Bytes b, const std::function<void(Bytes&)>& change) {
    change(b);
    return b;
}

Bytes BmpBytes(int width, int height) {
    const std::string path = (fs::temp_directory_path() /
                              ("tarven_hostile_bmp_" + std::to_string(std::random_device{}())))
                                 .string();
    DibImage image = fixtures::ToDib(fixtures::NoiseRgb(width, height, 3));
    EXPECT_EQ(WriteBmpFile(path.c_str(), image), kBmpOk);
    FreeDibImage(image);
    Bytes bytes = fixtures::ReadFile(path);
    std::remove(path.c_str());
    return bytes;
}

// IHDR starts at byte 8; its width and height at 16 and 20.
Bytes PngWithSides(const Bytes& png, uint32_t width, uint32_t height) {
    Bytes b = png;
    fixtures::PutBe32(b, 16, width);
    fixtures::PutBe32(b, 20, height);
    fixtures::FixPngCrc(b, 8);
    return b;
}

// The frame header (SOF0) holds height then width after its length and precision.
Bytes JpegWithSides(const Bytes& jpeg, uint32_t width, uint32_t height) {
    Bytes b = jpeg;
    const size_t sof = fixtures::FindMarker(b, 0xC0);
    EXPECT_NE(sof, 0u);
    fixtures::PutBe16(b, sof + 5, height);
    fixtures::PutBe16(b, sof + 7, width);
    return b;
}

TEST_F(PictureHostileTest, EveryFormatRefusesDamagedFiles) {
    const Bytes png = fixtures::EncodePng(fixtures::NoiseRgb(16, 8, 1).pixels, 16, 8, 3);
    const Bytes jpeg = fixtures::EncodeJpeg(fixtures::NoiseRgb(16, 8, 2));
    const Bytes other = fixtures::EncodeJpeg(fixtures::NoiseRgb(16, 8, 3));
    const fixtures::Mpo mpo = fixtures::MakeMpo(jpeg, other);
    const Bytes jps = fixtures::MakeJps(jpeg);
    const Bytes bmp = BmpBytes(6, 4);
    const size_t idat = 8 + 25;  // the chunk after the signature and IHDR
    const size_t mpoSecond = mpo.entriesAt + 16;

    const struct {
        const char* name;
        Bytes bytes;
        const char* problem;
    } cases[] = {
        {"empty", {}, "empty file"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "not a BMP, PNG, JPEG, MPO or JPS picture"},
        {"one byte", {0xFF}, "not a BMP, PNG, JPEG, MPO or JPS picture"},
        // BMP
        {"BMP cut in the header", Cut(bmp, 20), "truncated BMP"},
        {"BMP cut in the rows", Cut(bmp, bmp.size() - 1), "truncated BMP"},
        {"BMP pixels before the headers", Changed(bmp, [](Bytes& b) { b[10] = 4; }), "corrupt BMP"},
        {"BMP 8-bit", Changed(bmp, [](Bytes& b) { b[28] = 8; }), "unsupported BMP"},
        {"BMP 70000 wide",
         Changed(bmp,
                 [](Bytes& b) {
                     b[18] = 0x70;
                     b[19] = 0x11;
                     b[20] = 1;
                 }),
         "BMP too large"},
        // PNG
        {"PNG signature only", Cut(png, 8), "truncated PNG"},
        {"PNG cut in IHDR", Cut(png, 20), "truncated PNG"},
        {"PNG cut in IDAT", Cut(png, png.size() / 2), "truncated PNG"},
        {"PNG without IEND", Cut(png, png.size() - 12), "truncated PNG"},
        {"PNG cut in IEND's checksum", Cut(png, png.size() - 1), "truncated PNG"},
        {"PNG bit flipped in IDAT", Changed(png, [&](Bytes& b) { b[idat + 12] ^= 0x10; }),
         "corrupt PNG: chunk IDAT at byte 33 fails its checksum"},
        {"PNG first chunk not IHDR",
         Changed(png,
                 [](Bytes& b) {
                     b[15] = 'X';
                     fixtures::FixPngCrc(b, 8);
                 }),
         "corrupt PNG: the first chunk is not IHDR"},
        {"PNG chunk length over 2^31", Changed(png, [&](Bytes& b) { b[idat] = 0x80; }),
         "corrupt PNG: chunk length 2147"},
        {"PNG undecodable data",
         Changed(png,
                 [&](Bytes& b) {
                     for (size_t i = 10; i < 30; ++i) b[idat + i] = 0xFF;
                     fixtures::FixPngCrc(b, idat);
                 }),
         "corrupt PNG: "},
        {"PNG 70000 wide", PngWithSides(png, 70000, 8),
         "PNG too large: 70000 x 8 pixels, more than 65535 on a side"},
        {"PNG 4 G wide", PngWithSides(png, 0xFFFFFFFF, 8), "more than 65535 on a side"},
        {"PNG 20000 x 20000", PngWithSides(png, 20000, 20000),
         "PNG too large: 20000 x 20000 pixels, more than 256 Mpixels"},
        {"PNG 0 wide", PngWithSides(png, 0, 8), "corrupt PNG: "},
        // A few bytes that declare a huge picture are refused before decoding.
        {"PNG 16000 x 16000 in a few bytes", PngWithSides(png, 16000, 16000),
         "corrupt PNG: 16000 x 16000 pixels cannot be coded in "},
        // JPEG
        {"JPEG start marker only", Cut(jpeg, 2), "truncated JPEG"},
        {"JPEG cut in a header segment", Cut(jpeg, 30), "truncated JPEG"},
        {"JPEG cut in the scan", Cut(jpeg, jpeg.size() / 2 + 40), "truncated JPEG"},
        {"JPEG without its end marker", Cut(jpeg, jpeg.size() - 2), "truncated JPEG"},
        {"JPEG with a broken marker", Changed(jpeg, [](Bytes& b) { b[2] = 0x00; }),
         "corrupt JPEG: no marker at byte 2"},
        {"JPEG segment length 0",
         Changed(jpeg,
                 [](Bytes& b) {
                     b[4] = 0;
                     b[5] = 0;
                 }),
         "corrupt JPEG: a segment length below 2"},
        {"JPEG 12-bit samples",
         Changed(jpeg, [&](Bytes& b) { b[fixtures::FindMarker(b, 0xC0) + 4] = 12; }),
         "corrupt JPEG: "},
        {"JPEG without Huffman tables",
         Changed(jpeg, [&](Bytes& b) { b[fixtures::FindMarker(b, 0xC4) + 1] = 0xEE; }),
         "corrupt JPEG: a scan uses a Huffman table that is not defined"},
        {"JPEG without quantisation tables",
         Changed(jpeg, [&](Bytes& b) { b[fixtures::FindMarker(b, 0xDB) + 1] = 0xEE; }),
         "corrupt JPEG: a quantisation table the frame uses is not defined"},
        {"JPEG scan header cut short",
         Changed(jpeg,
                 [&](Bytes& b) { fixtures::PutBe16(b, fixtures::FindMarker(b, 0xDA) + 2, 3); }),
         "corrupt JPEG: a scan header cut short"},
        {"JPEG Huffman table of 4080 codes",
         Changed(jpeg,
                 [&](Bytes& b) {
                     for (size_t i = 5; i < 21; ++i) b[fixtures::FindMarker(b, 0xC4) + i] = 0xFF;
                 }),
         "corrupt JPEG: a Huffman table of 4080 codes, more than 256"},
        {"JPEG Huffman table past its segment",
         Changed(
             jpeg,
             [&](Bytes& b) { fixtures::PutBe16(b, fixtures::FindMarker(b, 0xC4) + 2, 2 + 17); }),
         "corrupt JPEG: a Huffman table runs past its segment"},
        {"JPEG 65535 x 65535", JpegWithSides(jpeg, 65535, 65535),
         "JPEG too large: 65535 x 65535 pixels, more than 256 Mpixels"},
        {"JPEG 0 high", JpegWithSides(jpeg, 16, 0), "corrupt JPEG: "},
        {"JPEG 16000 x 16000 in a few bytes", JpegWithSides(jpeg, 16000, 16000),
         "corrupt JPEG: 16000 x 16000 pixels cannot be coded in "},
        // JPS: a JPEG underneath
        {"JPS cut in the scan", Cut(jps, jps.size() - 100), "truncated JPEG"},
        {"JPS 65535 x 65535", JpegWithSides(jps, 65535, 65535),
         "JPS too large: 65535 x 65535 pixels, more than 256 Mpixels"},
        // MPO
        {"MPO without its right picture", Cut(mpo.bytes, mpo.firstEnd),
         "truncated MPO: the right picture ends past the file"},
        {"MPO cut in the right picture", Cut(mpo.bytes, mpo.bytes.size() - 10),
         "truncated MPO: the right picture ends past the file"},
        {"MPO right picture shorter than its entry",
         Changed(mpo.bytes,
                 [&](Bytes& b) { PutLe32(b, mpoSecond + 4, GetLe32(b, mpoSecond + 4) - 50); }),
         "truncated MPO: the right picture is cut short"},
        {"MPO right picture moved",
         Changed(mpo.bytes,
                 [&](Bytes& b) {
                     PutLe32(b, mpoSecond + 8, GetLe32(b, mpoSecond + 8) + 1);
                     PutLe32(b, mpoSecond + 4, GetLe32(b, mpoSecond + 4) - 1);
                 }),
         "corrupt MPO: the right picture: no start-of-image marker"},
        {"MPO right picture without a position",
         Changed(mpo.bytes,
                 [&](Bytes& b) {
                     for (int i = 8; i < 12; ++i) b[mpoSecond + i] = 0;
                 }),
         "corrupt MPO index: the second picture of the MP index has no position"},
        {"MPO right picture 4 GB on",
         Changed(mpo.bytes,
                 [&](Bytes& b) {
                     for (int i = 8; i < 12; ++i) b[mpoSecond + i] = 0xFF;
                 }),
         "truncated MPO: the right picture ends past the file"},
        {"MPO index without byte order",
         Changed(mpo.bytes, [&](Bytes& b) { b[mpo.mpfStart] = 'X'; }),
         "corrupt MPO index: the MP index has no byte-order mark"},
        {"MPO index not TIFF", Changed(mpo.bytes, [&](Bytes& b) { b[mpo.mpfStart + 2] = 0x2B; }),
         "corrupt MPO index: the MP index header is not a TIFF header"},
        {"MPO index far away", Changed(mpo.bytes, [&](Bytes& b) { b[mpo.mpfStart + 7] = 0x7F; }),
         "corrupt MPO index: the MP index points outside its segment"},
        {"MPO index of 65535 entries",
         Changed(mpo.bytes,
                 [&](Bytes& b) {
                     b[mpo.ifdAt] = 0xFF;
                     b[mpo.ifdAt + 1] = 0xFF;
                 }),
         "corrupt MPO index: the MP index's entries run past its segment"},
        {"MPO entries far away",
         Changed(mpo.bytes, [&](Bytes& b) { b[mpo.ifdAt + 2 + 24 + 11] = 0x7F; }),
         "corrupt MPO index: the MP entries lie outside their segment"},
        {"MPO pictures of different sizes",
         fixtures::MakeMpo(jpeg, fixtures::EncodeJpeg(fixtures::NoiseRgb(12, 8, 4))).bytes,
         "MPO pictures of different sizes: left 16 x 8, right 12 x 8; a pair needs two of one "
         "size"},
        {"MPO pair 65536 wide",
         fixtures::MakeMpo(JpegWithSides(jpeg, 32768, 8), JpegWithSides(other, 32768, 8)).bytes,
         "MPO too large: 65536 x 8 pixels, more than 65535 on a side"},
        {"MPO pair of 8000 x 8000 in a few bytes",
         fixtures::MakeMpo(JpegWithSides(jpeg, 8000, 8000), JpegWithSides(other, 8000, 8000)).bytes,
         "corrupt MPO: 8000 x 8000 pixels cannot be coded in "},
        {"MPO right picture damaged",
         fixtures::MakeMpo(
             jpeg, Changed(other, [&](Bytes& b) { b[fixtures::FindMarker(b, 0xC4) + 1] = 0xEE; }))
             .bytes,
         "corrupt MPO: the right picture: a scan uses a Huffman table that is not defined"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string problem = ReadBack(c.bytes);
        EXPECT_NE(problem.find(c.problem), std::string::npos) << "problem: " << problem;
    }
}

// Seeded random damage to whole files of each format: every result is either
// an image or a named problem, and never a fault (the native run is under
// AddressSanitizer). A PNG's checksums let no damaged header through, so one
// that reads has its undamaged width; the other formats may read with another.
TEST_F(PictureHostileTest, RandomDamageNeverFaults) {
    const Bytes jpeg = fixtures::EncodeJpeg(fixtures::NoiseRgb(24, 16, 5));
    const struct {
        const char* name;
        Bytes bytes;
        int width;  // 0: any width
    } originals[] = {
        {"PNG", fixtures::EncodePng(fixtures::NoiseRgb(24, 16, 4).pixels, 24, 16, 3), 24},
        {"JPEG", jpeg, 0},
        {"MPO", fixtures::MakeMpo(jpeg, fixtures::EncodeJpeg(fixtures::NoiseRgb(24, 16, 6))).bytes,
         0},
        {"BMP", BmpBytes(24, 16), 0},
    };
    std::mt19937 rng(20261212);
    for (const auto& original : originals) {
        SCOPED_TRACE(original.name);
        int read = 0, refused = 0;
        for (int trial = 0; trial < 150; ++trial) {
            Bytes b = original.bytes;
            const int flips = 1 + static_cast<int>(rng() % 4);
            for (int i = 0; i < flips; ++i) b[rng() % b.size()] = static_cast<uint8_t>(rng());
            if (trial % 3 == 0) b.resize(rng() % b.size());
            int width = -1;
            const std::string problem = ReadBack(b, &width);
            if (problem.empty()) {
                ++read;
                EXPECT_GT(width, 0);
                if (original.width != 0) {
                    EXPECT_EQ(width, original.width);
                }
            } else {
                ++refused;
            }
        }
        EXPECT_GT(refused, 0);
        EXPECT_EQ(read + refused, 150);
    }
}

}  // namespace
