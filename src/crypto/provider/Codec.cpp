#include "Codec.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace talvpki {

namespace {

// Converts with iconv; an input sequence that cannot be converted is replaced by
// "?" and skipped (one byte at a time), so that conversion never fails.
std::string convert(const std::string& text, const char* to, const char* from)
{
    if (text.empty())
        return text;
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return text;
    std::string out;
    std::vector<char> buffer(text.size() * 4 + 16);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
        char* o = buffer.data();
        size_t outLeft = buffer.size();
        const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
        out.append(buffer.data(), size_t(o - buffer.data()));
        if (r == size_t(-1) && errno != E2BIG) {
            out.push_back('?');
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

std::string utf8ToAnsi(const std::string& text) { return convert(text, "CP1251", "UTF-8"); }

std::string ansiToUtf8(const std::string& text) { return convert(text, "UTF-8", "CP1251"); }

} // namespace talvpki
