// The XML print form of a document: its XML transformed with the print-form
// template, with the dictionary, covering-letter and error files beside it.
#include "documents/manager/DocManager.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/files/FileUtils.h"
#include "core/log/ZeltLogFile.h"
#include "documents/files/StoredFiles.h"
#include "documents/iso/ISONotificationManager.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/lookups/PrintForms.h"
#include "documents/manager/PrintFormData.h"
#include "documents/ports/DocViewHost.h"
#include "documents/ports/DocumentWriter.h"
#include "documents/ports/RegistrarDocErrors.h"
#include "documents/ports/XsdFileCheck.h"
#include "documents/ports/XmlPreviews.h"
#include "documents/rows/DocumentRows.h"
#include "documents/transit/TranzitUtils.h"
#include "xml/LoadExceptions.h"
#include "xml/XMLDocHelper.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace {

// The folder of one print, removed once the print form has been shown or printed.
class TPrintFolder
{
public:
    // The trailing delimiter lets File join a name by plain concatenation. The unique name keeps
    // two prints that run at once out of each other's files.
    TPrintFolder() : m_folder(AddPathDelimiter(MakeUniqueFileName(StoreTempDir() + QStringLiteral("PRINT"))))
    {
        QDir().mkpath(m_folder);
    }
    // Runs on every way out of ShowXMLPrintForm once the folder exists, a refusal or an exception
    // included, so nothing may still need these files after that method returns.
    ~TPrintFolder() { DeleteFileQuiet(m_folder); }
    QString File(const char* name) const { return m_folder + QString::fromUtf8(name); }

private:
    QString m_folder;
};

} // namespace

void TDocManager::ShowXMLPrintForm(int DocID, bool Preview)
{
    const TDocType kind = GetDocType(DocID);
    const QString type = GetOrderTypeId(DocID);
    // ISO types have a preview of their own and leave here, before a folder or an XML file is
    // made.
    if (TISONotificationManager::Supported(type)) {
        XmlPreviews().ShowISODocumentPreview(type, Preview, DocID);
        return;
    }
    const TPrintFolder folder;
    const QString xmlFile = folder.File("~file.xml");
    // This one file is what the later steps check, amend in place and transform, so it has to be
    // written first.
    DocumentWriter().DocToXMLFile(DocID, xmlFile, false, QStringLiteral("X_P"));
    SaveReportTemplates(DocID, folder.File("template.xsl"), folder.File("style_def.css"));
    // Kept apart from partad, which includes it, because it also decides the wording of the
    // mismatch text below.
    const bool bankEdition = IsBankEditionOrderType(type);
    const bool partad = IsOrderTypeInCategories({QStringLiteral("POG"), QStringLiteral("RPO"), QStringLiteral("RDC"),
                                                 QStringLiteral("SVB")},
                                                type)
                        || IsRDCOrderType(type) || bankEdition;
    QString errorText;
    // The schema is put into the print folder and checked for these documents alone; the rest go
    // on to print unchecked.
    if (partad || kind == dtRepozit || type == QLatin1String("4FKOTCH")) {
        CopyDocXSD(GetDocumentDescId(DocID), folder.File("schema.xsd"));
        try {
            XsdFileCheck().CheckXMLFileAgainstXSD(xmlFile, folder.File("schema.xsd"));
        } catch (const EValidateErorr& e) {
            // A mismatch does not forbid printing, the user decides. On No the method returns with
            // nothing shown; on Yes the reason is kept in errorText, which stays empty when the
            // check passes.
            if (!LogMsgYesNo(e.message()
                             + QStringLiteral("\rДля анализа ошибок в экранной форме RIROd нажмите кнопку \"Проверить\".")
                             + QStringLiteral("\rДля анализа ошибок в XML документе выгрузите документ (меню Документы "
                                              "-> Выгрузить) и используйте штатные средства. Подробнее см. в "
                                              "Руководстве пользователя.")
                             + QStringLiteral("\rПродолжить печать документа?")))
                return;
            errorText = QStringLiteral("Документ не соответствует формату") + (bankEdition ? QString() : QStringLiteral(" ПАРТАД"));
        }
    }
    // The handler gets the path rather than a loaded document. It runs after the schema check, so
    // what it changes is not validated again.
    if (OnBeforePrint)
        OnBeforePrint(xmlFile);
    if (kind == dtOrder)
        AddOrderAmountsInWords(xmlFile, type);
    if (partad) {
        // Works on the file itself, so it must finish before the file is loaded: the save further
        // down would overwrite whatever was written in between.
        AddTransitAmountsInWords(xmlFile, type);
        TXMLDocHelper xml;
        // The schema question has been settled above, so a document printed in spite of a mismatch
        // is not held up by it again. What stops the print here is XML that cannot be parsed.
        xml.SetValidateOnParse(false);
        xml.LoadFromFile(xmlFile);
        if (xml.ParseError().ErrorCode != 0)
            throw Exception(QStringLiteral("XML версия документа имеет неизвестный фомат!"));
        AddPrintNames(xml, type);
        if (OnXMLPrint)
            OnXMLPrint(xml, type);
        // Goes back to the same path, because the transformation and the copy to winf.xml read the
        // names from the file, not from this object.
        xml.SaveToFile(xmlFile, true);
        // Gives the schema type and version of the current transit version, provided the
        // dictionaries view holds the same pair. Otherwise there is no row, and WriteDictsXML gets
        // two empty strings.
        const std::unique_ptr<TKVBQuery> schema = OpenParamQuery(
            QStringLiteral("select xs.schema_type, xs.version from documents d "
                           "join tranzit_docs td on td.doc_id = d.doc_id "
                           "join order_descriptors od on od.order_desc_id = td.order_desc_id "
                           "join doc_versions dv on dv.order_desc_id = od.order_desc_id and dv.doc_version_id = td.doc_version_id "
                           "join xml_schemas xs on xs.xml_schema_id = dv.xml_schema_id "
                           "where td.is_current = 'Y' and exists (select * from v_partad_dicts_version pdv "
                           "where pdv.schema_type = xs.schema_type and pdv.version = xs.version) and d.doc_id = :P0"),
            {DocID});
        WriteDictsXML(folder.File("zelt_dicts.xml"), schema->IsEmpty() ? QString() : schema->FBNS(QStringLiteral("schema_type")),
                      schema->IsEmpty() ? QString() : schema->FBNS(QStringLiteral("version")));
        // Without a covering letter the document's own XML takes its place under the same name.
        // The copy is made after the save, so it holds the added print names too.
        if (!WriteCoveringLetterXML(DocID, folder.File("winf.xml")))
            QFile::copy(xmlFile, folder.File("winf.xml"));
        // The true asks for error.xml even when there is nothing to report.
        DownloadErrorXML(DocID, folder.File("error.xml"), true, errorText);
    }
    // Stays null for the types not named here, and the preview is then opened without a lent tool
    // bar.
    QObject* toolBar = nullptr;
    if (type == QLatin1String("5CBROTCH"))
        toolBar = DocViewHost().LentToolBar(QStringLiteral("tb5cbrotch"));
    else if (type == QLatin1String("5RESTR09"))
        toolBar = DocViewHost().LentToolBar(QStringLiteral("tb5RESTR10"));
    XmlPreviews().ShowHTMLPreview(xmlFile, folder.File("template.xsl"), Preview, GetPrintFooter(DocID), QString(), toolBar);
}

