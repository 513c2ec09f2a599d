// An independent model of the favorites file, for the tests and the fuzz
// targets: translate the whole text at once, cut it into pieces, split each
// piece with string operations.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace favorites_model {

struct Entry {
    std::string name;
    std::string address;
    std::string params;
};

inline std::string Translate(const std::string& raw) {
    std::string text;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        text += raw[i];
    }
    return text;
}

inline std::vector<std::string> Pieces(const std::string& raw) {
    const std::string text = Translate(raw);
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        if (end - start > 511) end = start + 511;
        pieces.push_back(text.substr(start, end - start));
        start = end;
    }
    return pieces;
}

inline std::vector<std::string> Fields(const std::string& piece) {
    const std::string visible = piece.substr(0, piece.find('\0'));
    std::vector<std::string> fields;
    size_t i = 0;
    while (i < visible.size()) {
        if (visible[i] == '\t') {
            ++i;
            continue;
        }
        const size_t end = std::min(visible.find('\t', i), visible.size());
        fields.push_back(visible.substr(i, end - i));
        i = end;
    }
    return fields;
}

inline Entry ModelEntry(const std::string& piece) {
    const std::vector<std::string> f = Fields(piece);
    Entry e;
    if (f.size() > 0) e.name = f[0];
    if (f.size() > 1) e.address = f[1];
    if (f.size() > 2) e.params = f[2];
    return e;
}

inline std::string WriteBack(const std::vector<std::string>& pieces) {
    std::string raw;
    for (const std::string& piece : pieces) {
        for (char c : piece) {
            if (c == '\n') raw += '\r';
            raw += c;
        }
    }
    return raw;
}

inline bool operator==(const Entry& a, const Entry& b) {
    return a.name == b.name && a.address == b.address && a.params == b.params;
}

// The list as the user sees it, kept beside the file through adds and
// deletes. What an add must give is stated from what the user typed, not from
// how the file is written: the entry reads back as typed (its parameters with
// the line end after them), and every other entry stays as it was, apart from
// the line end that a hand-edited last line without one receives.
class ListModel {
   public:
    explicit ListModel(const std::string& raw) : pieces_(Pieces(raw)) {}

    // The entry an accepted add must read back as.
    static Entry Typed(const std::string& name, const std::string& address,
                       const std::string& params) {
        return {name.empty() ? address : name, address, params + "\n"};
    }

    void Add(const std::string& name, const std::string& address, const std::string& params) {
        if (!pieces_.empty() && pieces_.back().back() != '\n' && pieces_.back().size() < 511) {
            pieces_.back() += '\n';
        }
        const Entry typed = Typed(name, address, params);
        pieces_.push_back(typed.name + "\t" + typed.address + "\t" + typed.params);
    }

    void Delete(long index) {
        if (index >= 0 && static_cast<size_t>(index) < pieces_.size()) {
            pieces_.erase(pieces_.begin() + index);
        }
    }

    std::vector<Entry> Entries() const {
        std::vector<Entry> entries;
        for (const std::string& piece : pieces_) entries.push_back(ModelEntry(piece));
        return entries;
    }

    size_t size() const { return pieces_.size(); }

   private:
    std::vector<std::string> pieces_;
};

}  // namespace favorites_model
