/*
 * Lists the bases of an entry and paints the name column with a name worked out from the row's
 * kind. The constructor declares the columns and loads the kinds into FDocBases; the delegate
 * takes the row's code from the code column and asks clmnDocBaseNameGetText for the text.
 * ApplyLayout ties the delegate to the name column and has to run again whenever the grid's
 * columns change, so binding, ShowColumns and the grid's own signal all lead to it.
 */
#include "editing/frames/OrderDocBases.h"

#include "core/data/DataSetModel.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/frames/OrderDocBase.h"
#include "editing/frames/OrderDocBaseRules.h"

#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QStyledItemDelegate>

namespace {

const QString kKeyField_OrderDocBases = QStringLiteral("order_doc_base_id");
const QString kKvbCode_OrderDocBases = QStringLiteral("kvb_code");
const QString kDocName_OrderDocBases = QStringLiteral("doc_name");

// Shows the name column as the name of the row's basis kind.
class TDocBaseNameDelegate final : public QStyledItemDelegate
{
public:
    TDocBaseNameDelegate(const TfrmOrderDocBases& list, QObject* parent) : QStyledItemDelegate(parent), m_list(list) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
        const TDataSetModel* model = m_list.grid->DataSetModel();
        // Without a model or a code column the code stays empty, which normally matches no kind,
        // so the row's own name is shown.
        const int codeColumn = model ? model->ColumnOfField(kKvbCode_OrderDocBases) : -1;
        const QString code = codeColumn < 0 ? QString() : index.sibling(index.row(), codeColumn).data().toString();
        option->text = m_list.clmnDocBaseNameGetText(code, index.data().toString());
    }

private:
    // The list is also the delegate's parent object, so Qt deletes the delegate along with it.
    const TfrmOrderDocBases& m_list;
};

} // namespace

TfrmOrderDocBases::TfrmOrderDocBases(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("frmOrderDocBases"));
    SetLabelCaption(
        QStringLiteral("Основанием для внесения записи по лицевому счету (счету депо) является:"));
    QFont bold = lbCaption->font();
    bold.setBold(true);
    lbCaption->setFont(bold);
    AddColumn(QStringLiteral("partad_code"), QStringLiteral("Код вида договора / иного основания"), ftString, 27);
    // The name column shows the computed name over the row's own name.
    AddColumn(kDocName_OrderDocBases, QStringLiteral("Наименование вида договора / иного основания"), ftString, 38);
    AddColumn(QStringLiteral("ddoc_num"), QStringLiteral("Номер"), ftString, 17);
    AddColumn(QStringLiteral("ddoc_date"), QStringLiteral("Дата"), ftDateTime, 15);
    // Needed among the fields even when not shown: the delegate reads the row's code from here.
    AddColumn(kKvbCode_OrderDocBases, QStringLiteral("Код КВБ"), ftString, 0);
    clmnDocBaseName = new TDocBaseNameDelegate(*this, this);
    grid->SetShowFilterMenu(false);
    // The long captions take the header's two lines.
    grid->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(grid, &TFiltereddxDBGrid::DataLinkChanged, this, &TfrmOrderDocBases::ApplyLayout);
    // Read once for the life of the list; later changes of the dictionary are not seen by it.
    FDocBases = LoadDocBaseLines();
}

TfrmOrderDocBases::~TfrmOrderDocBases() = default;

QString TfrmOrderDocBases::clmnDocBaseNameGetText(const QString& kvbCode, const QString& docName) const
{
    // The own name is trimmed here because DocBaseDisplayName trims just the code; a name of
    // blanks thus counts as none.
    return DocBaseDisplayName(FDocBases, kvbCode.trimmed(), docName.trimmed());
}

void TfrmOrderDocBases::SetDataSet(TDataSet* DataSet)
{
    SetEditDialogClass(DirectoryItemClassOf<TfrmOrderDocBase>());
    // Set on each binding, which is why an owner with another key field must give it after this
    // call.
    SetIDFieldName(kKeyField_OrderDocBases);
    TfrmCustomList::SetDataSet(DataSet);
    ApplyLayout();
}

void TfrmOrderDocBases::UpdateEditDialog(TfrmDirectoryItemBase*& editor)
{
    if (auto* baseEditor = dynamic_cast<TfrmOrderDocBase*>(editor))
        baseEditor->SetViewOnly(ReadOnly());
    TfrmCustomList::UpdateEditDialog(editor);
}

void TfrmOrderDocBases::ShowColumns(const std::vector<std::pair<QString, QString>>& fieldCaptions)
{
    ShowOnlyColumns(fieldCaptions);
    ApplyLayout();
}

void TfrmOrderDocBases::ApplyLayout()
{
    const TDataSetModel* model = grid->DataSetModel();
    const TDataSet* d = ds()->DataSet();
    if (!model || !d || !d->Active())
        return;
    const int nameColumn = model->ColumnOfField(kDocName_OrderDocBases);
    // A null delegate puts a column back on the grid's default one, so a column that held the name
    // before a change of layout does not keep the name delegate. With no name field nameColumn is
    // -1 and no column gets it.
    for (int c = 0; c < model->columnCount(); ++c)
        grid->setItemDelegateForColumn(c, c == nameColumn ? clmnDocBaseName : nullptr);
}
