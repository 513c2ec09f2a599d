// The hosted web browser control: its host window, the calls the commands make,
// the event sink and the lookup of a running Internet Explorer's address.
#pragma once

#include <windows.h>
#include <exdisp.h>

#include <cstddef>

// Loads the control-hosting library and registers its host window class and
// messages. Returns false when hosting is not available on this system.
bool InitControlHosting();
void TermControlHosting();

// The host window of the control, a child of `parent`; null when it cannot be made.
HWND CreateBrowserHost(HWND parent);
// The hosted control's IUnknown with one reference added, or null.
IUnknown* GetHostedControl(HWND host);

// Tests replace the host creation to run the program without a control.
using CreateBrowserHostFn = HWND (*)(HWND parent);
extern CreateBrowserHostFn g_createBrowserHostHook;

// Calls on g_state.browser; each does nothing while there is no browser.
void BrowserNavigate(const char* url);
void BrowserGoBack();
void BrowserGoForward();

// UTF-16 from the control into an ANSI buffer of `size` bytes, cut to fit and
// never ending inside a double-byte character. Returns the length written.
size_t WideToAnsi(const wchar_t* text, char* out, size_t size);

// The event sink: connects to the control's DWebBrowserEvents2. Returns false
// when the connection cannot be made.
bool ConnectBrowserEvents(IUnknown* control);

// The address shown in the running Internet Explorer frame window, or the empty
// text; `text` holds `size` bytes.
HRESULT GetRunningIeUrl(char* text, size_t size);
