// The corporate-action report forms: the check of declared rests with the
// account's lines only, split accounts, the status the check gives and the
// check list; a step that fails without ending the import; the list of owners
// with its blocked balances under the size limit and its total quantities.

#include "ReportImporterTestSupport.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/dbf/HalcUtil.h"
#include "core/text/CodePages.h"
#include "import/ReportImporter.h"

#include <QFile>

namespace {

// Text logged for a check line whose account is not the report's own. The import log keeps growing
// within a test, so the rests test compares the number of occurrences before and after each
// import.
const QString kOtherAccount = QStringLiteral("В отчете найдена информация по счету не указанному в поручении");

// One row of the shhckiss.dbf table of a check report. Quantities are kept as text because the
// table has character fields and one case needs a decimal comma.
struct TCheckLine {
    QString account;
    QString security;
    QString units; // units_acc
    QString diff;  // units_un
};

} // namespace

// Builds report archives for corporate actions, imports them and compares the rows they change. A
// test first creates the corporate action and, where needed, its declared rests or registered
// list; the report then finds it by the reference text, so both sides must carry the same
// reference. Stored results are read back as text joined with '|', which lets one comparison cover
// several columns.
class ReportOwnerLists : public ReportImporterTest
{
protected:
    // Creates a CORPACT document in status OLNEW and a corporate action linked to it. The returned
    // value is the corporate action's id, not the document's; CorpDoc() leads from one to the
    // other when a test needs the document's status.
    int CorpAction(const QString& reference)
    {
        const int docId = Scalar(QStringLiteral("insert into documents (doc_type, doc_date, doc_num, doc_status, "
                                                "keep_status, doc_read) values ('CORPACT', now(), '1', 'OLNEW', "
                                                "'WORK', 'N') returning doc_id"))
                              .toInt();
        // The id is the highest one plus one, and 1 on an empty table.
        const int id =
            Scalar(QStringLiteral("select coalesce(max(corp_action_id), 0) + 1 from ol_corp_actions")).toInt();
        // The values go in as parameters because some references contain an apostrophe, such as
        // REF'2001, which would end a quoted SQL literal.
        ExecParamSQL(QStringLiteral("insert into ol_corp_actions (corp_action_id, doc_id, reference) values (:P0, :P1, "
                                    ":P2)"),
                     {id, docId, reference}, {ftInteger, ftInteger, ftString});
        return id;
    }
    // The status under test belongs to the document, while reports and rests are tied to the
    // corporate action, so the tests go through this lookup before calling Status().
    int CorpDoc(int corpAction) const
    {
        return Scalar(QStringLiteral("select doc_id from ol_corp_actions where corp_action_id = %1").arg(corpAction))
            .toInt();
    }
    // Stores what was declared: a row of rest_type '1' with a fixed rest of 100. The import writes
    // its findings as rest_type '5', which is what Rests() reads, so the two sets do not mix. The
    // provision is the value that decides, together with the difference, which status the check
    // sets.
    void DeclaredRest(int corpAction, const QString& account, const QString& security, const QString& provision)
    {
        const int id = Scalar(QStringLiteral("select coalesce(max(ol_carest_id), 0) + 1000 from ol_corp_action_rests"))
                           .toInt();
        ExecParamSQL(QStringLiteral("insert into ol_corp_action_rests (ol_carest_id, corp_action_id, rest_type, "
                                    "depo_acc_c, security_c, rest, provision) values (:P0, :P1, '1', :P2, :P3, '100', "
                                    ":P4)"),
                     {id, corpAction, account, security, provision},
                     {ftInteger, ftInteger, ftString, ftString, ftString});
    }
    // A check report of the reference and account with its lines and a check list of one row.
    QString RestsCheck(qint64 reportId, const QString& reference, const QString& account,
                       const QList<TCheckLine>& lines, const QList<QPair<QString, QByteArray>>& extra = {})
    {
        TReportHeader header;
        header.form = QStringLiteral("GS062");
        header.reportId = reportId;
        // The single result row ties the report to its corporate action through the reference and
        // names the account that the check lines are compared with. The reason code contains an
        // apostrophe so that the import has to store such a value unchanged.
        const TReportTable result{QStringLiteral("shhckres.dbf"),
                                  {QStringLiteral("REFERENCE;C;30;0"), QStringLiteral("DEPO_ACC_C;C;30;0"),
                                   QStringLiteral("STAT_COD;C;4;0"), QStringLiteral("STAT_COD_N;C;50;0"),
                                   QStringLiteral("REAS_COD;C;4;0"), QStringLiteral("REAS_COD_N;C;50;0")},
                                  {{reference, account, QStringLiteral("ACPT"), QStringLiteral("Принят"),
                                    QStringLiteral("R'1"), QStringLiteral("Причина")}}};
        TReportTable issues{QStringLiteral("shhckiss.dbf"),
                            {QStringLiteral("DEPO_ACC_C;C;30;0"), QStringLiteral("SECURITY_C;C;12;0"),
                             QStringLiteral("ISS_SHORT_;C;30;0"), QStringLiteral("STATE_REGI;C;20;0"),
                             QStringLiteral("UNITS_ACC;C;30;0"), QStringLiteral("UNITS_HOLD;C;30;0"),
                             QStringLiteral("UNITS_NOM;C;30;0"), QStringLiteral("UNITS_UN;C;30;0")},
                            {}};
        // Values follow the order of the eight fields above. The units fill both UNITS_ACC and
        // UNITS_NOM, UNITS_HOLD is 0 and the difference goes to UNITS_UN.
        for (const TCheckLine& l : lines)
            issues.rows.push_back({l.account, l.security, QStringLiteral("Эмитент"), QStringLiteral("1-01"), l.units,
                                   QStringLiteral("0"), l.units, l.diff});
        const TReportTable list{QStringLiteral("shhcklst.dbf"),
                                {QStringLiteral("RESULT;C;1;0"), QStringLiteral("SHAREHOLDE;C;20;0")},
                                {{QStringLiteral("Y"), QStringLiteral("SH-1")}}};
        QList<TReportTable> tables{HeaderTable(header), result, list};
        // A test may pass its own shhckiss.dbf among the extra files. The generated table is then
        // left out, so that the archive holds just one entry of that name.
        const bool brokenIssues = std::any_of(extra.begin(), extra.end(), [](const auto& e) {
            return e.first == QLatin1String("shhckiss.dbf");
        });
        if (!brokenIssues)
            tables << issues;
        return Archive(tables, extra);
    }
    // Reads the rows the check stored, sorted by security so that the text is stable. Only a
    // missing section is shown as '-'; a null in another joined column would make that row's whole
    // text null. Without rows of type '5' the text is empty.
    QString Rests(int corpAction) const
    {
        return Column(QStringLiteral("select depo_acc_c || '|' || coalesce(section_code, '-') || '|' || security_c || "
                                     "'|' || open_rest || '|' || diff_rest || '|' || rest from ol_corp_action_rests "
                                     "where corp_action_id = %1 and rest_type = '5' order by security_c")
                          .arg(corpAction));
    }
};

