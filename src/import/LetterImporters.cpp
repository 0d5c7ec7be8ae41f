/*
 * Turns incoming letters, notices, registers and reports into database documents. A package is
 * first tested by ItsMyDocs, which looks at the file name and, for some kinds, at the content;
 * ImportDoc then does the work. The general ImportDoc writes the rows for each file, leaves the
 * new id in FDocId and moves the files at the end. The credit mark and registrar report importers
 * call it first and then read Files[0] again for a further step, the latter storing its row under
 * FDocId. Other kinds differ through the document type and counter given to the constructor and
 * through the virtual LetterHeader, ImportDir and GetDocTypeName.
 */
#include "import/LetterImporters.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/dbf/HalcUtil.h"
#include "core/files/FileUtils.h"
#include "core/files/ZipUtils.h"
#include "core/locks/CounterList.h"
#include "core/settings/ParamStores.h"
#include "documents/links/DocLinks.h"
#include "exchange/receivers/DocReceivers.h"
#include "xml/HtmlMeta.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <libxml/HTMLparser.h>

namespace {

// Counted in QString characters after runs of blanks have been collapsed, so indentation inside
// the heading does not use up the limit.
constexpr int kHeaderLength = 350;
// The descriptor of the credit marks whose registration the letters report.
constexpr int kCrediMarkDescriptor = 397;
// The same text is appended to a new status and searched for when older statuses lose it. If it is
// changed, rows already stored with the former text are no longer found by that search.
const QString kCurrentMark = QStringLiteral("(действующая)");

// The index must exist in the list; the recognition tests check Count() before they call this.
QString NameOf(const TFileList& Files, int index = 0)
{
    return QFileInfo(Files[index]).fileName();
}

// The extension with its dot, upper-cased; empty for a name without one.
QString UpperExtension(const QString& path)
{
    // The folder part is dropped first, so a dot in a folder name is not taken for an extension:
    // "in.dir/letter" gives an empty string, while "in.dir/i1.tar.gz" gives ".GZ".
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toUpper();
}

// One file whose name begins with the letter (case ignored) and whose
// extension is one of those given (upper-cased, with their dots).
bool OneFileOf(TFileList& Files, QChar first, const QStringList& extensions)
{
    // Count() is tested first because the other two conditions read element 0. The extension is
    // already upper-cased here, so a lower-case entry in the given list would match nothing.
    return Files.Count() == 1 && NameOf(Files).startsWith(first, Qt::CaseInsensitive)
           && extensions.contains(UpperExtension(Files[0]));
}

// The code page the page declares in its META tags; empty when it declares none.
QByteArray DeclaredCharset(const QByteArray& bytes)
{
    // Covers both forms of declaration, <meta charset="utf-8"> and content="text/html;
    // charset=windows-1251", because anything except ">" may stand between the tag name and the
    // word charset.
    static const QRegularExpression charset(QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so the search works before the real code page is
    // known. In a UTF-16 page zero bytes separate the letters and nothing matches; there the
    // byte-order mark has to decide.
    const QRegularExpressionMatch match = charset.match(QString::fromLatin1(bytes));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

// Searches depth first in document order: a node, then its descendants, then its next siblings.
// The first match is therefore the one that opens earliest in the page. A null node, as from a
// page without a root, gives null.
xmlNodePtr FirstElementNamed(xmlNodePtr node, const char* name)
{
    for (xmlNodePtr child = node; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && xmlStrcasecmp(child->name, BAD_CAST name) == 0)
            return child;
        if (xmlNodePtr found = FirstElementNamed(child->children, name))
            return found;
    }
    return nullptr;
}

// The file found in the folder under the name, its letter case ignored.
QString FileInFolder(const QString& folder, const QString& name)
{
    // Looks at the top level of the folder only. Comparing entries one by one finds "ISSUES.DBF"
    // for "issues.dbf" on a case-sensitive file system too; no match gives an empty path.
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

} // namespace

// ---------------------------------------------------------------------------
// TInfoLetterImporter

TInfoLetterImporter::TInfoLetterImporter() : TInfoLetterImporter(QStringLiteral("INFOLET"), QStringLiteral("INFO_LT_NUM")) {}

TInfoLetterImporter::TInfoLetterImporter(QString docType, QString counterName)
    : FDocType(std::move(docType)), FCounterName(std::move(counterName))
{
}

// HTML letters of the types NPTI, REPO, BESP and MARK pass this test as well, since the META type
// is not looked at. A search that stops at the first match must therefore ask the importers of
// those types before this one.
bool TInfoLetterImporter::ItsMyDocs(TFileList& Files)
{
    return OneFileOf(Files, QLatin1Char('i'),
                     {QStringLiteral(".RTF"), QStringLiteral(".HTM"), QStringLiteral(".PDF"), QStringLiteral(".XLS")});
}

// A package of three files makes three documents with three numbers, and FDocId ends as the id of
// the third. The move comes after the loop, so an exception while the rows are being written skips
// it.
void TInfoLetterImporter::ImportDoc(TFileList& Files)
{
    TDocImporter::ImportDoc(Files);
    for (int i = 0; i < Files.Count(); ++i) {
        // The header is read before a number is drawn from the counter, so a letter that cannot be
        // opened raises without using one up. The call is virtual: a derived importer can supply a
        // fixed text instead.
        const QString header = LetterHeader(Files[i]);
        const QString number = GetCounterList()->GetCounter(FCounterName);
        // The id comes from the row itself: another workstation may file a
        // document of the same kind, number and day at the same moment.
        FDocId = GetParamValue(QStringLiteral("insert into documents (doc_type, doc_num, doc_date, doc_status, keep_status, "
                                              "doc_read) values (:P0, :P1, :P2, 'RCVD', 'WORK', 'N') returning doc_id"),
                               {FDocType, number, QDateTime(QDate::currentDate(), QTime(0, 0))},
                               {ftString, ftString, ftDateTime}, true)
                     .toInt();
        // An empty header is passed as a null value, which keeps "no header" apart from an empty
        // text.
        ExecParamSQL(QStringLiteral("insert into information_letters (doc_id, header) values (:P0, :P1)"),
                     {FDocId, header.isEmpty() ? QVariant() : QVariant(header)}, {ftInteger, ftString});
        ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (:P0, :P1, 'DOC_BINARY')"),
                     {FDocId, Files.GetFileID(i)}, {ftInteger, ftInteger});
        // The receiver is optional; without one the documents are made all the same and are just
        // not reported.
        if (DocReceiver)
            DocReceiver->AddToProcessedDocs(FDocId, FImpFileID);
    }
    // Derived importers read Files[0] after this call returns, so the list must still lead to a
    // readable file once the move is done.
    MoveToImportDir(Files, false);
}

QString TInfoLetterImporter::ImportDir()
{
    return FolderParameter("InfoLettersDir");
}

QString TInfoLetterImporter::GetDocTypeName()
{
    return QStringLiteral("Информационное письмо");
}

QString TInfoLetterImporter::GetLetterHeader(const QString& fileName)
{
    // The comparison is exact after upper-casing: "i5.htm" is parsed, "i5.html" gives an empty
    // header without being opened.
    if (UpperExtension(fileName) != QLatin1String(".HTM"))
        return QString();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не удалось открыть файл %1: %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // A byte-order mark tells the parser itself; a page that declares no code
    // page is the depository's usual Windows-1251.
    const bool marked = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    // A declared code page is handed to the parser even when the file has a byte-order mark. With
    // a mark and no declaration the encoding stays null, which leaves the detection to the parser.
    QByteArray charset = DeclaredCharset(bytes);
    if (charset.isEmpty() && !marked)
        charset = "windows-1251";
    // Recovery mode builds a tree from badly formed HTML, the two "no" flags keep the parser's
    // messages quiet, and NONET forbids it to fetch anything over the network.
    const htmlDocPtr page =
        htmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, charset.isEmpty() ? nullptr : charset.constData(),
                       HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    // A page from which no tree can be built counts as a letter without a header, not as an error,
    // so it is still filed.
    if (!page)
        return QString();
    QString header;
    if (const xmlNodePtr h1 = FirstElementNamed(xmlDocGetRootElement(page), "h1")) {
        // The content comes as UTF-8 whatever the page's own code page, with the text of nested
        // elements joined. It is a separate allocation to be released by xmlFree, whereas h1
        // belongs to the tree and must not be used after xmlFreeDoc.
        xmlChar* text = xmlNodeGetContent(h1);
        header = QString::fromUtf8(reinterpret_cast<const char*>(text)).simplified();
        xmlFree(text);
    }
    xmlFreeDoc(page);
    return header.left(kHeaderLength);
}

// The name is tested first, so the META tags are read only from a lone "i" file with the extension
// .HTM. The type is compared with letter case respected.
bool TInfoLetterImporter::IsHtmlLetterOfType(TFileList& Files, const QString& metaType)
{
    return OneFileOf(Files, QLatin1Char('i'), {QStringLiteral(".HTM")}) && ReadHtmlDocType(Files[0]) == metaType;
}

QString TInfoLetterImporter::FolderParameter(const char* name)
{
    // An unset parameter stays empty instead of becoming a lone delimiter; TUvedImporter relies on
    // that to choose its default folder.
    const QString folder = ParamStore()->GetPBNS(QString::fromLatin1(name));
    return folder.isEmpty() ? QString() : AddPathDelimiter(folder);
}

// ---------------------------------------------------------------------------
// HTML letters of their own type

TNPTIImporter::TNPTIImporter() : TInfoLetterImporter(QStringLiteral("NPTI"), QStringLiteral("NPTI_NUM")) {}

bool TNPTIImporter::ItsMyDocs(TFileList& Files)
{
    return IsHtmlLetterOfType(Files, QStringLiteral("NPTI"));
}

QString TNPTIImporter::ImportDir()
{
    return FolderParameter("InfoLettersDir");
}

QString TNPTIImporter::GetDocTypeName()
{
    return QStringLiteral("Извещений о выплате и перечислении доходов");
}

TInfoLetterRepoImporter::TInfoLetterRepoImporter()
    : TInfoLetterImporter(QStringLiteral("INFOREPO"), QStringLiteral("INFO_REPO_NUM"))
{
}

bool TInfoLetterRepoImporter::ItsMyDocs(TFileList& Files)
{
    return IsHtmlLetterOfType(Files, QStringLiteral("REPO"));
}

QString TInfoLetterRepoImporter::ImportDir()
{
    return QString();
}

QString TInfoLetterRepoImporter::GetDocTypeName()
{
    return QStringLiteral("Информационное письмо по расчетному РЕПО");
}

TInfoLetterBespImporter::TInfoLetterBespImporter()
    : TInfoLetterImporter(QStringLiteral("INFOBESP"), QStringLiteral("INFO_BESP_NUM"))
{
}

bool TInfoLetterBespImporter::ItsMyDocs(TFileList& Files)
{
    return IsHtmlLetterOfType(Files, QStringLiteral("BESP"));
}

QString TInfoLetterBespImporter::ImportDir()
{
    return QString();
}

QString TInfoLetterBespImporter::GetDocTypeName()
{
    return QStringLiteral("Информационное письмо по кредитованию через БЕСП");
}

// ---------------------------------------------------------------------------
// TInfoLetterCrediMarkImporter

TInfoLetterCrediMarkImporter::TInfoLetterCrediMarkImporter()
    : TInfoLetterImporter(QStringLiteral("INFOMARK"), QStringLiteral("INFO_MARK_NUM"))
{
}

bool TInfoLetterCrediMarkImporter::ItsMyDocs(TFileList& Files)
{
    return IsHtmlLetterOfType(Files, QStringLiteral("MARK"));
}

// The letter is filed by the general import before its META tags are used, so it gets its document
// even when no credit mark matches it. A date in another form than "2024-03-05", such as
// "05.03.2024", raises an exception after that filing.
void TInfoLetterCrediMarkImporter::ImportDoc(TFileList& Files)
{
    TInfoLetterImporter::ImportDoc(Files);
    QStringList meta;
    ReadHtmlMetaTags(Files[0], meta);
    const QString number = HtmlMetaLookup(meta, QStringLiteral("DOC_NUM"));
    const QString dateText = HtmlMetaLookup(meta, QStringLiteral("DOC_DATE"));
    const QDate date = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw Exception(QStringLiteral("'%1' is not a valid date").arg(dateText));
    // More than one current mark of that number and day names none.
    const int markId =
        GetParamValue(QStringLiteral("select d.doc_id from documents d join tranzit_docs td on td.order_desc_id = :P0 "
                                     "and td.is_current = 'Y' and td.doc_id = d.doc_id "
                                     "where d.doc_num = :P1 and d.doc_date = :P2"),
                      {kCrediMarkDescriptor, number, QDateTime(date, QTime(0, 0))}, {ftInteger, ftString, ftDateTime})
            .toInt();
    // Without a single matching current mark there is nothing to give a status to; the letter
    // itself remains filed.
    if (markId <= 0)
        return;
    // This is the starting value: a DOC_STATE other than ACCEPT, in whatever letter case, leaves
    // it in force.
    QString status = QStringLiteral("не зарегистрировано");
    if (HtmlMetaLookup(meta, QStringLiteral("DOC_STATE")).compare(QLatin1String("ACCEPT"), Qt::CaseInsensitive) == 0) {
        // In "зарегистрировано (действующая)" the marker starts at position 18, so the update
        // below keeps 18 - 2 = 16 characters, the bare "зарегистрировано". The single blank
        // written here is what the 2 accounts for; a different separator would need a different
        // number.
        status = QStringLiteral("зарегистрировано ") + kCurrentMark;
        // Only the mark registered last is the current one: the others lose
        // the marker with the blank before it.
        ExecParamSQL(QStringLiteral("update docs_info di set info_text = substr(di.info_text, 1, "
                                    "position(:P0 in di.info_text) - 2) from tranzit_docs td "
                                    "where td.order_desc_id = :P1 and td.is_current = 'Y' and td.doc_id = di.doc_id "
                                    "and di.info_type = 'INTR_STATUS' and di.last_info = 'Y' "
                                    "and position(:P0 in di.info_text) > 0"),
                     {kCurrentMark, kCrediMarkDescriptor}, {ftString, ftInteger});
    }
    // Must follow the update above: added earlier, the new status would be among the last ones
    // holding the marker and would lose it at once.
    AddDocsInfoProc(markId, QStringLiteral("INTR_STATUS"), status, 1);
}

QString TInfoLetterCrediMarkImporter::ImportDir()
{
    return QString();
}

QString TInfoLetterCrediMarkImporter::GetDocTypeName()
{
    return QStringLiteral("Информационное письмо по маркированию ресурсов");
}

// ---------------------------------------------------------------------------
// TOwnerListRequestImporter

TOwnerListRequestImporter::TOwnerListRequestImporter()
    : TInfoLetterImporter(QStringLiteral("OWNREQ"), QStringLiteral("OWNER_REQ_NUM"))
{
}

bool TOwnerListRequestImporter::ItsMyDocs(TFileList& Files)
{
    // The name is checked before the file is opened, so packages of other kinds are turned away
    // without an open that could raise.
    if (Files.Count() != 1 || !NameOf(Files).startsWith(QLatin1Char('r'), Qt::CaseInsensitive))
        return false;
    QFile file(Files[0]);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не удалось открыть файл %1: %2").arg(Files[0], file.errorString()));
    // The content decides, not the extension: the first seven bytes must be the RTF signature. A
    // shorter file yields fewer bytes and compares unequal, and a ZIP report beginning with "r" is
    // refused here as well.
    return file.read(7) == QByteArrayLiteral("{\\rtf1\\");
}

QString TOwnerListRequestImporter::ImportDir()
{
    return FolderParameter("OwnersDir");
}

QString TOwnerListRequestImporter::GetDocTypeName()
{
    return QStringLiteral("Запрос на раскрытие списка владельцев ц.б.");
}

// ---------------------------------------------------------------------------
// TUvedImporter

TUvedImporter::TUvedImporter() : TInfoLetterImporter(QStringLiteral("UVED"), QStringLiteral("UVED_NUM")) {}

bool TUvedImporter::ItsMyDocs(TFileList& Files)
{
    if (Files.Count() != 1)
        return false;
    const QString extension = UpperExtension(Files[0]);
    // An empty extension would be found in any text, so it is ruled out first. The test is by
    // substring, so ".JPE" passes as the beginning of ".JPEG". No first letter is asked of the
    // name.
    return !extension.isEmpty() && QStringLiteral(".JPG.BMP.PCX.PNG.JPEG").contains(extension);
}

QString TUvedImporter::ImportDir()
{
    // The one importer here with a fallback: without the parameter, notices go to Import/Notices
    // under the documents path.
    const QString folder = FolderParameter("NoticesDir");
    return folder.isEmpty() ? AddPathDelimiter(DocumentsPath() + QStringLiteral("Import/Notices")) : folder;
}

QString TUvedImporter::GetDocTypeName()
{
    return QStringLiteral("Уведомление из реестра");
}

// ---------------------------------------------------------------------------
// TOwnerListNoticeImporter

TOwnerListNoticeImporter::TOwnerListNoticeImporter()
    : TInfoLetterImporter(QStringLiteral("OWNERNOT"), QStringLiteral("OWNERNOT_NUM"))
{
}

bool TOwnerListNoticeImporter::ItsMyDocs(TFileList& Files)
{
    return OneFileOf(Files, QLatin1Char('d'), {QStringLiteral(".RTF"), QStringLiteral(".DBF")});
}

// Only an RTF notice goes through the general import. For a list of owners no number is drawn and
// FDocId keeps its earlier value, 0 in a new importer; FImpFileID is set by hand because the
// general import is not called, and is 0 when the list carries no ids.
void TOwnerListNoticeImporter::ImportDoc(TFileList& Files)
{
    if (UpperExtension(Files[0]) == QLatin1String(".RTF")) {
        TInfoLetterImporter::ImportDoc(Files);
        return;
    }
    // A list of owners is kept as a file for the owner-list work, not as a document.
    FImpFileID = Files.HasIDs(0) ? Files.GetImpFileID(0) : 0;
    Log(QStringLiteral("Файл - %1").arg(NameOf(Files)));
    MoveToImportDir(Files, false);
}

QString TOwnerListNoticeImporter::ImportDir()
{
    return FolderParameter("OwnersDir");
}

QString TOwnerListNoticeImporter::GetDocTypeName()
{
    return QStringLiteral("Уведомление о принятии (непринятии) списка владельцев ценных бумаг");
}

// ---------------------------------------------------------------------------
// TRPOrdersReestrImporter

TRPOrdersReestrImporter::TRPOrdersReestrImporter()
    : TInfoLetterImporter(QStringLiteral("PRRSTR"), QStringLiteral("PRRSTR_NUM"))
{
}

bool TRPOrdersReestrImporter::ItsMyDocs(TFileList& Files)
{
    // Opening the file as a DBF table is the last condition, so it is tried only on a lone file
    // beginning with "g". The extension plays no part.
    return Files.Count() == 1 && NameOf(Files).startsWith(QLatin1Char('g'), Qt::CaseInsensitive)
           && IsDbfFileReadable(Files[0]);
}

QString TRPOrdersReestrImporter::ImportDir()
{
    return FolderParameter("RPOrdersReestrDir");
}

QString TRPOrdersReestrImporter::GetDocTypeName()
{
    return QStringLiteral("Реестры поручений по денежным требованиям");
}

// ---------------------------------------------------------------------------
// TReestrReportImporter

TReestrReportImporter::TReestrReportImporter()
    : TInfoLetterImporter(QStringLiteral("RESTREP"), QStringLiteral("RESTREP_NUM"))
{
}

bool TReestrReportImporter::ItsMyDocs(TFileList& Files)
{
    if (!OneFileOf(Files, QLatin1Char('r'), {QStringLiteral(".ZIP")}))
        return false;
    // Only the archive's listing is read here; unpacking waits for the import. Whole entry names
    // are compared, so "data/issues.dbf" does not count, which agrees with FileInFolder looking at
    // the top level only.
    QStringList entries;
    ListZipEntries(Files[0], entries);
    const auto holds = [&entries](const char* name) {
        return entries.contains(QLatin1String(name), Qt::CaseInsensitive);
    };
    return holds("issues.dbf") && holds("owners.dbf");
}

void TReestrReportImporter::ImportDoc(TFileList& Files)
{
    // Has to come first: it sets FDocId, under which the issuer's name is stored at the end.
    TInfoLetterImporter::ImportDoc(Files);
    const QString temp = ParamStore()->GetPBNS(QStringLiteral("TempDir"));
    // The X's are replaced to give a unique folder name, so simultaneous imports do not share
    // files. The folder and its contents are removed when the object goes out of scope, also after
    // an exception.
    QTemporaryDir unpacked(AddPathDelimiter(temp.isEmpty() ? QDir::tempPath() : temp) + QStringLiteral("restrep-XXXXXX"));
    if (!unpacked.isValid())
        throw Exception(QStringLiteral("Не удалось создать папку для распаковки архива %1").arg(NameOf(Files)));
    UnzipToFolder(Files[0], unpacked.path());
    const QString issues = FileInFolder(unpacked.path(), QStringLiteral("issues.dbf"));
    // Declared after the temporary folder and so destroyed before it: the table is released before
    // its file is deleted. Swapping the two declarations would reverse that.
    const std::unique_ptr<TDbfTable> table = OpenDbfFile(issues);
    if (!table)
        throw Exception(QStringLiteral("Не удалось открыть DBF таблицу %1").arg(issues.isEmpty() ? QStringLiteral("issues.dbf") : issues));
    // The issuer is taken from the first row alone; later rows are not read.
    table->First();
    // A table without rows leaves the name empty, not unknown.
    const QString issuer =
        table->IsEmpty() ? QStringLiteral("") : table->FieldByName(QStringLiteral("issuer_n")).AsString();
    ExecParamSQL(QStringLiteral("insert into restr_reports (doc_id, issuer_name) values (:P0, :P1)"), {FDocId, issuer},
                 {ftInteger, ftString});
}

QString TReestrReportImporter::ImportDir()
{
    return QString();
}

QString TReestrReportImporter::GetDocTypeName()
{
    return QStringLiteral("Отчет регистратора с информацией о начисленных ценных бумагах");
}

// ---------------------------------------------------------------------------
// TTaxLetter1042sImporter

QString TTaxLetter1042sImporter::GetDocTypeName()
{
    return QStringLiteral("Письмо с отчетами налогового агента по US-бумагам 1042S");
}

// The general import calls this for each file, so the letters are not opened for a header and
// their extension does not matter. No constructor is declared, so the type INFOLET, its counter
// and its folder apply.
QString TTaxLetter1042sImporter::LetterHeader(const QString&)
{
    return QStringLiteral("Отчет налогового агента по US-бумагам 1042s");
}
