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
    TReportTable table{QStringLiteral("reporth.dbf"), {}, {{}}};
    for (const auto& [spec, value] : values) {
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
    if (IsSkipped() || HasFatalFailure())
        return;
    ParamStore()->SetPBNS(QStringLiteral("TempDir"), temp.path());
    ParamStore()->SetPBNB(QStringLiteral("ENABLE_SUO"), false);
}

void ReportImporterTest::TearDown()
{
    if (ParamStore())
        ParamStore()->SetPBNB(QStringLiteral("ENABLE_SUO"), false);
    ImporterTest::TearDown();
}

QString ReportImporterTest::Archive(const QList<TReportTable>& list, const QList<QPair<QString, QByteArray>>& extra)
{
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
    TFileList files = Journaled(archives);
    TReportImporter importer;
    EXPECT_TRUE(importer.ItsMyDocs(files));
    // Inside a transaction, as the receive run imports each message.
    InThreadTransaction([&] { Import(importer, files); });
    return files;
}

int ReportImporterTest::Order(const QString& regNo, const QString& depository, const QString& status,
                              const QString& type)
{
    const int docId =
        CreateDocument(QDateTime(QDate(2026, 12, 7), QTime(0, 0)), dtOrder, regNo, DocStatusFromCode(status), true, true);
    ExecParamSQL(QStringLiteral("insert into orders (doc_id, order_desc_id, reg_n, deposit_c, contrag_c, contr_d_id, "
                                "createdate) values (:P0, :P1, :P2, :P3, 'OWN000000001', :P4, :P5)"),
                 {docId, GetActiveOrderDescId(type), regNo, depository, QString::number(docId),
                  QDateTime(QDate(2026, 12, 7), QTime(0, 0))},
                 {ftInteger, ftInteger, ftString, ftString, ftString, ftDateTime});
    return docId;
}

int ReportImporterTest::ReportDoc(qint64 reportId) const
{
    return Scalar(QStringLiteral("select max(doc_id) from reports where report_id = %1").arg(reportId)).toInt();
}