TEST_F(ReportOwnerLists, ARestsCheckStoresTheAccountsLinesAndSetsTheCorporateActionsStatus)
{
    // Each case gives the report's account, the declared provision and the check lines, then the
    // expected rests, status and number of warnings. In the first, three lines name three
    // accounts: only the one of ML0000000001 is stored and the other two give a warning each. In
    // the second, 94,5 is stored as 94.5 and the difference of 5.5 leaves a provision of M in
    // progress. In the third, a difference of 100 equals the whole declared rest, and a provision
    // of O lets the action finish.
    struct Case {
        const char* name;
        QString account;
        QString provision;
        QList<TCheckLine> lines;
        const char* rests;
        const char* status;
        int warnings;
    } cases[] = {
        {"matched, other accounts warned",
         QStringLiteral("ML0000000001"),
         QStringLiteral("M"),
         {{QStringLiteral("ML0000000001"), QStringLiteral("SEC1"), QStringLiteral("100"), QStringLiteral("0")},
          {QStringLiteral("ML0000000002"), QStringLiteral("SEC2"), QStringLiteral("1"), QStringLiteral("0")},
          {QStringLiteral("ML0000000003"), QStringLiteral("SEC3"), QStringLiteral("1"), QStringLiteral("0")}},
         "ML0000000001|-|SEC1|100|0|100",
         "OLFINISH",
         2},
        {"split account with a difference",
         QStringLiteral("ML0000000001/KRZD/00002"),
         QStringLiteral("M"),
         {{QStringLiteral("ML0000000001/KRZD/00002"), QStringLiteral("SEC1"), QStringLiteral("94,5"),
           QStringLiteral("5.5")}},
         "ML0000000001|00002|SEC1|94.5|5.5|100",
         "OLPROGRESS",
         0},
        {"optional provision, difference the whole rest",
         QStringLiteral("ML0000000001"),
         QStringLiteral("O"),
         {{QStringLiteral("ML0000000001"), QStringLiteral("SEC1"), QStringLiteral("0"), QStringLiteral("100")}},
         "ML0000000001|-|SEC1|0|100|100",
         "OLFINISH",
         0},
    };
    qint64 reportId = 2000;
    for (const Case& c : cases) {
        // The number is raised here, before its other uses in the loop, so the first case gets
        // report 2001 and reference REF'2001. A fresh pair for each case keeps the imports from
        // meeting each other's corporate actions.
        const QString reference = QStringLiteral("REF'%1").arg(++reportId);
        const int corpAction = CorpAction(reference);
        // Declared rests hold the plain account: the first 12 characters of
        // ML0000000001/KRZD/00002 are ML0000000001.
        DeclaredRest(corpAction, c.account.left(12), QStringLiteral("SEC1"), c.provision);
        // Taken before the import because the log still holds the warnings of the earlier cases.
        const int before = ImportLog().count(kOtherAccount);

        ImportReports({RestsCheck(reportId, reference, c.account, c.lines)});

        // A split account is stored in parts: ML0000000001/KRZD/00002 gives the account
        // ML0000000001 and the section 00002, while an account without parts leaves the section
        // null and shows '-'.
        EXPECT_EQ(Rests(corpAction), QLatin1String(c.rests)) << c.name;
        EXPECT_EQ(Status(CorpDoc(corpAction)), QLatin1String(c.status)) << c.name;
        EXPECT_EQ(ImportLog().count(kOtherAccount) - before, c.warnings) << c.name;
        const int doc = ReportDoc(reportId);
        // Unlike the rests, the report keeps the account in full, with its split parts.
        EXPECT_EQ(Column(QStringLiteral("select reference || '|' || account_code from reports where doc_id = %1")
                             .arg(doc)),
                  reference + QLatin1Char('|') + c.account)
            << c.name;
        // The two codes come from the result row built by RestsCheck(). That method does not set
        // the report number R-501, which comes from the defaults of the header support code.
        EXPECT_EQ(Column(QStringLiteral("select stat_cod || '|' || reas_cod || '|' || rep_num from ol_corp_actions "
                                        "where corp_action_id = %1")
                             .arg(corpAction)),
                  QStringLiteral("ACPT|R'1|R-501"))
            << c.name;
        // The check list row is looked up by both the corporate action and the report's document,
        // so it has to be linked to each of them.
        EXPECT_EQ(Column(QStringLiteral("select shareholde from ol_corp_action_cklst where corp_action_id = %1 and "
                                        "doc_id = %2")
                             .arg(corpAction)
                             .arg(doc)),
                  QStringLiteral("SH-1"))
            << c.name;
    }
}

