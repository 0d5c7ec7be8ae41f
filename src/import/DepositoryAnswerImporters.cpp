/*
 * Takes packages of files received from a depository: each importer recognises its own kind in
 * ItsMyDocs and brings it in through ImportDoc. Recognition goes by file names, by the XML root
 * tag or, for repository files, by a shared check. What follows differs: archive documents are
 * copied to a dated folder and partly loaded as orders, answers and advices update documents found
 * in the database, repository files are moved aside, and a letter with templates becomes a new
 * document. An index found during recognition is kept for the import, so both calls must get the
 * same file list. Unusable input is reported by raising Exception.
 */
#include "import/DepositoryAnswerImporters.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/files/FileUtils.h"
#include "core/locks/CounterList.h"
#include "core/settings/ParamStores.h"
#include "documents/files/StoredFiles.h"
#include "documents/lookups/OrderLookups.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/lookups/Rpz2Messages.h"
#include "documents/rows/DocumentRows.h"
#include "exchange/receivers/DocReceivers.h"
#include "xml/XMLDocHelper.h"
#include "xml/XMLFileUtils.h"
#include "xml/XmlNames.h"
#include "xml/docs/OrderLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The descriptor of the notices of consent to disclose information.
constexpr int kConsentNoticeDescriptor = 202;
// Answers are cut to this length before they are compared as well as before they are stored. A
// longer answer that arrives twice therefore still equals its stored row and is not taken for a
// new one.
constexpr int kAnswerTextLength = 255;

// Skips the text nodes that libxml2 makes of line breaks and indents between tags, and comments
// too. A null node gives null, so the result of a failed search can be passed in unchecked.
xmlNodePtr NextElement(xmlNodePtr node)
{
    for (node = node ? node->next : nullptr; node; node = node->next)
        if (node->type == XML_ELEMENT_NODE)
            return node;
    return nullptr;
}

// Null for a null node and for an element holding nothing but text, which ends the callers' loops
// before their first pass.
xmlNodePtr FirstChildElement(xmlNodePtr node)
{
    for (xmlNodePtr child = node ? node->children : nullptr; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            return child;
    return nullptr;
}

// An ISO date or date-time of the element's text.
QDateTime IsoDateOrDateTime(const QString& text)
{
    // Nineteen characters cover "2024-03-05T10:20:30"; fractions of a second and a zone offset
    // after them are dropped, so the time is taken as written, without conversion.
    QDateTime value = QDateTime::fromString(text.left(19), Qt::ISODate);
    // When the time part can't be read, the first ten characters alone still give the date, at
    // midnight. Empty text fails both attempts and raises the exception.
    if (!value.isValid())
        value = QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime(0, 0));
    if (!value.isValid())
        throw Exception(QStringLiteral("'%1' is not a valid date").arg(text));
    return value;
}

// The name under the folder not taken yet: "-1", "-2" ... before the extension.
QString FreeName(const QString& folder, const QString& name)
{
    // Only the last extension is split off: with "a.b.XML" taken, the next candidates are
    // "a.b-1.XML" and "a.b-2.XML". A name without an extension gets the number at its end, with no
    // dot added.
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString candidate = QDir(folder).filePath(name);
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = QDir(folder).filePath(QStringLiteral("%1-%2%3").arg(base).arg(n).arg(suffix));
    return candidate;
}

// The files copied so far, removed unless the import goes through.
struct TCopiedFiles
{
    QStringList paths;
    bool kept = false;
    ~TCopiedFiles()
    {
        // Runs on every way out of the import, exceptions included, so a failure at the third
        // document also removes the copies of the first two.
        if (!kept)
            for (const QString& path : paths)
                QFile::remove(path);
    }
    void Copy(const QString& source, const QString& target)
    {
        // QFile::copy doesn't overwrite an existing target but returns false. The path is listed
        // only after success; listing it earlier would let the destructor delete a file that this
        // import didn't create.
        if (!QFile::copy(source, target))
            throw Exception(QStringLiteral("Не удалось скопировать файл %1 в %2").arg(source, target));
        paths << target;
    }
};

} // namespace

// ---------------------------------------------------------------------------
// TArchiveDocImporter

