// The depository's advice of a corporate action (GS061, GS161) creates or
// brings up to date the corporate action, keeps the advice's tables and
// brings the corporate action's rests and status in line with it.
#include "ReportImporterTestSupport.h"

#include "core/data/ZeltTrans.h"
#include "documents/codes/ZeltUtils.h"
#include "exchange/web/WSXmlUtils.h"
#include "import/OLAdviseImporter.h"

#include <QSet>

namespace {

// ImportAdvice builds an archive from an Advice, enters it in the journal and runs it through the
// importer; the other helpers read back what the database holds afterwards. Unless told otherwise
// they look for the reference "КД-'0001", whose apostrophe makes each such import also a test of
// quoting in the SQL. Calling ImportAdvice several times in a test plays a sequence of advices
// about the same corporate action.
class OLAdviseImporterTest : public ReportImporterTest
{
protected:
    // Imports the archive through the advice importer, in one transaction
    // as the receive run's message.
    void ImportAdvice(const Advice& a)
    {
        // The importer is new for each advice, so nothing it remembers can pass from one import to
        // the next; what links them is the database alone.
        TFileList files = Journaled({AdviceArchive(a)});
        TOLAdviseImporter importer;
        // ItsMyDocs comes before the import because it also settles which kind of advice the
        // importer is dealing with. A failed ASSERT leaves only this helper, and the test goes on
        // with nothing imported.
        ASSERT_TRUE(importer.ItsMyDocs(files));
        InThreadTransaction([&] { Import(importer, files); });
    }

    int CorpAction(const QString& reference = QStringLiteral("КД-'0001"))
    {
        // max() over no rows is null, which coalesce turns into -1, so "no such corporate action"
        // can be told from a real id.
        return Scalar(QStringLiteral("select coalesce(max(corp_action_id), -1) from ol_corp_actions where reference = %1")
                          .arg(Literal(reference)))
            .toInt();
    }

    QString CorpActionStatus()
    {
        return Column(QStringLiteral("select d.doc_status from documents d join ol_corp_actions ca on ca.doc_id = d.doc_id "
                                     "where ca.corp_action_id = %1")
                          .arg(CorpAction()));
    }

    // The corporate action's rests: type, account/section, security, rest, change mark; in a stable order.
    QString Rests()
    {
        // A null section adds nothing, because '/' joined to null is null and coalesce makes it
        // empty. A row with account ML0001, section S1, security BOND77, rest 10 and mark N reads
        // "1:ML0001/S1:BOND77:10:N". The section is not part of the ordering, so two rows that
        // differ only by section would have no certain order.
        return Column(QStringLiteral("select string_agg(rest_type || ':' || depo_acc_c || coalesce('/' || section_code, '') "
                                     "|| ':' || security_c || ':' || rest || ':' || rest_change, ',' order by rest_type, "
                                     "depo_acc_c, security_c) from ol_corp_action_rests where corp_action_id = %1")
                          .arg(CorpAction()));
    }