TEST_F(ReportOwnerLists, ACorporateActionWithoutDeclaredRestsKeepsItsStatusButTakesTheCheckList)
{
    // DeclaredRest() is left out on purpose here: the report's line has the right account and no
    // difference, yet there is nothing declared to compare it with.
    const int corpAction = CorpAction(QStringLiteral("REF-0"));
    ImportReports({RestsCheck(3001, QStringLiteral("REF-0"), QStringLiteral("ML0000000001"),
                              {{QStringLiteral("ML0000000001"), QStringLiteral("SEC1"), QStringLiteral("1"),
                                QStringLiteral("0")}})});

    // Without a declared rest no row of type '5' is stored, and the document stays in the status
    // CorpAction() gave it.
    EXPECT_EQ(Rests(corpAction), QString());
    EXPECT_EQ(Status(CorpDoc(corpAction)), QStringLiteral("OLNEW"));
    // The check list does not depend on the declared rests, so its one row arrives although the
    // comparison had nothing to do.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ol_corp_action_cklst where corp_action_id = %1 and doc_id = %2")
                         .arg(corpAction)
                         .arg(ReportDoc(3001)))
                  .toInt(),
              1);
}

TEST_F(ReportOwnerLists, ABrokenTableFailsItsStepOnlyAndTheReportAndLaterStepsStay)
{
    receiver.SetAutomaticMode(true);
    const int corpAction = CorpAction(QStringLiteral("REF-B"));
    // With a declared rest in place a readable table could have changed the status, so the
    // unchanged OLNEW below shows that the failed step left nothing behind.
    DeclaredRest(corpAction, QStringLiteral("ML0000000001"), QStringLiteral("SEC1"), QStringLiteral("M"));

    // No check lines are given, since the extra entry takes the place of the generated
    // shhckiss.dbf with bytes that are not a DBF table. The result and check list tables stay
    // intact.
    ImportReports({RestsCheck(3002, QStringLiteral("REF-B"), QStringLiteral("ML0000000001"), {},
                              {{QStringLiteral("shhckiss.dbf"), QByteArray("broken table")}})});

    const int doc = ReportDoc(3002);
    // The report document has to exist in spite of the failed step, and the queries below need its
    // id.
    ASSERT_GT(doc, 0);
    EXPECT_TRUE(ImportLog().contains(QStringLiteral("[Ошибка] Не удалось открыть DBF таблицу"))) << ImportLog().toStdString();
    // The step's own writes went with it; the report and the export queue stayed.
    EXPECT_EQ(Column(QStringLiteral("select coalesce(reference, '-') from reports where doc_id = %1").arg(doc)),
              QStringLiteral("-"));
    EXPECT_EQ(Status(CorpDoc(corpAction)), QStringLiteral("OLNEW"));
    EXPECT_EQ(Column(QStringLiteral("select status from pg_exports where mes_type = 'REPORT' and doc_id = %1").arg(doc)),
              QStringLiteral("A"));
}

