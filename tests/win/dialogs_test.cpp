// The favorites, address, capture-frequency and about dialogs, run for real
// (DialogBoxParamA and the commands that open them) and driven by a script of
// steps from a thread timer, since a modal dialog keeps the call until it ends.
#include "main_window_fixture.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "state/settings.h"
#include "base/text.h"
#include "capture/view_window_win.h"
#include "favorites/dialogs_win.h"
#include "favorites/favorites_file.h"
#include "resources/resource.h"

namespace {
const char kAddCaption[] = "Add displayed page in favorite list";

// --- the script --------------------------------------------------------------

using Action = std::function<void(HWND)>;
struct Step {
    std::string caption;  // the dialog or message box the step waits for
    Action action;
};

// Runs each step once its window is shown, one step per timer tick. Actions
// post their button presses, so the tick never runs a nested modal loop of
// its own and the next step sees what the press led to. When a step waits
// too long, every dialog of the thread is cancelled so the test cannot hang.
class Script {
   public:
    explicit Script(std::vector<Step> steps) : steps_(std::move(steps)) {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 10, Tick);
    }
    ~Script() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    size_t done() const { return next_; }
    bool finished() const { return next_ == steps_.size(); }

   private:
    static constexpr int kMaxTicks = 500;  // 10 ms each: 5 s for the whole script

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        Script* s = current_;
        if (s == nullptr || s->busy_) return;
        s->busy_ = true;
        s->Run();
        s->busy_ = false;
    }

    static BOOL CALLBACK CancelDialog(HWND hwnd, LPARAM) {
        char cls[16] = "";
        GetClassNameA(hwnd, cls, sizeof cls);
        if (std::strcmp(cls, "#32770") == 0) PostMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }

    void Run() {
        if (++ticks_ > kMaxTicks) {
            EnumThreadWindows(GetCurrentThreadId(), CancelDialog, 0);
            return;
        }
        if (finished()) return;
        HWND w = FindWindowA("#32770", steps_[next_].caption.c_str());
        if (w == nullptr || !IsWindowVisible(w) ||
            GetWindowThreadProcessId(w, nullptr) != GetCurrentThreadId()) {
            return;
        }
        steps_[next_++].action(w);
    }

    static Script* current_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    int ticks_ = 0;
    bool busy_ = false;
    UINT_PTR timer_ = 0;
};
Script* Script::current_ = nullptr;

void Press(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::string Text(HWND dialog, int id) {
    std::vector<char> text(4096);
    GetDlgItemTextA(dialog, id, text.data(), static_cast<int>(text.size()));
    return text.data();
}

std::vector<std::string> ComboItems(HWND dialog, int id) {
    std::vector<std::string> items;
    const LRESULT count = SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::vector<char> item(static_cast<size_t>(SendDlgItemMessageA(dialog, id, CB_GETLBTEXTLEN,
                                                                       static_cast<WPARAM>(i), 0)) +
                               1);
        SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i),
                            reinterpret_cast<LPARAM>(item.data()));
        items.push_back(item.data());
    }
    return items;
}

int ComboSelection(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
}

BOOL CALLBACK CollectStatic(HWND control, LPARAM out) {
    char cls[16] = "";
    GetClassNameA(control, cls, sizeof cls);
    if (std::strcmp(cls, "Static") == 0) {
        char text[512] = "";
        GetWindowTextA(control, text, sizeof text);
        reinterpret_cast<std::vector<std::string>*>(out)->push_back(text);
    }
    return TRUE;
}

// The texts of a window's static controls, in child order.
std::vector<std::string> StaticTexts(HWND window) {
    std::vector<std::string> texts;
    EnumChildWindows(window, CollectStatic, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// The text of a message box (its one static control with text).
std::string BoxText(HWND box) {
    for (const std::string& text : StaticTexts(box)) {
        if (!text.empty()) return text;
    }
    return "";
}

// A message box step: records its text and answers it.
Step Box(const char* caption, std::string* text, int answer) {
    return {caption, [text, answer](HWND box) {
                *text = BoxText(box);
                PostMessageA(box, WM_COMMAND, answer, 0);
            }};
}

// --- files, settings and the state ---------------------------------------------

std::string ReadFile(const std::string& path) {
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A settings value read raw, whatever its length; "<absent>" when missing.
std::string RawSetting(const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nodu\\tarven", 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return "<absent>";
    }
    std::vector<char> value(8192);
    DWORD size = static_cast<DWORD>(value.size() - 1);
    const LONG status =
        RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value.data()), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::string(value.data()) : "<absent>";
}

std::string Filled(size_t length, char c) {
    return std::string(length, c);
}

// Length of a fixed buffer's text; the buffer size itself when no terminator
// lies inside it, which no caller must ever produce.
template <size_t N>
size_t BoundedLength(const char (&text)[N]) {
    const void* end = std::memchr(text, '\0', N);
    return end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - text) : N;
}

// Every byte of the state outside the named fields is as it was.
struct Field {
    size_t offset;
    size_t size;
};
#define STATE_FIELD(name)                                      \
    Field {                                                    \
        offsetof(ViewerState, name), sizeof(ViewerState::name) \
    }

// The state's bytes as they were (the state owns its images, so it is not copied).
struct StateBytes {
    unsigned char bytes[sizeof(ViewerState)];
};
StateBytes BytesOf(const ViewerState& s) {
    StateBytes copy;
    std::memcpy(copy.bytes, &s, sizeof(ViewerState));
    return copy;
}