    static QString Literal(const QString& text)
    {
        // Doubles the apostrophes, so "КД-'0001" becomes 'КД-''0001' in the statement.
        return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
};

// The archives carry an empty header table, so only the name of the print form can decide.
// LOADREG.RPT means GS061 and loadrg_e.rpt means GS161, whatever the case of the letters, and
// GS061 wins when both are present.
TEST_F(OLAdviseImporterTest, TheAdviceKindIsToldByItsPrintForm)
{
    const struct
    {
        const char* name;
        QList<QPair<QString, QByteArray>> extra;
        bool mine;
        TOLAdviseImporter::TAdviseType type;
    } cases[] = {
        {"GS061", {{QStringLiteral("LOADREG.RPT"), "x"}}, true, TOLAdviseImporter::atGS061},
        {"GS161", {{QStringLiteral("loadrg_e.rpt"), "x"}}, true, TOLAdviseImporter::atGS161},
        {"both", {{QStringLiteral("loadrg_e.rpt"), "x"}, {QStringLiteral("loadreg.rpt"), "x"}}, true, TOLAdviseImporter::atGS061},
        {"another report", {{QStringLiteral("report.rpt"), "x"}}, false, TOLAdviseImporter::atGS061},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFileList files;
        files.Add(Archive({HeaderTable({})}, c.extra));
        TOLAdviseImporter importer;
        ASSERT_EQ(importer.ItsMyDocs(files), c.mine);
        // An archive that was turned down has no meaningful kind, so the type given in its row is
        // only a filler and is not compared.
        if (c.mine) {
            EXPECT_EQ(importer.AdviseType(), c.type);
        }
    }
}

TEST_F(OLAdviseImporterTest, AnAdviceArchiveGoesToTheAdviceImporterNeverToTheReportImporter)
{
    const TDocImporters registry(ImporterTable());
    TFileList advice;
    advice.Add(Archive({HeaderTable({})}, {{QStringLiteral("loadreg.rpt"), "x"}}));
    const std::unique_ptr<TDocImporter> adviceImporter = registry.GetImporter(advice);
    EXPECT_NE(dynamic_cast<TOLAdviseImporter*>(adviceImporter.get()), nullptr);

    TFileList report;
    // The same header table as above but without a print form: this difference alone must send the
    // archive to the other importer.
    report.Add(Archive({HeaderTable({})}));
    const std::unique_ptr<TDocImporter> reportImporter = registry.GetImporter(report);
    ASSERT_NE(dynamic_cast<TReportImporter*>(reportImporter.get()), nullptr);
    // The cast above would also succeed for a class derived from TReportImporter. This second
    // check rules out the advice importer itself.
    EXPECT_EQ(dynamic_cast<TOLAdviseImporter*>(reportImporter.get()), nullptr);
}

TEST_F(OLAdviseImporterTest, AFirstAdviceCreatesItsCorporateActionAndKeepsItsTables)
{
    // The first rest has twenty significant digits, more than a double can hold, so it comes back
    // unchanged only if it never passes through floating point. The two rests of type 4 differ in
    // their last field, "1" and "2", and only the first of them may be stored.
    ImportAdvice({601,
                  QStringLiteral("КД-'0001"),
                  false,
                  {{QStringLiteral("1"), QStringLiteral("ML0001"), QStringLiteral("BOND77"), QStringLiteral("123456789012345678.12")},
                   {QStringLiteral("4"), QStringLiteral("ML0001"), QStringLiteral("BOND77"), QStringLiteral("5"), QStringLiteral("1")},
                   {QStringLiteral("4"), QStringLiteral("ML0001"), QStringLiteral("BOND77"), QStringLiteral("6"), QStringLiteral("2")}}});

    const int advice = ReportDoc(601);
    ASSERT_GT(advice, 0);
    EXPECT_EQ(Column(QStringLiteral("select doc_type || '|' || doc_read from documents where doc_id = %1").arg(advice)),
              QStringLiteral("OLADVICE|N"));
    const int corpAction = CorpAction();
    ASSERT_GT(corpAction, 0);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', a.report_id, a.corp_action_id, a.reference, a.issuer_nam, "
                                    "a.fixing_dat::date, a.order_desc_id is not null) from ol_advice a where a.doc_id = %1")
                         .arg(advice)),
              QStringLiteral("601|%1|КД-'0001|АО \"Эмитент\" O'Neil|2026-12-01|t").arg(corpAction));
    // The empty place before R-601 is the security code, stored as an empty string. A null there
    // would be left out by concat_ws together with its separator, and the text would have one bar
    // less.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', d.doc_type, d.doc_num, d.doc_read, ca.corp_action_code, "
                                    "ca.outer_reference, ca.record_date::date, ca.issuer_code, ca.event_date::date, "
                                    "ca.security_code, ca.rep_num) from ol_corp_actions ca join documents d on "
                                    "d.doc_id = ca.doc_id where ca.corp_action_id = %1")
                         .arg(corpAction)),
              QStringLiteral("CORPACT|КД-'0001|N|DVCA|OUT-1|2026-12-01|ISS0001|2026-12-20||R-601"));
    // The profit-type rest of another profit type is kept nowhere.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(rest_type || ':' || rest, ',' order by rest_type) from "
                                    "ol_advice_rests where doc_id = %1")
                         .arg(advice)),
              QStringLiteral("1:123456789012345678.12,4:5"));
    // The corporate action takes over both stored rests of its first advice. They start with the
    // change mark N, since there was no earlier value to differ from.
    EXPECT_EQ(Rests(), QStringLiteral("1:ML0001:BOND77:123456789012345678.12:N,4:ML0001:BOND77:5:N"));
    EXPECT_EQ(Column(QStringLiteral("select security_c || ' ' || short_name from ol_advice_secur where doc_id = %1").arg(advice)),
              QStringLiteral("BOND77 Облигация"));
    // The import must remove its temporary files by the time it ends.
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(QLatin1Char(',')).toStdString();
}

