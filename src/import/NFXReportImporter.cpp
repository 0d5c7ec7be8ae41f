/*
 * Recognises an XML report by the type in its header and records it as a received document.
 * ImportReport reads the header, archives earlier copies, stores the document and then inserts its
 * reports row under the id the store returned. Archiving comes first, so the copy being imported
 * is not yet in the tables when the earlier ones are looked up.
 */
#include "import/NFXReportImporter.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "xml/XMLDocHelper.h"
#include "xml/XPathSelect.h"
#include "xml/XmlNames.h"

#include <QVariant>

#include <vector>

QDate TNFXReportImporter::ReportDate(const QString& Text)
{
    const QString text = Text.trimmed();
    if (text.isEmpty())
        return QDate();
    // The two forms cannot both match: one opens with a four-digit year, the other with a
    // two-digit day. So 05.03.2024 fails the first form and is read by the second as 5 March.
    for (const QString& form : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd.MM.yyyy")}) {
        const QDate date = QDate::fromString(text, form);
        if (date.isValid())
            return date;
    }
    throw Exception(QStringLiteral("Дата отчета \"%1\" (header/doc_date) не распознана: ожидается дата вида "
                                   "гггг-мм-дд или дд.мм.гггг")
                        .arg(text));
}

bool TNFXReportImporter::IsMyReport(TXMLDocHelper& Report)
{
    if (!Report.Root())
        return false;
    // The search goes to any depth below the root, but the first match alone decides, even if a
    // later header holds another type.
    const std::vector<xmlNodePtr> types = SelectNodes(Report.Root(), QStringLiteral(".//header/doc_type"));
    if (types.empty())
        return false;
    const QString text = NodeText(types.front());
    return text == QLatin1String("NFX35") || text == QLatin1String("NFX36");
}

int TNFXReportImporter::ImportReport(TXMLDocHelper& Report, TFileList& Files)
{
    const QString number = Report.GetText(nullptr, QStringLiteral("header/doc_num"));
    const QString type = Report.GetText(nullptr, QStringLiteral("header/doc_type"));
    const QString sender = Report.GetText(nullptr, QStringLiteral("header/sender"));
    const QString receiver = Report.GetText(nullptr, QStringLiteral("header/receiver"));

    // An earlier copy of the same report, of the same type, goes to the archive.
    ArchiveDocuments(QStringLiteral("select d.doc_id from documents as d join reports as r on r.doc_id = d.doc_id "
                                    "where d.doc_num = :P0 and r.out_form = :P1 and r.maker_code = :P2 and "
                                    "r.reciv_code = :P3"),
                     {number, type, sender, receiver});
    LogAction(QStringLiteral("imp_report"), true, QString());

    // A missing node and an empty text both end as a NULL document date; a text in neither form
    // raises out of the import.
    const xmlNodePtr dateNode = Report.NodeByNameDepth(nullptr, QStringLiteral("header/doc_date"), 1);
    const QDate date = dateNode ? ReportDate(NodeText(dateNode)) : QDate();
    const int docId = StoreReceivedDocument(QStringLiteral("REPORT"), date.isValid() ? QVariant(date.startOfDay()) : QVariant(),
                                            number, Files.GetFileID(0), QStringLiteral("REPORT"));
    // The type, sender and receiver written here are what the archive query above compares when
    // the next copy arrives.
    ExecParamSQL(QStringLiteral("insert into reports (doc_id, report_id, order_t_id, order_doc_id, out_form, "
                                "maker_code, reciv_code) values (:P0, NULL, NULL, NULL, :P1, :P2, :P3)"),
                 {docId, type, sender, receiver}, {ftInteger, ftString, ftString, ftString});
    return docId;
}
