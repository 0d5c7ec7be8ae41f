// Documents shown through their file: information letters, notices, registrar
// reports and documents of kind FILES; the list's preview panel; the data
// files of an order's report-engine print form.
#include "documents/manager/DocManager.h"

#include "documents/lookups/StoredTexts.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/dbf/HalcUtil.h"
#include "core/files/FileUtils.h"
#include "core/settings/ParamStores.h"
#include "core/text/FormatText.h"
#include "core/text/StrUtils.h"
#include "documents/files/StoredFiles.h"
#include "documents/manager/DocManagerSupport.h"
#include "documents/manager/InfoLetterKinds.h"
#include "documents/ports/DesktopOpener.h"
#include "documents/ports/DocViewHost.h"
#include "documents/ports/FileDialogs.h"
#include "documents/ports/OrderEditorFactory.h"
#include "documents/ports/ProgressDisplay.h"
#include "documents/ports/ReportViews.h"
#include "documents/ports/WordProcessor.h"
#include "documents/ports/XmlPreviews.h"
#include "documents/rows/DocumentRows.h"
#include "xml/GarbageFileList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// The garbage list keeps handed-on files and their signatures under this one key.
const char kOpenedFilesKey[] = "OpenedDocumentFiles";

// A document's file written to the temporary folder, removed with its
// signature when the object goes unless it was handed on.
class TTempDocFile
{
public:
    // The name is empty when the document has no file of this relation, so a caller that needs one
    // must check Name().
    TTempDocFile(TDocManager& manager, int docId, const QString& relation)
        : m_name(manager.SaveDocFileToTemp(docId, relation))
    {
    }
    // An empty name means nothing was written; a file handed on now belongs to the garbage list.
    ~TTempDocFile()
    {
        if (m_name.isEmpty() || m_handedOn)
            return;
        ForceDeleteFile(m_name);
        ForceDeleteFile(SignFileName(m_name));
    }
    const QString& Name() const { return m_name; }
    // Another program or window reads the file later: it goes when the program ends.
    void HandOn()
    {
        // Switches off the removal in the destructor. Call it before another reader gets the name,
        // so that an exception in between cannot take the file away.
        m_handedOn = true;
        AddGarbageFile(m_name, QLatin1String(kOpenedFilesKey));
        AddGarbageFile(SignFileName(m_name), QLatin1String(kOpenedFilesKey));
    }

private:
    QString m_name;
    bool m_handedOn = false;
};

// The viewers call this last, so an exception while showing a document leaves its status as it
// was.
void MarkProcessedWhenSet(int DocID)
{
    if (SettingIsYes("AutoMarkReportsAsProcessed"))
        SetDocStatus(DocID, TDocStatus::dsPRCSD);
}

// Copies the document's file to the name the user chooses; True when saved.
bool SaveDocFileAs(TDocManager& manager, int DocID, const QString& relation, bool proposeName, const QString& defaultExt,
                   const QString& filter, const std::function<TSaveFileKind(const QString&)>& kindOfFile = {})
{
    // The copy is made before the dialog opens, because kindOfFile looks into its content. It is
    // removed on every way out, a cancelled dialog included.
    const TTempDocFile file(manager, DocID, relation);
    if (file.Name().isEmpty())
        throw Exception(QStringLiteral("Не найдено файлов, соответствующих документу"));
    QString ext = defaultExt, chosenFilter = filter;
    // When given, it replaces both the default extension and the filter, so its caller may pass
    // those empty.
    if (kindOfFile) {
        const TSaveFileKind kind = kindOfFile(file.Name());
        ext = kind.DefaultExt;
        chosenFilter = kind.Filter;
    }
    int filterIndex = 1;
    const QString target = FileDialogs().SaveFile(proposeName ? QFileInfo(file.Name()).fileName() : QString(),
                                                  chosenFilter, ext, SettingText("LastDir"), filterIndex);
    if (target.isEmpty())
        return false;
    // The dialog has asked before replacing a file.
    QFile::remove(target);
    // QFile::copy does not overwrite, which is why the target is removed first; a target that
    // could not be removed makes the copy fail and raises here.
    if (!QFile::copy(file.Name(), target))
        throw Exception(QStringLiteral("Не удалось создать файл «%1»").arg(target));
    return true;
}

} // namespace

// Returns an empty string when the document has no file of this relation. With several, the order
// by file_id puts the lowest id first. The caller has to remove the file and its signature, as
// TTempDocFile does.
QString TDocManager::SaveDocFileToTemp(int DocID, const QString& Relation)
{
    const QVariant fileId = GetParamValue(
        QStringLiteral("select file_id from doc_file where doc_id = :P0 and relation_type = :P1 order by file_id"),
        {DocID, Relation});
    if (fileId.isNull())
        return QString();
    QDir().mkpath(StoreTempDir());
    const QString name = GetStoredFileTempName(fileId.toInt());
    SaveStoredFile(fileId.toInt(), name, true, true);
    return name;
}