TEST_F(OLAdviseImporterTest, TheSameAdviceTwiceIsStoredAgainButChangesNoRest)
{
    const Advice advice{601,
                        QStringLiteral("КД-'0001"),
                        false,
                        {{QStringLiteral("1"), QStringLiteral("ML0001"), QStringLiteral("BOND77"), QStringLiteral("10")},
                         {QStringLiteral("5"), QStringLiteral("ML0001"), QStringLiteral("BOND77"), QStringLiteral("10")}}};
    ImportAdvice(advice);
    // The row ids are remembered and not only the values: deleting the rests and inserting them
    // again would give the same values under new ids.
    const QString ids = Column(QStringLiteral("select string_agg(ol_carest_id::text, ',' order by ol_carest_id) from "
                                              "ol_corp_action_rests where corp_action_id = %1")
                                   .arg(CorpAction()));
    ImportAdvice(advice);
    // The advice itself is kept a second time, while both copies belong to the one corporate
    // action found by the reference.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ol_advice where corp_action_id = %1").arg(CorpAction())).toInt(), 2);
    EXPECT_EQ(Column(QStringLiteral("select string_agg(ol_carest_id::text, ',' order by ol_carest_id) from "
                                    "ol_corp_action_rests where corp_action_id = %1")
                         .arg(CorpAction())),
              ids);
    EXPECT_TRUE(ImportLog().contains(
        QStringLiteral("Остатки по корпоративному действию не обновляются, т.к. уведомление уже принималось ранее.")))
        << ImportLog().toStdString();
}

TEST_F(OLAdviseImporterTest, ANewerAdviceBringsTheDeclaredRestsInLine)
{
    // Three declared rests, one for each fate under the next advice: the first stays equal, the
    // second changes and the third is no longer mentioned.
    ImportAdvice({601,
                  QStringLiteral("КД-'0001"),
                  false,
                  {{QStringLiteral("1"), QStringLiteral("ML0001/KRZD/S1"), QStringLiteral("BOND77"), QStringLiteral("10")},
                   {QStringLiteral("1"), QStringLiteral("ML0001"), QStringLiteral("BOND88"), QStringLiteral("20")},
                   {QStringLiteral("1"), QStringLiteral("ML0002"), QStringLiteral("BOND77"), QStringLiteral("30")}}});
    // Kept to show later that the unchanged rest is still the same row. The account ML0001/KRZD/S1
    // is stored as account ML0001 with section S1, which is why the row can be found by its
    // section.
    const QString krzdId = Column(QStringLiteral("select ol_carest_id from ol_corp_action_rests where section_code = 'S1'"));
    // Report 602 counts as newer than 601. The first rest comes as "10.0" instead of "10", so the
    // comparison has to be by number and not by text.
    ImportAdvice({602,
                  QStringLiteral("КД-'0001"),
                  false,
                  {{QStringLiteral("1"), QStringLiteral("ML0001/KRZD/S1"), QStringLiteral("BOND77"), QStringLiteral("10.0")},
                   {QStringLiteral("1"), QStringLiteral("ML0001"), QStringLiteral("BOND88"), QStringLiteral("25")}}});
    // Unchanged (also through the account's section), changed, and dropped by the newer advice.
    EXPECT_EQ(Rests(), QStringLiteral("1:ML0001/S1:BOND77:10:N,1:ML0001:BOND88:25:Y,1:ML0002:BOND77:0:N"));
    EXPECT_EQ(Column(QStringLiteral("select ol_carest_id from ol_corp_action_rests where section_code = 'S1'")), krzdId);
    EXPECT_EQ(Column(QStringLiteral("select rep_num from ol_corp_actions where corp_action_id = %1").arg(CorpAction())),
              QStringLiteral("R-602"));
}

