// The typed-address history over any sequence of addresses: slot 0 holds the
// latest, cut to its slot; no slot holds it twice; every slot stays terminated.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "state/viewer_state.h"
#include "favorites/url_history.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    ViewerState s;
    while (in.remaining_bytes() > 0) {
        const int slot = in.ConsumeIntegralInRange<int>(-1, kUrlHistorySlots - 1);
        std::string url = in.ConsumeRandomLengthString(400);
        // Now and then the caller passes one of the slots itself.
        const char* text = slot >= 0 ? s.urlHistory[slot] : url.c_str();
        const std::string expected = std::string(text).substr(0, kUrlHistorySlotSize - 1);
        char before[kUrlHistorySlots][kUrlHistorySlotSize];
        std::memcpy(before, s.urlHistory, sizeof before);
        AddToUrlHistory(s, text);
        fuzz::Check(expected == s.urlHistory[0], "slot 0 holds the latest, cut");
        for (int i = 0; i < kUrlHistorySlots; ++i) {
            fuzz::Check(std::memchr(s.urlHistory[i], '\0', kUrlHistorySlotSize) != nullptr,
                        "every slot is terminated");
            if (i > 0) {
                fuzz::Check(expected.empty() || expected != s.urlHistory[i], "no address twice");
                fuzz::Check(
                    s.urlHistory[i][0] == '\0' || std::strcmp(s.urlHistory[i], before[i - 1]) == 0,
                    "the others move down one");
            }
        }
    }
    char name[kUrlValueNameSize];
    for (int slot = 0; slot < kUrlHistorySlots; ++slot) {
        UrlHistoryValueName(slot, name);
        fuzz::Check(std::string(name) == "URL" + std::to_string(slot), "value names");
    }
    return 0;
}