void ExpectOnlyFieldsChanged(const StateBytes& before, const ViewerState& after,
                             std::initializer_list<Field> fields, const std::string& label) {
    const unsigned char* a = before.bytes;
    const auto* b = reinterpret_cast<const unsigned char*>(&after);
    for (size_t i = 0; i < sizeof(ViewerState); ++i) {
        bool inside = false;
        for (const Field& f : fields) inside = inside || (i >= f.offset && i < f.offset + f.size);
        if (!inside && a[i] != b[i]) {
            ADD_FAILURE() << label << ": byte " << i
                          << " of the state changed outside the fields written";
            return;
        }
    }
}

// What the rest of the viewer relies on, whatever a favorite held.
void ExpectStateInRange(const ViewerState& s, const std::string& label) {
    SCOPED_TRACE(label);
    EXPECT_GE(s.zoomPercent, 1);
    EXPECT_LE(s.zoomPercent, 1000);
    EXPECT_GE(s.captureFps, 1);
    EXPECT_LE(s.captureFps, 1000);
    for (int32_t flag : {s.swapEyes, s.doubleWidth, s.doubleHeight, s.keepOffsets}) {
        EXPECT_TRUE(flag == 0 || flag == 1) << flag;
    }
    EXPECT_TRUE((s.stereoMode >= 0 && s.stereoMode <= 9) || s.stereoMode == 80) << s.stereoMode;
    EXPECT_TRUE(s.selection == 0 || s.selection == 1) << s.selection;
    if (s.selection == 1) {
        EXPECT_LT(s.captureArea.left, s.captureArea.right);
        EXPECT_LT(s.captureArea.top, s.captureArea.bottom);
        EXPECT_LE(int64_t{s.captureArea.right} - s.captureArea.left, 65535);
        EXPECT_LE(int64_t{s.captureArea.bottom} - s.captureArea.top, 65535);
    }
    for (int32_t v : {s.offsetX, s.offsetY}) {
        EXPECT_GE(v, -65535);
        EXPECT_LE(v, 65535);
    }
    EXPECT_LT(BoundedLength(s.requestedUrl), sizeof s.requestedUrl);
}

HWND CreatePlainHost(HWND parent) {
    return CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

std::string TempPath(const char* name) {
    char folder[MAX_PATH] = "";
    GetTempPathA(sizeof folder, folder);
    return std::string(folder) + name;
}

// --- fixtures ----------------------------------------------------------------

// The dialogs alone: no main window, so nothing but the dialog writes the state.
class DialogAloneTest : public ::testing::Test {
   protected:
    void SetUp() override {
        g_state = ViewerState{};
        ClearSettings();
    }
    void TearDown() override { ClearSettings(); }

    static INT_PTR Open(const char* name, DLGPROC procedure) {
        return DialogBoxParamA(GetModuleHandleA(nullptr), name, nullptr, procedure, 0);
    }
};

// The dialogs through the commands of the real main window (without a browser
// control, whose calls then do nothing), with a favorites file of their own.
class DialogCommandTest : public MainWindowTest {
   protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        g_createBrowserHostHook = CreatePlainHost;
        ASSERT_NE(CreateMain(), nullptr);
        path_ = TempPath("tarven-dialogs-test.txt");
        RemoveFiles();
        CopyText(g_state.favoritesPath, path_.c_str());
    }
    void TearDown() override {
        FailFavoriteCreationAfter(0);
        RemoveFiles();
        MainWindowTest::TearDown();
    }
    void RemoveFiles() {
        DeleteFileA(path_.c_str());
        DeleteFileA((path_ + ".tmp").c_str());
    }
    LRESULT Command(int id) { return SendMessageA(main_, WM_COMMAND, id, 0); }

    std::string path_;
};
}  // namespace

// --- ADDFAV ------------------------------------------------------------------