// Picks the viewer by the suffix of the stored file name and by Control: with a control the
// document is shown inside it, without one in a window or program of its own. A document with no
// DOC_BINARY file shows nothing and keeps its status.
void TDocManager::ShowBinaryDoc(int DocID, bool Preview, QObject* Control)
{
    const QVariant stored = GetParamValue(QStringLiteral("select f.file_name from doc_file df join files f on "
                                                         "df.file_id = f.file_id where df.doc_id = :P0 and "
                                                         "df.relation_type = 'DOC_BINARY' order by f.file_id"),
                                          {DocID});
    if (stored.isNull())
        return;
    const QString suffix = QFileInfo(stored.toString()).suffix();
    if (suffix.compare(QLatin1String("HTM"), Qt::CaseInsensitive) == 0) {
        TTempDocFile file(*this, DocID, QStringLiteral("DOC_BINARY"));
        if (Control) {
            // The embedded preview goes on using the file after this method returns, so the file
            // must outlast this block.
            file.HandOn();
            const QFileInfo info(file.Name());
            // The second name differs only in its suffix: tmp/a.htm is paired with tmp/a.xsl.
            XmlPreviews().CreateEmbeddedHTMLPreview(file.Name(), info.absolutePath() + QLatin1Char('/')
                                                                     + info.completeBaseName() + QStringLiteral(".xsl"),
                                                    Control);
        } else {
            // The file is not handed on here: it is removed when this block ends, so the preview
            // has to be done with it when the call returns.
            XmlPreviews().ShowHTMLPreview(file.Name(), QString(), Preview, QStringLiteral("&d&b&bСтр. &p из &P"),
                                          QString(), nullptr);
        }
    } else if (suffix == QLatin1String("RTF") || suffix == QLatin1String("DOC")) {
        // OpenWordDoc takes a print flag, the opposite of Preview, hence the negation.
        if (Control)
            EmbedOleDoc(DocID, Control);
        else
            OpenWordDoc(DocID, !Preview);
    } else if (Control) {
        EmbedOleDoc(DocID, Control);
    } else {
        TTempDocFile file(*this, DocID, QStringLiteral("DOC_BINARY"));
        // The desktop's program reads the file in its own time, so removal waits for the end of
        // the program.
        file.HandOn();
        GetDesktopOpener().Open(file.Name());
    }
    // Also reached from the list's preview panel through ShowPreview, so with the setting on,
    // showing a letter there marks it too.
    MarkProcessedWhenSet(DocID);
}

// The temporary file goes when this method returns, so OpenDocument must have finished with it by
// then.
void TDocManager::OpenWordDoc(int DocID, bool Print)
{
    const TTempDocFile file(*this, DocID, QStringLiteral("DOC_BINARY"));
    WordProcessor().OpenDocument(file.Name(), Print);
}

void TDocManager::EmbedOleDoc(int DocID, QObject* Control)
{
    // Nothing embeds another program's document here: the panel names the
    // file and offers it to the desktop's program.
    TTempDocFile file(*this, DocID, QStringLiteral("DOC_BINARY"));
    file.HandOn();
    DocViewHost().ShowFilePanel(file.Name(), Control);
}

void TDocManager::ViewGraphicDoc(int DocID)
{
    {
        // The inner scope removes the file as soon as ShowGraphicDoc returns, before the status is
        // changed.
        const TTempDocFile file(*this, DocID, QStringLiteral("DOC_BINARY"));
        ReportViews().ShowGraphicDoc(file.Name());
    }
    MarkProcessedWhenSet(DocID);
}

void TDocManager::ViewReestrReport(int DocID)
{
    ReportViews().ShowReestrReport(DocID);
    MarkProcessedWhenSet(DocID);
}

void TDocManager::OpenFileDoc(int DocID)
{
    // The destructor hides the progress display on every way out, including the exception for a
    // missing file.
    struct TProgress
    {
        TProgress() { ProgressDisplay().ShowProgress(50, QStringLiteral("Просмотр документа"), false); }
        ~TProgress() { ProgressDisplay().HideProgress(); }
    } progress;
    TTempDocFile file(*this, DocID, QStringLiteral("FILES"));
    // Checked before HandOn, so an empty name never reaches the garbage list or the desktop.
    if (file.Name().isEmpty())
        throw Exception(QStringLiteral("Файл %1 невозможно открыть.").arg(file.Name()));
    // The desktop's program gives no word when it lets the file go: the file
    // is removed when the program ends.
    file.HandOn();
    GetDesktopOpener().Open(file.Name());
}

// Unlike the other two savers it proposes a name, that of the temporary copy, and it sets no
// default extension.
bool TDocManager::SaveFileDocAs(int DocID)
{
    return SaveDocFileAs(*this, DocID, QStringLiteral("FILES"), true, QString(), QStringLiteral("Все файлы (*.*)|*.*"));
}

bool TDocManager::DownloadGraphicDoc(int DocID)
{
    return SaveDocFileAs(*this, DocID, QStringLiteral("DOC_BINARY"), false, QStringLiteral("jpg"),
                         QStringLiteral("Файлы Jpeg(*.jpg, *.jpeg)|*.jpg;*.jpeg|Все файлы (*.*)|*.*"));
}