int TArchiveDocImporter::FindDocsOnDemandLetter(const TFileList& Files)
{
    for (int i = 0; i < Files.Count(); ++i) {
        if (QFileInfo(Files[i]).fileName().compare(QLatin1String("WINF.XML"), Qt::CaseInsensitive) != 0)
            continue;
        // The first letter decides.
        return XMLRootTagName(Files[i]).compare(QLatin1String("DOCS_ON_DEMAND"), Qt::CaseInsensitive) == 0 ? i : -1;
    }
    return -1;
}

bool TArchiveDocImporter::ItsMyDocs(TFileList& Files)
{
    // The index is kept for ImportDoc, which reads the letter by it; -1 means that the package
    // isn't of this kind.
    FWinfFileIndex = FindDocsOnDemandLetter(Files);
    return FWinfFileIndex >= 0;
}

QString TArchiveDocImporter::GetFileNameByName(const QString& name) const
{
    // Compares names without folders and ignores case, as the letter gives bare names while the
    // list holds paths. The list pointer is set by ImportDoc; without it, as with an unknown name,
    // the exception is raised, which stops the whole package.
    for (int i = 0; FFileList && i < FFileList->Count(); ++i)
        if (QFileInfo((*FFileList)[i]).fileName().compare(name, Qt::CaseInsensitive) == 0)
            return (*FFileList)[i];
    throw Exception(QStringLiteral("GetFileNameByName: В пакете не найден описанный файл \"%1\"").arg(name));
}

