#include "tools/jpeg_markers.h"

#include <cstring>

namespace {

constexpr uint8_t kMarkerSoi = 0xD8;
constexpr uint8_t kMarkerEoi = 0xD9;
constexpr uint8_t kMarkerSos = 0xDA;
constexpr uint8_t kMarkerApp2 = 0xE2;
constexpr uint8_t kMarkerApp3 = 0xE3;
constexpr uint8_t kMarkerTem = 0x01;
constexpr uint8_t kMarkerDht = 0xC4;
constexpr uint8_t kMarkerDqt = 0xDB;

constexpr char kMpfIdentifier[] = "MPF";  // with its terminating zero: 4 bytes
constexpr char kJpsIdentifier[] = "_JPSJPS_";

constexpr uint16_t kTagNumberOfImages = 0xB001;
constexpr uint16_t kTagMpEntry = 0xB002;
constexpr size_t kMpEntryBytes = 16;
constexpr size_t kIfdEntryBytes = 12;

bool IsRestart(uint8_t marker) {
    return marker >= 0xD0 && marker <= 0xD7;
}

// Scans entropy-coded data from pos to the next marker; returns its position
// (at the 0xFF), or size when the data runs out first.
size_t SkipEntropyData(const uint8_t* data, size_t size, size_t pos) {
    while (pos < size) {
        if (data[pos] != 0xFF) {
            ++pos;
            continue;
        }
        if (pos + 1 >= size) return size;
        const uint8_t next = data[pos + 1];
        // 0xFF 0x00 is a stuffed data byte; restart markers belong to the scan.
        if (next == 0x00 || IsRestart(next)) {
            pos += 2;
        } else if (next == 0xFF) {
            ++pos;  // fill byte before a marker
        } else {
            return pos;
        }
    }
    return size;
}

void NoteSegment(uint8_t marker, const uint8_t* payload, size_t length, size_t payloadStart,
                 JpegLayout* layout) {
    if (marker == kMarkerApp2 && !layout->hasMpf && length >= sizeof kMpfIdentifier &&
        std::memcmp(payload, kMpfIdentifier, sizeof kMpfIdentifier) == 0) {
        layout->hasMpf = true;
        layout->mpfStart = payloadStart + sizeof kMpfIdentifier;
        layout->mpfLength = length - sizeof kMpfIdentifier;
    }
    if (marker == kMarkerApp3 && length >= sizeof kJpsIdentifier - 1 &&
        std::memcmp(payload, kJpsIdentifier, sizeof kJpsIdentifier - 1) == 0) {
        layout->hasJps = true;
    }
}

// The tables a picture defines and uses. stb_image 2.27 trusts them: a DHT
// whose code counts add up to more than 256 makes it write past its tables,
// and a scan that uses a table nobody defined decodes uninitialised memory. So
// the segments that define and use tables are checked before it sees them.
struct Tables {
    unsigned dc = 0, ac = 0, quant = 0;  // bit n: table n defined
    unsigned quantUsed = 0;              // bit n: a frame component uses table n
};

bool CheckDht(const uint8_t* payload, size_t length, Tables* tables, std::string* why) {
    size_t pos = 0;
    while (pos < length) {
        if (length - pos < 17) {
            *why = "a Huffman table runs past its segment";
            return false;
        }
        const unsigned tableClass = payload[pos] >> 4, id = payload[pos] & 15u;
        if (tableClass > 1 || id > 3) {
            *why = "a Huffman table of an unknown class or number";
            return false;
        }
        size_t symbols = 0;
        for (size_t i = 1; i <= 16; ++i) symbols += payload[pos + i];
        if (symbols > 256) {
            *why = "a Huffman table of " + std::to_string(symbols) + " codes, more than 256";
            return false;
        }
        if (length - pos - 17 < symbols) {
            *why = "a Huffman table runs past its segment";
            return false;
        }
        (tableClass == 0 ? tables->dc : tables->ac) |= 1u << id;
        pos += 17 + symbols;
    }
    return true;
}

bool CheckDqt(const uint8_t* payload, size_t length, Tables* tables, std::string* why) {
    size_t pos = 0;
    while (pos < length) {
        const unsigned precision = payload[pos] >> 4, id = payload[pos] & 15u;
        const size_t bytes = 1 + 64 * (precision == 0 ? 1 : 2);
        if (precision > 1 || id > 3 || length - pos < bytes) {
            *why = "a quantisation table that does not fit its segment";
            return false;
        }
        tables->quant |= 1u << id;
        pos += bytes;
    }
    return true;
}

bool IsStartOfFrame(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool CheckFrame(const uint8_t* payload, size_t length, Tables* tables, std::string* why) {
    if (length < 6 || length < 6 + size_t{3} * payload[5]) {
        *why = "a frame header cut short";
        return false;
    }
    for (size_t i = 0; i < payload[5]; ++i)
        tables->quantUsed |= 1u << (payload[6 + 3 * i + 2] & 3u);
    return true;
}

bool CheckScan(const uint8_t* payload, size_t length, const Tables& tables, std::string* why) {
    if (length < 1 || length < 1 + size_t{2} * payload[0] + 3) {
        *why = "a scan header cut short";
        return false;
    }
    const size_t components = payload[0];
    const uint8_t* after = payload + 1 + 2 * components;
    const unsigned spectralStart = after[0], spectralEnd = after[1], approxHigh = after[2] >> 4;
    // A first DC scan (and every baseline scan) decodes with a DC table; a scan
    // reaching past the DC coefficient with an AC table.
    const bool needsDc = spectralStart == 0 && approxHigh == 0;
    const bool needsAc = spectralEnd > 0;
    for (size_t i = 0; i < components; ++i) {
        const unsigned dc = payload[2 + 2 * i] >> 4, ac = payload[2 + 2 * i] & 15u;
        if ((needsDc && (dc > 3 || !(tables.dc & (1u << dc)))) ||
            (needsAc && (ac > 3 || !(tables.ac & (1u << ac))))) {
            *why = "a scan uses a Huffman table that is not defined";
            return false;
        }
    }
    if ((tables.quantUsed & ~tables.quant) != 0) {
        *why = "a quantisation table the frame uses is not defined";
        return false;
    }
    return true;
}

bool CheckSegment(uint8_t marker, const uint8_t* payload, size_t length, Tables* tables,
                  std::string* why) {
    if (marker == kMarkerDht) return CheckDht(payload, length, tables, why);
    if (marker == kMarkerDqt) return CheckDqt(payload, length, tables, why);
    if (IsStartOfFrame(marker)) return CheckFrame(payload, length, tables, why);
    if (marker == kMarkerSos) return CheckScan(payload, length, *tables, why);
    return true;
}

// The byte order of a TIFF-style structure, as the MP index uses.
struct ByteOrder {
    bool little = false;
    uint16_t U16(const uint8_t* p) const {
        return little ? static_cast<uint16_t>(p[0] | (p[1] << 8))
                      : static_cast<uint16_t>((p[0] << 8) | p[1]);
    }
    uint32_t U32(const uint8_t* p) const {
        const uint32_t b0 = p[0], b1 = p[1], b2 = p[2], b3 = p[3];
        return little ? (b0 | (b1 << 8) | (b2 << 16) | (b3 << 24))
                      : ((b0 << 24) | (b1 << 16) | (b2 << 8) | b3);
    }
};

}  // namespace

bool IsMultiFramePicture(uint32_t attribute) {
    // The type code is the low 24 bits; class 2 is the multi-frame pictures.
    const uint32_t type = attribute & 0x00FFFFFFu;
    return type >= 0x020001u && type <= 0x020003u;
}

JpegWalk WalkJpeg(const uint8_t* data, size_t size, JpegLayout* layout, std::string* why) {
    *layout = JpegLayout{};
    if (size < 2) return JpegWalk::kTruncated;
    if (data[0] != 0xFF || data[1] != kMarkerSoi) {
        *why = "no start-of-image marker";
        return JpegWalk::kCorrupt;
    }
    bool sawScan = false;
    Tables tables;
    size_t pos = 2;
    for (;;) {
        if (pos >= size) return JpegWalk::kTruncated;
        if (data[pos] != 0xFF) {
            *why = "no marker at byte " + std::to_string(pos);
            return JpegWalk::kCorrupt;
        }
        while (pos < size && data[pos] == 0xFF) ++pos;
        if (pos >= size) return JpegWalk::kTruncated;
        const uint8_t marker = data[pos++];
        if (marker == kMarkerEoi) {
            if (!sawScan) {
                *why = "the picture ends before its first scan";
                return JpegWalk::kCorrupt;
            }
            layout->end = pos;
            return JpegWalk::kOk;
        }
        if (marker == kMarkerTem || IsRestart(marker)) continue;  // no length field
        if (marker == 0x00 || marker == kMarkerSoi) {
            *why = "misplaced marker at byte " + std::to_string(pos - 2);
            return JpegWalk::kCorrupt;
        }
        if (size - pos < 2) return JpegWalk::kTruncated;
        const size_t length = static_cast<size_t>((data[pos] << 8) | data[pos + 1]);
        if (length < 2) {
            *why = "a segment length below 2 at byte " + std::to_string(pos);
            return JpegWalk::kCorrupt;
        }
        if (size - pos < length) return JpegWalk::kTruncated;
        if (!CheckSegment(marker, data + pos + 2, length - 2, &tables, why)) {
            return JpegWalk::kCorrupt;
        }
        NoteSegment(marker, data + pos + 2, length - 2, pos + 2, layout);
        pos += length;
        if (marker == kMarkerSos) {
            sawScan = true;
            pos = SkipEntropyData(data, size, pos);
        }
    }
}

MpfIndex ReadMpfPair(const uint8_t* data, size_t mpfStart, size_t mpfLength, MpoPicture* left,
                     MpoPicture* right, std::string* why) {
    const uint8_t* mp = data + mpfStart;
    // Every read below is of n bytes at offset off of the index, inside mpfLength.
    auto inside = [mpfLength](uint64_t off, uint64_t n) {
        return off <= mpfLength && n <= mpfLength - off;
    };
    if (!inside(0, 8)) {
        *why = "the MP index header is cut short";
        return MpfIndex::kCorrupt;
    }
    ByteOrder order;
    if (mp[0] == 'I' && mp[1] == 'I') {
        order.little = true;
    } else if (!(mp[0] == 'M' && mp[1] == 'M')) {
        *why = "the MP index has no byte-order mark";
        return MpfIndex::kCorrupt;
    }
    if (order.U16(mp + 2) != 0x002A) {
        *why = "the MP index header is not a TIFF header";
        return MpfIndex::kCorrupt;
    }
    const uint64_t ifd = order.U32(mp + 4);
    if (!inside(ifd, 2)) {
        *why = "the MP index points outside its segment";
        return MpfIndex::kCorrupt;
    }
    const uint64_t count = order.U16(mp + ifd);
    if (!inside(ifd + 2, count * kIfdEntryBytes)) {
        *why = "the MP index's entries run past its segment";
        return MpfIndex::kCorrupt;
    }
    uint64_t pictures = 0;
    uint64_t entriesOffset = 0;
    uint64_t entriesBytes = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* entry = mp + ifd + 2 + i * kIfdEntryBytes;
        const uint16_t tag = order.U16(entry);
        if (tag == kTagNumberOfImages) pictures = order.U32(entry + 8);
        if (tag == kTagMpEntry) {
            entriesBytes = order.U32(entry + 4);
            entriesOffset = order.U32(entry + 8);
        }
    }
    if (pictures < 2 || entriesBytes < 2 * kMpEntryBytes) {
        *why = "the MP index lists " + std::to_string(pictures) + " picture" +
               (pictures == 1 ? "" : "s");
        return MpfIndex::kOnePicture;
    }
    if (!inside(entriesOffset, 2 * kMpEntryBytes)) {
        *why = "the MP entries lie outside their segment";
        return MpfIndex::kCorrupt;
    }
    const uint8_t* entries = mp + entriesOffset;
    left->attribute = order.U32(entries);
    left->size = order.U32(entries + 4);
    left->offset = 0;
    right->attribute = order.U32(entries + kMpEntryBytes);
    right->size = order.U32(entries + kMpEntryBytes + 4);
    const uint64_t rightOffset = order.U32(entries + kMpEntryBytes + 8);
    if (rightOffset == 0) {
        *why = "the second picture of the MP index has no position";
        return MpfIndex::kCorrupt;
    }
    right->offset = mpfStart + rightOffset;
    return MpfIndex::kOk;
}
