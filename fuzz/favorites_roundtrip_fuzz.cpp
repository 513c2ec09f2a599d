// The round trip of the favorites list: starting from any hand-edited file,
// after any sequence of adds and deletes with any names, addresses and
// parameters, every entry reads back exactly as it was typed or the add was
// refused with a reason and changed nothing; no entry is lost, moved or
// altered.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "favorites/favorites_file.h"
#include "fuzz_files.h"
#include "unit/favorites_model.h"

namespace {

// Texts that lean towards the bytes and lengths that matter.
std::string Text(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            return in.ConsumeRandomLengthString(600);
        case 1: {
            const size_t length = in.ConsumeIntegralInRange<size_t>(190, 520);
            return std::string(length, static_cast<char>(in.ConsumeIntegral<uint8_t>()));
        }
        case 2:
            return "";
        default:
            return in.ConsumeRandomLengthString(40);
    }
}

void ExpectList(const std::string& path, const favorites_model::ListModel& model) {
    const std::vector<favorites_model::Entry> expected = model.Entries();
    std::vector<std::string> names;
    fuzz::Check(ReadFavoriteNames(path.c_str(), &names), "the file opens");
    fuzz::Check(names.size() == expected.size(), "no entry lost or added");
    const std::vector<std::string> pieces = favorites_model::Pieces(fuzz::ReadBytes(path));
    fuzz::Check(pieces.size() == expected.size(), "the file holds the list");
    for (size_t i = 0; i < expected.size(); ++i) {
        fuzz::Check(names[i] == expected[i].name, "every name as before");
        fuzz::Check(favorites_model::ModelEntry(pieces[i]) == expected[i], "every entry as before");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string path = fuzz::PathOf("fvtarven.txt");
    const std::string start = in.ConsumeRandomLengthString(2000);
    fuzz::WriteBytes(path, start.data(), start.size());
    favorites_model::ListModel model(start);

    for (int step = 0; step < 8 && in.remaining_bytes() > 0; ++step) {
        if (in.ConsumeIntegralInRange<int>(0, 3) == 0) {
            const int index = in.ConsumeIntegralInRange<int>(-1, static_cast<int>(model.size()));
            fuzz::Check(DeleteFavorite(path.c_str(), index) == FavoriteFileResult::kWritten,
                        "the delete is written");
            model.Delete(index);
            ExpectList(path, model);
            continue;
        }
        const std::string name = Text(in);
        const std::string address = Text(in);
        const std::string params = Text(in);
        // C texts: what follows a NUL is not typed.
        const std::string n = name.c_str(), a = address.c_str(), p = params.c_str();
        const std::string before = fuzz::ReadBytes(path);
        const FavoriteFileResult result =
            AppendFavorite(path.c_str(), n.c_str(), a.c_str(), p.c_str());
        if (result == FavoriteFileResult::kRefused) {
            fuzz::Check(
                CheckFavoriteEntry(n.c_str(), a.c_str(), p.c_str()) != FavoriteRefusal::kNone,
                "a refusal has a reason");
            fuzz::Check(
                FavoriteRefusalText(CheckFavoriteEntry(n.c_str(), a.c_str(), p.c_str()))[0] != '\0',
                "the reason is told");
            fuzz::Check(fuzz::ReadBytes(path) == before, "a refused add changes nothing");
            continue;
        }
        fuzz::Check(result == FavoriteFileResult::kWritten, "an accepted add is written");
        model.Add(n, a, p);
        ExpectList(path, model);
        // The new entry, through the reader GO uses, is what was typed.
        const favorites_model::Entry typed = favorites_model::ListModel::Typed(n, a, p);
        char readAddress[256];
        char readParams[kFavoriteFieldSize];
        fuzz::Check(ReadFavoriteEntry(path.c_str(), static_cast<int>(model.size()) - 1, readAddress,
                                      sizeof readAddress, readParams) == 1,
                    "the new entry is there");
        fuzz::Check(typed.address == readAddress, "its address reads back whole");
        fuzz::Check(typed.params == readParams, "its parameters read back whole");
    }
    return 0;
}