bool TDocManager::DownloadInfoLetter(int DocID)
{
    return SaveDocFileAs(*this, DocID, QStringLiteral("DOC_BINARY"), false, QString(), QString(),
                         [](const QString& fileName) {
                             // The first 30 bytes are enough for InfoLetterSaveKind to choose the
                             // extension and filter; a file that cannot be opened gives it an
                             // empty array. The file closes with the lambda, before the dialog and
                             // the copy.
                             QFile file(fileName);
                             return InfoLetterSaveKind(file.open(QIODevice::ReadOnly) ? file.read(30) : QByteArray());
                         });
}

// Clears the panel, then fills it according to the kind of the current document. Kinds not handled
// below leave it empty.
void TDocManager::ShowPreview(QObject* WinControl)
{
    if (!WinControl)
        return;
    // The last preview goes; the control's layout stays for the next one.
    const QObjectList children = WinControl->children();
    // The loop runs over a copy of the list, because deleting a child also takes it out of
    // WinControl's own list.
    for (QObject* child : children)
        if (child->isWidgetType())
            delete child;
    const int docId = CurrentDocID();
    // With no current document the panel stays empty, as the old preview is already gone.
    if (docId <= 0)
        return;
    DocViewHost().SetWaitCursor(true);
    // Puts the normal cursor back even when a preview raises.
    struct TRestore
    {
        ~TRestore() { DocViewHost().SetWaitCursor(false); }
    } restore;
    switch (GetDocType(docId)) {
    case dtOrder:
    case dtOLCorpActions:
        OrderEditorFactory().ShowPreview(docId, WinControl);
        break;
    case dtReport:
    case dtOLAdvice:
        OpenReportDoc(docId, true, false, WinControl);
        break;
    default:
        // These kinds are recognised by a function and not by case labels, so they are tested here
        // in the default branch.
        if (IsInfoLetterKind(GetDocType(docId)))
            ShowBinaryDoc(docId, true, WinControl);
        break;
    }
}

// Runs the RPT statements of the document's descriptor in the order of num and writes each result
// to a DBF file in Folder. The first statement is special: it gets the signer's texts and the
// field tags regardless of its wording.
void TDocManager::WriteReportDBFs(int DocID, const QString& Folder)
{
    // The descriptor table's name comes from the program's own table of kinds.
    const std::unique_ptr<TKVBQuery> statements = OpenParamQuery(
        QStringLiteral("select s.sql_id, s.sql_str, s.description as file_name from %1 o "
                       "join sql_descriptors sd on o.order_desc_id = sd.order_desc_id "
                       "join sqls s on sd.sql_id = s.sql_id where o.doc_id = :P0 and sd.sql_type = 'RPT' order by sd.num")
            .arg(GetDocDescriptorTable(DocID)),
        {DocID});
    // The signer's texts enter the statements as SQL literals.
    const QVariantList withSigner = {QuoteEscape(SettingText("SIGNER_FIO")), QuoteEscape(SettingText("SIGNER_POS")), DocID};
    bool first = true;
    for (statements->First(); !statements->Eof(); statements->Next()) {
        const QString text = CheckStoredTextWritten({TStoredTextKind::Statement, statements->FBNS(QStringLiteral("sql_id"))},
                                                    statements->FieldByName(QStringLiteral("sql_str")).Value())
                                 .toString();
        // Decides how many values FormatText gets: name, position and document id for the first
        // statement and for those mentioning both SIGN_FIO and SIGN_POS, otherwise the id alone. A
        // statement's placeholders must match that count and order.
        const bool signer = first
                            || (text.contains(QLatin1String("SIGN_FIO"), Qt::CaseInsensitive)
                                && text.contains(QLatin1String("SIGN_POS"), Qt::CaseInsensitive));
        // FormatText has already put the values into the text, so the parameter list is empty.
        const std::unique_ptr<TKVBQuery> data = OpenParamQuery(FormatText(text, signer ? withSigner : QVariantList{DocID}), {});
        TDbfFieldTags tags;
        if (first) {
            // A tag packs two numbers, 18 in the high byte and 2 or 3 in the low one: 18 * 256 + 2
            // = 4610 here, and 4611 for rate_credi. That name has ten characters, the most a DBF
            // field name can hold.
            tags.insert(QStringLiteral("pay_sum"), (18 << 8) | 2);
            tags.insert(QStringLiteral("sum_credit"), (18 << 8) | 2);
            tags.insert(QStringLiteral("rate_credi"), (18 << 8) | 3);
        }
        QString fileName = statements->FBNS(QStringLiteral("file_name")).trimmed();
        // A statement whose description is blank after trimming is written to order.dbf.
        if (fileName.isEmpty())
            fileName = QStringLiteral("order.dbf");
        ExportDataSetToDbf(*data, StoredFileTarget(Folder, fileName), {}, true, true, false, false, {}, false, tags);
        first = false;
    }
}
