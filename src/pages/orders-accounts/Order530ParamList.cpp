/*
 * Shows the changed parameters with their names, numbers new rows and checks the whole list. Names
 * are not stored with the rows: the name field asks ParameterName, which keeps the directory's
 * answers until a dataset is bound again. SyntaxCheck resets the counts, lets the base class run
 * the check, during which PrepareToSytaxCheck equips the editor and SyntaxCheckOneRecord collects
 * names, and then reports the repeats. OrderType must be set before that check.
 */
#include "pages/orders-accounts/Order530ParamList.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "core/data/KvbTable.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/checks/SyntaxChecker.h"
#include "pages/orders-accounts/Order530ParamForm.h"
#include "pages/orders-accounts/Order530Rules.h"

namespace {

const QString kCode_Order530ParamList = QStringLiteral("param_code");
// The name column is an expression of the rows' query: shown, never written.
const QString kName_Order530ParamList = QStringLiteral("param_name");

} // namespace

TframeParam530List::TframeParam530List(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("frameParam530List"));
    SetLabelCaption(QStringLiteral("Изменяемые параметры"));
    AddColumn(kCode_Order530ParamList, QStringLiteral("Код параметра"), ftString, 20);
    AddColumn(kName_Order530ParamList, QStringLiteral("Наименование параметра"), ftString, 55);
    AddColumn(QStringLiteral("param_value"), QStringLiteral("Новое значение параметра"), ftString, 25);
}

TframeParam530List::~TframeParam530List() = default;

void TframeParam530List::SetDataSet(TDataSet* DataSet)
{
    // Binding drops the remembered names, so directory changes show up after the rows are bound
    // again.
    FNames.clear();
    TfrmCustomList::SetDataSet(DataSet);
    SetEditDialogClass(DirectoryItemClassOf<TfrmOrder530Param>());
    SetIDFieldName(QStringLiteral("param_num"));
    SetCounterId(QStringLiteral("param_num_530"));
    // A null dataset unbinds the list, and then there is no name field to hook.
    if (!DataSet)
        return;
    if (TField* name = DataSet->FindField(kName_Order530ParamList))
        name->OnGetText = [this](const TField& field, bool) {
            return ParameterName(field.DataSet().FieldByName(kCode_Order530ParamList).AsString().trimmed());
        };
}

QString TframeParam530List::ParameterName(const QString& code)
{
    const auto cached = FNames.constFind(code);
    if (cached != FNames.constEnd())
        return *cached;
    const QString found = TfrmOrder530Param::ParameterName(code);
    const QString name = found.isEmpty() ? QStringLiteral("Значение в справочнике не найдено") : found;
    // The not-found text is remembered as well, so an unknown code costs one query and not one per
    // repaint.
    FNames.insert(code, name);
    return name;
}

void TframeParam530List::FillOtherFields()
{
    TfrmCustomList::FillOtherFields();
    TDataSet& rows = *ds()->DataSet();
    TField& key = rows.FieldByName(IDFieldName());
    const int doc = IndexList()->GetIndex(QStringLiteral("doc_id"));
    // If the counter gave 1 and the document already has a stored row 1, the query finds it and
    // the next number is drawn, until one is free.
    int id = key.AsInteger();
    while (!OpenParamQuery(QStringLiteral("select 1 from order530_param_value_rel where doc_id = :P0 and param_num = :P1"),
                           {doc, id})
                ->IsEmpty())
        id = GetNextID();
    key.SetAsInteger(id);
    // The index list gets the final number too, or it would keep the one the loop passed over and
    // differ from the row's key.
    IndexList()->SetIndex(IDFieldName(), id);
}

void TframeParam530List::PrepareToSytaxCheck()
{
    TfrmCustomList::PrepareToSytaxCheck();
    // Without this the editor's OrderType would stay empty and its test would accept parameters of
    // other operations.
    if (auto* editor = dynamic_cast<TfrmOrder530Param*>(EditDialogForSyntaxCheck))
        editor->OrderType = OrderType;
}

// Rows are counted by shown name, not by code, so two codes sharing one name count as a repeat.
// The answer is True because repeats are known only after the last row.
bool TframeParam530List::SyntaxCheckOneRecord()
{
    const TDataSet& rows = *ds()->DataSet();
    const QString code = rows.FieldByName(kCode_Order530ParamList).AsString().trimmed();
    const QString name = Order530ShownParameterName(TfrmOrder530Param::ParameterName(code), code);
    ++ParamCounts[name];
    FCheckedNames << name;
    return true;
}

bool TframeParam530List::SyntaxCheck()
{
    ParamCounts.clear();
    FCheckedNames.clear();
    const bool result = TfrmCustomList::SyntaxCheck();
    for (const QString& name : Order530RepeatedParameters(FCheckedNames))
        OrderSyntaxChecker().AddErrorInList(etError, Order530RepeatedMessage(name), kNoPage, grid);
    return result;
}
