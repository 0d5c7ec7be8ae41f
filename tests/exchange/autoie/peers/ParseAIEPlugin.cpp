// A folder plug-in of the participant's, in the variants the tests load:
//   PLUGIN_SUCCEEDS - both entries answer true; ParseInboxFolders leaves
//                     "parsed.txt" with the path it was given in that folder;
//   PLUGIN_FAILS    - both answer false, GetLastError tells why;
//   PLUGIN_NO_ERROR_TEXT - both answer false and GetLastError is not exported;
//   PLUGIN_THROWS   - both raise an exception;
//   PLUGIN_NO_ENTRIES - only GetLastError is exported.
#include <cstdio>
#include <stdexcept>
#include <string>

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
const char16_t failureText[] = u"Папка не разобрана: нет описи";
}

#if defined(PLUGIN_SUCCEEDS)
PLUGIN_EXPORT bool ParseInboxFolders(const char16_t* docPath)
{
    std::string path;
    for (const char16_t* c = docPath; *c; ++c)
        path += char(*c < 0x80 ? *c : '?');
    std::FILE* file = std::fopen((path + "parsed.txt").c_str(), "w");
    if (!file)
        return false;
    std::fputs(path.c_str(), file);
    std::fclose(file);
    return true;
}
PLUGIN_EXPORT bool ParseOutboxFolders() { return true; }
#elif defined(PLUGIN_FAILS) || defined(PLUGIN_NO_ERROR_TEXT)
PLUGIN_EXPORT bool ParseInboxFolders(const char16_t*) { return false; }
PLUGIN_EXPORT bool ParseOutboxFolders() { return false; }
#elif defined(PLUGIN_THROWS)
PLUGIN_EXPORT bool ParseInboxFolders(const char16_t*) { throw std::runtime_error("Сбой разбора папки"); }
PLUGIN_EXPORT bool ParseOutboxFolders() { throw std::runtime_error("Сбой разбора папки"); }
#endif

#if !defined(PLUGIN_NO_ERROR_TEXT)
PLUGIN_EXPORT const char16_t* GetLastError() { return failureText; }
#endif
