// Saving documents to files the user chooses, transforming them, making the
// dealer's non-payment report, erasing documents and exporting reports.
#include "documents/manager/DocManager.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/files/FileUtils.h"
#include "core/files/ZipUtils.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "core/text/CodePages.h"
#include "documents/files/ExchangeXml.h"
#include "documents/files/StoredFiles.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/lookups/StoredTexts.h"
#include "documents/manager/DocManagerSupport.h"
#include "documents/manager/ReportArchive.h"
#include "documents/manager/SelectionRun.h"
#include "documents/ports/AppFlasher.h"
#include "documents/ports/DocImportServices.h"
#include "documents/ports/DocumentWriter.h"
#include "documents/ports/FileDialogs.h"
#include "documents/ports/ReportViews.h"
#include "documents/ports/DocLoader.h"
#include "documents/rows/DocumentRows.h"
#include "documents/signer/FileNameProviders.h"
#include "documents/signer/OrderReaderWriter.h"
#include "documents/iso/ISONotificationManager.h"
#include "documents/transit/TranzitUtils.h"
#include "xml/XMLFileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// Keeps the chosen folder under LastDir, with a trailing delimiter, and marks the value
// persistent; the dialogs below take the setting of that name as their starting folder. Without a
// parameter store the call does nothing and the save goes on.
void RememberLastDir(const QString& folder)
{
    if (TZELTParamStore* params = ParamStore()) {
        params->SetPBNS(QStringLiteral("LastDir"), AddPathDelimiter(folder));
        params->SetPersistent(QStringLiteral("LastDir"), true);
    }
}

// The statuses in which an order's signed XML is stored.
bool HasStoredXml(TDocStatus status)
{
    switch (status) {
    case TDocStatus::dsLSend:
    case TDocStatus::dsSend:
    case TDocStatus::dsWConf:
    case TDocStatus::dsDeliver:
    case TDocStatus::dsAccept:
    case TDocStatus::dsNAccept:
    case TDocStatus::dsExecute:
    case TDocStatus::dsNExecute:
    case TDocStatus::dsWebDeliveredKVB:
    case TDocStatus::dsAccToProc:
        return true;
    // For any other status DownloadOrder builds the XML from the document instead of reading a
    // stored one.
    default:
        return false;
    }
}

// Files removed when the work is done, however it ends.
class TTempFiles
{
public:
    // Runs on a normal return and when an exception leaves the scope, so a name should be added
    // before the file behind it is written.
    ~TTempFiles()
    {
        // The list does not record whether a name is a file or a folder, so both removals are
        // tried on each.
        for (const QString& name : m_names) {
            DeleteFileQuiet(name); // a folder
            ForceDeleteFile(name); // a file
        }
    }
    // Hands the name back so that registering can wrap the expression that makes it. The reference
    // points into the list and may not outlive the next Add; callers copy it into a QString of
    // their own.
    const QString& Add(const QString& name)
    {
        m_names << name;
        return m_names.last();
    }

private:
    QStringList m_names;
};

// Replaces whatever the file held. A failed open and a write shorter than the data raise the same
// exception.
void WriteBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Не удалось создать файл «%1»").arg(fileName));
}

// Loads the whole file into memory. A failed open raises, while an empty file gives an empty
// array.
QByteArray ReadBytes(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Ошибка открытия файла %1.").arg(fileName));
    return file.readAll();
}

} // namespace

// False means that nothing was saved, because the kind or type has no export or the user
// cancelled; failures come as exceptions from the method chosen here.
bool TDocManager::DownloadDoc(int DocID)
{
    switch (GetDocType(DocID)) {
    case dtOrder:
    case dtPattern:
        return DownloadOrder(DocID);
    case dtReport:
    case dtOLAdvice:
        return DownloadReport(DocID);
    case dtTranzit:
    case dtRepozit:
    case dtRepozit2:
        // In spite of its name this one also writes to a file on the user's side, like the other
        // branches.
        return UploadTransformDoc(DocID);
    case dtInfoLetter:
    case dtOwnerListRequest:
    case dtReestrReport:
    case dtInfoLetterRepo:
    case dtInfoLetterBesp:
    case dtInfoLetterMark:
        return DownloadInfoLetter(DocID);
    case dtNotice:
        return DownloadGraphicDoc(DocID);
    case dtFiles:
        return SaveFileDocAs(DocID);
    default:
        LogMsgWarning(QStringLiteral("Этот тип документов пока не выгружается"));
        return false;
    }
}

