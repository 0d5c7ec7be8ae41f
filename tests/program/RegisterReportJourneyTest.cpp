// A register report of the depository received through the program as
// InstallProgram() assembles it: the check of an account's rests with the
// registered owner list as "shareholders.xml" in the report's archive, taken
// by the main window's "Получить документы" from the exchange folder. The
// list lands in the corporate action's document for the account and its sums
// in the account's open rests; a list too big to load while receiving marks
// the account, and the corporate action's load from its newest report brings
// the list and drops the mark. A broken list stops with where it broke and
// leaves nothing of itself.
#include "DepositoryPackages.h"
#include "DepositoryReports.h"
#include "KeyProfileSupport.h"
#include "KeyedProgramWalk.h"

#include "core/Exceptions.h"
#include "core/settings/ParamStores.h"
#include "core/text/CodePages.h"
#include "coreui/DialogRunner.h"
#include "ownerlists/unloader/ShareholdersXml.h"

#include "../testsupport/ErrorOf.h"

#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <utility>
#include <vector>

namespace {

const QString kRegisterReportPassword = QStringLiteral("ключ-1");
const QString kRegisterReportDepositoryKey = QStringLiteral("C=RU, O=Депозитарий, CN=Депозитарий, ключ 1");
const QString kRegisterReference = QStringLiteral("КД'2026-62");
const QString kRegisterAccount = QStringLiteral("ML0000000001");

// A line of the depository's check of the account's rests.
struct TCheckedRest
{
    const char* security;
    const char* units;    // units_acc
    const char* holders;  // units_hold
    const char* nominees; // units_nom
    const char* missing;  // units_un
};

// An owner of the registered list, on a line of his own: his account type,
// birthday and one balance.
QString ListedOwner(const QString& code, const QString& accountType, const QString& security, const QString& units,
                    const QString& birthday = QStringLiteral("1970-01-02"))
{
    return QStringLiteral(
               "<shareholder><shareholder_id><id>%1</id></shareholder_id><account_dtls><account_id><id>A-%1</id>"
               "</account_id><account_type>%2</account_type></account_dtls><shareholder_info><shareholder_dtls><id>"
               "<id>%1</id></id><name>Владелец %1</name><individual_or_entity>INDV</individual_or_entity>"
               "<individual_document><doc_type><individual_document_type_code>PASS</individual_document_type_code>"
               "</doc_type><doc_num>45-%1</doc_num><doc_date>2001-02-03</doc_date></individual_document>"
               "</shareholder_dtls><birthday>%5</birthday></shareholder_info><shareholder_contacts><phone_or_fax>"
               "<phone_num>+7 495 %1</phone_num><phone_type>PHON</phone_type></phone_or_fax></shareholder_contacts>"
               "<security_balances><security_balance><security><proprietary_security_code><id>%3</id>"
               "</proprietary_security_code></security><total><units>%4</units></total></security_balance>"
               "</security_balances></shareholder>\n")
        .arg(code, accountType, security, units, birthday);
}

// "shareholders.xml" of version 3 in Windows-1251: one register list of the
// owners, each owner on a line of his own from the fourth line on.
QByteArray RegisteredList(const QString& owners)
{
    return UnicodeToAnsi(QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\n"
                                        "<REGISTER_OF_SHAREHOLDERS><version>3</version><header><doc_num>62</doc_num>"
                                        "</header><corporate_action_reference_KVB>%1</corporate_action_reference_KVB>\n"
                                        "<register_list><register_list_category>ADD</register_list_category>\n"
                                        "%2</register_list>\n<add_info>Список зарегистрирован</add_info>"
                                        "</REGISTER_OF_SHAREHOLDERS>\n")
                             .arg(kRegisterReference, owners));
}

