/*
 * Gathers helpers around the ISO documents: choosing a report kind from form codes, finding the
 * newest matching document, deleting detail records, showing flags as words and saving XML in the
 * Windows-1251 encoding. They share no state and need no order of calls between them. Failures of
 * the deletion and the save are raised as exceptions, while the lookups answer with a reserved
 * value, 0 or -1, when nothing matches.
 */
#include "unloaders/iso/ISOLookups.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "xml/XMLDocHelper.h"

#include <QSaveFile>

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <memory>

// The comparison is exact, so a code in lower case falls through to 0. The related code matters
// for two forms only: AM021 gives 23 when it is AC023 and 28 otherwise, and SN041 gives 24 or 28
// in the same way.
std::uint8_t ISOFormCodeToReportKind(const QString& formCode, const QString& relatedFormCode)
{
    static const struct
    {
        const char* code;
        std::uint8_t kind;
    } kinds[] = {
        {"GS651", 15}, {"GS642", 16}, {"GS652", 17}, {"CA313", 20}, {"CA342", 18},
        {"CA343", 19}, {"AC024", 25}, {"GS037", 26}, {"MSCLM", 27},
    };
    for (const auto& k : kinds)
        if (formCode == QLatin1String(k.code))
            return k.kind;
    // The answers to an identification verification request have kinds of their own.
    const bool answersVerification = relatedFormCode == QLatin1String("AC023");
    if (formCode == QLatin1String("AM021"))
        return answersVerification ? 23 : 28;
    if (formCode == QLatin1String("SN041"))
        return answersVerification ? 24 : 28;
    static const char* const notifications[] = {"CA011", "CA012", "CA013", "CA014", "CA021", "CA045", "CA081",
                                                "CA082", "CA311", "CA312", "CA351", "CA391", "CA061", "CA341",
                                                "CA321", "CA361", "CA411", "SM141", "ND002", "ND005", "SM151"};
    for (const char* code : notifications)
        if (formCode == QLatin1String(code))
            return 28;
    // Zero stands for a form code with no report kind; callers have to tell it from the real
    // kinds, which start at 15.
    return 0;
}

namespace {

// Expects a query with one parameter that sorts by doc_id descending, so its first row is the
// newest document. Gives -1 when there is no row.
int NewestDocId(const QString& sql, const QString& key)
{
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(sql, {key});
    return query->Eof() ? -1 : query->FieldByName(QStringLiteral("doc_id")).AsInteger();
}

} // namespace

int FindMeetingBulletinDocId(const QString& meetingIdent)
{
    return NewestDocId(QStringLiteral("select doc_id from iso_meeting_bulletin_info where meeting_ident = :P0 "
                                      "order by doc_id desc limit 1"),
                       meetingIdent);
}

int FindCA313ReportDocId(const QString& docNumber)
{
    // The joins narrow the match: a document with the right number counts only if it has both a
    // CA313 report row and a tax disclosure row.
    return NewestDocId(QStringLiteral("select d.doc_id from documents d "
                                      "join reports as r on d.doc_id = r.doc_id "
                                      "join tax_disclosure_reports dr on d.doc_id = dr.doc_id "
                                      "where r.out_form = 'CA313' and d.doc_num = :P0 "
                                      "order by d.doc_id desc limit 1"),
                       docNumber);
}

void DeleteDetailDatasetRecords(TDataSet* dataSet, const QString& keyField, const QString& keyValue,
                                QStringList& deletedValues, const QString& valueField)
{
    if (!dataSet)
        throw Exception(QStringLiteral("Некорректный параметр в DeleteDetailDatasetRecords: DataSet"));
    if (!dataSet->Active())
        throw Exception(QStringLiteral("Закрытый датасет в DeleteDetailDatasetRecords: DataSet"));
    // Cleared only after both checks, so the caller's list is unchanged when an exception is
    // raised. Otherwise it ends up holding this call's values alone, or nothing when valueField is
    // empty.
    deletedValues.clear();
    dataSet->SetFiltered(false);
    dataSet->SetFilter(keyField + QStringLiteral(" = ") + keyValue);
    dataSet->SetFiltered(true);
    dataSet->First();
    // The value is read before the record goes. There is no step to the next record: the loop
    // relies on Delete making the following match current, and an extra step would skip every
    // second one.
    while (!dataSet->Eof()) {
        if (!valueField.isEmpty())
            deletedValues << dataSet->FieldByName(valueField).AsString();
        dataSet->Delete();
    }
}

void TdxDBGridYNColumn::OnYNColumnGetText(QObject*, const void*, QString& text)
{
    // Only a capital Y or N is replaced; any other text, an empty one included, is shown as it
    // came.
    if (text == QLatin1String("Y"))
        text = QStringLiteral("Да");
    else if (text == QLatin1String("N"))
        text = QStringLiteral("Нет");
}

namespace {

// These deleters let the copy and the buffer in SaveXMLDocWin1251 be released on the paths that
// throw as well.
struct TXmlDocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct TXmlBufferFree
{
    void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};

// The document's bytes as libxml2 writes them (UTF-8, no formatting).
QByteArray RawBytes(xmlDocPtr doc)
{
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &bytes, &size, "UTF-8");
    // The bytes are copied before libxml2's own memory is released. If the dump fails, the result
    // is an empty array, which the caller then fails to parse and reports.
    const QByteArray result(reinterpret_cast<const char*>(bytes), size);
    xmlFree(bytes);
    return result;
}

} // namespace

void SaveXMLDocWin1251(TXMLDocHelper& doc, const QString& fileName)
{
    // The work is done on a second document, so the caller's keeps its white space and its
    // declaration.
    const xmlDocPtr source = doc.Intf();
    if (!source || !xmlDocGetRootElement(source))
        throw Exception(QStringLiteral("Нет XML документа для записи в файл %1").arg(fileName));
    // Read anew without the white space between elements: the writer indents
    // only elements that hold no text of their own beside them.
    const QByteArray raw = RawBytes(source);
    // Without NOBLANKS a line break between two child elements would stay as a text node, and
    // their parent would be written without indentation. NONET keeps the parser from fetching
    // anything over the network.
    const std::unique_ptr<xmlDoc, TXmlDocFree> copy(
        xmlReadMemory(raw.constData(), int(raw.size()), nullptr, "UTF-8", XML_PARSE_NOBLANKS | XML_PARSE_NONET));
    if (!copy)
        throw Exception(QStringLiteral("XML документ не записан в файл %1: документ не разобран").arg(fileName));
    // Makes the XML declaration say standalone="yes".
    copy->standalone = 1;

    const std::unique_ptr<xmlBuffer, TXmlBufferFree> buffer(xmlBufferCreate());
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer.get(), "WINDOWS-1251", XML_SAVE_FORMAT);
    if (!save)
        throw Exception(QStringLiteral("XML документ не записан в файл %1: кодировка WINDOWS-1251 недоступна").arg(fileName));
    const long written = xmlSaveDoc(save, copy.get());
    // Closing flushes the remaining output into the buffer and frees the save context, so it has
    // to come before the buffer is read and before the check that may throw.
    xmlSaveClose(save);
    if (written < 0)
        throw Exception(QStringLiteral("XML документ не записан в файл %1: текст не переводится в WINDOWS-1251").arg(fileName));

    // QSaveFile writes to a temporary file and replaces the target only on commit, so an existing
    // file survives a failed or short write.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())), xmlBufferLength(buffer.get()))
               != xmlBufferLength(buffer.get())
        || !file.commit())
        throw Exception(QStringLiteral("Не удалось записать файл %1: %2").arg(fileName, file.errorString()));
}
