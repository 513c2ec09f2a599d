#include "favorites/url_history.h"

#include <cstdio>
#include <cstring>

#include "base/text.h"

void AddToUrlHistory(ViewerState& s, const char* url) {
    // Cut first, and into a copy: the caller may pass one of the slots.
    char entry[kUrlHistorySlotSize];
    CopyText(entry, url);
    for (int slot = kUrlHistorySlots - 1; slot > 0; --slot) {
        std::memcpy(s.urlHistory[slot], s.urlHistory[slot - 1], kUrlHistorySlotSize);
    }
    CopyText(s.urlHistory[0], entry);
    for (int slot = 1; slot < kUrlHistorySlots; ++slot) {
        if (std::strncmp(s.urlHistory[slot], entry, kUrlHistorySlotSize) == 0) {
            s.urlHistory[slot][0] = '\0';
        }
    }
}

void UrlHistoryValueName(int slot, char (&name)[kUrlValueNameSize]) {
    std::snprintf(name, sizeof name, "URL%d", slot);
}