// The archive of a GS062 register report for the account: its header, the
// check's result, lines and list, and the registered list beside them.
QByteArray RegisterReportArchive(qint64 reportId, const std::vector<TCheckedRest>& checked, const QByteArray& list)
{
    std::vector<QVector<QVariant>> lines;
    for (const TCheckedRest& r : checked)
        lines.push_back({kRegisterAccount, QString::fromLatin1(r.security), QStringLiteral("Эмитент"),
                         QStringLiteral("1-01-00062-A"), QString::fromLatin1(r.units), QString::fromLatin1(r.holders),
                         QString::fromLatin1(r.nominees), QString::fromLatin1(r.missing)});
    return ZippedFiles(
        {ReportHeadTable({.orderType = QStringLiteral("62"), .form = QStringLiteral("GS062"), .reportId = reportId,
                          .replyTo = QStringLiteral("62"), .orderTypeName = QStringLiteral("Список владельцев"),
                          .inRegNo = QStringLiteral("IN-62")}),
         {QStringLiteral("shhckres.dbf"),
          DbfTable({QStringLiteral("REFERENCE;C;30;0"), QStringLiteral("DEPO_ACC_C;C;30;0"), QStringLiteral("STAT_COD;C;4;0"),
                    QStringLiteral("STAT_COD_N;C;50;0"), QStringLiteral("REAS_COD;C;4;0"), QStringLiteral("REAS_COD_N;C;50;0")},
                   {{kRegisterReference, kRegisterAccount, QStringLiteral("ACPT"), QStringLiteral("Принят"), QString(),
                     QString()}})},
         {QStringLiteral("shhckiss.dbf"),
          DbfTable({QStringLiteral("DEPO_ACC_C;C;30;0"), QStringLiteral("SECURITY_C;C;12;0"),
                    QStringLiteral("ISS_SHORT_;C;30;0"), QStringLiteral("STATE_REGI;C;20;0"),
                    QStringLiteral("UNITS_ACC;C;30;0"), QStringLiteral("UNITS_HOLD;C;30;0"),
                    QStringLiteral("UNITS_NOM;C;30;0"), QStringLiteral("UNITS_UN;C;30;0")},
                   lines)},
         {QStringLiteral("shhcklst.dbf"),
          DbfTable({QStringLiteral("RESULT;C;1;0"), QStringLiteral("SHAREHOLDE;C;20;0")},
                   {{QStringLiteral("Y"), QStringLiteral("SH-1")}})},
         {QStringLiteral("shareholders.xml"), list}});
}

