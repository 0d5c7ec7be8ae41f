#pragma once

#include <cstdint>
#include <string>

namespace talvpki {

// The library's text of a result code (UTF-8); for a code it does not know,
// a text naming the code.
std::string errorText(uint32_t code);

} // namespace talvpki
