#include "core/CrashPoint.h"

#include <QByteArray>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

struct TCrashSetting
{
    QByteArray point;
    long skip = 0;
};

const TCrashSetting& Setting()
{
    static const TCrashSetting setting = [] {
        TCrashSetting s;
        s.point = qgetenv("ZELT_CRASH_POINT");
        s.skip = qEnvironmentVariableIntValue("ZELT_CRASH_SKIP");
        return s;
    }();
    return setting;
}

std::atomic<long> g_passes{0};

} // namespace

void CrashPoint(const char* name)
{
    const TCrashSetting& setting = Setting();
    if (setting.point.isEmpty() || setting.point != name)
        return;
    if (g_passes.fetch_add(1) < setting.skip)
        return;
    // Nothing is flushed, closed or rolled back: as a power cut or an OOM kill.
    ::kill(::getpid(), SIGKILL);
    std::_Exit(137);
}