TEST_F(ReportOwnerLists, TheBlockedBalancesOfAnOwnerListAreTakenUpToTheirSizeLimit)
{
    // A limit of 1 MB lets a table of blocked balances take up to 1048576 / 20 bytes.
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("MAX_OL_SIZE"), QStringLiteral("1"));
    // Integer division gives 52428, the largest size still processed. The loop tries 52428 and
    // 52429 bytes, one on each side of the limit.
    const qint64 limit = 1048576 / 20;
    const QString skipped = QStringLiteral("Обработка прилагаемой к отчету информации об \"Остатках по дополнительным "
                                           "местам хранения\" займет существенное время и, поэтому, пропускается.");
    qint64 reportId = 4000;
    for (const qint64 size : {limit, limit + 1}) {
        const QString reference = QStringLiteral("REF-%1").arg(size);
        const int corpAction = CorpAction(reference);
        const int corpDoc = CorpDoc(corpAction);
        // The list, its shareholder and the security balance are created as a chain, each row
        // pointing to the one before. They hold only SH1 and SEC1 under the account the report
        // names, so SH9 and SEC9 in the tables below have nothing to match.
        const int list = Scalar(QStringLiteral("select coalesce(max(ol_register_id), 0) + 1 from ol_register_list")).toInt();
        Exec(QStringLiteral("insert into ol_register_list (ol_register_id, doc_id, depo_acc_c) values (%1, %2, "
                            "'ML0000000001')")
                 .arg(list)
                 .arg(corpDoc));
        const int holder =
            Scalar(QStringLiteral("select coalesce(max(ol_shareholder_id), 0) + 1 from ol_shareholders")).toInt();
        Exec(QStringLiteral("insert into ol_shareholders (ol_shareholder_id, ol_register_id, shareholder_code) values "
                            "(%1, %2, 'SH1')")
                 .arg(holder)
                 .arg(list));
        // This row receives both results of the import: the total quantity in its own column and
        // the blocked balances in rows of ol_blocked that refer to it.
        const int balance =
            Scalar(QStringLiteral("select coalesce(max(ol_sec_balance_id), 0) + 1 from ol_sec_balances")).toInt();
        Exec(QStringLiteral("insert into ol_sec_balances (ol_sec_balance_id, ol_shareholder_id, "
                            "proprietary_security_code) values (%1, %2, 'SEC1')")
                 .arg(balance)
                 .arg(holder));

        TReportHeader header;
        header.form = QStringLiteral("GS610");
        header.reportId = ++reportId;
        // This table leads from the report to the corporate action and account. The issuer's name
        // contains apostrophes, which have to reach the corporate action unchanged.
        const TReportTable owners{QStringLiteral("outshlst.dbf"),
                                  {QStringLiteral("REFERENCE;C;30;0"), QStringLiteral("DEPO_ACC_C;C;30;0"),
                                   QStringLiteral("ISSUER_NAM;C;60;0")},
                                  {{reference, QStringLiteral("ML0000000001"), QStringLiteral("ПАО 'Эмитент'")}}};
        // The first row matches the prepared balance and sets its total to 12345. The second names
        // a shareholder missing from the list and should only leave a message.
        const TReportTable totals{QStringLiteral("outshrcr.dbf"),
                                  {QStringLiteral("SHAREHOLDE;C;35;0"), QStringLiteral("SECURITY_C;C;35;0"),
                                   QStringLiteral("CURR_REST;N;20;0")},
                                  {{QStringLiteral("SH1"), QStringLiteral("SEC1"), 12345},
                                   {QStringLiteral("SH9"), QStringLiteral("SEC1"), 1}}};
        // The table of blocked balances is built on disk apart from the others, because its raw
        // bytes have to be padded to an exact size before they go into the archive.
        TDbfCreate create;
        create.CreateFields() << QStringLiteral("SHAREHOLDE;C;35;0") << QStringLiteral("SECURITY_C;C;35;0")
                              << QStringLiteral("ASSET_NAME;C;50;0") << QStringLiteral("ASSET_CODE;C;12;0")
                              << QStringLiteral("CURR_REST;N;25;2");
        // The size is part of the name, so the two passes do not share a file.
        const QString path = tables.file(QStringLiteral("outshrda-%1.dbf").arg(size));
        create.CreateTable(path, true,
                           {{QStringLiteral("SH1"), QStringLiteral("SEC1"), QStringLiteral("Хранилище"),
                             QStringLiteral("A-1"), QStringLiteral("1234.50")},
                            {QStringLiteral("SH1"), QStringLiteral("SEC9"), QStringLiteral("Хранилище"),
                             QStringLiteral("A-2"), QStringLiteral("1")}});
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        // The padding length is the wanted size less the table's own. A table already that large
        // would leave nothing to add or give a negative count, so the test stops first.
        ASSERT_LT(bytes.size(), size);
        // What follows the last record is never read: it only makes the file as large as wanted.
        bytes.append(QByteArray(int(size - bytes.size()), '\x1a'));

        // The padded table goes in as an extra file under the name outshrda.dbf; the other tables
        // are generated by Archive().
        ImportReports({Archive({HeaderTable(header), owners, totals}, {{QStringLiteral("outshrda.dbf"), bytes}})});

        const bool processed = size == limit;
        // At 52428 bytes the row of SEC1 is stored, with 1234.50 read back as 1234.5. At 52429
        // bytes the table is passed over and no row exists for this pass's balance.
        EXPECT_EQ(Column(QStringLiteral("select spb_code || '|' || blocked_quantity from ol_blocked where "
                                        "ol_sec_balance_id = %1")
                             .arg(balance)),
                  processed ? QStringLiteral("A-1|1234.5") : QString())
            << size;
        // Only the table that was processed names the security the corporate action lacks.
        EXPECT_EQ(ImportLog().count(QStringLiteral("Бумага SEC9, остаток по которой содержится в загружаемом файле "
                                                   "(для клиента с кодом SH1), отсутствует в обновляемом КД.")),
                  1)
            << size;
        // Counts run over the whole log, which is not reset between passes: 0 after the first, 1
        // after the second. For the same reason the SEC9 message above is expected once in both
        // passes, since the second adds none.
        EXPECT_EQ(ImportLog().count(skipped), processed ? 0 : 1) << size;
        // The totals come from their own table, so they are loaded in both passes, also when the
        // blocked balances are skipped.
        EXPECT_EQ(Scalar(QStringLiteral("select total_quantity from ol_sec_balances where ol_sec_balance_id = %1")
                             .arg(balance))
                      .toInt(),
                  12345)
            << size;
        // The message ends with the reference, which differs between passes, so a line left by the
        // first pass cannot satisfy the second.
        EXPECT_TRUE(ImportLog().contains(QStringLiteral("Клиент с кодом SH9 не обнаружен в Зарегестрированном в КВБ "
                                                        "списке. Информация по клиенту не внесена в КД %1.")
                                             .arg(reference)))
            << size;
        EXPECT_EQ(Column(QStringLiteral("select issue_short_name from ol_corp_actions where corp_action_id = %1")
                             .arg(corpAction)),
                  QStringLiteral("ПАО 'Эмитент'"));
    }
}

