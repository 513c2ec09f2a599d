// Small helpers of the tests that drive the browser control and its doubles.
#pragma once

#include <windows.h>
#include <exdisp.h>

#include <cstring>
#include <string>
#include <vector>

#include "state/viewer_state.h"
#include "main_window_fixture.h"
#include "resources/resource.h"

// A COM method that a double does not need.
#define TARVEN_NOT_IMPL(name, params)                \
    HRESULT STDMETHODCALLTYPE name params override { \
        return E_NOTIMPL;                            \
    }

// The address the browser reports as its last one (get_LocationURL), in ANSI.
inline std::string LocationUrl(IWebBrowser2* browser) {
    if (browser == nullptr) return "<no browser>";
    BSTR location = nullptr;
    if (FAILED(browser->get_LocationURL(&location)) || location == nullptr) return "<none>";
    char text[4096] = "";
    WideCharToMultiByte(CP_ACP, 0, location, -1, text, sizeof text - 1, nullptr, nullptr);
    SysFreeString(location);
    return text;
}

// Navigations after the first report their address once the messages that
// follow the call have been handled: waits for `expected`, returns the last.
inline std::string WaitForLocation(IWebBrowser2* browser, const std::string& expected,
                                   DWORD ms = 3000) {
    std::string location = LocationUrl(browser);
    for (DWORD waited = 0; location != expected && waited < ms; waited += 20) {
        PumpMessages(20);
        location = LocationUrl(browser);
    }
    return location;
}

// An address on the web server the program was built for (the test run's
// loopback server): the host of its home page.
inline std::string WebUrl(const std::string& path) {
    char home[256] = "";
    LoadStringA(GetModuleHandleA(nullptr), IDS_HOME_PAGE, home, sizeof home);
    const std::string page = home;
    return page.substr(0, page.find("/eng/tarven/")) + path;
}

inline BSTR WideString(const std::string& text) {
    const std::wstring wide(text.begin(), text.end());
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

// Fills every text field of g_state except the one under test with its own
// pattern (each still zero-terminated) and tells later whether any of them
// changed: a write past either end of the field under test shows there.
// `alsoFree` names a second field that may change (or null).
class NeighbourGuard {
   public:
    explicit NeighbourGuard(const char* field, const char* alsoFree = nullptr)
        : field_(field), alsoFree_(alsoFree) {
        for (const Field& f : Fields()) {
            if (f.data == field_ || f.data == alsoFree_) continue;
            for (size_t i = 0; i + 1 < f.size; ++i)
                f.data[i] = static_cast<char>('a' + (i + f.size) % 23);
            f.data[f.size - 1] = '\0';
        }
        ints_[0] = g_state.closing;
        ints_[1] = g_state.browserKeys;
        ints_[2] = g_state.saveParameters;
    }

    bool Intact() const {
        for (const Field& f : Fields()) {
            if (f.data == field_ || f.data == alsoFree_) continue;
            for (size_t i = 0; i + 1 < f.size; ++i) {
                if (f.data[i] != static_cast<char>('a' + (i + f.size) % 23)) return false;
            }
            if (f.data[f.size - 1] != '\0') return false;
        }
        return ints_[0] == g_state.closing && ints_[1] == g_state.browserKeys &&
               ints_[2] == g_state.saveParameters;
    }

   private:
    struct Field {
        char* data;
        size_t size;
    };
    // The text fields in the order they lie in the record (lastTitle is left
    // out: the view rewrites it whenever it paints).
    static std::vector<Field> Fields() {
        std::vector<Field> fields = {{g_state.currentUrl, sizeof g_state.currentUrl},
                                     {g_state.pageTitle, sizeof g_state.pageTitle},
                                     {g_state.requestedUrl, sizeof g_state.requestedUrl},
                                     {g_state.favoritesPath, sizeof g_state.favoritesPath}};
        for (auto& entry : g_state.urlHistory) fields.push_back({entry, sizeof entry});
        fields.push_back({g_state.favoriteParams, sizeof g_state.favoriteParams});
        return fields;
    }

    const char* field_;
    const char* alsoFree_;
    int32_t ints_[3];
};