TEST_F(DialogAloneTest, AddFavoriteCutsOrRefusesWhatItsBuffersCannotHold) {
    using R = FavoriteRefusal;
    struct Case {
        std::string name, address, params;
        int save;
        FavoriteRefusal refusal;
        size_t nameLength, addressLength, paramsLength;  // what lands in the state
    };
    const std::string url = "http://127.0.0.1/a.html";  // 23 characters
    const Case cases[] = {
        {Filled(300, 'n'), url, "1,2,3", 0, R::kNone, 255, 23, 0},
        {"n", url, Filled(300, 'p'), 1, R::kNone, 1, 23, 255},
        {"n", Filled(255, 'u'), "", 0, R::kNone, 1, 255, 0},
        {Filled(200, 'n'), Filled(255, 'u'), "", 1, R::kNone, 200, 255, 0},
        // What would not read back as typed is refused with the reason; the
        // dialog stays and the state keeps its texts.
        {"n", Filled(256, 'u'), "", 0, R::kAddressTooLong, 0, 0, 0},
        {"n", Filled(2000, 'u'), Filled(2000, 'p'), 1, R::kAddressTooLong, 0, 0, 0},
        {Filled(200, 'n'), Filled(255, 'u'), Filled(200, 'p'), 1, R::kTooLong, 0, 0, 0},
        {"name", "", "", 0, R::kNoAddress, 0, 0, 0},
        {"My\tPage", url, "", 0, R::kTab, 0, 0, 0},
        {"n", url, "1,\t2", 1, R::kTab, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string label = "name " + std::to_string(c.name.size()) + ", address " +
                                  std::to_string(c.address.size()) + ", params " +
                                  std::to_string(c.params.size()) + ", save " +
                                  std::to_string(c.save);
        g_state = ViewerState{};
        CopyText(g_state.pageTitle, "old title");
        CopyText(g_state.currentUrl, "old address");
        CopyText(g_state.favoriteParams, "1,0,0");
        CopyText(g_state.requestedUrl, "requested");
        CopyText(g_state.urlHistory[9], Filled(199, 'h').c_str());
        CopyText(g_state.lastTitle, Filled(255, 't').c_str());
        g_state.saveParameters = c.save;
        const StateBytes before = BytesOf(g_state);
        std::string refusal;
        std::vector<Step> steps = {
            {kAddCaption, [&](HWND d) {
                 // Shown as the state holds them; the parameters only while they are saved.
                 EXPECT_EQ(Text(d, IDC_ADD_NAME), "old title");
                 EXPECT_EQ(Text(d, IDC_ADD_URL), "old address");
                 EXPECT_EQ(Text(d, IDC_ADD_PARAMS), "1,0,0");
                 EXPECT_EQ(IsDlgButtonChecked(d, IDC_ADD_SAVE_PARAMS),
                           c.save == 1 ? BST_CHECKED : BST_UNCHECKED);
                 EXPECT_EQ(IsWindowVisible(GetDlgItem(d, IDC_ADD_PARAMS)) != 0, c.save == 1);
                 EXPECT_EQ(IsWindowVisible(GetDlgItem(d, IDC_ADD_PARAMS_LABEL)) != 0, c.save == 1);
                 // The length limits bind typing only: these texts arrive whole.
                 SetDlgItemTextA(d, IDC_ADD_NAME, c.name.c_str());
                 SetDlgItemTextA(d, IDC_ADD_URL, c.address.c_str());
                 SetDlgItemTextA(d, IDC_ADD_PARAMS, c.params.c_str());
                 EXPECT_EQ(Text(d, IDC_ADD_URL).size(), c.address.size());
                 Press(d, IDOK);
             }}};
        const bool accepted = c.refusal == R::kNone;
        if (!accepted) {
            steps.push_back(Box("caustion!", &refusal, IDOK));
            steps.push_back({kAddCaption, [](HWND d) { Press(d, IDCANCEL); }});
        }
        Script script(std::move(steps));
        const INT_PTR result = Open("ADDFAV", AddFavoriteDlgProc);
        EXPECT_TRUE(script.finished()) << label << ": stopped at step " << script.done();
        if (accepted) {
            EXPECT_EQ(result, 1) << label;
            EXPECT_EQ(std::string(g_state.pageTitle), c.name.substr(0, c.nameLength)) << label;
            EXPECT_EQ(std::string(g_state.currentUrl), c.address.substr(0, c.addressLength))
                << label;
            EXPECT_EQ(std::string(g_state.favoriteParams), c.params.substr(0, c.paramsLength))
                << label;
            ExpectOnlyFieldsChanged(
                before, g_state,
                {STATE_FIELD(pageTitle), STATE_FIELD(currentUrl), STATE_FIELD(favoriteParams)},
                label);
        } else {
            EXPECT_EQ(result, 0) << label;
            EXPECT_EQ(refusal, FavoriteRefusalText(c.refusal)) << label;
            ExpectOnlyFieldsChanged(before, g_state, {}, label);
        }
    }
}

TEST_F(DialogAloneTest, SaveParametersBoxIsRememberedAndCancelChangesNoText) {
    CopyText(g_state.pageTitle, "title");
    CopyText(g_state.currentUrl, "http://x/");
    CopyText(g_state.favoriteParams, "1,2,3");
    {
        Script script({{kAddCaption, [](HWND d) {
                            SendDlgItemMessageA(d, IDC_ADD_SAVE_PARAMS, BM_CLICK, 0, 0);
                            EXPECT_EQ(IsDlgButtonChecked(d, IDC_ADD_SAVE_PARAMS), BST_UNCHECKED);
                            EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, IDC_ADD_PARAMS)));
                            EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, IDC_ADD_PARAMS_LABEL)));
                            SetDlgItemTextA(d, IDC_ADD_NAME, "changed");
                            Press(d, IDCANCEL);
                        }}});
        EXPECT_EQ(Open("ADDFAV", AddFavoriteDlgProc), 0);
        EXPECT_TRUE(script.finished());
    }
    EXPECT_STREQ(g_state.pageTitle, "title");
    EXPECT_EQ(g_state.saveParameters, 0);
    {
        // Still cleared when it opens again; OK then saves no parameters.
        Script script({{kAddCaption, [](HWND d) {
                            EXPECT_EQ(IsDlgButtonChecked(d, IDC_ADD_SAVE_PARAMS), BST_UNCHECKED);
                            EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, IDC_ADD_PARAMS)));
                            Press(d, IDOK);
                        }}});
        EXPECT_EQ(Open("ADDFAV", AddFavoriteDlgProc), 1);
        EXPECT_TRUE(script.finished());
    }
    EXPECT_STREQ(g_state.favoriteParams, "");
    EXPECT_STREQ(g_state.pageTitle, "title");
}

// --- SEARCH ------------------------------------------------------------------

