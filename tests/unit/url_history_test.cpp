#include "favorites/url_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using Slots = std::vector<std::string>;

void Fill(ViewerState& s, const Slots& slots) {
    for (int i = 0; i < kUrlHistorySlots; ++i) {
        const std::string& text = slots[static_cast<size_t>(i)];
        ASSERT_LT(text.size(), static_cast<size_t>(kUrlHistorySlotSize));
        std::copy(text.begin(), text.end(), s.urlHistory[i]);
        s.urlHistory[i][text.size()] = '\0';
    }
}

Slots Read(const ViewerState& s) {
    Slots slots;
    for (int i = 0; i < kUrlHistorySlots; ++i) slots.emplace_back(s.urlHistory[i]);
    return slots;
}

// The rules written out plainly on strings: shift, put in front, empty the
// later copies.
Slots Model(Slots slots, std::string url) {
    url = url.substr(0, kUrlHistorySlotSize - 1);
    slots.insert(slots.begin(), url);
    slots.pop_back();
    for (size_t i = 1; i < slots.size(); ++i) {
        if (slots[i] == url) slots[i].clear();
    }
    return slots;
}

TEST(UrlHistoryTest, RulesTable) {
    const std::string long199(199, 'h');
    const std::string long254 = long199 + std::string(55, 't');
    struct Case {
        const char* what;
        Slots before;
        std::string url;
        Slots after;
    };
    const Case cases[] = {
        {"new address into an empty history",
         {"", "", "", "", "", "", "", "", "", ""},
         "http://a",
         {"http://a", "", "", "", "", "", "", "", "", ""}},
        {"repeat moves to slot 0 and leaves a gap",
         {"a", "b", "c", "d", "", "", "", "", "", ""},
         "c",
         {"c", "a", "b", "", "d", "", "", "", "", ""}},
        {"ten slots in use drop slot 9",
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"},
         "new",
         {"new", "0", "1", "2", "3", "4", "5", "6", "7", "8"}},
        {"repeat of slot 9 still empties nothing else",
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"},
         "9",
         {"9", "0", "1", "2", "3", "4", "5", "6", "7", "8"}},
        {"empty slots shift and drop off like any other",
         {"a", "", "b", "", "", "", "", "", "c", ""},
         "x",
         {"x", "a", "", "b", "", "", "", "", "", "c"}},
        {"several copies are all emptied",
         {"a", "x", "a", "b", "a", "", "", "", "", ""},
         "a",
         {"a", "", "x", "", "b", "", "", "", "", ""}},
        {"the empty text is stored as an empty slot 0",
         {"a", "b", "", "", "", "", "", "", "", ""},
         "",
         {"", "a", "b", "", "", "", "", "", "", ""}},
        {"letter case counts",
         {"http://A", "", "", "", "", "", "", "", "", ""},
         "http://a",
         {"http://a", "http://A", "", "", "", "", "", "", "", ""}},
        {"a long address is cut to the slot",
         {"a", "", "", "", "", "", "", "", "", ""},
         long254,
         {long199, "a", "", "", "", "", "", "", "", ""}},
        {"the cut address matches its earlier cut copy",
         {long199, "b", "", "", "", "", "", "", "", ""},
         long254,
         {long199, "", "b", "", "", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        ViewerState s;
        Fill(s, c.before);
        AddToUrlHistory(s, c.url.c_str());
        EXPECT_EQ(Read(s), c.after) << c.what;
        EXPECT_EQ(Model(c.before, c.url), c.after) << c.what;  // the model agrees with the table
    }
}

TEST(UrlHistoryTest, RandomSequencesFollowTheModel) {
    std::mt19937 rng(31337);
    const std::string pool[] = {"",
                                "a",
                                "A",
                                "b",
                                "http://x/",
                                "http://x",
                                std::string(199, 'z'),
                                std::string(200, 'z'),
                                std::string(254, 'z'),
                                "c"};
    ViewerState s;
    Slots model(kUrlHistorySlots);
    for (int step = 0; step < 3000; ++step) {
        const std::string& url = pool[rng() % (sizeof pool / sizeof *pool)];
        AddToUrlHistory(s, url.c_str());
        model = Model(model, url);
        ASSERT_EQ(Read(s), model) << "step " << step;
    }
}

TEST(UrlHistoryTest, AnAddressTakenFromASlotItself) {
    ViewerState s;
    Fill(s, {"a", "b", "c", "", "", "", "", "", "", ""});
    AddToUrlHistory(s, s.urlHistory[2]);
    EXPECT_EQ(Read(s), (Slots{"c", "a", "b", "", "", "", "", "", "", ""}));
    AddToUrlHistory(s, nullptr);
    EXPECT_EQ(Read(s), (Slots{"", "c", "a", "b", "", "", "", "", "", ""}));
}

TEST(UrlHistoryTest, ValueNames) {
    char name[kUrlValueNameSize];
    for (int slot = 0; slot < kUrlHistorySlots; ++slot) {
        UrlHistoryValueName(slot, name);
        EXPECT_EQ(std::string(name), "URL" + std::to_string(slot));
    }
    UrlHistoryValueName(-2147483647 - 1, name);
    EXPECT_STREQ(name, "URL-2147483648");
}

}  // namespace