namespace {

// The registered owner list of a register report: one list of one
// shareholder holding the security, and a tail as long as asked.
QByteArray RegisterFile(const QString& reference, const QString& shareholder, int tail = 0)
{
    // The text is converted to match the Windows-1251 encoding its XML header declares. All three
    // values are filled in by one arg() call, so a percent sign inside a value is not taken for
    // another placeholder. The shareholder fills %2 twice: SH-1 gives the id SH-1 and the account
    // A-SH-1. With a tail of 0 the add_info element is empty.
    return UnicodeToAnsi(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?><REGISTER_OF_SHAREHOLDERS><version>3</version>"
                       "<header><doc_num>7</doc_num></header><corporate_action_reference_KVB>%1"
                       "</corporate_action_reference_KVB><register_list><register_list_category>OWN"
                       "</register_list_category><shareholder><shareholder_id><id>%2</id></shareholder_id><account_dtls>"
                       "<account_id><id>A-%2</id></account_id><account_type>01</account_type></account_dtls>"
                       "<security_balances><security_balance><security><proprietary_security_code><id>SEC1</id>"
                       "</proprietary_security_code></security><total><units>15.5</units></total></security_balance>"
                       "</security_balances></shareholder></register_list><add_info>%3</add_info>"
                       "</REGISTER_OF_SHAREHOLDERS>")
            .arg(reference, shareholder, QString(tail, QLatin1Char('x'))));
}

} // namespace