TEST_F(DialogAloneTest, UrlDialogCutsAddressesToTheFieldAndTheHistorySlot) {
    // The combo box takes 254 characters, a history slot 199.
    for (size_t length :
         {size_t{0}, size_t{1}, size_t{199}, size_t{200}, size_t{254}, size_t{255}, size_t{3000}}) {
        const std::string label = "length " + std::to_string(length);
        std::string address = "http://";
        address += Filled(length > 7 ? length - 7 : 0, 'a');
        address.resize(length);
        g_state = ViewerState{};
        CopyText(g_state.urlHistory[0], "http://first/");
        CopyText(g_state.urlHistory[1], "");
        CopyText(g_state.urlHistory[2], "http://third/");
        CopyText(g_state.urlHistory[9], "http://last/");
        CopyText(g_state.requestedUrl, "before");
        CopyText(g_state.favoritesPath, Filled(259, 'f').c_str());
        CopyText(g_state.pageTitle, Filled(255, 't').c_str());
        const StateBytes before = BytesOf(g_state);
        Script script({{"URL", [&](HWND d) {
                            EXPECT_EQ(ComboItems(d, IDC_URL_COMBO),
                                      (std::vector<std::string>{"http://first/", "http://third/",
                                                                "http://last/"}));
                            EXPECT_EQ(ComboSelection(d, IDC_URL_COMBO), 0);
                            EXPECT_EQ(Text(d, IDC_URL_COMBO), "http://first/");
                            SetDlgItemTextA(d, IDC_URL_COMBO, address.c_str());
                            EXPECT_EQ(Text(d, IDC_URL_COMBO).size(), length);
                            Press(d, IDOK);
                        }}});
        EXPECT_EQ(Open("SEARCH", UrlDlgProc), 1) << label;
        EXPECT_TRUE(script.finished()) << label;
        EXPECT_EQ(std::string(g_state.requestedUrl), address.substr(0, 254)) << label;
        const std::string slot = address.substr(0, 199);
        EXPECT_EQ(std::string(g_state.urlHistory[0]), slot) << label;
        EXPECT_STREQ(g_state.urlHistory[1], "http://first/");
        EXPECT_STREQ(g_state.urlHistory[3], "http://third/");
        EXPECT_STREQ(g_state.urlHistory[9], "");  // "http://last/" dropped off
        ExpectOnlyFieldsChanged(before, g_state,
                                {STATE_FIELD(requestedUrl), STATE_FIELD(urlHistory)}, label);
        // All ten slots stored, empty ones included.
        EXPECT_EQ(RawSetting("URL0"), slot) << label;
        EXPECT_EQ(RawSetting("URL1"), "http://first/");
        EXPECT_EQ(RawSetting("URL2"), "");
        EXPECT_EQ(RawSetting("URL9"), "");
    }
}

TEST_F(DialogAloneTest, UrlDialogGoesAtOnceWhenAnItemIsPicked) {
    CopyText(g_state.urlHistory[0], "http://zero/");
    CopyText(g_state.urlHistory[1], "http://one/");
    CopyText(g_state.urlHistory[2], "http://two/");
    Script script({{"URL", [](HWND d) {
                        HWND combo = GetDlgItem(d, IDC_URL_COMBO);
                        SendMessageA(combo, CB_SETCURSEL, 2, 0);
                        // What the combo box tells its owner when the user picks an item.
                        SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_URL_COMBO, CBN_SELCHANGE),
                                     reinterpret_cast<LPARAM>(combo));
                    }}});
    EXPECT_EQ(Open("SEARCH", UrlDlgProc), 1);
    EXPECT_TRUE(script.finished());
    EXPECT_STREQ(g_state.requestedUrl, "http://two/");
    EXPECT_STREQ(g_state.urlHistory[0], "http://two/");
    EXPECT_STREQ(g_state.urlHistory[1], "http://zero/");
    EXPECT_STREQ(g_state.urlHistory[2], "http://one/");
    EXPECT_STREQ(g_state.urlHistory[3], "");
}

TEST_F(DialogAloneTest, UrlDialogOpensReadyForTypingOverTheShownAddress) {
    // Typed characters and Enter go where the keyboard focus is, as a user's would.
    for (const char* shown : {"http://shown.example/page", ""}) {
        g_state = ViewerState{};
        CopyText(g_state.urlHistory[0], shown);
        const std::string typed = "http://typed/";
        Script script({{"URL", [&](HWND d) {
                            HWND combo = GetDlgItem(d, IDC_URL_COMBO);
                            HWND focus = GetFocus();
                            ASSERT_NE(focus, nullptr) << shown;
                            EXPECT_EQ(GetParent(focus), combo)
                                << shown;  // the combo box's edit field
                            DWORD start = 1, end = 0;
                            SendMessageA(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
                                         reinterpret_cast<LPARAM>(&end));
                            EXPECT_EQ(start, 0u) << shown;
                            EXPECT_EQ(end, std::strlen(shown)) << shown;
                            for (char c : typed)
                                PostMessageA(focus, WM_CHAR, static_cast<WPARAM>(c), 1);
                            PostMessageA(focus, WM_KEYDOWN, VK_RETURN, 1);
                        }}});
        EXPECT_EQ(Open("SEARCH", UrlDlgProc), 1) << shown;
        EXPECT_TRUE(script.finished()) << shown;
        EXPECT_EQ(std::string(g_state.requestedUrl), typed) << shown;
        EXPECT_EQ(std::string(g_state.urlHistory[0]), typed) << shown;
    }
}

