// The typed-address history of the address dialog: ten slots, slot 0 the most
// recent, an empty slot a free one. Stored as the settings "URL0" .. "URL9".
#pragma once

#include <cstddef>

#include "state/viewer_state.h"

// Enters `url` as the most recent address: every slot moves down one (slot 9
// drops off), slot 0 takes the address, and any later slot holding the same
// text, byte for byte, is emptied without closing the gap. An address longer
// than a slot (199 characters) is cut to it first, and the cut text is what is
// stored and compared. A null url counts as the empty text.
void AddToUrlHistory(ViewerState& s, const char* url);

constexpr size_t kUrlValueNameSize = 16;

// The settings value name of a history slot: "URL" followed by the number.
void UrlHistoryValueName(int slot, char (&name)[kUrlValueNameSize]);