// An owners' unload stores its reference, account and securities with the
// report and loads the registered list it carries into the corporate action:
// a list over the size limit is left for the user with the warning, and a
// list that fails to load is logged while the report stays.
TEST_F(ReportOwnerLists, AnOwnersUnloadLoadsItsRegisteredListUpToTheSizeLimit)
{
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("MAX_OL_SIZE"), QStringLiteral("1"));
    // The apostrophes make the import look up and store a reference that would break an SQL
    // literal if it were not quoted properly.
    const QString reference = QStringLiteral("REF-'U'");
    const int corpAction = CorpAction(reference);
    // Every report made here names the same corporate action and differs in its id and in the list
    // it carries. The two owner rows share reference and account and differ only in the security,
    // so the report should end up with one account and both securities.
    const auto unload = [&](qint64 reportId, const QByteArray& shareholders) {
        TReportHeader header;
        header.form = QStringLiteral("GS070");
        header.reportId = reportId;
        header.instructType = QStringLiteral("63");
        const TReportTable owners{QStringLiteral("unlshh.dbf"),
                                  {QStringLiteral("REFERENCE;C;30;0"), QStringLiteral("DEPO_ACC_C;C;30;0"),
                                   QStringLiteral("SECURITY_C;C;12;0")},
                                  {{reference, QStringLiteral("ML0000000001"), QStringLiteral("SEC1")},
                                   {reference, QStringLiteral("ML0000000001"), QStringLiteral("SEC2")}}};
        return Archive({HeaderTable(header), owners}, {{QStringLiteral("shareholders.xml"), shareholders}});
    };
    // Reads the shareholders of the lists registered for this corporate action under ML0000000001.
    // The XML itself names only the account A-SH-1, so a match also shows that the list was filed
    // under the account from unlshh.dbf.
    const auto holders = [&] {
        return Column(QStringLiteral("select sh.shareholder_code from ol_register_list rl join ol_shareholders sh on "
                                     "sh.ol_register_id = rl.ol_register_id where rl.doc_id = %1 and rl.depo_acc_c = "
                                     "'ML0000000001' order by 1")
                          .arg(CorpDoc(corpAction)));
    };

    // Without a tail the list is far below one megabyte and is loaded.
    ImportReports({unload(5001, RegisterFile(reference, QStringLiteral("SH-1")))});
    ASSERT_GT(ReportDoc(5001), 0) << ImportLog().toStdString();
    // The two securities are joined with a comma and a space. concat_ws skips nulls, so a value
    // that was not stored would shorten the text and fail the comparison.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', reference, account_code, sec_code) from reports where doc_id = %1")
                         .arg(ReportDoc(5001))),
              QStringLiteral("REF-'U'|ML0000000001|SEC1, SEC2"));
    EXPECT_EQ(holders(), QStringLiteral("SH-1"));

    // over one megabyte: left as it was, with the warning
    ImportReports({unload(5002, RegisterFile(reference, QStringLiteral("SH-2"), 1048576))});
    // The tail alone is 1048576 characters of one byte each, exactly one megabyte, and the markup
    // around it takes the file over the limit. The report document is still expected.
    ASSERT_GT(ReportDoc(5002), 0) << ImportLog().toStdString();
    EXPECT_TRUE(ImportLog().contains(QStringLiteral("Обработка прилагаемого к отчету зарегистрированного списка владельцев "
                                                    "может занять существенное время.")))
        << ImportLog().toStdString();

    // a list that does not load: logged, the report stays
    ImportReports({unload(5003, QByteArray("<REGISTER_OF_SHAREHOLDERS><register_list>"))});
    // The XML of this report breaks off with both its elements open, so it cannot be parsed. The
    // failure may cost the list but not the report document.
    ASSERT_GT(ReportDoc(5003), 0) << ImportLog().toStdString();
    EXPECT_TRUE(ImportLog().contains(QStringLiteral("Загрузка списка."))) << ImportLog().toStdString();
}

