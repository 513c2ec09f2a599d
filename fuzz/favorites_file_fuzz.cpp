// The favorites file reader over any bytes: every reader agrees with the
// model, and a delete keeps every other entry as the readers saw it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "favorites/favorites_file.h"
#include "fuzz_files.h"
#include "unit/favorites_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The last byte picks the entry to delete; the rest is the file.
    const int index = size > 0 ? static_cast<int>(data[size - 1] % 40) - 1 : 0;
    const std::string raw(reinterpret_cast<const char*>(data), size > 0 ? size - 1 : 0);
    const std::string path = fuzz::PathOf("fvtarven.txt");
    fuzz::WriteBytes(path, raw.data(), raw.size());

    const std::vector<std::string> pieces = favorites_model::Pieces(raw);
    std::vector<std::string> names;
    fuzz::Check(ReadFavoriteNames(path.c_str(), &names), "the file opens");
    fuzz::Check(names.size() == pieces.size(), "one name per piece");
    for (size_t i = 0; i < pieces.size() && i < 8; ++i) {
        const favorites_model::Entry expected = favorites_model::ModelEntry(pieces[i]);
        char name[kFavoriteFieldSize];
        char address[256];
        char params[kFavoriteFieldSize];
        const int at = static_cast<int>(i);
        fuzz::Check(ReadFavoriteName(path.c_str(), at, name) == 1, "the name is there");
        fuzz::Check(ReadFavoriteEntry(path.c_str(), at, address, sizeof address, params) == 1,
                    "the entry is there");
        fuzz::Check(names[i] == name && expected.name == name, "names agree");
        fuzz::Check(expected.address.substr(0, 255) == address, "addresses agree");
        fuzz::Check(expected.params == params, "parameters agree");
    }

    FavoriteFileReport report;
    fuzz::Check(DeleteFavorite(path.c_str(), index, &report) == FavoriteFileResult::kWritten,
                "the delete is written");
    std::vector<std::string> kept;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (static_cast<int>(i) != index) kept.push_back(pieces[i]);
    }
    fuzz::Check(fuzz::ReadBytes(path) == favorites_model::WriteBack(kept),
                "the delete keeps every other entry");
    fuzz::Check(report.problemLines >= 0, "the report counts");
    (void)FormatFavoriteReport(report);
    return 0;
}
