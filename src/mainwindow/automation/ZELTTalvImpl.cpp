#include "mainwindow/automation/ZELTTalvImpl.h"

#include "core/Exceptions.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "core/startup/Login.h"
#include "documents/manager/DocManager.h"
#include "documents/ports/DocLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

// --- the server ---

void TZELTTalv::CheckLoggedIn()
{
    const TZELTParamStore* params = ParamStore();
    if (!params || params->GetPBNS(QStringLiteral("UserID")).isEmpty())
        AskLogin();
}

void TZELTTalv::ShowDoc(int DocID)
{
    CheckLoggedIn();
    DocManager().ViewDoc(DocID, false, false);
}

int TZELTTalv::ImportDoc(const QString& FileName)
{
    CheckLoggedIn();
    return DocLoader().LoadDocFromXMLFile(FileName, false, TDocStatus::dsUnknown, QString());
}

void TZELTTalv::MoveToDeleted(int DocID, bool move)
{
    if (move)
        DocManager().DeleteDoc(DocID, false);
}

void TZELTTalv::ImportAndShowDoc(const QString& FileName, bool MoveOrderToDeleted)
{
    const int docId = ImportDoc(FileName);
    DocManager().ViewDoc(docId, false, false);
    MoveToDeleted(docId, MoveOrderToDeleted);
}

void TZELTTalv::ShowOrderPrintForm(int DocID)
{
    CheckLoggedIn();
    DocManager().PrintDoc(DocID, true, true);
}

void TZELTTalv::ImportAndShowOrderPrintForm(const QString& FileName, bool MoveOrderToDeleted)
{
    const int docId = ImportDoc(FileName);
    DocManager().PrintDoc(docId, true, true);
    MoveToDeleted(docId, MoveOrderToDeleted);
}

// --- the object on the bus ---

TZELTTalvService::TZELTTalvService(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ZELTTalv"));
}

template <class Work>
auto TZELTTalvService::Guarded(Work work) -> decltype(work())
{
    try {
        return work();
    } catch (const std::exception& e) {
        const QString text = dynamic_cast<const Exception*>(&e) ? static_cast<const Exception&>(e).message()
                                                                 : QString::fromLocal8Bit(e.what());
        LogMsg(QStringLiteral("Автоматизация: %1").arg(text));
        if (calledFromDBus())
            sendErrorReply(QDBusError::Failed, text);
        return decltype(work())();
    }
}

void TZELTTalvService::ShowDoc(int DocID)
{
    Guarded([&] { m_server.ShowDoc(DocID); });
}

int TZELTTalvService::ImportDoc(const QString& FileName)
{
    return Guarded([&] { return m_server.ImportDoc(FileName); });
}

void TZELTTalvService::ImportAndShowDoc(const QString& FileName, bool MoveOrderToDeleted)
{
    Guarded([&] { m_server.ImportAndShowDoc(FileName, MoveOrderToDeleted); });
}

void TZELTTalvService::ShowOrderPrintForm(int DocID)
{
    Guarded([&] { m_server.ShowOrderPrintForm(DocID); });
}

void TZELTTalvService::ImportAndShowOrderPrintForm(const QString& FileName, bool MoveOrderToDeleted)
{
    Guarded([&] { m_server.ImportAndShowOrderPrintForm(FileName, MoveOrderToDeleted); });
}

// --- start switches and registration ---

TServerSwitch ServerSwitchOf(const QStringList& arguments)
{
    struct TSwitch
    {
        const char* Name;
        TServerSwitch Kind;
    };
    static const TSwitch kSwitches[] = {
        {"automation", TServerSwitch::Automation}, {"embedding", TServerSwitch::Automation},
        {"regserver", TServerSwitch::Register},     {"regserverperuser", TServerSwitch::Register},
        {"unregserver", TServerSwitch::Unregister}, {"unregserverperuser", TServerSwitch::Unregister},
    };
    for (QString argument : arguments) {
        if (argument.startsWith(QLatin1Char('-')) || argument.startsWith(QLatin1Char('/'))
            || argument.startsWith(QLatin1Char('\\')))
            argument.remove(0, 1);
        for (const TSwitch& s : kSwitches)
            if (argument.compare(QLatin1String(s.Name), Qt::CaseInsensitive) == 0)
                return s.Kind;
    }
    return TServerSwitch::None;
}

bool StartAutomationServer(QDBusConnection bus, TZELTTalvService& service)
{
    if (!AutomationStart())
        return false;
    if (!bus.isConnected() || !bus.registerObject(QLatin1String(kZELTTalvPath), &service, QDBusConnection::ExportAllSlots)) {
        LogMsg(QStringLiteral("Автоматизация: шина сеанса недоступна"));
        return false;
    }
    if (!bus.registerService(QLatin1String(kZELTTalvService))) {
        LogMsg(QStringLiteral("Автоматизация: имя %1 уже занято").arg(QLatin1String(kZELTTalvService)));
        bus.unregisterObject(QLatin1String(kZELTTalvPath));
        return false;
    }
    return true;
}

QString ActivationFileName(const QString& folder)
{
    const QString base = folder.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/dbus-1/services")
                             : folder;
    return base + QLatin1Char('/') + QLatin1String(kZELTTalvService) + QStringLiteral(".service");
}

void WriteActivationFile(const QString& program, const QString& folder)
{
    const QString fileName = ActivationFileName(folder);
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    const QByteArray text = QStringLiteral("[D-BUS Service]\nName=%1\nExec=\"%2\" -AUTOMATION\n")
                                .arg(QLatin1String(kZELTTalvService), program)
                                .toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        throw Exception(QStringLiteral("Не удалось записать файл «%1»").arg(fileName));
}

void RemoveActivationFile(const QString& folder)
{
    QFile::remove(ActivationFileName(folder));
}
