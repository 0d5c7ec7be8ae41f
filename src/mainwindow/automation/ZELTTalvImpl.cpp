/*
 * Lets other programs on the session bus show, print and import documents within the rights of the
 * logged-in user. A bus call enters a slot of TZELTTalvService, which runs the TZELTTalv method of
 * the same name inside Guarded; that method checks login and rights and calls the document loader
 * and manager. Exceptions travel back up to Guarded, which logs them and answers with an error
 * reply. The remaining functions read the start switches, publish the object and its name, and
 * keep the file through which the bus starts the program.
 */
#include "mainwindow/automation/ZELTTalvImpl.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "core/startup/Login.h"
#include "documents/manager/DocManager.h"
#include "documents/ports/DocLoader.h"
#include "documents/rights/DocRights.h"
#include "documents/rights/PermissionKeys.h"
#include "documents/rows/ChangeLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

// --- the server ---

namespace {

const QString kNoRights_ZELTTalvImpl = QStringLiteral("У Вас нет прав для совершения этой операции.");

// A client of the bus may do no more than the logged-in user may do from the menu.
void RequirePermission(const char* key)
{
    if (!HasPermission(QString::fromLatin1(key)))
        throw Exception(kNoRights_ZELTTalvImpl);
}

// The document list shows a document to the user who holds its kind (its type
// and code; a document without a code by its type alone), directly or through
// a group: what the list does not show, a client of the bus may not open.
// A document that does not exist is left to the document manager to report.
void RequireViewRight(int DocID)
{
    // P0 is the document and P1 the user, numbered by the value list and not by their order in the
    // text. A document of type T with code A needs a right for both T and A, while one whose code
    // is null passes on any right for T. A user whose status is not 'A' gets 0.
    const QVariant allowed = GetParamValue(
        QStringLiteral("select case when exists (select 1 from s_users u "
                       "join s_users_doc_rights ur on ur.user_id = u.user_id or ur.group_id in "
                       "(select gm.group_id from s_group_members gm join s_groups g on g.group_id = gm.group_id "
                       "where gm.user_id = u.user_id) "
                       "join doc_type_code_reference r on r.rec_id = ur.doc_type_code_rec_id "
                       "where u.user_id = :P1 and u.user_status = 'A' and r.doc_type = k.doc_type "
                       "and (k.order_type_id is null or coalesce(r.order_type_id, '') = k.order_type_id)) "
                       "then 1 else 0 end from v_order_type_codes k where k.doc_id = :P0"),
        {DocID, LoggedInUserId()}, {ftInteger, ftInteger});
    // Null means the view has no row for this id; only a definite 0 refuses.
    if (!allowed.isNull() && allowed.toInt() == 0)
        throw Exception(kNoRights_ZELTTalvImpl);
}

} // namespace

void TZELTTalv::CheckLoggedIn()
{
    const TZELTParamStore* params = ParamStore();
    if (!params || params->GetPBNS(QStringLiteral("UserID")).isEmpty())
        AskLogin();
}

void TZELTTalv::ShowDoc(int DocID)
{
    CheckLoggedIn();
    RequireViewRight(DocID);
    DocManager().ViewDoc(DocID, false, false);
}

int TZELTTalv::Import(const QString& FileName, bool MoveOrderToDeleted)
{
    CheckLoggedIn();
    // Refused before anything is loaded, so that nothing is left half done.
    RequirePermission(PermissionKey::Import);
    if (MoveOrderToDeleted)
        RequirePermission(PermissionKey::Delete);
    return DocLoader().LoadDocFromXMLFile(FileName, false, TDocStatus::dsUnknown, QString());
}

int TZELTTalv::ImportDoc(const QString& FileName)
{
    return Import(FileName, false);
}

void TZELTTalv::MoveToDeleted(int DocID, bool move)
{
    // The right was asked before the import.
    if (move)
        DocManager().DeleteDoc(DocID, false);
}

void TZELTTalv::ImportAndShowDoc(const QString& FileName, bool MoveOrderToDeleted)
{
    const int docId = Import(FileName, MoveOrderToDeleted);
    // The kind is looked up by the stored document's id, so this right can be asked only once the
    // import has returned one.
    RequireViewRight(docId);
    DocManager().ViewDoc(docId, false, false);
    // The move waits until ViewDoc has returned.
    MoveToDeleted(docId, MoveOrderToDeleted);
}

void TZELTTalv::ShowOrderPrintForm(int DocID)
{
    CheckLoggedIn();
    RequireViewRight(DocID);
    DocManager().PrintDoc(DocID, true, true);
}

void TZELTTalv::ImportAndShowOrderPrintForm(const QString& FileName, bool MoveOrderToDeleted)
{
    const int docId = Import(FileName, MoveOrderToDeleted);
    RequireViewRight(docId);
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
        // A direct call from within the program has no bus message to answer, so it ends with the
        // log line and the default value.
        if (calledFromDBus())
            sendErrorReply(QDBusError::Failed, text);
        // Gives ImportDoc 0 and the void slots nothing; a bus client receives the error reply
        // instead of this value.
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
    // Copied because the prefix is cut off in place. The first argument that matches wins, so
    // "/RegServer -automation" gives Register; only one sign is removed, so "--automation" matches
    // nothing.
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
    // The object goes up before the name, so a client that finds the name also finds the object
    // behind it. The caller keeps ownership of the service.
    if (!bus.isConnected() || !bus.registerObject(QLatin1String(kZELTTalvPath), &service, QDBusConnection::ExportAllSlots)) {
        LogMsg(QStringLiteral("Автоматизация: шина сеанса недоступна"));
        return false;
    }
    if (!bus.registerService(QLatin1String(kZELTTalvService))) {
        LogMsg(QStringLiteral("Автоматизация: имя %1 уже занято").arg(QLatin1String(kZELTTalvService)));
        // Takes back the first step, so a refused name leaves no object on the connection.
        bus.unregisterObject(QLatin1String(kZELTTalvPath));
        return false;
    }
    return true;
}

// Writing and removing both take their path from here, so they meet the same file only when given
// the same folder. For the folder /tmp/x the file lies directly in it, named after the bus name
// with ".service" added.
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
    // The quotes keep a program path with spaces in one piece. ServerSwitchOf strips the dash from
    // -AUTOMATION and ignores case, so a start by the bus is recognised as Automation. Both values
    // go in through one arg call, which leaves a "%1" inside the path alone.
    const QByteArray text = QStringLiteral("[D-BUS Service]\nName=%1\nExec=\"%2\" -AUTOMATION\n")
                                .arg(QLatin1String(kZELTTalvService), program)
                                .toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        throw Exception(QStringLiteral("Не удалось записать файл «%1»").arg(fileName));
}

void RemoveActivationFile(const QString& folder)
{
    // When there is no such file remove returns false, which is ignored, so removing twice does no
    // harm.
    QFile::remove(ActivationFileName(folder));
}