// Decides from the order's descriptor in three steps: its DBF and XML statements, then whether its
// type is an ISO notification, then whether its XML template is the text doc_unloader. The first
// step that gives an answer ends the search. An order with no descriptor row gets the untouched
// initial flags.
TOrderUnloadFormats TDocManager::GetOrderUnloadFormats(int DocID)
{
    const std::unique_ptr<TKVBQuery> statements = OpenParamQuery(
        QStringLiteral("select sd.sql_type from order_descriptors od join orders o on od.order_desc_id = o.order_desc_id "
                       "join sql_descriptors sd on od.order_desc_id = sd.order_desc_id "
                       "join sqls s on s.sql_id = sd.sql_id "
                       "where o.doc_id = :P0 and (sd.sql_type = 'DBF' or sd.sql_type = 'XML') order by sd.sql_type"),
        {DocID});
    TOrderUnloadFormats formats;
    int rows = 0;
    // Counting runs the cursor to the end, so First must be called again before a row is read.
    for (statements->First(); !statements->Eof(); statements->Next())
        ++rows;
    // A single row picks the flag by its type: XML in any letter case sets formats.XML, and
    // otherwise formats.DBF is set.
    if (rows == 1) {
        statements->First();
        (statements->FBNS(QStringLiteral("sql_type")).compare(QLatin1String("XML"), Qt::CaseInsensitive) == 0
             ? formats.XML
             : formats.DBF) = true;
        return formats;
    }
    // Two rows switch on both formats. No rows, or three and more, fall through to the type and
    // template checks.
    if (rows == 2) {
        formats.XML = formats.DBF = true;
        return formats;
    }
    // The left join keeps the row of a descriptor that has no template, so its order type can
    // still be tested.
    const std::unique_ptr<TKVBQuery> format = OpenParamQuery(
        QStringLiteral("select xt.xml_template, xt.xml_template_name, xt.xml_version, od.order_type_id from orders o "
                       "join order_descriptors od on o.order_desc_id = od.order_desc_id "
                       "left join xml_templates xt on od.xml_template_id = xt.xml_template_id where o.doc_id = :P0"),
        {DocID});
    if (format->IsEmpty())
        return formats;
    // An ISO notification gets XML without a look at its template.
    if (IsISOOrderNotifyType(format->FBNS(QStringLiteral("order_type_id")))) {
        formats.XML = true;
        return formats;
    }
    // Whether the template names the converter cannot be told from a text not written.
    const QVariant text = CheckStoredTextWritten(
        {TStoredTextKind::XmlTemplate, format->FBNS(QStringLiteral("xml_template_name")),
         format->FBNS(QStringLiteral("xml_version"))},
        format->FieldByName(QStringLiteral("xml_template")).Value(), TStoredTextEmpty::NoText);
    // The whole text must equal doc_unloader, letter case included; a template holding anything
    // else leaves XML off.
    formats.XML = text.toString() == QLatin1String("doc_unloader");
    return formats;
}

