/*
 * Builds ZIP archives of depository reports from table descriptions and runs them through
 * TReportImporter against a test database. A test describes a header or an advice, which becomes a
 * list of DBF tables; Archive writes these as files, packs them and returns the path that
 * ImportReports journals and imports. Orders that a report is to answer have to be inserted before
 * the import, and the stored report is looked up by its id afterwards. The archives of one test
 * share a counter that keeps their folders and file names apart.
 */
#include "ReportImporterTestSupport.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/ZeltTrans.h"
#include "core/dbf/HalcUtil.h"
#include "core/files/ZipUtils.h"
#include "core/settings/ParamStores.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/rows/DocumentRows.h"
#include "import/ReportImporter.h"

#include <QDir>
#include <QFile>

// Each key is a whole field definition, "NAME;type;length;decimals", so one list gives both the
// columns and the single row of values.
TReportTable HeaderTable(const TReportHeader& h)
{
    const QList<QPair<QString, QVariant>> values = {
        {QStringLiteral("ORD_TYPE_I;C;10;0"), h.ordType},
        {QStringLiteral("OUT_FORM;C;10;0"), h.form},
        {QStringLiteral("OPERDAY;D;8;0"), h.operDay},
        {QStringLiteral("INSTRUCT_T;C;10;0"), h.instructType},
        {QStringLiteral("REPORT_ID;N;15;0"), h.reportId},
        {QStringLiteral("REG_NO;C;30;0"), h.regNo},
        {QStringLiteral("REG_DATE;D;8;0"), h.regDate},
        {QStringLiteral("TREG_DATE;C;8;0"), h.regTime},
        {QStringLiteral("MAKER_CODE;C;12;0"), h.maker},
        {QStringLiteral("PERSON_COD;C;12;0"), h.person},
        {QStringLiteral("RECIV_CODE;C;12;0"), h.receiver},
        {QStringLiteral("IN_REG_NO;C;30;0"), h.inRegNo},
        {QStringLiteral("IN_REG_DAT;D;8;0"), h.inRegDate},
        {QStringLiteral("REPL_TO_NO;C;25;0"), h.replToNo},
        {QStringLiteral("REPL_TO_DA;D;8;0"), h.replToDate},
        {QStringLiteral("ORD_TYPE_N;C;100;0"), h.ordTypeName},
    };
    // The inner braces give the table one empty row; without it rows[0] below would index an empty
    // vector.
    TReportTable table{QStringLiteral("reporth.dbf"), {}, {{}}};
    for (const auto& [spec, value] : values) {
        // The semicolon makes leaveOut match a whole field name: "REG_NO" drops that column, while
        // "REPL_TO" drops neither REPL_TO_NO nor REPL_TO_DA. Skipping before both appends keeps
        // fields and values aligned.
        if (!h.leaveOut.isEmpty() && spec.startsWith(h.leaveOut + QLatin1Char(';'), Qt::CaseInsensitive))
            continue;
        table.fields << spec;
        table.rows[0] << value;
    }
    return table;
}

void ReportImporterTest::SetUp()
{
    ImporterTest::SetUp();
    // A skip or fatal failure in the base only returns from the base method, so it has to be
    // checked again before the parameter store is used.
    if (IsSkipped() || HasFatalFailure())
        return;
    ParamStore()->SetPBNS(QStringLiteral("TempDir"), temp.path());
    ParamStore()->SetPBNB(QStringLiteral("ENABLE_SUO"), false);
}

// GoogleTest runs TearDown even after a skipped or failed SetUp, hence the test for a parameter
// store that was never made. The flag is reset before the base class takes its own set-up apart.
void ReportImporterTest::TearDown()
{
    if (ParamStore())
        ParamStore()->SetPBNB(QStringLiteral("ENABLE_SUO"), false);
    ImporterTest::TearDown();
}

