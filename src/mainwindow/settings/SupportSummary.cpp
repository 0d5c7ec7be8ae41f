/*
 * Collects the facts that support needs about an installation and prepares them as a message with
 * attachments. BuildSupportSummary produces the text line by line from settings, control variables
 * and queries, taking in the crypto lines given by the caller. SendSupportSummary then gathers the
 * log, the screenshots and the list of contragents in the temporary folder and passes them with
 * the text to a mailer function. SendMailByOutlook builds a message file and opens it on the
 * desktop, so the sending itself is left to the program that opens it.
 */
#include "mainwindow/settings/SupportSummary.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/files/FileUtils.h"
#include "core/files/ZipUtils.h"
#include "core/log/ZeltLogFile.h"
#include "core/locks/ZeltLocks.h"
#include "core/settings/ParamStores.h"
#include "core/settings/SystemFoldersLib.h"
#include "crypto/CryptoManager.h"
#include "crypto/RovuriroCertificate.h"
#include "crypto/RovuriroContainer.h"
#include "crypto/VcertWrapper.h"
#include "documents/ports/DesktopOpener.h"
#include "documents/reference/DatabaseServer.h"
#include "documents/reference/ParticipantLookups.h"
#include "exchange/mail/MimeMessage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

QString Control(const QString& name, const QString& description = QString())
{
    return GetControlVar(QStringLiteral("SYS"), name, description);
}