// Asks for a file name, writes the order as DBF or XML by that name, and puts the order's
// additional stored file, if there is one, beside it. Returns false only when the user gives up in
// the dialog or at the extension question, and nothing has been written by then.
bool TDocManager::DownloadOrder(int DocID)
{
    const TOrderUnloadFormats formats = GetOrderUnloadFormats(DocID);
    QStringList filters;
    // XML is added first, so with both formats filter 1 is XML and filter 2 is DBF, while with DBF
    // alone filter 1 is DBF. The default extension chosen below depends on this order.
    if (formats.XML)
        filters << QStringLiteral("XML файлы (*.xml)|*.xml");
    if (formats.DBF)
        filters << QStringLiteral("DBF файлы (*.dbf)|*.dbf");
    int filterIndex = 1;
    QString name = FileDialogs().SaveFile(QString(), filters.join(QLatin1Char('|')), QString(), SettingText("LastDir"), filterIndex);
    if (name.isEmpty())
        return false;
    const QString suffix = QFileInfo(name).suffix();
    // A name without a suffix is not questioned, since a default one is passed to GetFileName
    // below. For order.txt the user is asked, and any answer but Yes ends the save.
    if (!suffix.isEmpty() && suffix.compare(QLatin1String("dbf"), Qt::CaseInsensitive) != 0
        && suffix.compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0
        && LogMsgBox(QStringLiteral("Указанный файл имеет расширение «.%1», отличное от\rрасширения «.dbf» или «.xml», "
                                    "принятого для файлов поручений.\rВ результате файл может обработаться неверно.\r"
                                    "Сохранить поручение в файл «%2»?")
                         .arg(suffix, name),
                     nullptr, MB_YESNO | MB_ICONWARNING)
               != IDYES)
        return false;
    // The test of formats.XML is needed because filter 1 is DBF when XML is not offered: DBF alone
    // with index 1 gives dbf, both formats with index 1 give xml, and both with index 2 give dbf.
    name = TFileNameProvider::GetFileName(name, filterIndex == 1 && formats.XML ? QStringLiteral("xml")
                                                                               : QStringLiteral("dbf"));
    // Done before the writing, so the folder is remembered even if the save fails later.
    RememberLastDir(QFileInfo(name).absolutePath());
    const bool dbfOnly = formats.DBF && !formats.XML;
    // From here the suffix decides, not the filter: with both formats, a name typed as order.dbf
    // goes to SaveToDBF even under the XML filter. An order that has DBF only is written as DBF
    // whatever its suffix.
    if (dbfOnly || QFileInfo(name).suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0) {
        TOrderReaderWriter::Instance().SaveToDBF(name, TIntArray{DocID});
    } else {
        bool stored = false;
        // An order in one of these statuses is first saved from its stored XML, and built anew
        // only if that fails.
        if (HasStoredXml(GetDocStatus(DocID))) {
            try {
                SaveDocFile(DocID, QStringLiteral("ORDER_XML"), name, QStringLiteral("XML"), true, true);
                // Set only once SaveDocFile has returned, so an exception leaves it false and the
                // XML is built below.
                stored = true;
            } catch (const Exception& e) {
                // The failure is logged and not passed on, because the document itself can still
                // supply the XML.
                LogMsg(e.message());
            }
        }
        if (!stored)
            DocumentWriter().DocToXMLFile(DocID, name, false, QStringLiteral("XML"));
        // Whichever file was written, it leaves only when its schema takes it.
        CheckExchangeXml(DocID, name);
        // Tells the user that the file is the copy formed earlier; a file built just now gets no
        // message here.
        if (stored)
            LogMsgInfo(QStringLiteral("Ранее сформированный документ выгружен в файл\r(%1)").arg(name));
    }
    // Runs after the DBF branch as well as the XML one. The file takes the order's name up to its
    // last dot: out/order.xml is joined by out/order.zip, and out/a.b.xml by out/a.b.zip.
    if (DocFileExists(DocID, QStringLiteral("ORDER_XML"), QStringLiteral("XML_ADD"))) {
        const QFileInfo info(name);
        SaveDocFile(DocID, QStringLiteral("ORDER_XML"), info.absolutePath() + QLatin1Char('/') + info.completeBaseName()
                                                            + QStringLiteral(".zip"),
                    QStringLiteral("XML_ADD"), false, false);
    }
    return true;
}