// The head of an owner list names the corporate action's issuer and keeps the
// reference, the securities and the account of the order 40 it answers, none
// when it answers no such order.
TEST_F(ReportOwnerLists, AnOwnerListHeadNamesTheIssuerAndKeepsTheOrdersAccount)
{
    // The head table has no account column, and no order is created for the report to answer, so
    // there is nowhere for an account to come from.
    const QString reference = QStringLiteral("REF-H");
    const int corpAction = CorpAction(reference);
    TReportHeader header;
    header.form = QStringLiteral("IS062");
    header.reportId = 5101;
    const TReportTable head{QStringLiteral("shhhead.dbf"),
                            {QStringLiteral("REFERENCE;C;30;0"), QStringLiteral("ISSUER_NAM;C;60;0")},
                            {{reference, QStringLiteral("ПАО 'Эмитент'")}}};
    // The securities come from a table of their own, apart from the head that carries the
    // reference and the issuer.
    const TReportTable issues{QStringLiteral("shhh_iss.dbf"), {QStringLiteral("SECURITY_C;C;12;0")},
                              {{QStringLiteral("SEC1")}}};
    ImportReports({Archive({HeaderTable(header), head, issues})});
    const int doc = ReportDoc(5101);
    ASSERT_GT(doc, 0) << ImportLog().toStdString();
    // coalesce makes the missing account visible: concat_ws would skip the null and give
    // REF-H|SEC1, which does not show which value is absent.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', reference, coalesce(account_code, '-'), sec_code) from reports "
                                    "where doc_id = %1")
                         .arg(doc)),
              QStringLiteral("REF-H|-|SEC1"));
    // The issuer's name is written to the corporate action found by the reference, apostrophes
    // included, and not just kept with the report.
    EXPECT_EQ(Column(QStringLiteral("select issue_short_name from ol_corp_actions where corp_action_id = %1").arg(corpAction)),
              QStringLiteral("ПАО 'Эмитент'"));
}