QString ReportImporterTest::Archive(const QList<TReportTable>& list, const QList<QPair<QString, QByteArray>>& extra)
{
    // The number is raised once per call and used again for the ZIP, so the first call gives
    // folder "a1" and "report1.zip", and a test can hold several archives at once.
    const QString folder = tables.file(QStringLiteral("a%1").arg(++m_archives));
    QDir().mkpath(folder);
    QStringList files;
    for (const TReportTable& table : list) {
        TDbfCreate create;
        create.CreateFields() = table.fields;
        const QString path = folder + QLatin1Char('/') + table.name;
        create.CreateTable(path, true, table.rows);
        files << path;
    }
    for (const auto& [name, body] : extra) {
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path);
        // A short write counts as a failure too. The QFile goes out of scope at the end of each
        // pass, which flushes and closes it before ZipFiles reads the path.
        if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
            throw Exception(QStringLiteral("cannot write ") + path);
        files << path;
    }
    const QString archive = received.file(QStringLiteral("report%1.zip").arg(m_archives));
    ZipFiles(files, archive);
    return archive;
}

TFileList ReportImporterTest::ImportReports(const QStringList& archives)
{
    // The journaled list is returned after the import, so a test can look at what the run left in
    // it.
    TFileList files = Journaled(archives);
    TReportImporter importer;
    // An expectation rather than an assertion: a refused package is reported, yet the import still
    // runs.
    EXPECT_TRUE(importer.ItsMyDocs(files));
    // Inside a transaction, as the receive run imports each message.
    InThreadTransaction([&] { Import(importer, files); });
    return files;
}

// The order is dated 7 December 2026, the same day as replToDate in a default TReportHeader, so an
// order numbered "77" agrees with that header in both number and date.
int ReportImporterTest::Order(const QString& regNo, const QString& depository, const QString& status,
                              const QString& type)
{
    const int docId =
        CreateDocument(QDateTime(QDate(2026, 12, 7), QTime(0, 0)), dtOrder, regNo, DocStatusFromCode(status), true, true);
    // The document id also serves as contr_d_id, which gives each order its own contract value
    // without another parameter.
    ExecParamSQL(QStringLiteral("insert into orders (doc_id, order_desc_id, reg_n, deposit_c, contrag_c, contr_d_id, "
                                "createdate) values (:P0, :P1, :P2, :P3, 'OWN000000001', :P4, :P5)"),
                 {docId, GetActiveOrderDescId(type), regNo, depository, QString::number(docId),
                  QDateTime(QDate(2026, 12, 7), QTime(0, 0))},
                 {ftInteger, ftInteger, ftString, ftString, ftString, ftDateTime});
    return docId;
}

int ReportImporterTest::ReportDoc(qint64 reportId) const
{
    // With no matching report max() yields NULL, which converts to 0.
    return Scalar(QStringLiteral("select max(doc_id) from reports where report_id = %1").arg(reportId)).toInt();
}