// Saves the report's stored archive into the chosen folder under its stored name and unpacks it in
// the same place. Nothing here removes the archive afterwards.
bool TDocManager::DownloadReport(int DocID)
{
    const int fileId = GetDocFileId(DocID, QStringLiteral("REPORT"));
    const QString folder = FileDialogs().SelectFolder(QStringLiteral("Выберите папку для выгрузки отчета"), SettingText("LastDir"));
    if (folder.isEmpty())
        return false;
    // Creates missing parent folders too, and succeeds when the folder is already there.
    QDir().mkpath(folder);
    const QString target = StoredFileTarget(folder, GetStoredFileName(fileId));
    SaveStoredFile(fileId, target, false, true);
    UnzipToFolder(target, folder);
    LogMsgInfo(QStringLiteral("Отчет выгружен в папку «%1»").arg(folder));
    return true;
}

// Writes a document to a file, either as its plain XML or through a stored stylesheet that the
// user picks. Sorting is_current downwards puts 'Y' ahead of 'N', so a document with several rows
// is judged by its current one.
bool TDocManager::UploadTransformDoc(int DocID)
{
    const QString type = GetParamValue(QStringLiteral("select od.order_type_id from tranzit_docs td join order_descriptors od "
                                                      "on td.order_desc_id = od.order_desc_id where td.doc_id = :P0 "
                                                      "order by td.is_current desc"),
                                       {DocID})
                             .toString();
    if (type == QLatin1String("KVB0STND")) {
        LogMsgInfo(QStringLiteral("Для нетипизированного транзитного документа выгрузка не реализована"));
        return false;
    }
    QString fileName;
    // For this type the stored document name is the starting value of the file name; the others
    // start with an empty one. ChooseTransformation gets the same variable, and the branches below
    // write to what it holds afterwards.
    if (type == QLatin1String("4FKOTCH"))
        fileName = GetParamValue(QStringLiteral("select t4.doc_name from tranzit_4fkotch t4 join tranzit_docs td on "
                                                "t4.tranzit_doc_id = td.tranzit_doc_id where td.doc_id = :P0 and "
                                                "td.is_current = 'Y'"),
                                 {DocID})
                       .toString();
    // The value -1 stands for no transformation; if it is still there after the choice, the
    // document is written without a stylesheet.
    int transformId = -1;
    if (!DocImportServices().ChooseTransformation(GetDocTypeCode(DocID), fileName, transformId))
        return false;
    if (transformId == -1) {
        // An ISO notification goes out as a folder of files, and the call changes fileName to that
        // folder, which the closing message then shows.
        if (IsISOTranzitNotifyType(type))
            DownloadTranzitDocAndAttachedFiles(fileName, DocID);
        else
            DocumentWriter().DocToXMLFile(DocID, fileName, false, QStringLiteral("XML"));
    } else {
        const std::unique_ptr<TKVBQuery> transform = OpenParamQuery(
            QStringLiteral("select file_body, dos from transforms where transform_id = :P0"), {transformId});
        if (transform->IsEmpty())
            throw Exception(QStringLiteral("Не найдено преобразование (transform_id = %1)").arg(transformId));
        // The stored transformation is an archive; its first entry is the stylesheet.
        TTempFiles temp;
        // The name ends in .xsl, but the content is the archive that is listed and unpacked below.
        const QString archive = temp.Add(MakeUniqueFileName(StoreTempDir() + QStringLiteral("xslTemplate.xsl")));
        WriteBytes(archive, transform->FBNV(QStringLiteral("file_body")).toByteArray());
        // The bare name is registered for removal before anything is unpacked, so a failure on the
        // way leaves nothing to tidy by hand. Only the copy used for joining paths gets the
        // delimiter.
        const QString folder = AddPathDelimiter(temp.Add(MakeTempFileName(StoreTempDir())));
        QStringList entries;
        ListZipEntries(archive, entries);
        UnzipToFolder(archive, folder);
        // Must come before entries.first(), which may not be called on an empty list.
        if (entries.isEmpty())
            throw Exception(QStringLiteral("Преобразование (transform_id = %1) не содержит шаблона").arg(transformId));
        TransformDoc(DocID, folder + entries.first(), fileName);
        // Rewrites the result in place from the ANSI to the OEM code page. ReadBytes has closed
        // the file and returned all its bytes before WriteBytes opens the same name and empties
        // it.
        if (transform->FBNS(QStringLiteral("dos")) == QLatin1String("Y"))
            WriteBytes(fileName, UnicodeToOem(AnsiToUnicode(ReadBytes(fileName))));
    }
    LogMsgInfo(QStringLiteral("Документ успешно выгружен в файл «%1»").arg(QFileInfo(fileName).absoluteFilePath()));
    return true;
}