class RegisterReportJourney : public KeyedProgramWalk
{
protected:
    void SetUp() override
    {
        KeyedProgramWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        MakeExchangeKeyProfile(kRegisterReportPassword);
        Exec(QStringLiteral("insert into sig_keys (key_id, person_code) values ('%1', 'KVB000000000')")
                 .arg(kRegisterReportDepositoryKey));
        QDir().mkpath(m_exchange.file(QStringLiteral("in")));
        QDir().mkpath(m_exchange.file(QStringLiteral("out")));
        // The corporate action waiting for the account's registered list, with
        // the rests it declares.
        m_corpDoc = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                          "doc_read, user_created) values (current_date, 'CORPACT', 'CA-62', 'OLNEW', "
                                          "'WORK', 'N', 'Y') returning doc_id"))
                        .toInt();
        Exec(QStringLiteral("insert into ol_corp_actions (corp_action_id, doc_id, reference, corp_action_code) "
                            "values (%1, %2, '%3', 'MEET')")
                 .arg(kCorpAction)
                 .arg(m_corpDoc)
                 .arg(QString(kRegisterReference).replace(QLatin1Char('\''), QStringLiteral("''"))));
        int id = 0;
        for (const auto& [security, rest] : {std::pair{"SEC1", "100"}, std::pair{"SEC2", "40"}})
            Exec(QStringLiteral("insert into ol_corp_action_rests (ol_carest_id, corp_action_id, rest_type, depo_acc_c, "
                                "security_c, short_name, rest, provision) values (%1, %2, '1', '%3', '%4', 'Бумага', "
                                "%5, 'M')")
                     .arg(9900 + ++id)
                     .arg(kCorpAction)
                     .arg(kRegisterAccount, QLatin1String(security), QLatin1String(rest)));
    }

    // Puts the depository's package of the report archive into the exchange
    // folder and receives it through the main window; the summary shown.
    QString Receive(TfrmMain& window, const QByteArray& archive)
    {
        WriteDepositoryPackage(m_exchange.file(QStringLiteral("in/P%1.CRY").arg(++m_packages)),
                               {{QStringLiteral("report.zip"), archive}});
        const qsizetype shown = MessageTexts().size();
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
        Trigger(window, "acReceiveDocs");
        return MessageTexts().mid(shown).join(QLatin1Char('/'));
    }

    // Owner-list files bigger than the limit wait for the corporate action's
    // own load; a limit of 0 MB makes every list such a file.
    void SetOwnerListLimit(const char* megabytes)
    {
        Exec(QStringLiteral("insert into control (systemid, varname, varvalue) values ('SYS', 'MAX_OL_SIZE', '%1') "
                            "on conflict (systemid, varname) do update set varvalue = excluded.varvalue")
                 .arg(QLatin1String(megabytes)));
    }

    // The owners of the account's registered lists, in file order.
    QString Owners()
    {
        return Column(QStringLiteral("select sh.shareholder_code || ':' || sh.account_type from ol_shareholders sh "
                                     "join ol_register_list rl on rl.ol_register_id = sh.ol_register_id "
                                     "where rl.doc_id = %1 and rl.depo_acc_c = '%2' order by sh.ol_shareholder_id")
                          .arg(m_corpDoc)
                          .arg(kRegisterAccount));
    }

    // "security open/holders/nominees/difference/rest" of the account's open rests.
    QString OpenRests()
    {
        return Column(QStringLiteral("select security_c || ' ' || concat_ws('/', coalesce(open_rest, '-'), "
                                     "coalesce(open_hrest, '-'), coalesce(open_nrest, '-'), coalesce(diff_rest, '-'), "
                                     "coalesce(rest, '-')) from ol_corp_action_rests where corp_action_id = %1 and "
                                     "rest_type = '5' and depo_acc_c = '%2' order by security_c")
                          .arg(kCorpAction)
                          .arg(kRegisterAccount));
    }

    // The rows an owner list stores, over every table that holds them.
    QString StoredRows()
    {
        return Column(QStringLiteral(
            "select concat_ws('/', (select count(*) from ol_register_list), (select count(*) from ol_shareholders), "
            "(select count(*) from ol_sec_balances), (select count(*) from person_reg_docs where person_type = 'O2'), "
            "(select count(*) from phones where person_type = 'O2'))"));
    }

    QString Marks()
    {
        return Column(QStringLiteral("select info_text from docs_info where info_type = 'CALC_ACC' and doc_id = %1")
                          .arg(m_corpDoc));
    }

    // The dialogs of a receive run: the key's password; any other is refused
    // and named.
    QStringList m_unexpected;
    ScopedDialogRunner m_runner{[this](QDialog& dialog) {
        if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
            password->setText(kRegisterReportPassword);
            return int(QDialog::Accepted);
        }
        m_unexpected << QString::fromLatin1(dialog.metaObject()->className());
        return int(QDialog::Rejected);
    }};

    static constexpr int kCorpAction = 996201;
    TempDir m_exchange;
    int m_corpDoc = 0;
    int m_packages = 0;
};

const std::vector<TCheckedRest> kCheckedRests = {{"SEC1", "95", "60", "30", "5"}, {"SEC2", "40", "40", "0", "0"}};

