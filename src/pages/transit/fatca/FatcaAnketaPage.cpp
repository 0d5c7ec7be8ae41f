/*
 * Adapts the transit file page to a FATCA questionnaire: unneeded panels are hidden, a block of
 * registration details is added, and exactly one file is demanded. The block shows a row of its
 * own query, which is opened after the base page, written before the base saves and cancelled
 * before the base cancels. The file rule is one test shared by the syntax check and the validity
 * check. Saving a file unpacks the archive where that is possible and otherwise copies it.
 */
#include "pages/transit/fatca/FatcaAnketaPage.h"

#include "core/Exceptions.h"
#include "core/data/DU.h"
#include "core/data/KVBBatchQuery.h"
#include "core/files/ZipUtils.h"
#include "core/settings/ParamStores.h"
#include "documents/files/StoredFiles.h"
#include "documents/rows/DocumentRows.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/transit/TranzitFileList.h"
#include "pages/transit/TranzitFilePages.h"
#include "pages/transit/TranzitFileTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QTableWidget>

// The header declares this extern, which gives the constant external linkage; a const at namespace
// scope would otherwise be local to its file.
const char kOneFatcaArchive[] = "Документ должен содержать один файл архива FATCA";

namespace {

// The parts of the transit file page a questionnaire does without.
const char* const kHiddenPanels_FatcaAnketa[] = {"pnVersion", "pnVoting", "pnSubject", "pnRegNum", "pnDocCode",
                                                 "pnDelivery"};

QWidget* MakeFatcaBlock_FatcaAnketa(QWidget* parent)
{
    return new TTrzt_FatcaAnketaFrm(parent);
}

} // namespace

TPageDescription FatcaAnketaPageDescription()
{
    // The changes below are made to this page's own copy of the description, so the ordinary
    // transit file page keeps its panels.
    TPageDescription description = TranzitFilePageDescription();
    description.id = QStringLiteral("trz_FATCA");
    for (TPanelDesc& panel : description.panels)
        for (const char* hidden : kHiddenPanels_FatcaAnketa)
            if (qstrcmp(panel.name, hidden) == 0)
                panel.hidden = true;
    // Between the header and the file list.
    description.fields.push_back(TFieldDesc{.name = "frmFatca",
                                            .kind = TFieldKind::Frame,
                                            .panel = "pnMain",
                                            .order = 105,
                                            .make = MakeFatcaBlock_FatcaAnketa});
    return description;
}

TTrzt_FatcaAnketaFrm::TTrzt_FatcaAnketaFrm(QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("frmFatca"));
    setTitle(QStringLiteral("Реквизиты в КВБ"));
    auto* grid = new QGridLayout(this);
    edRegNo = new TkvbDBEdit(this);
    edRegNo->setObjectName(QStringLiteral("edFatcaRegNo"));
    edRegDate = new TkvbDBDateEdit(this);
    edRegDate->setObjectName(QStringLiteral("edFatcaRegDate"));
    edResponseName = new TkvbDBEdit(this);
    edResponseName->setObjectName(QStringLiteral("edFatcaResponseName"));
    PageBuilder::GridRow(*grid, QStringLiteral("Рег.№ КВБ"), edRegNo);
    PageBuilder::GridRow(*grid, QStringLiteral("Дата регистрации КВБ"), edRegDate);
    PageBuilder::GridRow(*grid, QStringLiteral("Результат обработки в КВБ"), edResponseName);
    grid->setColumnStretch(1, 1);
}

TTrzt_FatcaAnketaFrm::~TTrzt_FatcaAnketaFrm() = default;

void TTrzt_FatcaAnketaFrm::SetDataSet(TDataSet* dataSet)
{
    edRegNo->SetDataSource(dataSet, QStringLiteral("fatca_reg_no"));
    edRegDate->SetDataSource(dataSet, QStringLiteral("fatca_reg_date"));
    edResponseName->SetDataSource(dataSet, QStringLiteral("fatca_response_name"));
}