// Turns the file name into a folder name and saves the document's files there. For
// C:/out/letter.xml the folder is C:/out/letter, and FileName comes back as that path with a
// trailing delimiter.
void TDocManager::DownloadTranzitDocAndAttachedFiles(QString& FileName, int DocId)
{
    // The name is cut at the first .xml, in lower case. Without one, base stays empty and the
    // check below raises, as it does when no forward slash is left in base.
    const int end = FileName.indexOf(QLatin1String(".xml"));
    const QString base = end < 0 ? QString() : FileName.left(end);
    if (base.isEmpty() || !base.contains(QLatin1Char('/')))
        throw Exception(QStringLiteral("Выбран неверный путь или имя файла <%1>").arg(FileName));
    // A folder that already exists counts as success, so the files can go into one made earlier.
    if (!QDir().mkpath(base))
        throw Exception(QStringLiteral("У Вас нет прав на создание файла или каталога <%1>").arg(base));
    SaveTranzitFiles(DocId, base);
    // The message names the folder the files went to.
    FileName = AddPathDelimiter(base);
}

// Works in two steps: the document is written as XML to the temporary folder, then the stylesheet
// turns it into outFileName. Only the intermediate XML is removed here; the stylesheet and the
// result belong to the caller.
void TDocManager::TransformDoc(int DocId, const QString& xslFileName, const QString& outFileName)
{
    TTempFiles temp;
    const QString source = temp.Add(StoreTempDir() + QStringLiteral("tmp.XML"));
    DocumentWriter().DocToXMLFile(DocId, source, false, QStringLiteral("XML"));
    TransformXMLFile(source, xslFileName, outFileName);
}

// Runs the report through the stylesheet stored as transform 100 and, when the result holds
// payments, loads it as a new document. The source document ends as PRCSD whether or not a new one
// was made, unless an exception cuts the work short.
void TDocManager::RdNonPaymentReport(int DocID)
{
    const QVariant body =
        GetParamValue(QStringLiteral("select file_body from transforms where transform_id = 100"), {});
    TTempFiles temp;
    const QString style = temp.Add(MakeUniqueFileName(StoreTempDir() + QStringLiteral("redrep.xsl")));
    const QString result = temp.Add(StoreTempDir() + QStringLiteral("redrep.xml"));
    // The body is written as it stands, without the unpacking that UploadTransformDoc does for its
    // transforms.
    WriteBytes(style, body.toByteArray());
    TransformDoc(DocID, style, result);
    // A text search for the literal tag decides before anything is loaded, so a result without it
    // creates no document.
    if (AnsiToUnicode(ReadBytes(result)).contains(QLatin1String("<payment>"))) {
        // The question is asked only if the document is already PRCSD, the status this method sets
        // at its end; otherwise the report is made at once. Answering No skips the creation only.
        if (GetDocStatus(DocID) != TDocStatus::dsPRCSD
            || LogMsgYesNo(QStringLiteral("На основе данного документа ранее уже был создан отчет Дилера.\r"
                                          "Хотите создать еще один?"))) {
            const int report = DocLoader().LoadDocFromXMLFile(result, false, TDocStatus::dsUnknown, QString());
            // The new document is put into EDIT and dated today at midnight, whatever status and
            // date the loading gave it.
            ExecParamSQL(QStringLiteral("update documents set doc_status = 'EDIT', doc_date = :P0 where doc_id = :P1"),
                         {QDateTime(Clock::now().date(), QTime(0, 0)), report});
            if (LogMsgYesNo(QStringLiteral("Отчет дилера о не выплаченных денежных средствах создан,\r"
                                           "перейти к его редактированию?")))
                CloseCurrentAndOpenDoc(report, 82);
        }
    } else {
        LogMsgWarning(QStringLiteral("В данном отчете Дилеру нет данных о невыплатах"));
    }
    // A plain write: the dealer's report leaves no journal row.
    ExecParamSQL(QStringLiteral("update documents set doc_status = 'PRCSD' where doc_id = :P0"), {DocID});
}