QString ReportImporterTest::AdviceArchive(const Advice& a)
{
    TReportHeader header;
    header.form = a.gs161 ? QStringLiteral("GS161") : QStringLiteral("GS061");
    header.reportId = a.reportId;
    header.regNo = QStringLiteral("R-%1").arg(a.reportId);
    // The issuer and registrar names hold double quotes and apostrophes, as the default reference
    // does, so text pasted unescaped into a statement would show up as an error.
    TReportTable loadreg{QStringLiteral("loadreg.dbf"),
                         {QStringLiteral("REFERENCE;C;30;0"), QStringLiteral("C_T_CODE;C;7;0"),
                          QStringLiteral("OUTER_REFE;C;30;0"), QStringLiteral("FIXING_DAT;D;8;0"),
                          QStringLiteral("ISSUER_COD;C;12;0"), QStringLiteral("CURRENCY_C;C;3;0"),
                          QStringLiteral("ADD_REP_NO;C;18;0"), QStringLiteral("REPORT_ID;N;15;0"),
                          QStringLiteral("EVENT_DATE;D;8;0"), QStringLiteral("ISSUER_NAM;C;100;0"),
                          QStringLiteral("REGIS_CODE;C;12;0"), QStringLiteral("REGIS_NAME;C;100;0")},
                         {{a.reference, QStringLiteral("DVCA"), QStringLiteral("OUT-1"), QDate(2026, 12, 1),
                           QStringLiteral("ISS0001"), QStringLiteral("RUB"), a.addRepNo, a.reportId,
                           QDate(2026, 12, 20), QStringLiteral("АО \"Эмитент\" O'Neil"), QStringLiteral("REG01"),
                           QStringLiteral("Регистратор 'Р'")}}};
    // The two columns exist only when a finish moment is given, so an advice without one lacks the
    // fields altogether instead of carrying empty values. Date and time go in the same order as
    // their definitions.
    if (a.finish.isValid()) {
        loadreg.fields << QStringLiteral("FINISH_DAT;D;8;0") << QStringLiteral("TFINISH_DA;C;8;0");
        loadreg.rows.front() << a.finish.date() << a.finish.time().toString(QStringLiteral("hh:mm:ss"));
    }
    TReportTable rests{QStringLiteral("crprests.dbf"),
                       {QStringLiteral("REST_TYPE;C;1;0"), QStringLiteral("DEPO_ACC_C;C;30;0"),
                        QStringLiteral("SECURITY_C;C;12;0"), QStringLiteral("REST;C;39;0"),
                        QStringLiteral("PROFIT_TYP;C;1;0"), QStringLiteral("PROVISION;C;1;0"),
                        QStringLiteral("OPEN_REST;C;39;0"), QStringLiteral("DIFF_REST;C;39;0"),
                        QStringLiteral("CONTR_D_ID;C;18;0"), QStringLiteral("CREATE_DAT;D;8;0")},
                       {}};
    for (const Rest& r : a.rests)
        rests.rows.push_back({r.type, r.account, r.security, r.rest, r.profitType, r.provision, r.openRest,
                              r.diffRest, r.contract, QDate(2026, 11, 30)});
    // A table with fields but no rows: the entry is present in the archive and simply empty.
    const TReportTable fields{QStringLiteral("crpfield.dbf"), {QStringLiteral("BLOCK_NAME;C;100;0")}, {}};
    const TReportTable securities{QStringLiteral("crpsecur.dbf"),
                                  {QStringLiteral("SECURITY_C;C;12;0"), QStringLiteral("SHORT_NAME;C;30;0")},
                                  {{QStringLiteral("BOND77"), QStringLiteral("Облигация")}}};
    const TReportTable details{QStringLiteral("crpdetl.dbf"), {QStringLiteral("C_T_CODE;C;7;0")}, {}};
    QList<TReportTable> tables{HeaderTable(header), loadreg, fields};
    // In the old layout casecref rows point at crpsecur rows by number. BOND77 (1) gets REF-A and
    // REF-B, BOND88 (2) gets no reference, and REF-C names security 3, which does not exist.
    if (a.oldLayout)
        tables << TReportTable{QStringLiteral("crpsecur.dbf"),
                               {QStringLiteral("ID;N;5;0"), QStringLiteral("SECURITY_C;C;12;0"),
                                QStringLiteral("REF_LN_SEC;C;16;0")},
                               {{1, QStringLiteral("BOND77"), QString()}, {2, QStringLiteral("BOND88"), QString()}}}
               << TReportTable{QStringLiteral("casecref.dbf"),
                               {QStringLiteral("LNK_CRPSCR;N;5;0"), QStringLiteral("REF_LN_SEC;C;16;0")},
                               {{1, QStringLiteral("REF-A")}, {1, QStringLiteral("REF-B")}, {3, QStringLiteral("REF-C")}}}
               << TReportTable{QStringLiteral("crpdetl.dbf"), {QStringLiteral("C_T_CODE;C;7;0")}, {{QStringLiteral("DVCA")}}};
    else
        tables << securities << details;
    // For GS161 the rests given in the advice are ignored, since their table is not packed at all.
    if (!a.gs161)
        tables << rests;
    return Archive(tables, {{a.gs161 ? QStringLiteral("loadrg_e.rpt") : QStringLiteral("loadreg.rpt"), "print form"}});
}
