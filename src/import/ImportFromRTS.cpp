/*
 * Creates orders from one day's agreements in another system's database. TImportRTSRun opens its
 * own connection from a UDL file and hands it to ImportFromRTS, which passes over agreements that
 * are not the depository's to settle or already have an order; ImportAgreement then fills the
 * order's fields, translating foreign codes through rts_code. An unknown code or an unexpected
 * bank gives a warning in the action log and the order is still created. A missing amount or
 * quantity raises and ends the run, while agreements imported before it stay, each having had its
 * own transaction.
 */
#include "import/ImportFromRTS.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/files/UDLFile.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "documents/manager/NewDocExpiry.h"
#include "documents/reference/ParticipantLookups.h"
#include "exchange/ports/ActionLog.h"
#include "import/AgreementOrders.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

namespace {

const qlonglong kSettledStatus = 132120707;
const int kDeliveryVersusPayment = 2;
const char kDepositoryRegistrar[] = "КВБ";
const char kDepositoryCorrAccount[] = "30105810000000000777";
const char kDepositoryBic[] = "040000777";
const char kPathSetting[] = "UDL_Path";

// The other system's columns; "a.srgagr + a.brgagr" of its own dialect is
// read as two columns and joined here.
const char kAgreementsSql[] =
    "select 'KVB000000000' as deposit_c, a.agrnum as deal_num, a.sparnm_c as contrag_c, a.bparnm_c as con_code, "
    "a.baccnb as sen_acc, a.saccnb as rec_acc, a.dealpr as pay_sum, a.paycur as pay_curr, a.srgagr, a.brgagr, "
    "a.bparnm_c as deponent2, a.sparnm_c as deponent1, b1.cor_acc as sen_cor, b2.cor_acc as rec_cor, "
    "a.issuec as sec_code, a.unitsn as quantity, a.srgacc, a.brgacc, a.settyp, a.regist_n, a.paydat_d, a.deldat_d, "
    "a.status, a.agrtime as deal_date "
    "from ((agr a left join bank b1 on b1.code = a.bbankn_c) left join bank b2 on b2.code = a.sbankn_c) "
    "where a.agrtime = :day";

void Protocol(const QString& line)
{
    ActionLog().AddToActionLog(line, true);
}

QString Warning(const QString& text)
{
    return QStringLiteral("[Предупреждение] ") + text;
}

// Only agreements settled delivery versus payment through the depository,
// paid and delivered on one day, are the depository's to settle.
bool Settleable(const QSqlRecord& row)
{
    bool ok = false;
    if (row.value(QStringLiteral("status")).toLongLong(&ok) != kSettledStatus || !ok)
        return false;
    if (row.value(QStringLiteral("settyp")).toInt(&ok) != kDeliveryVersusPayment || !ok)
        return false;
    if (row.value(QStringLiteral("regist_n")).toString() != QString::fromUtf8(kDepositoryRegistrar))
        return false;
    // Compared as whole date-times after the NULL test. Columns holding plain dates convert to
    // midnight, so they match when the days match.
    const QVariant paid = row.value(QStringLiteral("paydat_d"));
    const QVariant delivered = row.value(QStringLiteral("deldat_d"));
    return !paid.isNull() && !delivered.isNull() && paid.toDateTime() == delivered.toDateTime();
}

// A whole number of the row; NULL is an error of the agreement.
int WholeOf(const QSqlRecord& row, const char* column, const QString& agreement)
{
    // A null value would convert to 0 and give an order for nothing, so it raises instead. The
    // exception leaves ImportAgreement before its order is created.
    const QVariant value = row.value(QLatin1String(column));
    if (value.isNull())
        throw Exception(QStringLiteral("В договоре № %1 не указано значение %2").arg(agreement, QLatin1String(column)));
    return RoundHalfEven(value.toDouble());
}

// The workstation's code of the other system's code in the table; empty when unknown.
bool TranslatedCode(const QString& table, const QString& column, const QString& rtsCode, QString& code)
{
    // The table and column names become part of the SQL text, so they must be fixed names as in
    // the calls below; the foreign code is bound as a parameter. When no row is found, code keeps
    // its previous content, so callers may read it only after true.
    const std::unique_ptr<TKVBQuery> row =
        OpenParamQuery(QStringLiteral("select %1 from %2 where rts_code = :P0").arg(column, table), {rtsCode});
    if (row->Eof())
        return false;
    code = row->FieldByName(column).AsString();
    return true;
}

// Makes a repeated import of the same day harmless to existing orders: an agreement whose deal
// number is already in order170 is skipped.
bool OrderOfDealExists(const QString& dealNum)
{
    return !GetParamValue(QStringLiteral("select 1 from order170 where deal_num = :P0 limit 1"), {dealNum}).isNull();
}

// One agreement's order; its own transaction.
void ImportAgreement(const QSqlRecord& row, const QString& agreement, const QString& dealNum, const QString& ownCode)
{
    auto text = [&](const char* column) { return row.value(QLatin1String(column)).toString(); };
    InThreadTransaction([&] {
        TAgrFields f;
        QString orderType;
        f.deponent1 = text("deponent1");
        f.deponent2 = text("deponent2");

        QString code;
        if (!TranslatedCode(QStringLiteral("persons"), QStringLiteral("person_code"), text("contrag_c"), code)) {
            f.contrag_c = text("contrag_c");
            orderType = QStringLiteral("16/3");
            Protocol(Warning(QStringLiteral("В договоре № %1 не найден код продавца в кодировке КВБ.").arg(agreement)));
        } else {
            f.contrag_c = code;
            // The seller decides the order type, and deponent1 is meant for the own side. With own
            // code A, seller A and buyer B give 16/2 with deponent1 = A and deponent2 = B; seller
            // B and buyer A give 16/3 with deponent2 = B and deponent1 = A. The buyer's step below
            // relies on the type chosen here.
            if (code == ownCode) {
                orderType = QStringLiteral("16/2");
                f.deponent1 = code;
            } else {
                orderType = QStringLiteral("16/3");
                f.deponent2 = code;
            }
        }

        if (!TranslatedCode(QStringLiteral("persons"), QStringLiteral("person_code"), text("con_code"), code)) {
            f.con_code = text("con_code");
            Protocol(Warning(QStringLiteral("В договоре № %1 не найден код покупателя в кодировке КВБ.").arg(agreement)));
        } else {
            f.con_code = code;
            if (orderType == QLatin1String("16/2"))
                f.deponent2 = code;
            else
                f.deponent1 = code;
        }

        // Like the party codes, an unknown security code goes into the order untranslated, with a
        // warning.
        if (!TranslatedCode(QStringLiteral("securities"), QStringLiteral("security_c"), text("sec_code"), code)) {
            f.sec_code = text("sec_code");
            Protocol(Warning(QStringLiteral("В договоре № %1 не найден код бумаги в кодировке КВБ.").arg(agreement)));
        } else {
            f.sec_code = code;
        }

        SplitRTSAccount(text("srgacc"), f.dep_acc_c, f.sec_c);
        SplitRTSAccount(text("brgacc"), f.cor_acc_c, f.cor_sec_c);

        const QDate today = Today();
        f.createdate = today;
        f.execute_dt = today;
        // The order is created and executed under the day of the import, not of the deal, and
        // expires at the last second of that day.
        f.expirat_dt = QDateTime(today, QTime(23, 59, 59));
        f.pay_sum = WholeOf(row, "pay_sum", agreement);
        f.deal_num = dealNum;
        f.deal_date = row.value(QStringLiteral("deal_date")).toDate();
        f.pay_curr = text("pay_curr");
        f.base_on = text("srgagr") + text("brgagr");
        f.sen_acc = text("sen_acc");
        f.rec_acc = text("rec_acc");

        // The BIC is filled only when the bank's correspondent account is the depository's. The
        // bank tables are left-joined, so a bank missing there has a NULL account, which also ends
        // in the warning. The order is created in either case.
        const QString corrAccount = QString::fromLatin1(kDepositoryCorrAccount);
        if (text("sen_cor") == corrAccount) {
            f.sen_bic = QLatin1String(kDepositoryBic);
        } else {
            Protocol(Warning(QStringLiteral("Договор № %1 содержит неверный Коррсчет банка отправителя.").arg(agreement)));
        }
        if (text("rec_cor") == corrAccount) {
            f.rec_bic = QLatin1String(kDepositoryBic);
        } else {
            Protocol(Warning(QStringLiteral("Договор № %1 содержит неверный Коррсчет банка получателя.").arg(agreement)));
        }
        f.quantity = WholeOf(row, "quantity", agreement);

        // Comes last in the transaction, after both WholeOf calls have had their chance to raise.
        CreateOrder170FromFields(f, orderType);
    });
    // Logged after the transaction returns, so an agreement that raised is not reported as loaded.
    Protocol(QStringLiteral("Договор № %1 загружен.").arg(agreement));
}

// Matches names without regard to case and returns the first match, or an empty string when there
// is none. The split is at the first equals sign, so "Data Source=a=b" gives "a=b"; an entry with
// nothing before the sign is ignored.
QString UdlEntry(const TUDLFile& udl, const QString& name)
{
    for (const QString& entry : udl.Entries()) {
        const int eq = entry.indexOf(QLatin1Char('='));
        if (eq > 0 && entry.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return entry.mid(eq + 1).trimmed();
    }
    return QString();
}

QString DriverOfProvider(const QString& provider)
{
    const QString p = provider.trimmed();
    if (p.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0 ||
        p.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("QPSQL");
    if (p.compare(QLatin1String("ODBC"), Qt::CaseInsensitive) == 0 ||
        p.compare(QLatin1String("QODBC"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("QODBC");
    // Any other provider is taken as a Qt driver name; OpenRTSConnection refuses it if Qt has no
    // such driver.
    return p;
}

} // namespace

// Keeps the last 13 characters, so "123456789012345" gives "RTS3456789012345". Agreements that
// share those characters share the deal number, and the later one is skipped as existing.
QString RTSDealNumber(const QString& agreementNumber)
{
    // A number shorter than 13 characters is kept whole: cutting it to nothing
    // would give every such agreement the same deal number.
    return QStringLiteral("RTS") + agreementNumber.right(13);
}

// The account is what precedes the first slash. The section skips the slash and the character
// after it, then takes up to 17 characters: "12345/0678" gives "12345" and "678". Without a slash
// the account is empty.
void SplitRTSAccount(const QString& value, QString& account, QString& section)
{
    const int slash = int(value.indexOf(QLatin1Char('/'))); // -1 when none
    account = slash < 0 ? QString() : value.left(slash);
    section = value.mid(slash + 2, 17);
}

void ImportFromRTS(const QString&, const QSqlDatabase& rts, const QDate& date)
{
    // The log is cleared first, so afterwards it describes this run alone.
    ActionLog().ClearActionLog();
    QSqlQuery agreements(rts);
    agreements.setForwardOnly(true);
    if (!agreements.prepare(QString::fromUtf8(kAgreementsSql)))
        throw Exception(agreements.lastError().text());
    agreements.bindValue(QStringLiteral(":day"), date);
    if (!agreements.exec())
        throw Exception(agreements.lastError().text());

    const QString ownCode = GetOwnCode();
    bool found = false;
    while (agreements.next()) {
        const QSqlRecord row = agreements.record();
        if (!Settleable(row))
            continue;
        // Set before the duplicate check, so a day whose agreements all have orders already is not
        // reported as having none to transfer.
        found = true;
        const QString agreement = row.value(QStringLiteral("deal_num")).toString();
        const QString dealNum = RTSDealNumber(agreement);
        if (OrderOfDealExists(dealNum)) {
            Protocol(Warning(QStringLiteral("Поручение на основе договора с номером %1 уже существует. Договор пропущен.")
                                 .arg(agreement)));
            continue;
        }
        ImportAgreement(row, agreement, dealNum, ownCode);
    }
    if (!found)
        Protocol(Warning(QStringLiteral("Нет договоров для переноса.")));
}

// Returns false for an unreadable or empty UDL file, an unavailable driver or a failed open. After
// a failed open the connection stays registered under its name, so the caller has to remove it, as
// OpenConnection and the destructor do.
bool OpenRTSConnection(QSqlDatabase& connection, const QString& connectionName, const QString& udlPath)
{
    try {
        const TUDLFile udl(udlPath);
        if (udl.Count() == 0)
            return false;
        const QString driver = DriverOfProvider(UdlEntry(udl, QStringLiteral("Provider")));
        if (!QSqlDatabase::isDriverAvailable(driver))
            return false;
        connection = QSqlDatabase::addDatabase(driver, connectionName);
        const QString source = UdlEntry(udl, QStringLiteral("Data Source"));
        if (driver == QLatin1String("QODBC")) {
            // An ODBC data source is named where the database name goes.
            connection.setDatabaseName(source);
        } else {
            connection.setHostName(source);
            connection.setDatabaseName(UdlEntry(udl, QStringLiteral("Initial Catalog")));
            // A missing or non-numeric port is not set, which leaves the driver's default.
            bool ok = false;
            const int port = UdlEntry(udl, QStringLiteral("Port")).toInt(&ok);
            if (ok)
                connection.setPort(port);
        }
        connection.setUserName(UdlEntry(udl, QStringLiteral("User ID")));
        connection.setPassword(UdlEntry(udl, QStringLiteral("Password")));
        // Limits the wait for a server that does not respond to 15 seconds; the option belongs to
        // PostgreSQL's client library.
        if (driver == QLatin1String("QPSQL"))
            connection.setConnectOptions(QStringLiteral("connect_timeout=15"));
        return connection.open();
    } catch (const std::exception&) {
        return false;
    }
}

// --- the dialog's decisions ---

TImportRTSRun::TImportRTSRun()
{
    // Qt keeps connections in a registry by name, so each run needs a name of its own: the first
    // gets RTS_0, the next RTS_1. Relaxed ordering is enough because only uniqueness matters.
    static QAtomicInt runs;
    m_connectionName = QStringLiteral("RTS_%1").arg(runs.fetchAndAddRelaxed(1));
}

TImportRTSRun::~TImportRTSRun()
{
    if (QSqlDatabase::contains(m_connectionName)) {
        // The false argument keeps Qt from reopening the connection just to close it. The
        // temporary handle is gone by the end of the statement, as removeDatabase requires that no
        // handle is still in use.
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

QString TImportRTSRun::StoredPath()
{
    TZELTParamStore* store = ParamStore();
    return store ? store->GetPBNS(QLatin1String(kPathSetting)) : QString();
}

// A blank path is not stored, so the last usable setting survives an emptied field.
void TImportRTSRun::PathLeft(const QString& path)
{
    TZELTParamStore* store = ParamStore();
    if (store && !path.trimmed().isEmpty())
        store->SetPBNS(QLatin1String(kPathSetting), path);
}

bool TImportRTSRun::OpenConnection(const QString& path)
{
    // The previous connection goes first, even if the new path turns out to be blank, so an old
    // database is never read under a new path.
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    if (path.trimmed().isEmpty()) {
        LogMsgWarning(QStringLiteral("Не введен путь к файлу"));
        return false;
    }
    // This handle ends with the method, but the connection stays in Qt's registry, where Import
    // picks it up by name.
    QSqlDatabase connection;
    return OpenRTSConnection(connection, m_connectionName, path);
}

// Reconnects on each call. True means the import ran, even if it found no agreements; an exception
// from ImportFromRTS passes to the caller.
bool TImportRTSRun::Import(const QString& path, const QDate& date)
{
    if (!OpenConnection(path)) {
        LogMsgWarning(QStringLiteral("Нет соединения с БД"));
        return false;
    }
    ImportFromRTS(path, QSqlDatabase::database(m_connectionName, false), date);
    return true;
}