// Erases the selection one document at a time after a single confirmation. The result is 1 on
// every path, a refusal included, so it does not tell whether anything was erased.
int TDocManager::EraseDocs(const TIntArray& Docs)
{
    if (!LogMsgYesNo(QStringLiteral("Вы действительно хотите уничтожить выделенные документы без возможности "
                                    "восстановления?")))
        return 1;
    const int count = Docs.size();
    TSelectionProgress progress(count);
    for (int i = 0; i < count; ++i) {
        // The index counts from 0 and the text from 1: with three documents the first pass shows 1
        // of 3.
        progress.Show(i, QStringLiteral("Уничтожение документов %1 из %2").arg(i + 1).arg(count));
        // The try stands inside the loop and each document has its own transaction call, so one
        // failure need not stop the rest.
        try {
            // A procedure call cannot be prepared: the id, a number, goes into the text.
            InThreadTransaction([&] { ExecuteSQL(QStringLiteral("call p_erase_document(%1)").arg(Docs.at(i))); });
        } catch (const Exception& e) {
            // Any answer but Yes leaves the loop, and the documents after the failed one are not
            // touched.
            if (LogMsgBox(QStringLiteral("Ошибка при уничтожении документа: \r\n%1\r\nПродолжить уничтожение остальных "
                                         "документов?")
                              .arg(e.message()),
                          nullptr, MB_YESNO | MB_ICONWARNING)
                != IDYES)
                break;
        }
    }
    return 1;
}

void TDocManager::ExportToXML(const TIntArray& Docs)
{
    static const TSelectionTexts kTexts = {"Экспортировать", "Экспорт документа %d из %d",
                                           "Ошибка при экспорте документа\r", "Продолжить экспорт остальных документов?"};
    QString folder;
    // One folder serves the whole selection. Both lambdas capture folder by reference: this one
    // fills it, and each export step reads it.
    const auto chooseFolder = [&] {
        folder = FileDialogs().SelectFolder(QStringLiteral("Выберите папку для экспорта отчета"), SettingText("LastDir"));
        return !folder.isEmpty();
    };
    RunSelection(
        Docs, kTexts, false,
        [&](int docId, bool) {
            ExportToXML(docId, folder);
            return TSelectionStep::Done;
        },
        chooseFolder);
    // An empty folder means that none was chosen, and LastDir then keeps its earlier value.
    if (!folder.isEmpty())
        RememberLastDir(folder);
}

void TDocManager::ExportToXML(int ADocId, const QString& AExportDir)
{
    switch (GetDocType(ADocId)) {
    case dtReport:
        ExportReportToXML(ADocId, AExportDir);
        break;
    case dtNPTI:
        ExportNPTIToXML(ADocId, AExportDir);
        break;
    // The warning raises nothing, so in the selection run above such a document still ends as
    // Done.
    default:
        LogMsgWarning(QStringLiteral("Этот тип документов не поддерживает экспорт"));
    }
}