// --- STBASE ------------------------------------------------------------------

TEST_F(DialogAloneTest, CaptureFrequencyTakesOneToAThousand) {
    struct Case {
        const char* text;
        int fps;  // 0: refused
    };
    const Case cases[] = {{"1", 1},       {"30", 30}, {"60", 60},        {"61", 61},
                          {"1000", 1000}, {"0", 0},   {"", 0},           {"abc", 0},
                          {"1001", 0},    {"-5", 0},  {"4294967295", 0}, {"99999999999", 0}};
    for (const Case& c : cases) {
        g_state = ViewerState{};
        g_state.captureFps = 25;
        std::string shownAfter;
        std::vector<Step> steps = {{"Capture frequency", [&](HWND d) {
                                        EXPECT_EQ(Text(d, IDC_FPS_EDIT), "25");
                                        SetDlgItemTextA(d, IDC_FPS_EDIT, c.text);
                                        Press(d, IDOK);
                                    }}};
        if (c.fps == 0) {
            // Refused: still open, the current value back in the field.
            steps.push_back({"Capture frequency", [&](HWND d) {
                                 shownAfter = Text(d, IDC_FPS_EDIT);
                                 Press(d, IDCANCEL);
                             }});
        }
        Script script(std::move(steps));
        const INT_PTR result = Open("STBASE", CaptureFpsDlgProc);
        EXPECT_TRUE(script.finished()) << c.text;
        EXPECT_EQ(result, c.fps != 0 ? 1 : 0) << c.text;
        EXPECT_EQ(g_state.captureFps, c.fps != 0 ? c.fps : 25) << c.text;
        if (c.fps == 0) {
            EXPECT_EQ(shownAfter, "25") << c.text;
        }
    }
}

TEST_F(DialogCommandTest, CaptureFrequencyCommandStoresOnlyWhatTheDialogTook) {
    EXPECT_EQ(g_state.captureFps, 20);  // the default of a first run
    std::vector<std::string> shown;
    std::vector<Step> steps;
    for (const char* refused : {"0", "abc", ""}) {
        steps.push_back({"Capture frequency", [&shown, refused](HWND d) {
                             shown.push_back(Text(d, IDC_FPS_EDIT));
                             SetDlgItemTextA(d, IDC_FPS_EDIT, refused);
                             Press(d, IDOK);
                         }});
    }
    steps.push_back({"Capture frequency", [&shown](HWND d) {
                         shown.push_back(Text(d, IDC_FPS_EDIT));
                         // A refusal writes nothing: the command has not come back yet.
                         EXPECT_EQ(RawSetting("Capfrq"), "<absent>");
                         EXPECT_EQ(g_state.captureFps, 20);
                         SetDlgItemTextA(d, IDC_FPS_EDIT, "30");
                         Press(d, IDOK);
                     }});
    {
        Script script(std::move(steps));
        Command(IDM_CAPTURE_FPS);
        EXPECT_TRUE(script.finished()) << "stopped at step " << script.done();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"20", "20", "20", "20"}));
    EXPECT_EQ(g_state.captureFps, 30);
    EXPECT_EQ(RawSetting("Capfrq"), "30");
    {
        // Cancel keeps the value and stores nothing.
        Script script({{"Capture frequency", [](HWND d) {
                            EXPECT_EQ(Text(d, IDC_FPS_EDIT), "30");
                            SetDlgItemTextA(d, IDC_FPS_EDIT, "45");
                            Press(d, IDCANCEL);
                        }}});
        Command(IDM_CAPTURE_FPS);
        EXPECT_TRUE(script.finished());
    }
    EXPECT_EQ(g_state.captureFps, 30);
    EXPECT_EQ(RawSetting("Capfrq"), "30");
    EXPECT_TRUE(IsWindow(main_));
}

// --- ABOUT -------------------------------------------------------------------