TEST_F(OLAdviseImporterTest, TheCorporateActionsStatusFollowsTheProvisionAndTheCheckedRests)
{
    // The rests' "N" or "M" decides first: with "N", or with no rests at all, the status is
    // OLNREQUIRED. With "M" the rests of type 5 decide: none gives OLNEW, one ending in 5 and 0
    // gives OLFINISH, and one ending in 4 and 1 gives OLPROGRESS. The last case differs from the
    // second only in the flag for an advice without rests, and that turns OLNREQUIRED into
    // OLFINISH.
    const struct
    {
        const char* name;
        Advice advice;
        const char* status;
    } cases[] = {
        {"not required", {601, QStringLiteral("CA-N"), false, {{QStringLiteral("1"), QStringLiteral("ML0001"), QStringLiteral("B1"), QStringLiteral("1"), QString(), QStringLiteral("N")}}}, "OLNREQUIRED"},
        {"no rests at all", {601, QStringLiteral("CA-E"), false, {}}, "OLNREQUIRED"},
        {"required, checked and matching",
         {601, QStringLiteral("CA-M"), false,
          {{QStringLiteral("1"), QStringLiteral("ML0001"), QStringLiteral("B1"), QStringLiteral("5"), QString(), QStringLiteral("M")},
           {QStringLiteral("5"), QStringLiteral("ML0001"), QStringLiteral("B1"), QStringLiteral("5"), QString(), QStringLiteral("M"), QStringLiteral("5"), QStringLiteral("0")}}},
         "OLFINISH"},
        {"required, checked with a difference",
         {601, QStringLiteral("CA-D"), false,
          {{QStringLiteral("1"), QStringLiteral("ML0001"), QStringLiteral("B1"), QStringLiteral("5"), QString(), QStringLiteral("M")},
           {QStringLiteral("5"), QStringLiteral("ML0001"), QStringLiteral("B1"), QStringLiteral("5"), QString(), QStringLiteral("M"), QStringLiteral("4"), QStringLiteral("1")}}},
         "OLPROGRESS"},
        {"required, nothing checked yet",
         {601, QStringLiteral("CA-R"), false,
          {{QStringLiteral("1"), QStringLiteral("ML0001"), QStringLiteral("B1"), QStringLiteral("5"), QString(), QStringLiteral("M")}}},
         "OLNEW"},
        {"an advice without rests", {601, QStringLiteral("CA-G"), true, {}}, "OLFINISH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases use report 601, but each has its own reference and so gets a corporate action
        // of its own. That is also why the status is looked up by the case's reference here and
        // not through CorpActionStatus.
        ImportAdvice(c.advice);
        EXPECT_EQ(Column(QStringLiteral("select d.doc_status from documents d join ol_corp_actions ca on ca.doc_id = "
                                        "d.doc_id where ca.reference = '%1'")
                             .arg(c.advice.reference)),
                  QLatin1String(c.status));
    }
}

TEST_F(OLAdviseImporterTest, AnOlderAdviceOnlyAddsItsProfitTypeRests)
{
    // The advices arrive in the wrong order, 602 before 601, so the second import is the older
    // one.
    ImportAdvice({602, QStringLiteral("КД-'0001"), false,
                  {{QStringLiteral("1"), QStringLiteral("ML0001"), QStringLiteral("BOND77"), QStringLiteral("10")}}});
    ImportAdvice({601, QStringLiteral("КД-'0001"), false,
                  {{QStringLiteral("1"), QStringLiteral("ML0001"), QStringLiteral("BOND77"), QStringLiteral("99")},
                   {QStringLiteral("1"), QStringLiteral("ML0002"), QStringLiteral("BOND77"), QStringLiteral("7")},
                   {QStringLiteral("4"), QStringLiteral("ML0001"), QStringLiteral("BOND77"), QStringLiteral("5"), QStringLiteral("1")}}});
    // The older advice may neither overwrite 10 with 99 nor add the declared rest of ML0002. Its
    // rest of type 4 was not known yet and is added.
    EXPECT_EQ(Rests(), QStringLiteral("1:ML0001:BOND77:10:N,4:ML0001:BOND77:5:N"));
    // The corporate action's own fields stay those of report 602 as well.
    EXPECT_EQ(Column(QStringLiteral("select rep_num from ol_corp_actions where corp_action_id = %1").arg(CorpAction())),
              QStringLiteral("R-602"));
}

TEST_F(OLAdviseImporterTest, AnAdviceOfTheOldLayoutTakesItsSecurityReferencesAndRegistrarFromTheHead)
{
    Advice advice{601, QStringLiteral("КД-'0001"), false, {}};
    // The switch changes only how the archive is laid out. The advice has no rests, so the
    // securities found below cannot have come from rest rows.
    advice.oldLayout = true;
    ImportAdvice(advice);
    const int doc = ReportDoc(601);
    // BOND77 has two references and must give two rows, one for each. BOND88 has none and must
    // still give a row, shown with nothing after the colon.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(security_c || ':' || coalesce(ref_ln_sec, ''), ',' order by "
                                    "security_c, ref_ln_sec) from ol_advice_secur where doc_id = %1")
                         .arg(doc)),
              QStringLiteral("BOND77:REF-A,BOND77:REF-B,BOND88:"));
    // The registrar's name contains apostrophes, which must reach the table unchanged.
    EXPECT_EQ(Column(QStringLiteral("select regis_code || ' ' || regis_name || ' ' || event_date::date from ol_advice_detl "
                                    "where doc_id = %1")
                         .arg(doc)),
              QStringLiteral("REG01 Регистратор 'Р' 2026-12-20"));
    // The step that fills the list fields must also have run for the advice's document.
    EXPECT_TRUE(listFields.filled.contains(doc));
}

