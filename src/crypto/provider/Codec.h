#pragma once

// Texts cross the library's interface in Windows-1251 ("ANSI"); OpenSSL and the
// stores speak UTF-8.

#include <string>

namespace talvpki {

// UTF-8 to Windows-1251; a character the code page lacks becomes "?".
std::string utf8ToAnsi(const std::string& text);
// Windows-1251 to UTF-8.
std::string ansiToUtf8(const std::string& text);

} // namespace talvpki