// Copies the document's HTML file into a subfolder chosen by its content. A document without a
// DOC_BINARY file, or with one that is not HTML, is passed over without a message.
void TDocManager::ExportNPTIToXML(int ADocId, const QString& AExportDir)
{
    const std::unique_ptr<TKVBQuery> row = OpenParamQuery(
        QStringLiteral("select d.doc_num, f.file_name from documents d join doc_file df on df.doc_id = d.doc_id "
                       "join files f on df.file_id = f.file_id where d.doc_id = :P0 and df.relation_type = 'DOC_BINARY'"),
        {ADocId});
    if (row->IsEmpty())
        return;
    // Upper case makes the test independent of how the name was typed: htm and Html pass, txt does
    // not.
    const QString suffix = QFileInfo(row->FBNS(QStringLiteral("file_name"))).suffix().toUpper();
    if (suffix != QLatin1String("HTM") && suffix != QLatin1String("HTML"))
        return;
    const QString docNum = row->FBNS(QStringLiteral("doc_num"));
    TTempFiles temp;
    // The temporary copy and its signature file are both registered, so they go on every way out.
    const QString file = temp.Add(SaveDocFileToTemp(ADocId, QStringLiteral("DOC_BINARY")));
    temp.Add(SignFileName(file));
    const QString text = AnsiToUnicode(ReadBytes(file));
    // The first match wins: a text with both marks goes to GSCUR, and one with neither goes to
    // UNKNOWN. Letter case is ignored.
    const QString folder = text.contains(QLatin1String("GSCUR"), Qt::CaseInsensitive)   ? QStringLiteral("GSCUR")
                           : text.contains(QLatin1String("GSRUB"), Qt::CaseInsensitive) ? QStringLiteral("GSRUB")
                                                                                         : QStringLiteral("UNKNOWN");
    const QString target = AddPathDelimiter(AExportDir) + folder;
    QDir().mkpath(target);
    // The bytes are copied unchanged, only the name ends in .XML; the decoded text served for the
    // search alone. QFile::copy does not overwrite, hence the unique name.
    QFile::copy(file, MakeUniqueFileName(StoredFileTarget(target, docNum + QStringLiteral(".XML"))));
}

// Uses the ready repxml.xml from the report's archive when there is one, and otherwise has the
// first .rpt file exported to the same target.
void TDocManager::ExportReportToXML(int ADocId, const QString& AExportDir)
{
    const std::unique_ptr<TKVBQuery> row = OpenReportFileRow(ADocId);
    const QString outFolder = AddPathDelimiter(StoredFileTarget(AExportDir, row->FBNS(QStringLiteral("out_form")).trimmed()));
    QDir().mkpath(outFolder);
    const QString target =
        MakeUniqueFileName(StoredFileTarget(outFolder, row->FBNS(QStringLiteral("doc_num")) + QStringLiteral(".xml")));
    // Must live until the export is over, since the copy and the .rpt export both read from its
    // folder.
    const TReportArchive archive(row->FBNI(QStringLiteral("file_id")), StoreTempDir() + QStringLiteral("Export"));
    if (archive.Has(QStringLiteral("repxml.xml"))) {
        QFile::copy(archive.Folder() + QStringLiteral("repxml.xml"), target);
        return;
    }
    // Entries are tried in archive order, and the break after the first .rpt keeps a second one
    // from being exported to the same target.
    for (const QString& entry : archive.Entries()) {
        if (!entry.endsWith(QLatin1String(".rpt"), Qt::CaseInsensitive))
            continue;
        const QString report = archive.Folder() + entry;
        // Taken from the full path, because an entry may lie in a subfolder of the archive.
        const QString reportFolder = QFileInfo(report).absolutePath();
        // Lives to the end of this pass and so covers the export call.
        const TCurrentFolder current(reportFolder);
        // May be null; the option below then counts as off.
        const TZELTParamStore* params = ParamStore();
        ReportViews().ExportReportFile(report, target, QStringLiteral("Отчет об исполнении/неисполнении поручения депо"),
                                       params && params->GetPBNB(QStringLiteral("OPEN_REPORTS_IN_CR11")),
                                       IsReportOf2006(reportFolder));
        break;
    }
}