// A null or invalid value gives an empty text, so the caption still appears in the summary with
// nothing after the colon.
QString Moment(const QVariant& value)
{
    return value.isNull() || !value.isValid() ? QString()
                                              : value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// Compares without regard to case. A method not listed gives an empty text, and the summary line
// then ends in empty brackets after the method's code.
QString TransportDescription(const QString& method)
{
    if (method.compare(QLatin1String("MAPI"), Qt::CaseInsensitive) == 0
        || method.compare(QLatin1String("pop3smtp"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("по электронной почте");
    if (method.compare(QLatin1String("CommFolders"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("через папки");
    if (method.compare(QLatin1String("web"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("через веб-канал");
    return QString();
}

} // namespace

QStringList FacadeCryptoSummaryLines()
{
    QStringList lines;
    TCryptoManager& manager = TCryptoManager::Instance();
    // Without an initialised manager the result is empty and the section, caption included, is
    // left out.
    if (!manager.Initialized())
        return lines;
    TVcertWrapper& wrapper = manager.VcertWrapper();
    lines << QStringLiteral("Информация о криптоключах в ПК \"Справочник сертификатов\":")
          << QStringLiteral("\tКлючи центра сертификации:");
    std::unique_ptr<TRovuriroCertificates> certificates;
    wrapper.GetAllCertList(certificates);
    // The pointer is filled by the call above and may still be null; the version line below is
    // added either way.
    if (certificates)
        for (int i = 0; i < certificates->Count(); ++i) {
            const TRovuriroCertificate* cert = certificates->CertAt(i);
            // The four values go in by one arg call, so a percent sign with a digit in a subject
            // is not taken for a placeholder.
            lines << QStringLiteral("%1 %2 %3 %4").arg(cert->Subject(), cert->SubjectUID(), cert->Algorithm(), cert->KeyId());
        }
    lines << QStringLiteral("\tВерсия справочника сертификатов: %1").arg(wrapper.GetRovuriroVersion());
    return lines;
}

// The order of the lines is the order of the text the support receives. Apart from the update log,
// a failing query is not caught here, so its exception ends the whole summary.
QStringList BuildSupportSummary(const TSupportContacts& contacts, const QStringList& cryptoLines)
{
    QStringList lines;
    const QString own = GetOwnCode();
    lines << QStringLiteral("Собственный депозитарный код: %1").arg(own);
    lines << QStringLiteral("Краткое наименование организации: %1")
                 .arg(GetParamValue(QStringLiteral("select short_name from persons where person_code = :P0 limit 1"), {own})
                          .toString());
    lines << QStringLiteral("Версия: %1").arg(GetAppVersionText());
    lines << QStringLiteral("Версия базы данных: %1").arg(Control(QStringLiteral("SCHEMA_VERSION")));
    // The version line appears only when locks holds at least one row of the type 'VLEM';
    // otherwise it is left out, not shown empty.
    if (GetParamValue(QStringLiteral("select count(*) rec_count from locks where lock_type = 'VLEM' "), {}).toInt() > 0)
        lines << QStringLiteral("Версия ПО «ВЛЕМ»: %1").arg(Control(QStringLiteral("VLEM_APP_VERSION")));
    lines << QStringLiteral("Информация об обновлении ПО \"Талв\":")
          << QStringLiteral("\tДата-время последнего обновления: %1")
                 .arg(Control(QStringLiteral("LAST_UPDATE_DATETIME"), QStringLiteral("Дата и время последнего обновления")))
          << QStringLiteral("\tВерсия и номер сборки до последнего обновления: %1")
                 .arg(Control(QStringLiteral("PREV_VERSION"),
                              QStringLiteral("Версия и номер сборки ПО 'Талв' до последнего обновления")))
          << QStringLiteral("\tВерсия базы данных до последнего обновления: %1")
                 .arg(Control(QStringLiteral("PREV_SCHEMA_VERSION"), QStringLiteral("Версия базы данных до последнего обновления")));
    // Declared outside the try so that it stays an empty list on failure. value(0) and value(1) of
    // an empty list are invalid variants, which Moment turns into empty texts.
    QVariantList dates;
    try {
        // The newest applied entry only; the order of the columns matters, as the lines below take
        // create_date as 0 and apply_date as 1.
        dates = GetParamRecord(QStringLiteral("select create_date, apply_date from s_update_log where applied = 'Y' "
                                              "order by apply_date desc limit 1"),
                               {})
                    .toList();
    } catch (const Exception& e) {
        // The summary goes to the support also when the update log cannot be read.
        LogMsg(QStringLiteral("Сводная информация: журнал обновлений справочников не прочитан: %1").arg(e.message()));
    }
    lines << QStringLiteral("Информация о последнем успешном обновлении справочников ПО \"Талв\":")
          << QStringLiteral("\tДата формирования: %1").arg(Moment(dates.value(0)))
          << QStringLiteral("\tДата выполнения: %1").arg(Moment(dates.value(1)));
    // Read once, so the transport's code and its description in the line below belong to the same
    // value.
    const QString method = ParamStore()->GetPBNS(QStringLiteral("ExchangeMethod"));
    lines << QStringLiteral("Информация об обмене электронными документами:")
          << QStringLiteral("\tУстановленный режим обмена: %1").arg(Control(QStringLiteral("OPERMODE"), QStringLiteral("Режим обмена")))
          << QStringLiteral("\tИспользуемый транспорт: %1 (%2)").arg(method, TransportDescription(method))
          << QStringLiteral("\tДата-время последнего получения документов: %1")
                 .arg(Moment(GetParamValue(QStringLiteral("select max(import_date) as import_date from imports"), {})))
          << QStringLiteral("\tДата-время последней отправки документов: %1")
                 .arg(Moment(GetParamValue(QStringLiteral("select max(event_time) as event_time from s_change_log "
                                                          "where event_id = 'CHANGESTATUS' and p2 = 'SEND' "),
                                           {})));
    // Inserted as they come; an empty list adds no line.
    lines << cryptoLines;
    lines << QStringLiteral("\tВерсия криптографической библиотеки \"Верба-OW\": %1").arg(QString())
          << QStringLiteral("\tВерсия ПК \"Корвет-Браск\": %1").arg(QString());
    lines << QStringLiteral("%1 %2").arg(GetDBMSCaption(), QString()).trimmed();
    lines << GetOSVersionText();
    lines << QStringLiteral("Информация о пользователе: %1").arg(ParamStore()->GetPBNS(QStringLiteral("UserName")));
    // Only the groups marked default_group = 'Y' are gathered, joined with ", " below. A user in
    // none of them gets the caption alone.
    QStringList groups;
    {
        // The inner block limits the life of the query, which is freed as soon as the names are
        // read.
        const std::unique_ptr<TKVBQuery> query = OpenParamQuery(
            QStringLiteral("select\r\n  s_groups.Group_Name\r\nfrom\r\n  s_groups\r\n"
                           "  join s_group_members on s_group_members.Group_ID = s_groups.Group_ID\r\n"
                           "  join s_users on s_users.user_id = s_group_members.User_ID\r\nwhere\r\n"
                           "  s_users.user_id = :P0\r\n  and s_groups.default_group = 'Y'"),
            {ParamStore()->GetPBNID(QStringLiteral("UserID"), 0)}, {ftInteger});
        for (query->First(); !query->Eof(); query->Next())
            groups << query->FBNS(QStringLiteral("Group_Name"));
    }
    lines << QStringLiteral("\tВключен в стандартные группы: %1").arg(groups.join(QStringLiteral(", ")));
    lines << QStringLiteral("Описание проблемы: %1").arg(contacts.problem);
    lines << QStringLiteral("Контактная информация для связи с ИТ-специалистом Участника:")
          << QStringLiteral("\tТелефон: %1").arg(contacts.phone) << QStringLiteral("\tE-mail: %1").arg(contacts.email)
          << QStringLiteral("\tФ.И.О.: %1").arg(contacts.fullName);
    return lines;
}

// The folder from the settings is created if needed, with its parents, and returned in a
// normalised form; an empty setting falls back to GetTempFolder.
QString SupportTempDir()
{
    const QString dir = ParamStore()->GetPBNS(QStringLiteral("TempDir"));
    if (dir.isEmpty())
        return GetTempFolder();
    QDir().mkpath(dir);
    return QDir::cleanPath(dir);
}

QString SupportMailbox()
{
    return ParamStore()->GetPBNS(QStringLiteral("SupportMailbox"));
}

// Sends nothing itself: it writes the message to an .eml file, opens that file on the desktop and
// returns its path. The file is left in place, since the program that opens it may still need it.
QString SendMailByOutlook(const QStringList& attachments, const QString& recipient, const QString& subject,
                          const QString& body)
{
    TMimeDraft draft;
    draft.To = ParseAddressList(recipient);
    draft.Subject = subject;
    draft.Body = body;
    for (const QString& path : attachments) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Не удалось прочитать файл %1: %2").arg(path, file.errorString()));
        // The whole content is copied into the draft, so the attached files may be deleted once
        // this function returns. The message carries the bare file name without its folder.
        draft.Attachments << TMimeFile{QFileInfo(path).fileName(), file.readAll()};
    }
    // Eight characters of a fresh UUID keep a new message from overwriting an earlier one that may
    // still be open.
    const QString name = QDir(SupportTempDir())
                             .filePath(QStringLiteral("mail_%1.eml")
                                           .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).left(8)));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(ComposeMessage(draft)) < 0)
        throw Exception(QStringLiteral("Не удалось записать файл %1: %2").arg(name, file.errorString()));
    // Closed before opening, so that buffered data is on disk when the other program reads the
    // file.
    file.close();
    GetDesktopOpener().Open(name);
    return name;
}

// Writes one line per contragent: the way of sending, the code and the name. The case expression
// has no else, so any other encrypted_type gives a null way of sending while the row is still
// listed.
QString WriteContragentsFile(const QString& folder)
{
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(
        QStringLiteral("select tc.person_code, tc.name, case tc.encrypted_type when 'OPN' then 'Открытый конверт' "
                       "when 'CLS' then 'Закрытый конверт' when 'SET' then 'Указывается в документе' end as send_method "
                       "from tranzit_contragents tc"),
        {});
    QStringList lines;
    for (query->First(); !query->Eof(); query->Next())
        lines << QStringLiteral("%1 %2 %3").arg(query->FBNS(QStringLiteral("send_method")),
                                                query->FBNS(QStringLiteral("person_code")),
                                                query->FBNS(QStringLiteral("name")));
    // With no rows no file is written and the empty result tells the caller that there is nothing
    // to attach.
    if (lines.isEmpty())
        return QString();
    const QString name = QDir(folder).filePath(QStringLiteral("contragents.txt"));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Не удалось записать файл %1: %2").arg(name, file.errorString()));
    // The device is not in text mode, so the line ends are written as given, "\r\n" also after the
    // last line, and the text is encoded as UTF-8.
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    return name;
}

// The mailer has to be done with the attachments when it returns, because the screenshots archive
// and the contragents file are deleted on leaving.
void SendSupportSummary(const QString& summary, const QStringList& screenshots, const TSupportMailer& mailer)
{
    const QString folder = SupportTempDir();
    const QString screenshotsZip = QDir(folder).filePath(QStringLiteral("ErrorScreenshots.zip"));
    const QString contragents = QDir(folder).filePath(QStringLiteral("contragents.txt"));
    // The destructor runs on every way out, also when zipping or a query throws. The paths are
    // listed before the files exist, and removing a file that was never created merely fails
    // without effect.
    struct TRemove
    {
        QStringList files;
        ~TRemove()
        {
            for (const QString& file : files)
                QFile::remove(file);
        }
    } remove{{screenshotsZip, contragents}};

    QStringList attachments;
    TZeltLogFile* log = GetLogFile();
    // The log is attached only when it is being written and its file exists; otherwise the message
    // goes without it.
    if (log->Active() && log->LogType() != ltNone && QFileInfo::exists(log->FileName())) {
        // Lines still in the buffer would be missing from the archive, and the latest ones are
        // those closest to the problem.
        log->FlushBuffer();
        // The extension is added to the full file name, so "a.log" becomes "a.log.zip".
        const QString zipped = QDir(folder).filePath(QFileInfo(log->FileName()).fileName() + QStringLiteral(".zip"));
        ZipFile(log->FileName(), zipped);
        attachments << zipped;
    }
    if (!screenshots.isEmpty()) {
        ZipFiles(screenshots, screenshotsZip);
        attachments << screenshotsZip;
    }
    const QString written = WriteContragentsFile(folder);
    if (!written.isEmpty())
        attachments << written;
    // Only failures of the mailer are caught and logged, and the caller is not told of them;
    // errors while preparing the attachments above go on to the caller.
    try {
        mailer(attachments, SupportMailbox(),
               QStringLiteral("Сводная информация ПО \"Талв\" ###WG=135306##OT=4859##PR=18328###"), summary);
    } catch (const Exception& e) {
        LogMsg(QStringLiteral("Сводная информация не подготовлена к отправке: %1").arg(e.message()));
    }
}