TEST_F(DialogCommandTest, AboutShowsNameAndVersionAndEndsWithEitherButton) {
    for (int button : {IDOK, IDCANCEL}) {
        g_state.autoDetect = 1;
        std::vector<std::string> texts;
        bool hasIcon = false;
        Script script({{"About Duovue (Tarven)", [&](HWND d) {
                            texts = StaticTexts(d);
                            for (HWND c = GetWindow(d, GW_CHILD); c != nullptr;
                                 c = GetWindow(c, GW_HWNDNEXT)) {
                                if ((GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
                                    SendMessageA(c, STM_GETICON, 0, 0) != 0) {
                                    hasIcon = true;
                                }
                            }
                            Press(d, button);
                        }}});
        EXPECT_EQ(Command(IDM_ABOUT), 0);
        EXPECT_TRUE(script.finished()) << button;
        ASSERT_GE(texts.size(), 4u);
        EXPECT_EQ(texts[1], "Duovue (Tarven)");
        EXPECT_EQ(texts[2], "Version 0.15");
        EXPECT_FALSE(texts[3].empty());
        EXPECT_TRUE(hasIcon);
        EXPECT_EQ(g_state.autoDetect, 0);  // the command stops detection first
        EXPECT_FALSE(IsWindow(FindWindowA("#32770", "About Duovue (Tarven)")));
    }
}

// --- FAVORITE ----------------------------------------------------------------

TEST_F(DialogCommandTest, AddingFromTheListAppendsAndReportsAFileThatCannotBeMade) {
    CopyText(g_state.currentUrl, "http://127.0.0.1/page.html");
    g_state.offsetX = 7;
    g_state.zoomPercent = 80;
    RECT window;
    GetWindowRect(main_, &window);
    char params[256];
    std::snprintf(params, sizeof params, "1,7,0,3,80,0,0,20,%ld,%ld,%ld,%ld,0,0,0,0,0,0",
                  window.left, window.right, window.top, window.bottom);
    std::string failure;
    std::vector<std::string> listed;
    Script script({
        {"Favorite",
         [](HWND d) {
             EXPECT_TRUE(ComboItems(d, IDC_FAVORITE_LIST).empty());
             Press(d, IDC_FAVORITE_ADD);
         }},
        {kAddCaption,
         [&](HWND d) {
             EXPECT_EQ(Text(d, IDC_ADD_URL), "http://127.0.0.1/page.html");
             EXPECT_EQ(Text(d, IDC_ADD_PARAMS), params);
             SetDlgItemTextA(d, IDC_ADD_NAME, "Page");
             Press(d, IDOK);
         }},
        {"Favorite",
         [&](HWND d) {
             listed = ComboItems(d, IDC_FAVORITE_LIST);
             FailFavoriteCreationAfter(1);
             Press(d, IDC_FAVORITE_ADD);
         }},
        {kAddCaption,
         [](HWND d) {
             SetDlgItemTextA(d, IDC_ADD_NAME, "Second");
             Press(d, IDOK);
         }},
        Box("caustion!", &failure, IDOK),
        {"Favorite",
         [](HWND d) {
             EXPECT_EQ(ComboItems(d, IDC_FAVORITE_LIST), std::vector<std::string>{"Page"});
             Press(d, IDCANCEL);
         }},
    });
    Command(IDM_FAVORITE);
    EXPECT_TRUE(script.finished()) << "stopped at step " << script.done();
    EXPECT_EQ(listed, std::vector<std::string>{"Page"});
    EXPECT_EQ(failure, "Can not make a favorite file!");
    EXPECT_EQ(ReadFile(path_), std::string("Page\thttp://127.0.0.1/page.html\t") + params + "\r\n");
}

TEST_F(DialogCommandTest, DeleteAsksThenRemovesAndReportsAFileThatCannotBeMade) {
    const std::string a = "A\thttp://a/\t\r\n";
    const std::string b = "B\thttp://b/\t1,5\r\n";
    const std::string c = "C\thttp://c/\t\r\n";
    WriteFile(path_, a + b + c);
    std::string question, caption, failure, unused;
    bool okAndCancel = false;
    auto select = [](int index) {
        return [index](HWND d) {
            SendDlgItemMessageA(d, IDC_FAVORITE_LIST, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
            Press(d, IDC_FAVORITE_DELETE);
        };
    };
    Script script({
        {"Favorite", select(1)},
        {"Caution",
         [&](HWND box) {
             question = BoxText(box);
             okAndCancel = GetDlgItem(box, IDOK) != nullptr && GetDlgItem(box, IDCANCEL) != nullptr;
             PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
         }},
        {"Favorite",
         [&](HWND d) {
             EXPECT_EQ(ReadFile(path_), a + b + c);
             select(1)(d);
         }},
        Box("Caution", &unused, IDOK),
        {"Favorite",
         [&](HWND d) {
             // The entry that followed the deleted one is selected.
             EXPECT_EQ(ComboItems(d, IDC_FAVORITE_LIST), (std::vector<std::string>{"A", "C"}));
             EXPECT_EQ(ComboSelection(d, IDC_FAVORITE_LIST), 1);
             EXPECT_EQ(ReadFile(path_), a + c);
             select(1)(d);
         }},
        Box("Caution", &unused, IDOK),
        {"Favorite",
         [&](HWND d) {
             // Deleting the last entry leaves no item selected.
             EXPECT_EQ(ComboItems(d, IDC_FAVORITE_LIST), std::vector<std::string>{"A"});
             EXPECT_EQ(ComboSelection(d, IDC_FAVORITE_LIST), -1);
             FailFavoriteCreationAfter(1);
             select(0)(d);
         }},
        Box("Caution", &unused, IDOK),
        Box("caustion!", &failure, IDOK),
        {"Favorite",
         [&](HWND d) {
             EXPECT_EQ(ComboItems(d, IDC_FAVORITE_LIST), std::vector<std::string>{"A"});
             Press(d, IDCANCEL);
         }},
    });
    Command(IDM_FAVORITE);
    EXPECT_TRUE(script.finished()) << "stopped at step " << script.done();
    EXPECT_EQ(question, "Delete from  favorite list, Are you sure?");
    EXPECT_TRUE(okAndCancel);
    EXPECT_EQ(failure, "Can not make a favorite file!");
    EXPECT_EQ(ReadFile(path_), a);
    EXPECT_FALSE(FileExists(path_ + ".tmp"));
    EXPECT_EQ(g_state.favoriteIndex, 0);
}

TEST_F(DialogCommandTest, DeleteKeepsAndReportsLinesTheListDoesNotShowAsWritten) {
    const std::string a = "A\thttp://a/\t\r\n";
    const std::string tabbed = "My\tPage\thttp://p/\t1,2\r\n";
    const std::string wide = std::string(600, 'w') + "\r\n";
    WriteFile(path_, a + tabbed + wide + a);
    std::string report, unused;
    Script script({
        {"Favorite",
         [](HWND d) {
             SendDlgItemMessageA(d, IDC_FAVORITE_LIST, CB_SETCURSEL, 0, 0);
             Press(d, IDC_FAVORITE_DELETE);
         }},
        Box("Caution", &unused, IDOK),
        Box("caustion!", &report, IDOK),
        {"Favorite", [](HWND d) { Press(d, IDCANCEL); }},
    });
    Command(IDM_FAVORITE);
    EXPECT_TRUE(script.finished()) << "stopped at step " << script.done();
    EXPECT_EQ(ReadFile(path_), tabbed + wide + a);
    EXPECT_EQ(report,
              "The favorites file has 2 lines that the list does not show as written; they were "
              "kept unchanged:\nline 1: more than three tab-separated fields, the rest is not "
              "read\nline 2: longer than 511 characters, listed as several entries");
}

TEST_F(DialogCommandTest, AListOfAHundredThousandEntriesIsListedWhole) {
    std::string raw;
    for (int i = 0; i < 100000; ++i) raw += "Entry " + std::to_string(i) + "\thttp://e/\t\r\n";
    WriteFile(path_, raw);
    g_state.favoriteIndex = 99999;
    LRESULT count = 0;
    std::string first, last;
    int selected = 0;
    Script script({{"Favorite", [&](HWND d) {
                        HWND list = GetDlgItem(d, IDC_FAVORITE_LIST);
                        count = SendMessageA(list, CB_GETCOUNT, 0, 0);
                        char text[64] = "";
                        SendMessageA(list, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
                        first = text;
                        SendMessageA(list, CB_GETLBTEXT, 99999, reinterpret_cast<LPARAM>(text));
                        last = text;
                        selected = ComboSelection(d, IDC_FAVORITE_LIST);
                        Press(d, IDCANCEL);
                    }}});
    Command(IDM_FAVORITE);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(count, 100000);
    EXPECT_EQ(first, "Entry 0");
    EXPECT_EQ(last, "Entry 99999");
    EXPECT_EQ(selected, 99999);
}

TEST_F(DialogCommandTest, GoWithoutAFileOrASelection) {
    CopyText(g_state.requestedUrl, "http://earlier/");
    {
        // No file: the address requested last stays.
        Script script({{"Favorite", [](HWND d) { Press(d, IDOK); }}});
        EXPECT_EQ(Command(IDM_FAVORITE), 0);
        EXPECT_TRUE(script.finished());
    }
    EXPECT_STREQ(g_state.requestedUrl, "http://earlier/");
    EXPECT_EQ(g_state.favoriteIndex, -1);
    WriteFile(path_, "A\thttp://a/\t1,9\r\n");
    g_state.eraseNext = 0;
    {
        // A file, but the remembered index selects nothing: the empty address.
        Script script({{"Favorite", [](HWND d) {
                            EXPECT_EQ(ComboSelection(d, IDC_FAVORITE_LIST), -1);
                            Press(d, IDOK);
                        }}});
        Command(IDM_FAVORITE);
        EXPECT_TRUE(script.finished());
    }
    EXPECT_STREQ(g_state.requestedUrl, "");
    EXPECT_EQ(g_state.offsetX, 0);
    EXPECT_EQ(g_state.eraseNext, 1);
}

TEST_F(DialogCommandTest, EnterInTheFavoritesListMeansGo) {
    WriteFile(path_, "First\thttp://first/\t\r\n");
    Script script({{"Favorite", [](HWND d) {
                        EXPECT_EQ(LOWORD(SendMessageA(d, DM_GETDEFID, 0, 0)), IDOK);
                        PostMessageA(GetFocus() != nullptr ? GetFocus() : d, WM_KEYDOWN, VK_RETURN,
                                     0);
                    }}});
    Command(IDM_FAVORITE);
    EXPECT_TRUE(script.finished());
    EXPECT_STREQ(g_state.requestedUrl, "http://first/");
}

TEST_F(DialogCommandTest, GoRestoresAFavoriteAndItsWindow) {
    // Away from the window's present place and size.
    char line[256];
    std::snprintf(line, sizeof line, "Saved\thttp://saved/\t%s\r\n",
                  "1,-4,6,80,150,0,1,45,40,740,30,530,1,10,210,20,120,1");
    WriteFile(path_, std::string("First\thttp://first/\t\r\n") + line);
    g_state.favoriteIndex = 1;
    Script script({{"Favorite", [](HWND d) {
                        EXPECT_EQ(ComboSelection(d, IDC_FAVORITE_LIST), 1);
                        Press(d, IDOK);
                    }}});
    Command(IDM_FAVORITE);
    EXPECT_TRUE(script.finished());
    EXPECT_STREQ(g_state.requestedUrl, "http://saved/");
    EXPECT_EQ(g_state.offsetX, -4);
    EXPECT_EQ(g_state.offsetY, 6);
    EXPECT_EQ(g_state.stereoMode, 80);
    EXPECT_EQ(g_state.zoomPercent, 150);
    EXPECT_EQ(g_state.swapEyes, 1);
    EXPECT_EQ(g_state.captureFps, 45);
    EXPECT_EQ(g_state.selection, 1);
    EXPECT_EQ(g_state.captureArea, (Rect{10, 20, 210, 120}));
    EXPECT_EQ(g_state.doubleHeight, 1);
    EXPECT_EQ(g_state.keepOffsets, 0);  // the resize that followed the move took it
    RECT window;
    GetWindowRect(main_, &window);
    EXPECT_EQ(window.left, 40);
    EXPECT_EQ(window.top, 30);
    EXPECT_EQ(window.right, 740);
    EXPECT_EQ(window.bottom, 530);
    EXPECT_EQ(g_state.favoriteIndex, 1);
}

TEST_F(DialogCommandTest, GoKeepsTheStateInRangeWhateverTheFileHolds) {
    const std::string longAddress = "http://" + Filled(400, 'x');
    static const char kWithNul[] = "N\thttp://a/\x1a\t1,\0,5\r\n";
    std::vector<std::string> lines = {
        "N\thttp://a/"
        "\t1,2147483647,-2147483648,99,0,7,-1,0,-2147483648,2147483647,-2147483648,2147483647,"
        "3,5,1,9,2,-8\r\n",
        "N\thttp://a/"
        "\t1,0,0,80,-5,1,1,-20,0,0,0,0,1,-2147483648,2147483647,-2147483648,2147483647,1\r\n",
        "N\thttp://a/"
        "\t1,99999999999999999999,-99999999999999999999,12,2000000,2,2,5000,100,50,100,50,1,"
        "10,5,10,5,3\r\n",
        "N\thttp://a/\t1,,,,,,,,,,,,,,,,,,,,\r\n",
        "N\thttp://a/\t1,a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q\r\n",
        "N\thttp://a/\t 1 , -3 ,\t4, +5x,0x10\r\n",
        "N\thttp://a/\t1,0,0,3,100,0,0,20,10,-10,10,-10,1,0,0,0,0,0\r\n",
        "N\t" + longAddress + "\t1,1,1,1,1,1,1,1,0,200,0,200,0,0,0,0,0,0\r\n",
        "\t\t\t\t\r\n",
        std::string(kWithNul, sizeof kWithNul - 1),
        "N\r\x1a\thttp://a/\t\r\r\n",
        Filled(600, '\t') + "x\r\n",
        "only a name\r\n",
        Filled(1500, 'y') + "\r\n",
    };
    // A seeded sweep of parameter texts with extreme and broken fields.
    std::mt19937 random(20240611);
    const char* pieces[] = {"0",     "1",      "-1",         "2",           "80",         "65535",
                            "65536", "-65536", "2147483647", "-2147483648", "4294967296", "",
                            "x",     " 7",     "+3",         "--1",         "1e9"};
    for (int n = 0; n < 30; ++n) {
        std::string params = "1";
        const int fields = static_cast<int>(random() % 22);
        for (int f = 1; f < fields; ++f) {
            params += random() % 9 == 0 ? ",," : ",";
            params += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        }
        lines.push_back("R\thttp://r/\t" + params + "\r\n");
    }
    // The capture is not this test's business: a restored zoom of 1000 with
    // both doublings makes each tick zoom the whole browser area twentyfold.
    KillTimer(reinterpret_cast<HWND>(g_state.viewWindow), VIEW_TIMER_ID);
    for (const std::string& line : lines) {
        const std::string label = line.substr(0, 80);
        WriteFile(path_, line);
        g_state.favoriteIndex = 0;
        Script script({{"Favorite", [](HWND d) { Press(d, IDOK); }}});
        Command(IDM_FAVORITE);
        EXPECT_TRUE(script.finished()) << label;
        ExpectStateInRange(g_state, label);
        RECT window;
        ASSERT_TRUE(GetWindowRect(main_, &window)) << label;
        EXPECT_GT(window.right - window.left, 0) << label;
        EXPECT_GT(window.bottom - window.top, 0) << label;
    }
    // The long address is cut to requestedUrl.
    WriteFile(path_, "N\t" + longAddress + "\t\r\n");
    Script script({{"Favorite", [](HWND d) { Press(d, IDOK); }}});
    Command(IDM_FAVORITE);
    EXPECT_EQ(std::string(g_state.requestedUrl), longAddress.substr(0, 255));
}

namespace {
BOOL CALLBACK FindEditor(HWND hwnd, LPARAM found) {
    char title[256] = "";
    GetWindowTextA(hwnd, title, sizeof title);
    if (std::strncmp(title, "tarven-dialogs-test.txt", 23) == 0) {
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

TEST_F(DialogCommandTest, EditingTheFileOpensItAndEndsTheDialogWithoutGoing) {
    WriteFile(path_, "A\thttp://a/\t1,9\r\n");
    CopyText(g_state.requestedUrl, "http://earlier/");
    g_state.eraseNext = 0;
    Script script({{"Favorite", [](HWND d) { Press(d, IDC_FAVORITE_EDIT); }}});
    Command(IDM_FAVORITE);
    EXPECT_TRUE(script.finished());
    EXPECT_STREQ(g_state.requestedUrl, "http://earlier/");
    EXPECT_EQ(g_state.offsetX, 0);
    EXPECT_EQ(g_state.eraseNext, 0);
    // The shell opened the file with its editor: close that window again.
    HWND editor = nullptr;
    for (int tries = 0; tries < 100 && editor == nullptr; ++tries) {
        EnumWindows(FindEditor, reinterpret_cast<LPARAM>(&editor));
        if (editor == nullptr) PumpMessages(50);
    }
    ASSERT_NE(editor, nullptr);
    PostMessageA(editor, WM_CLOSE, 0, 0);
}