// Builds one line from the order's name, number and date, followed by the page marks. The print
// engine replaces &p with the page number and &P with the page count.
QString TDocManager::GetPrintFooter(int DocID)
{
    // The join gives a transit document one row per version, and the ordering brings the current
    // one to the front, which is the row read below. Orders and repository documents find their
    // descriptor through the coalesce.
    const std::unique_ptr<TKVBQuery> row = OpenParamQuery(
        // Any kind's descriptor: a transit document's current version, an
        // order's or a repository document's row.
        QStringLiteral("select d.doc_num, d.doc_date, oc.order_name, oc.alt_order_name from documents d "
                       "left join tranzit_docs td on d.doc_id = td.doc_id "
                       "left join orders o on d.doc_id = o.doc_id "
                       "left join repozit_docs rd on d.doc_id = rd.doc_id "
                       "left join rpz2_docs r2 on d.doc_id = r2.doc_id "
                       "left join order_descriptors od on od.order_desc_id = "
                       "coalesce(td.order_desc_id, o.order_desc_id, rd.order_desc_id, r2.order_desc_id) "
                       "left join order_codes oc on od.order_type_id = oc.order_type_id where d.doc_id = :P0 "
                       "order by case when td.is_current = 'Y' then 0 else 1 end"),
        {DocID});
    // With no row these stay empty, and the footer still comes out with its fixed words and page
    // marks.
    QString name, number, date;
    if (!row->IsEmpty()) {
        name = row->FBNS(QStringLiteral("alt_order_name"));
        if (name.isEmpty())
            name = row->FBNS(QStringLiteral("order_name"));
        number = row->FBNS(QStringLiteral("doc_num"));
        const QDateTime moment = row->FBND(QStringLiteral("doc_date"));
        // A time of midnight is taken as no time: 05.03.2024 00:00 prints as 05.03.2024, while
        // 9:07:05 on that day prints as 05.03.2024 9:07:05.
        date = moment.toString(moment.time() == QTime(0, 0) ? QStringLiteral("dd.MM.yyyy")
                                                             : QStringLiteral("dd.MM.yyyy h:mm:ss"));
    }
    // The "C" of "Cтр." is the Latin letter, as the footer has always been printed.
    return QStringLiteral("%1 №%2 от %3&bCтр. &p из &P").arg(name, number, date);
}

// Starts from an empty error root stamped with the current time and has the registrar's errors and
// ErrorStr written under it, then saves the result.
void TDocManager::DownloadErrorXML(int DocId, const QString& FileName, bool DoCreateBlankXML, const QString& ErrorStr)
{
    TXMLDocHelper xml;
    xml.LoadFromString(QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n<error></error>"));
    xml.SetISODateTime(xml.AppendChild(xml.Root(), QStringLiteral("time")), Clock::now());
    // The returned count decides whether a file is made: at zero, and with no blank file asked
    // for, nothing is saved and an existing file is left alone.
    const int results = RegistrarDocErrors().WriteTo(GetCurrentTranzitDocId(DocId), ErrorStr, xml, xml.Root());
    if (results == 0 && !DoCreateBlankXML)
        return;
    xml.SaveToFile(FileName, true);
}