TTranzitAnketaFATCA::TTranzitAnketaFATCA(TPageDescription description, QWidget* parent)
    : TfrmTranzitFilePage(std::move(description), parent), FFatca(std::make_unique<TKVBBatchQuery>())
{
    frmFatca = Control<TTrzt_FatcaAnketaFrm>(QStringLiteral("frmFatca"));
    // Failing here means the other methods can use frmFatca without testing it for null.
    if (!frmFatca)
        throw EPageDescriptionError(QStringLiteral("Страница анкеты FATCA описана без блока реквизитов"));
}

TTranzitAnketaFATCA::~TTranzitAnketaFATCA()
{
    // The edits are bound to FFatca, and members are destroyed before the base class deletes its
    // child widgets. Unbinding first keeps the edits from pointing at a query that is gone.
    frmFatca->SetDataSet(nullptr);
}

bool TTranzitAnketaFATCA::VisibleForThisDoc(int DocID)
{
    return GetDocType(DocID) == dtTranzit;
}

void TTranzitAnketaFATCA::OpenBodyOrder(int ADocID)
{
    TfrmTranzitFilePage::OpenBodyOrder(ADocID);
    // The base shows some parts by the document; a questionnaire has none of them.
    for (const char* hidden : kHiddenPanels_FatcaAnketa) {
        QWidget* panel = Control(QString::fromLatin1(hidden));
        panel->setVisible(false);
        panel->setEnabled(false);
    }
    frmFiles->setVisible(true);
    // FileCountWrong applies the one-file rule only while the list is enabled, so this line also
    // switches the rule on.
    frmFiles->setEnabled(true);

    const int tranzitDocId = DocParamStore ? DocParamStore->GetPBNID(QStringLiteral("TranzitDocId"), 0) : 0;
    TKVBBatchQuery& fatca = *FFatca;
    // The page can be opened again, so the query is closed before its connection, text and lock
    // type are set.
    fatca.Close();
    fatca.SetConnection(ThreadDU().prior());
    fatca.SetSQLText(QStringLiteral("select tranzit_doc_id, fatca_reg_no, fatca_reg_date, fatca_response_code, "
                                    "fatca_response_name, fatca_response_date, fatca_status_assigned, "
                                    "fatca_status_changed from tranzit_fatca_anketa where tranzit_doc_id = :tranzit_doc_id"));
    fatca.ParamByName(QStringLiteral("tranzit_doc_id")).Value = tranzitDocId;
    fatca.SetLockType(OrderReadOnly() ? ltReadOnly : ltBatchOptimistic);
    fatca.Open();
    // A version without a row gets one with only the transit id filled in. Under the batch lock it
    // stays in memory until UpdateEdit writes it; a read-only document is left with no row.
    if (fatca.IsEmpty() && !OrderReadOnly()) {
        fatca.Append();
        fatca.FieldByName(QStringLiteral("tranzit_doc_id")).SetAsInteger(tranzitDocId);
        fatca.Post();
    }
    frmFatca->SetDataSet(&fatca);
    for (QWidget* edit : std::initializer_list<QWidget*>{frmFatca->edRegNo, frmFatca->edRegDate, frmFatca->edResponseName})
        edit->setEnabled(false);
    // Opening the page and appending the row are not the user's edits.
    Modified = false;
}

void TTranzitAnketaFATCA::SetChecks()
{
    TfrmTranzitFilePage::SetChecks();
    AddRequiredCheck(QStringLiteral("doc_date"), QStringLiteral("Дата формирования"));
    MarkEdits();
}

bool TTranzitAnketaFATCA::FileCountWrong() const
{
    // With the list enabled, no files or two files are wrong and one is right; a disabled list is
    // not judged at all.
    return frmFiles->isEnabled() && Files().Entries().size() != 1;
}

