// WebView2.h names this header with capitals; mingw-w64 ships it in lower case.
#include <eventtoken.h>
