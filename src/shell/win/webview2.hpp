// The WebView2 SDK's header with what it needs from this toolchain: included as a system header
// (its MSVC pragmas would fail -Werror otherwise), after windows.h.
#pragma once

#include <windows.h>

#include <WebView2.h>