TErrorType TTranzitAnketaFATCA::SyntaxCheck(int ADocID)
{
    // Each RememberErrorIndex needs its ForgetErrorIndex, so the latter is called both on the
    // normal way out and before an exception is passed on.
    OrderSyntaxChecker().RememberErrorIndex();
    try {
        TfrmTranzitFilePage::SyntaxCheck(ADocID);
        if (FileCountWrong())
            OrderSyntaxChecker().AddErrorInList(etError, QString::fromUtf8(kOneFatcaArchive), PageIndex,
                                                frmFiles->grdPaymentReq);
        // Comes after the file rule, so that the errors added since the remembered index are all
        // put under this page.
        OrderSyntaxChecker().ChangePageIndex(PageIndex);
    } catch (...) {
        OrderSyntaxChecker().ForgetErrorIndex();
        throw;
    }
    OrderSyntaxChecker().ForgetErrorIndex();
    return OrderSyntaxChecker().CheckResult();
}

bool TTranzitAnketaFATCA::ValidCheck(QString& ErrorText)
{
    // The base's refusal comes first and keeps its own text; the file rule is tried only when the
    // base accepts.
    if (!TfrmTranzitFilePage::ValidCheck(ErrorText))
        return false;
    if (FileCountWrong()) {
        ErrorText = QString::fromUtf8(kOneFatcaArchive);
        return false;
    }
    return true;
}

void TTranzitAnketaFATCA::UpdateEdit()
{
    TKVBBatchQuery& fatca = *FFatca;
    if (fatca.Active() && fatca.LockType() != ltReadOnly) {
        // UpdateBatch sends posted rows only, so an edit still open is posted first.
        if (fatca.State() == dsEdit || fatca.State() == dsInsert)
            fatca.Post();
        // This also writes the row appended on opening, even when the user changed nothing in it.
        fatca.UpdateBatch(arAll);
    }
    TfrmTranzitFilePage::UpdateEdit();
}

void TTranzitAnketaFATCA::CancelEdit()
{
    // Drops the unsaved changes, including a row appended on opening and not yet written.
    if (FFatca->Active() && FFatca->LockType() != ltReadOnly)
        FFatca->CancelBatch();
    TfrmTranzitFilePage::CancelEdit();
}

bool TTranzitAnketaFATCA::IsModified()
{
    // The row appended for a new version is the page's own and changes nothing the user did.
    return TfrmTranzitFilePage::IsModified();
}

QString TTranzitAnketaFATCA::AddFilesFilter() const
{
    // Captions and masks alternate between the bars; a name such as A_FATCA_1.zip fits the first
    // mask.
    return QStringLiteral("Анкета FATCA/CRS|*_FATCA_*.zip|Все файлы|*.*");
}

// The file goes first to a temporary name and is then unpacked into the target's folder. With a
// target named a.zip, the temporary file is temp_a.zip and the archive entry looked for is a.zip.
void TTranzitAnketaFATCA::SaveFileTo(int row, const QString& path, bool)
{
    const TTranzitFileEntry& entry = Files().Entries().at(std::size_t(row));
    const QFileInfo target(path);
    const QString aside = QDir(StoreTempDir()).filePath(QStringLiteral("temp_") + target.fileName());
    // Declared before anything is written, so the temporary file is removed on every way out,
    // exceptions included.
    struct TRemoveAside
    {
        QString path;
        ~TRemoveAside() { QFile::remove(path); }
    } removeAside{aside};
    // QFile::copy does not overwrite, so a leftover of the same name would make the copy below
    // fail.
    QFile::remove(aside);
    // An entry without a positive id is taken from its local copy; the others are fetched from the
    // file store.
    if (entry.FileId <= 0) {
        if (!QFile::copy(entry.Copy, aside))
            throw Exception(QStringLiteral("Не удалось записать файл %1").arg(aside));
    } else {
        SaveStoredFile(entry.FileId, aside, true, false);
    }
    // The body is an archive holding the file under the target's name; a body
    // stored unpacked is the file itself.
    bool extracted = false;
    try {
        extracted = UnzipOneFile(aside, target.fileName(), target.absolutePath());
    } catch (const Exception&) {
        // Failing to unpack is no error at this point: the file may have been stored without an
        // archive, and the plain copy below deals with that.
        extracted = false;
    }
    if (extracted)
        return;
    // An existing target, or one left by a failed unpacking, has to go first, because the copy
    // refuses to overwrite.
    QFile::remove(path);
    if (!QFile::copy(aside, path))
        throw Exception(QStringLiteral("Не удалось записать файл %1").arg(path));
}