TEST_F(RegisterReportJourney, TheReportsListAndRestsLandAndAMarkedAccountIsLoadedFromItsNewestReport)
{
    // The registered list: an owner, a nominee and an account of another
    // kind that counts in the total only; nobody holds SEC2.
    const QByteArray first = RegisterReportArchive(
        7001, kCheckedRests,
        RegisteredList(ListedOwner(QStringLiteral("SH-1"), QStringLiteral("01"), QStringLiteral("SEC1"), QStringLiteral("60")) +
                       ListedOwner(QStringLiteral("SH-2"), QStringLiteral("02"), QStringLiteral("SEC1"), QStringLiteral("30")) +
                       ListedOwner(QStringLiteral("SH-3"), QStringLiteral("05"), QStringLiteral("SEC1"), QStringLiteral("5"))));
    // A newer report whose list, over the limit, is left for the corporate
    // action's own load.
    const QByteArray second = RegisterReportArchive(
        7002, {{"SEC1", "100", "0", "0", "0"}, {"SEC2", "40", "0", "0", "0"}},
        RegisteredList(ListedOwner(QStringLiteral("SH-9"), QStringLiteral("01"), QStringLiteral("SEC1"), QStringLiteral("100")) +
                       ListedOwner(QStringLiteral("SH-8"), QStringLiteral("07"), QStringLiteral("SEC2"), QStringLiteral("40"))));
    const int before = LastDocId();
    QString firstSummary, secondSummary, received, receivedRests, receivedOwners, receivedDetails, marksAfterSecond,
        ownersAfterSecond, loadError;
    QStringList unpackedLeft;
    Walk([&](TfrmMain& window) {
        firstSummary = Receive(window, first);
        received = Column(QStringLiteral("select d.doc_type || '|' || d.doc_status || '|' || r.out_form || '|' || "
                                         "r.reference || '|' || r.account_code from documents d join reports r on "
                                         "r.doc_id = d.doc_id where d.doc_id > %1")
                              .arg(before));
        receivedRests = OpenRests();
        receivedOwners = Owners();
        receivedDetails = Column(QStringLiteral(
            "select concat_ws('|', sh.name, to_char(sh.birthday, 'YYYY-MM-DD'), "
            "(select d.doc_type || ' ' || d.doc_num from person_reg_docs d where d.person_type = 'O2' and "
            "d.person_id = sh.ol_shareholder_id), (select p.phone_num from phones p where p.person_type = 'O2' and "
            "p.person_id = sh.ol_shareholder_id), (select b.proprietary_security_code || ' ' || b.total_quantity "
            "from ol_sec_balances b where b.ol_shareholder_id = sh.ol_shareholder_id)) from ol_shareholders sh "
            "where sh.shareholder_code = 'SH-1'"));
        SetOwnerListLimit("0");
        secondSummary = Receive(window, second);
        marksAfterSecond = Marks();
        ownersAfterSecond = Owners();
        loadError = ErrorOf([] { LoadRegisterListsFromReports(kCorpAction); });
        const QString temp = ParamStore()->GetPBNS(QStringLiteral("TempDir"));
        unpackedLeft = QDir(QDir(temp).filePath(QStringLiteral("Unzip"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    });
    EXPECT_TRUE(m_unexpected.isEmpty()) << m_unexpected.join(QLatin1Char('/')).toStdString();

    // The report is its document, and the list came with it.
    EXPECT_EQ(received, QStringLiteral("REPORT|RCVD|GS062|%1|%2").arg(kRegisterReference, kRegisterAccount))
        << firstSummary.toStdString();
    EXPECT_FALSE(firstSummary.contains(QStringLiteral("[Ошибка]"))) << firstSummary.toStdString();
    EXPECT_EQ(receivedOwners, QStringLiteral("SH-1:01,SH-2:02,SH-3:05"));
    EXPECT_EQ(receivedDetails, QStringLiteral("Владелец SH-1|1970-01-02|PASS 45-SH-1|+7 495 SH-1|SEC1 60"));
    // The list's sums replace what the check counted: 95 in all, 60 of the
    // owners, 30 of the nominee; SEC2, which nobody in the list holds, lacks
    // its whole rest.
    EXPECT_EQ(receivedRests, QStringLiteral("SEC1 95/60/30/5/100,SEC2 0/0/0/40/40"));

    // The list over the limit is not loaded while receiving: the account is
    // marked, its earlier list gone.
    EXPECT_TRUE(secondSummary.contains(QStringLiteral("Обновить зарег. список"))) << secondSummary.toStdString();
    EXPECT_EQ(marksAfterSecond, kRegisterAccount);
    EXPECT_EQ(ownersAfterSecond, QString());

    // The corporate action's load takes the newest report's list, counts it
    // into the rests and drops the mark; nothing unpacked is left behind.
    EXPECT_EQ(loadError, QStringLiteral("(no error)"));
    EXPECT_EQ(Owners(), QStringLiteral("SH-9:01,SH-8:07"));
    EXPECT_EQ(OpenRests(), QStringLiteral("SEC1 100/100/0/0/100,SEC2 40/0/40/0/40"));
    EXPECT_EQ(Marks(), QString());
    EXPECT_TRUE(unpackedLeft.isEmpty()) << unpackedLeft.join(QLatin1Char(',')).toStdString();
}

TEST_F(RegisterReportJourney, ABrokenListNamesWhereItBrokeAndLeavesNothingOfItself)
{
    const QString good = ListedOwner(QStringLiteral("SH-1"), QStringLiteral("01"), QStringLiteral("SEC1"), QStringLiteral("60")) +
                         ListedOwner(QStringLiteral("SH-2"), QStringLiteral("02"), QStringLiteral("SEC1"), QStringLiteral("30")) +
                         ListedOwner(QStringLiteral("SH-3"), QStringLiteral("05"), QStringLiteral("SEC1"), QStringLiteral("5"));
    // The second owner's birthday is no date; he stands on the fifth line.
    const QString broken =
        ListedOwner(QStringLiteral("SH-1"), QStringLiteral("01"), QStringLiteral("SEC1"), QStringLiteral("60")) +
        ListedOwner(QStringLiteral("SH-2"), QStringLiteral("02"), QStringLiteral("SEC1"), QStringLiteral("30"),
                    QStringLiteral("2024-13-01")) +
        ListedOwner(QStringLiteral("SH-3"), QStringLiteral("05"), QStringLiteral("SEC1"), QStringLiteral("5"));
    const QByteArray accepted = RegisterReportArchive(7101, kCheckedRests, RegisteredList(good));
    const QByteArray newerBroken = RegisterReportArchive(7102, kCheckedRests, RegisteredList(broken));
    const QByteArray markedBroken = RegisterReportArchive(7103, kCheckedRests, RegisteredList(broken));
    QString brokenSummary, rowsBefore, rowsAfterBroken, ownersAfterBroken, rowsBeforeLoad, loadError;
    QStringList unpackedLeft;
    Walk([&](TfrmMain& window) {
        Receive(window, accepted);
        rowsBefore = StoredRows();
        // Received with its report, the broken list gives way: the accepted
        // one stays whole.
        brokenSummary = Receive(window, newerBroken);
        rowsAfterBroken = StoredRows();
        ownersAfterBroken = Owners();
        // Left for the corporate action's load, it fails there the same way.
        SetOwnerListLimit("0");
        Receive(window, markedBroken);
        rowsBeforeLoad = StoredRows();
        loadError = ErrorOf([] { LoadRegisterListsFromReports(kCorpAction); });
        const QString temp = ParamStore()->GetPBNS(QStringLiteral("TempDir"));
        unpackedLeft = QDir(QDir(temp).filePath(QStringLiteral("Unzip"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    });
    EXPECT_TRUE(m_unexpected.isEmpty()) << m_unexpected.join(QLatin1Char('/')).toStdString();

    const QStringList where{QStringLiteral("'2024-13-01' - неверная дата в поле birthday"),
                            QStringLiteral("shareholders.xml\""), QStringLiteral("Строка 5\r"),
                            QStringLiteral("(владелец № 2, shareholder_id/id \"SH-2\")")};
    for (const QString& part : where) {
        EXPECT_TRUE(brokenSummary.contains(part)) << part.toStdString() << "\n" << brokenSummary.toStdString();
        EXPECT_TRUE(loadError.contains(part)) << part.toStdString() << "\n" << loadError.toStdString();
    }
    EXPECT_TRUE(brokenSummary.contains(QStringLiteral("[Ошибка] Загрузка списка."))) << brokenSummary.toStdString();
    EXPECT_EQ(rowsAfterBroken, rowsBefore);
    EXPECT_EQ(ownersAfterBroken, QStringLiteral("SH-1:01,SH-2:02,SH-3:05"));
    // The failed load stored no row and the account still waits for its list.
    EXPECT_EQ(StoredRows(), rowsBeforeLoad);
    EXPECT_EQ(Owners(), QString());
    EXPECT_EQ(Marks(), kRegisterAccount);
    EXPECT_TRUE(unpackedLeft.isEmpty()) << unpackedLeft.join(QLatin1Char(',')).toStdString();
}

} // namespace