TEST_F(OLAdviseImporterTest, AnAdviceWithoutRestsLeavesTheDeclaredRestsAlone)
{
    ImportAdvice({601, QStringLiteral("КД-'0001"), false,
                  {{QStringLiteral("1"), QStringLiteral("ML0001"), QStringLiteral("BOND77"), QStringLiteral("10")}}});
    // The flag true marks an advice that carries no rests by its nature. This is not the same as a
    // newer advice that drops a rest: here the declared rest keeps its 10 and is not set to 0.
    ImportAdvice({602, QStringLiteral("КД-'0001"), true, {}});
    EXPECT_EQ(Rests(), QStringLiteral("1:ML0001:BOND77:10:N"));
    EXPECT_EQ(CorpActionStatus(), QStringLiteral("OLFINISH"));
}

TEST_F(OLAdviseImporterTest, WithoutTheAdvicesDescriptorNothingStays)
{
    // Without an active descriptor the advice's document cannot be created, so the import fails
    // after it has begun.
    Exec(QStringLiteral("update order_descriptors set isactive = 'N' where order_type_id = 'OLADVICE'"));
    TFileList files = Journaled({AdviceArchive({})});
    TOLAdviseImporter importer;
    ASSERT_TRUE(importer.ItsMyDocs(files));
    try {
        // The importer is called directly, so that its exception leaves the transaction and
        // reaches the catch below. The comma operator works from left to right, so the receiver is
        // set before ImportDoc needs it.
        InThreadTransaction([&] { importer.SetDocReceiver(&receiver), importer.ImportDoc(files); });
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Тип поручения \"OLADVICE\" в базе данных не зарегистрирован либо не активен."));
    }
    // The error must undo the whole transaction: neither the report, nor the corporate action, nor
    // the advice may remain.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from reports where report_id = 601")).toInt(), 0);
    EXPECT_EQ(CorpAction(), -1);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ol_advice")).toInt(), 0);
}

