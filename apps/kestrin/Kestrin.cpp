// Entry of the update library: the exports that KestrinApi.h describes. The
// version steps are exported by the step files themselves (VersionStep.h).
#include "core/startup/KestrinApi.h"

#include "core/MsgDialogs.h"
#include "updatelib/ClosingRefresh.h"
#include "updatelib/ResourceDigest.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/UpdateEngine.h"

#include <QSqlDatabase>

#include <optional>

#define KESTRIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Shows the library's error boxes through the host; what the library asks of
// the message service is only ever an error box with an OK button.
class HostMessageService : public IMessageService
{
public:
    explicit HostMessageService(const KestrinHost& host) : m_host(host) {}
    int ShowMessage(TMessageKind kind, const QString&, const QString& text, int, QObject*) override
    {
        m_host.errorBox(m_host.context, reinterpret_cast<const char16_t*>(text.utf16()));
        return DefaultAnswer(kind);
    }

private:
    KestrinHost m_host;
};

std::optional<HostMessageService>& hostMessages()
{
    static std::optional<HostMessageService> s;
    return s;
}

QString fromUtf16(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// The caller's connection of that name in Qt's registry (an invalid one without a name).
QSqlDatabase borrowedConnection(const char* connectionName)
{
    const QString name = connectionName ? QString::fromUtf8(connectionName) : QString();
    return name.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(name, false);
}

} // namespace

KESTRIN_EXPORT void KestrinSetHost(const KestrinHost* newHost)
{
    SetUpdateProtocolSink({});
    SetUpdateStepSink({});
    if (hostMessages()) {
        SetMessageService(nullptr);
        hostMessages().reset();
    }
    if (!newHost)
        return;
    const KestrinHost h = *newHost;
    if (h.protocolLine)
        SetUpdateProtocolSink([h](const QString& line) {
            h.protocolLine(h.context, reinterpret_cast<const char16_t*>(line.utf16()));
        });
    if (h.stepProgress)
        SetUpdateStepSink([h](const TUpdateStepEvent& e) {
            h.stepProgress(h.context, e.index, e.count, reinterpret_cast<const char16_t*>(e.version.utf16()),
                           e.elapsedNs);
        });
    if (h.errorBox) {
        hostMessages().emplace(h);
        SetMessageService(&*hostMessages());
    }
}

KESTRIN_EXPORT bool UpdateVersion(const char16_t* targetVersion, const char16_t* currentVersion,
                                  const char* connectionName)
{
    try {
        return RunUpdateVersion(fromUtf16(targetVersion), fromUtf16(currentVersion), borrowedConnection(connectionName),
                                ModuleStepResolver(), ClosingStepsStoringDigest());
    } catch (const Exception& e) {
        ShowUpdateError(e.message());
    } catch (...) {
    }
    return false;
}

KESTRIN_EXPORT const char* KestrinResourceDigest()
{
    static const QByteArray digest = [] {
        try {
            return ProgramResourceDigest().toLatin1();
        } catch (...) {
            return QByteArray("");
        }
    }();
    return digest.constData();
}

KESTRIN_EXPORT bool KestrinRefreshResources(const char* connectionName)
{
    try {
        return RunClosingRefresh(borrowedConnection(connectionName), DefaultClosingSteps());
    } catch (const Exception& e) {
        ShowUpdateError(e.message());
    } catch (...) {
    }
    return false;
}