QString TArchiveDocImporter::ImportDir()
{
    // "." between the date's parts: a "/" would make folders of them.
    return AddPathDelimiter(AddPathDelimiter(ParamStore()->GetPBNS(QStringLiteral("ArchiveDocumentsDir")))
                            + QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd_HH-mm-ss")));
}

QString TArchiveDocImporter::GetDocTypeName()
{
    return QStringLiteral("Архивные документы");
}

void TArchiveDocImporter::ImportDoc(TFileList& Files)
{
    TDocImporter::ImportDoc(Files);
    Log(QStringLiteral("Электронные документы из архива КВБ"));
    // Borrowed, not owned: GetFileNameByName reads the caller's list through this pointer while
    // the documents are walked.
    FFileList = &Files;
    if (FWinfFileIndex < 0)
        FWinfFileIndex = FindDocsOnDemandLetter(Files);
    // Asked for once and kept, because the name holds the current second: another call later in
    // the loop could give a different folder. Packages of the same second share one folder, where
    // mkpath also succeeds and FreeName keeps their files apart.
    const QString folder = ImportDir();
    if (!QDir().mkpath(folder))
        throw Exception(QStringLiteral("Не удалось создать папку %1").arg(folder));
    TXMLDocHelper letter;
    letter.SetValidateOnParse(false);
    letter.LoadFromFile(Files[FWinfFileIndex], true);
    // The package's own files stay where the receive run keeps them until its
    // commit; the archive gets copies, removed again if the package fails.
    TCopiedFiles copies;
    QString title;
    QString extension;
    for (xmlNodePtr doc = FirstChildElement(letter.Root()); doc; doc = NextElement(doc)) {
        if (NodeName(doc) != QLatin1String("DOC"))
            continue;
        const QString source = GetFileNameByName(letter.GetText(doc, QStringLiteral("FILE_NAME")));
        const QString type = letter.GetText(doc, QStringLiteral("DOC_TYPE"));
        if (type == QLatin1String("TRZT_WRD")) {
            title = QStringLiteral("Генеральное соглашение");
            extension = QStringLiteral(".RTF");
        } else if (type == QLatin1String("TRZT_PRM")) {
            // The title is found through the root tag of the document itself: it names the XML
            // template, the template leads to a descriptor, and the descriptor's order type to the
            // order name.
            title = GetParamValue(QStringLiteral("select oc.order_name from order_codes oc join order_descriptors od "
                                                 "on oc.order_type_id = od.order_type_id join xml_templates xt "
                                                 "on od.xml_template_id = xt.xml_template_id where xt.xml_template_name = :P0"),
                                  {XMLRootTagName(source)})
                        .toString();
            extension = QStringLiteral(".XML");
        }
        // The extension follows the type given in the letter, not the received name: "doc1.dat" of
        // type TRZT_PRM is stored as "doc1.XML".
        const QString name = QFileInfo(source).completeBaseName() + extension;
        const QString target = FreeName(folder, name);
        copies.Copy(source, target);
        // The signature takes its name from the copy, not from the source. If the document had to
        // become "doc1-1.XML", its signature becomes "doc1-1.SGN" and the two still match.
        const QString sign = ExistingSignFileName(source);
        if (QFileInfo::exists(sign))
            copies.Copy(sign, FreeName(folder, QFileInfo(target).completeBaseName() + QStringLiteral(".SGN")));
        Log(QStringLiteral("- Документ \"%1\" сохранен в файл \"%2\" ").arg(title, target));
        if (type == QLatin1String("TRZT_PRM")) {
            // Loads from the archive copy, so the copy must already be in place. An exception here
            // leaves the loop with the copies not yet marked as kept, and they are removed.
            const int docId = LoadDocFromXMLFile(target, true, GetImportState(), QString());
            Log(QStringLiteral("  и загружен в %1 под номером \"%2\", датой %3 ")
                    .arg(QStringLiteral("ПО \"Талв\""), GetDocNum(docId),
                         GetDocDate(docId).toString(QStringLiteral("dd.MM.yyyy"))));
        }
    }
    // Set only after the last document has gone through; from here on the destructor leaves the
    // files alone.
    copies.kept = true;
}

// ---------------------------------------------------------------------------
// TRequestImporter

bool TRequestImporter::ItsMyDocs(TFileList& Files)
{
    // An empty list has to be turned away before its first file is read.
    if (Files.Count() == 0)
        return false;
    return XMLRootTagName(Files[0]).compare(QLatin1String("request"), Qt::CaseInsensitive) == 0;
}

void TRequestImporter::ImportDoc(TFileList& Files)
{
    FImpFileID = Files.HasIDs(0) ? Files.GetImpFileID(0) : 0;
    Log(GetDocTypeName());
    TXMLDocHelper xml;
    xml.SetValidateOnParse(false);
    xml.LoadFromFile(Files[0], true);
    const xmlNodePtr answerDate = xml.NodeByName(xml.Root(), QStringLiteral("answer_dt"), 1);
    if (answerDate)
        FAnswerDate = IsoDateOrDateTime(NodeText(answerDate));
    // The conditions must be the very next element after answer_dt. A missing answer_dt gives null
    // here and ends in the same exception, so no answer is recorded without a date read from this
    // file.
    const xmlNodePtr conditions = NextElement(answerDate);
    if (!conditions || NodeName(conditions).compare(QLatin1String("condition_of_execution"), Qt::CaseInsensitive) != 0)
        throw Exception(QStringLiteral("В ответе на запрос не найдено содержательной части."));
    ImportAnswers(xml, conditions);
}

void TRequestImporter::ImportAnswers(TXMLDocHelper& xml, xmlNodePtr conditions)
{
    for (xmlNodePtr answer = FirstChildElement(conditions); answer; answer = NextElement(answer)) {
        const QString number = xml.GetText(answer, QStringLiteral("doc_reg_num"));
        const QDateTime date = IsoDateOrDateTime(xml.GetText(answer, QStringLiteral("doc_reg_date")));
        const QString text = xml.GetText(answer, QStringLiteral("answer_text")).left(kAnswerTextLength);
        // Several orders with the same number, date and depositary code yield the lowest doc_id.
        // With no match min() returns NULL, which toInt() turns into 0, and the database is left
        // unchanged for this answer.
        const int docId = GetParamValue(QStringLiteral("select min(doc_id) from orders where reg_n = :P0 and reg_dt = :P1 "
                                                       "and deposit_c = :P2"),
                                        {number, date, xml.GetText(answer, QStringLiteral("deposit_c"))},
                                        {ftString, ftDateTime, ftString})
                              .toInt();
        // The three statements depend on their order and leave one current row for the new text.
        // With "A" current, another "A" changes only the date; a "B" misses the first update, the
        // second sets "A" to 'N', and the insert then finds no current row and adds "B".
        if (docId > 0) {
            // The same answer again only refreshes its date; another one ends the current row.
            ExecParamSQL(QStringLiteral("update docs_info set info_date = :P0 where doc_id = :P1 and info_type = 'COE' "
                                        "and last_info = 'Y' and info_text = :P2"),
                         {FAnswerDate, docId, text}, {ftDateTime, ftInteger, ftString});
            // "is distinct from" also catches a current row whose text is NULL. A plain inequality
            // would skip it, and the row left current would block the insert below.
            ExecParamSQL(QStringLiteral("update docs_info set last_info = 'N' where doc_id = :P0 and info_type = 'COE' "
                                        "and last_info = 'Y' and info_text is distinct from :P1"),
                         {docId, text}, {ftInteger, ftString});
            ExecParamSQL(QStringLiteral("insert into docs_info (doc_id, info_type, info_date, info_text, last_info) "
                                        "select :P0, 'COE', :P1, :P2, 'Y' where not exists (select 1 from docs_info "
                                        "where doc_id = :P0 and info_type = 'COE' and last_info = 'Y')"),
                         {docId, FAnswerDate, text}, {ftInteger, ftDateTime, ftString});
            // Reset for a repeated answer too, not just for a changed one.
            ExecParamSQL(QStringLiteral("update documents set doc_read = 'N' where doc_id = :P0"), {docId}, {ftInteger});
        }
        Log(QStringLiteral("- Поручение №%1 от %2 - \"%3\" ")
                .arg(number, date.toString(QStringLiteral("dd.MM.yyyy")), text));
        // An unknown order is only a warning, and the loop goes on with the next answer. Without a
        // receiver there is nobody to warn.
        if (docId <= 0 && DocReceiver)
            DocReceiver->LogStrWarning(QStringLiteral("Поручение в базе \"Rirod\" не найдено"));
    }
}

QString TRequestImporter::ImportDir()
{
    return QString();
}

QString TRequestImporter::GetDocTypeName()
{
    return QStringLiteral("Запрос о состоянии исполнения поручения");
}

// ---------------------------------------------------------------------------
// TAsAdviceImporter

bool TAsAdviceImporter::ItsMyDocs(TFileList& Files)
{
    // Files[0] is touched only when the list holds exactly one file. The name alone decides here,
    // for example "P001.xml"; whether the content fits is found out in ImportDoc.
    const QFileInfo info(Files.Count() == 1 ? Files[0] : QString());
    return Files.Count() == 1 && info.fileName().startsWith(QLatin1Char('p'), Qt::CaseInsensitive)
           && info.suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0;
}

void TAsAdviceImporter::ImportDoc(TFileList& Files)
{
    TDocImporter::ImportDoc(Files);
    TXMLDocHelper xml;
    xml.SetValidateOnParse(false);
    xml.LoadFromFile(Files[0], false);
    if (!xml.Root())
        throw Exception(QStringLiteral("Файл %1 не является XML документом").arg(Files[0]));
    const xmlNodePtr notice = xml.NodeByName(xml.Root(), QStringLiteral("cons_notice"));
    if (!notice)
        throw Exception(QStringLiteral("Не найден элемент XML cons_notice"));
    const QString state = xml.MustGetText(notice, QStringLiteral("state"));
    const QString reason = xml.GetText(notice, QStringLiteral("reason"));
    const QString number = xml.MustGetText(notice, QStringLiteral("reg_num"));
    const QString dateText = xml.GetText(xml.Root(), QStringLiteral("date"));
    QVariant docId;
    // The date comes from the root element, not from the notice. Without it the number alone has
    // to find the document, and the lowest doc_id wins among equal numbers.
    if (dateText.isEmpty()) {
        docId = GetParamValue(QStringLiteral("select min(d.doc_id) from documents d join orders o on d.doc_id = o.doc_id "
                                             "where o.order_desc_id = :P0 and d.doc_num = :P1"),
                              {kConsentNoticeDescriptor, number}, {ftInteger, ftString});
    } else {
        const QDate date = QDate::fromString(dateText.left(10), Qt::ISODate);
        if (!date.isValid())
            throw Exception(QStringLiteral("'%1' is not a valid date").arg(dateText));
        // The cast drops the time of day, so a document stored with 10:20 still matches the bare
        // date from the file.
        docId = GetParamValue(QStringLiteral("select min(d.doc_id) from documents d join orders o on d.doc_id = o.doc_id "
                                             "where o.order_desc_id = :P0 and d.doc_num = :P1 and d.doc_date::date = :P2"),
                              {kConsentNoticeDescriptor, number, date}, {ftInteger, ftString, ftDate});
    }
    // min() over no rows still returns a row, holding NULL, so a document that wasn't found shows
    // up here as a null value.
    if (docId.isNull() || docId.toInt() <= 0)
        throw Exception(QStringLiteral("Не найден документ уведомления о согласии № %1").arg(number));
    // Only a refusal carries its reason into the order; a state other than these two changes
    // neither the status nor the order.
    if (state == QLatin1String("EXECUTE")) {
        SetDocStatus(docId.toInt(), TDocStatus::dsExecute);
    } else if (state == QLatin1String("NEXECUTE")) {
        SetDocStatus(docId.toInt(), TDocStatus::dsNExecute);
        ExecParamSQL(QStringLiteral("update orders set rejected = :P0 where doc_id = :P1"), {reason, docId.toInt()},
                     {ftString, ftInteger});
    }
}

QString TAsAdviceImporter::ImportDir()
{
    return QString();
}

QString TAsAdviceImporter::GetDocTypeName()
{
    return QStringLiteral("Отчет об исполнении/неисполнении электронного Уведомления о согласии на раскрытие информации");
}

// ---------------------------------------------------------------------------
// TRepozitImporter

bool TRepozitImporter::ItsMyDocs(TFileList& Files)
{
    return IsRpz2DocFiles(Files.Paths());
}

void TRepozitImporter::ImportDoc(TFileList& Files)
{
    TDocImporter::ImportDoc(Files);
    // No document is created in this method: the files are logged as being of an undetermined type
    // and then moved.
    LogAction(QStringLiteral("checktype"), false, QStringLiteral("Тип документа не определен"));
    MoveToImportDir(Files, false);
}

QString TRepozitImporter::ImportDir()
{
    return AddPathDelimiter(ParamStore()->GetPBNS(QStringLiteral("UnknownFilesDir")));
}

QString TRepozitImporter::GetDocTypeName()
{
    return QStringLiteral("Документ репозитария");
}

// ---------------------------------------------------------------------------
// TLayoutsOrderImporter

bool TLayoutsOrderImporter::ItsMyDocs(TFileList& Files)
{
    // ImportDoc relies on this check, as it works with the file at index 0 alone.
    if (Files.Count() != 1)
        return false;
    const QFileInfo info(Files[0]);
    return info.fileName().startsWith(QLatin1Char('i'), Qt::CaseInsensitive)
           && info.suffix().compare(QLatin1String("tmp"), Qt::CaseInsensitive) == 0;
}

void TLayoutsOrderImporter::ImportDoc(TFileList& Files)
{
    FImpFileID = Files.HasIDs(0) ? Files.GetImpFileID(0) : 0;
    const int fileId = Files.GetFileID(0);
    const QString number = GetCounterList()->GetCounter(QStringLiteral("FILES_NUM"));
    // The document has to exist first, since both inserts below need its id: one ties the received
    // file to it, the other gives it the active descriptor for "TMPLORD".
    const int docId = CreateDocument(QDateTime::currentDateTime(), dtFiles, number, TDocStatus::dsRCVD, false, false);
    ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, relation_type, file_id) values (:P0, 'FILES', :P1)"),
                 {docId, fileId}, {ftInteger, ftInteger});
    ExecParamSQL(QStringLiteral("insert into document_file (doc_id, order_desc_id) values (:P0, :P1)"),
                 {docId, GetActiveOrderDescId(QStringLiteral("TMPLORD"))}, {ftInteger, ftInteger});
    // Comes last, so the receiver is told of the document only once its rows are written; the id
    // of the imported file is 0 when the list has none.
    if (DocReceiver)
        DocReceiver->AddToProcessedDocs(docId, FImpFileID);
}

QString TLayoutsOrderImporter::GetDocTypeName()
{
    return QStringLiteral("Информационное письмо с шаблонами поручений");
}
