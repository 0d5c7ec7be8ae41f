/*
 * Turns a header and a body into message text, packs it into a ZIP and takes the archive through
 * importer choice or a whole receive run. A test usually builds the text with IsoReportXml, stores
 * it through ZipPackage and passes the resulting path to ReceiveArchive, which returns the log.
 * The database helpers prepare an order for a message to refer to and look up a document by its
 * kind and number. SetUp must have installed the program's importers first.
 */
#include "XmlReportTestSupport.h"

#include "core/data/DBLib.h"
#include "core/settings/ParamStores.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/rows/DocumentRows.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString Element(const char* name, const QString& value)
{
    // Without this an unset header field would leave an empty element instead of none.
    if (value.isEmpty())
        return QString();
    // The value is escaped, so "A&B" is written as "A&amp;B" and the header stays well formed.
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), value.toHtmlEscaped());
}

QString Party(const char* name, const QString& id)
{
    if (id.isEmpty())
        return QString();
    return QStringLiteral("<%1><OrgId><Id><OrgId><Othr><Id>%2</Id></Othr></OrgId></Id></OrgId></%1>")
        .arg(QLatin1String(name), id.toHtmlEscaped());
}

} // namespace

QByteArray IsoReportXml(const TIsoHeader& h, const QString& documentBody, const QString& documentNamespace)
{
    QString related;
    // Either related value is enough for the Rltd element; the missing one is dropped by Element.
    if (!h.relatedForm.isEmpty() || !h.relatedId.isEmpty())
        related = QStringLiteral("<Rltd>%1%2</Rltd>").arg(Element("BizMsgIdr", h.relatedId), Element("BizSvc", h.relatedForm));
    const QString head = QStringLiteral("<AppHdr xmlns=\"%1\">%2%3%4%5%6%7%8</AppHdr>")
                             .arg(QLatin1String(kIsoHeadNamespace), Party("Fr", h.from), Party("To", h.to),
                                  Element("BizMsgIdr", h.messageId), Element("MsgDefIdr", h.definition),
                                  Element("BizSvc", h.form), Element("CreDt", h.created), related);
    // The body goes in as raw XML, unlike the header values, so it must be well formed and escaped
    // already.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<%1>%2<Document xmlns=\"%3\">%4</Document></%1>")
        .arg(h.root, head, documentNamespace, documentBody)
        .toUtf8();
}

void XmlReportTest::SetUp()
{
    ImporterTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // checked here before the fixture is used.
    if (IsSkipped() || HasFatalFailure())
        return;
    ParamStore()->SetPBNS(QStringLiteral("TempDir"), temp.path());
    // The program's registry in place of the fake one (the fixture restores it).
    InstallDocImporters();
}

QString XmlReportTest::ZipPackage(const QList<QPair<QString, QByteArray>>& entries, const QString& name)
{
    TPackageBuilder builder = Builder();
    for (const auto& entry : entries)
        builder.Entry(entry.first, entry.second);
    return Received(name, builder.Zip());
}

QString XmlReportTest::ChosenImporter(TFileList& files)
{
    // The result is dereferenced below, and typeid on a dereferenced null pointer throws, so
    // GetImporter has to answer an object here.
    const std::unique_ptr<TDocImporter> importer = TDocImporters(ImporterTable()).GetImporter(files);
    for (const TImporterRow& row : ImporterTable())
        if (row.Make) {
            // The registry gives no name for an importer object, so each row makes a sample and
            // the dynamic types are compared. The match is exact, a base class does not count, and
            // the first matching row wins.
            const std::unique_ptr<TDocImporter> sample = row.Make();
            if (typeid(*sample) == typeid(*importer))
                return row.ClassName;
        }
    return QStringLiteral("TUnknDocImporter");
}

QString XmlReportTest::ReceiveArchive(const QString& archive)
{
    QFile file(archive);
    // A fatal assertion cannot be used in a function that returns a value, so after a failed open
    // the run goes on with empty content.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << archive.toStdString();
    // Messages and marks of an earlier call are dropped, so a test may receive several archives in
    // turn.
    receiver.messages.clear();
    receiver.marks.clear();
    receiver.AddMessage(One(QStringLiteral("report.cry"), SimplePackage(QFileInfo(archive).fileName(), file.readAll())));
    Receive(receiver);
    return LogText(receiver);
}

int XmlReportTest::NewestDocument(const QString& docType, const QString& docNum) const
{
    // The aggregate over no rows is null, which coalesce turns into 0. Both values are pasted into
    // the statement, so they must not contain a quote.
    return Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents where doc_type = '%1' and doc_num = '%2'")
                      .arg(docType, docNum))
        .toInt();
}

int XmlReportTest::OrderOfType(const QString& orderType, const QString& docNum, const QString& status,
                               const QString& counterpartyDocId)
{
    // With no descriptor of the type min answers null, which toInt reads as 0, and the insert
    // below then makes one named after the type.
    int descId = GetParamValue(QStringLiteral("select min(order_desc_id) from order_descriptors where order_type_id = :P0"),
                               {orderType}, {ftString})
                     .toInt();
    if (descId <= 0)
        descId = GetParamValue(QStringLiteral("insert into order_descriptors (order_type_id, order_desc_name) values "
                                              "(:P0, :P0) returning order_desc_id"),
                               {orderType}, {ftString}, true)
                     .toInt();
    // The document comes first because the orders row carries its id.
    const int docId =
        CreateDocument(QDateTime(QDate(2026, 12, 7), QTime(0, 0)), dtOrder, docNum, DocStatusFromCode(status), true, true);
    // Without a counterparty's id the order's own id is stored as text: document 57 gets
    // contr_d_id "57".
    ExecParamSQL(QStringLiteral("insert into orders (doc_id, order_desc_id, reg_n, contrag_c, contr_d_id, createdate) "
                                "values (:P0, :P1, :P2, 'OWN000000001', :P3, :P4)"),
                 {docId, descId, docNum, counterpartyDocId.isEmpty() ? QString::number(docId) : counterpartyDocId,
                  QDateTime(QDate(2026, 12, 7), QTime(0, 0))},
                 {ftInteger, ftInteger, ftString, ftString, ftDateTime});
    return docId;
}