// Needs no database, because the matching works on plain rows of names and values. Type 1 matches
// by account and section whatever the rest, type 4 also compares the rest and the contract, and
// type 5 never matches.
TEST(OLAdviseRestMatching, ARestMatchesByItsTypesRules)
{
    using Row = TOLAdviseImporter::TRestRow;
    // A stored row keeps the section in its own field, while an advised row may carry it inside
    // the account, as in ML0001/KRZD/S1. The contract has a default, so only the case about
    // contracts has to name one.
    const auto row = [](const char* type, const char* account, const char* section, const char* rest,
                        const char* contract = "C1") {
        return Row{{QStringLiteral("rest_type"), QLatin1String(type)},
                   {QStringLiteral("depo_acc_c"), QLatin1String(account)},
                   {QStringLiteral("section_code"), QLatin1String(section)},
                   {QStringLiteral("security_c"), QStringLiteral("B1")},
                   {QStringLiteral("rest"), QLatin1String(rest)},
                   {QStringLiteral("contr_d_id"), QLatin1String(contract)}};
    };
    const struct
    {
        const char* name;
        Row stored;
        Row advised;
        bool matches;
    } cases[] = {
        {"declared, same account", row("1", "ML0001", "", "5"), row("1", "ML0001", "", "7"), true},
        {"declared, account with its section", row("1", "ML0001", "S1", "5"), row("1", "ML0001/KRZD/S1", "", "5"), true},
        {"declared, another section", row("1", "ML0001", "S2", "5"), row("1", "ML0001/KRZD/S1", "", "5"), false},
        {"declared, another type", row("5", "ML0001", "", "5"), row("1", "ML0001", "", "5"), false},
        {"profit, same rest written otherwise", row("4", "ML0001", "", "5.0"), row("4", "ML0001", "", "5"), true},
        {"profit, another rest", row("4", "ML0001", "", "5"), row("4", "ML0001", "", "6"), false},
        {"profit, another contract", row("4", "ML0001", "", "5", "C2"), row("4", "ML0001", "", "5"), false},
        {"checked rests never match", row("5", "ML0001", "", "5"), row("5", "ML0001", "", "5"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A row that must not match stands before the stored one, so a hit has to be index 1. A
        // search that just returned the first row would give 0 and fail; -1 means that nothing
        // matched.
        EXPECT_EQ(TOLAdviseImporter::FindMatchingRest({row("1", "MX9999", "", "1"), c.stored}, c.advised), c.matches ? 1 : -1);
    }
}

// The finish moment comes in Moscow time and is kept as the workstation's
// local day and time of day, also across midnight.
TEST_F(OLAdviseImporterTest, TheFinishMomentIsKeptInLocalTime)
{
    Advice advice;
    // Half past one at night makes the day matter as well. On a workstation running on UTC, three
    // hours behind Moscow, the moment becomes 22:30 on 19 December, so converting the time without
    // the date would be a day off.
    advice.finish = QDateTime(QDate(2026, 12, 20), QTime(1, 30));
    ImportAdvice(advice);
    // The expected value goes through the same conversion, so the test holds in whatever time zone
    // it is run.
    const QDateTime local = MoscowToLocalTime(advice.finish);
    // The day and the time of day are in separate columns and are joined here, so that both are
    // checked as one moment.
    EXPECT_EQ(Column(QStringLiteral("select cfinish_dat::date || '|' || ctfinish_da from ol_corp_actions "
                                    "where corp_action_id = %1")
                         .arg(CorpAction())),
              local.date().toString(Qt::ISODate) + QLatin1Char('|') + local.time().toString(QStringLiteral("hh:mm:ss")));
}

} // namespace
