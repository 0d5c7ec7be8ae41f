#include "editing/frames/CustomListSomeDS.h"

#include "core/Exceptions.h"
#include "core/data/DataSetContainer.h"
#include "core/data/KVBBatchQuery.h"
#include "core/text/FormatText.h"
#include "core/text/StrUtils.h"
#include "coreui/ControlUtils.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/forms/DirectoryItemBaseSomeDS.h"

#include <QToolButton>

namespace {

const QString kMinEntriesText = QStringLiteral("Необходимо указать как минимум %d элемент%s списка");
const QString kMaxEntriesText = QStringLiteral("Допускается указать максимум %d элемент%s списка");

// The template is filled on a copy: the stored one keeps its placeholders for the next check.
QString EntriesText(const QString& templateText, const QString& limitName, const QString& defaultText, int limit,
                    int count)
{
    if (templateText.isEmpty())
        return FormatText(defaultText, {limit, PluralEnding(limit)});
    QString text = templateText;
    text.replace(limitName, QString::number(limit));
    text.replace(QStringLiteral("%CurEntries"), QString::number(count));
    text.replace(QStringLiteral("%NumeralSuffix"), PluralEnding(limit));
    return text;
}

int RowCount(const TDataSet* dataSet)
{
    return dataSet && dataSet->Active() ? dataSet->RecordCount() : 0;
}

// Binds an editor to the container; an editor of single rows gets the master.
void GiveContainer(TfrmDirectoryItemBase& editor, TDataSetContainer* container)
{
    if (auto* someDS = dynamic_cast<TfrmDirectoryItemBaseSomeDS*>(&editor))
        someDS->SetDataSet(container);
    else
        editor.SetDataSet(container ? container->qMaster() : nullptr);
}

} // namespace

QString MinEntriesViolatedText(const QString& templateText, int minEntries, int curEntries)
{
    return EntriesText(templateText, QStringLiteral("%MinEntries"), kMinEntriesText, minEntries, curEntries);
}

QString MaxEntriesViolatedText(const QString& templateText, int maxEntries, int curEntries)
{
    return EntriesText(templateText, QStringLiteral("%MaxEntries"), kMaxEntriesText, maxEntries, curEntries);
}

TfrmCustomListSomeDS::TfrmCustomListSomeDS(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("frmCustomListSomeDS"));
}

TfrmCustomListSomeDS::~TfrmCustomListSomeDS() = default;

void TfrmCustomListSomeDS::SetDataSet(TDataSetContainer* DataSetContainer)
{
    FDataSetContainer = DataSetContainer;
    TfrmCustomList::SetDataSet(DataSetContainer ? DataSetContainer->qMaster() : nullptr);
}

void TfrmCustomListSomeDS::SetMaxEntries(int value)
{
    FMaxEntries = value;
    const TDataSet* master = FDataSetContainer ? FDataSetContainer->qMaster() : nullptr;
    const bool full = value > 0 && master && master->Active() && master->RecordCount() >= value;
    bt_Add->setEnabled(!full && !ReadOnly());
}

bool TfrmCustomListSomeDS::EditItem()
{
    bool result = false;
    if (EditDialogClass().IsSet() && FDataSetContainer) {
        TfrmDirectoryItemBase* editor = EditDialogClass().Create(this);
        TDataSetContainer& container = *FDataSetContainer;
        // The editor goes and the detail shows all its rows again however the edit ends.
        struct TRelease
        {
            TfrmDirectoryItemBase*& editor;
            TDataSetContainer& container;
            ~TRelease()
            {
                delete editor;
                container.SetDetailFiltred(false);
            }
        } release{editor, container};
        if (ReadOnly())
            SetControlListReadOnly({editor}, true, true, true);
        const QVariant backup = container.Backup();
        container.SetDetailFiltred(true);
        GiveContainer(*editor, &container);
        UpdateEditDialog(editor);
        const bool confirmed = editor->EditItem(this);
        const bool modified = editor->Modified();
        if (modified && !confirmed)
            container.Restore(backup);
        result = confirmed && modified;
    }
    AfterChange();
    return result;
}

void TfrmCustomListSomeDS::DeleteRecord()
{
    if (FDataSetContainer)
        FDataSetContainer->DeleteRow();
    else
        TfrmCustomList::DeleteRecord();
}

bool TfrmCustomListSomeDS::SyntaxCheck(TDataSetContainer* DataSetContainer)
{
    TKVBBatchQuery* master = DataSetContainer ? DataSetContainer->qMaster() : nullptr;
    if (master && master->Active())
        master->CheckBrowseMode();
    bool result = true;
    if (master && master->Active() && EditDialogClass().IsSet() && EditDialogClass().NeedSyntaxCheck()) {
        const bool prepared = EditDialogForSyntaxCheck == nullptr;
        if (prepared)
            PrepareToSytaxCheck();
        const auto finish = [&] {
            master->First();
            if (prepared)
                FinishSytaxCheck();
        };
        try {
            for (master->First(); !master->Eof(); master->Next()) {
                BeforeRecordSyntaxCheck();
                GiveContainer(*EditDialogForSyntaxCheck, DataSetContainer);
                const int before = OrderSyntaxChecker().ListError().Count();
                const bool ownCheck = SyntaxCheckOneRecord();
                const bool editorCheck = EditDialogForSyntaxCheck->SyntaxCheck();
                result = result && ownCheck && editorCheck;
                RetargetRowErrors(before, *master);
            }
        } catch (...) {
            finish();
            throw;
        }
        finish();
    }
    const int count = RowCount(master);
    bool countsHold = true;
    if (FMinEntries > 0 && count < FMinEntries) {
        OrderSyntaxChecker().AddErrorInList(
            etError, MinEntriesViolatedText(FMinEtriesConstraintViolatedMsg, FMinEntries, count), kNoPage, grid);
        countsHold = false;
    }
    if (FMaxEntries > 0 && count > FMaxEntries) {
        OrderSyntaxChecker().AddErrorInList(
            etError, MaxEntriesViolatedText(FMaxEtriesConstraintViolatedMsg, FMaxEntries, count), kNoPage, grid);
        countsHold = false;
    }
    // A broken limit fails the check too: the answer agrees with the error list.
    return result && countsHold;
}

void TfrmCustomListSomeDS::RetargetRowErrors(int index, const TDataSet& master)
{
    TListError& list = OrderSyntaxChecker().ListError();
    const TField* keyField = master.FindField(IDFieldName());
    const QVariant key = keyField ? keyField->Value() : QVariant();
    for (int i = index; i < list.Count(); ++i) {
        auto* info = dynamic_cast<TDefaultErrorInfo*>(&list.GetItem(i));
        if (!info)
            continue;
        info->SetResponsibleControls({grid});
        info->KeyFields = IDFieldName();
        info->KeyValues = {key};
    }
}
