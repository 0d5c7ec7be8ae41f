/*
 * Shows a document's additional parameters as a list and checks them together. The base class
 * supplies the list and the check of its rows, and the form for one row is handed to it when the
 * data set is set. The check then copies the rows out, gathers the directory's parameters they
 * need and passes both to the list rules, with all errors ending in the shared checker's list.
 */
#include "pages/orders-operations/crediting/Order3536AddInfoFrame.h"

#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"
#include "pages/orders-operations/crediting/Order3536AddInfoForm.h"

#include <QSet>

TOrder3536AddInfoFrame::TOrder3536AddInfoFrame(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("frmOrder3536AddInfo"));
    SetLabelCaption(QStringLiteral("Дополнительная информация"));
    AddColumn(QStringLiteral("param_code"), QStringLiteral("Код параметра"), ftString, 25);
    AddColumn(QStringLiteral("param_name"), QStringLiteral("Наименование параметра"), ftString, 40);
    AddColumn(QStringLiteral("param_value"), QStringLiteral("Значение параметра"), ftString, 35);
}

TOrder3536AddInfoFrame::~TOrder3536AddInfoFrame() = default;

void TOrder3536AddInfoFrame::SetDataSet(TDataSet* DataSet)
{
    TfrmCustomList::SetDataSet(DataSet);
    SetEditDialogClass(DirectoryItemClassOf<TOrder3536AddInfoForm>());
    SetIDFieldName(QStringLiteral("add_info_id"));
}

std::vector<TAddInfoRow> TOrder3536AddInfoFrame::Rows() const
{
    std::vector<TAddInfoRow> rows;
    TDataSet* d = ds() ? ds()->DataSet() : nullptr;
    if (!d || !d->Active())
        return rows;
    // Walking a clone leaves the current row of the list on screen where it is.
    TDataSetClone shown(*d);
    for (shown.First(); !shown.Eof(); shown.Next())
        rows.push_back({shown.FieldByName(QStringLiteral("param_code")).AsString().trimmed(),
                        shown.FieldByName(QStringLiteral("param_value")).AsString()});
    return rows;
}

bool TOrder3536AddInfoFrame::SyntaxCheck()
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    const int before = checker.ListError().Count();
    TfrmCustomList::SyntaxCheck();
    const std::vector<TAddInfoRow> rows = Rows();
    std::vector<TAddParam> params;
    QSet<QString> read;
    // The parameters of the rows and those they name as linked.
    const auto readParam = [&](const QString& code) {
        // A code is marked as read even when the directory lacks it, so it is queried once and
        // params holds no duplicates.
        if (read.contains(code))
            return;
        read.insert(code);
        if (const auto param = ReadAddParam(code))
            params.push_back(*param);
    };
    for (const TAddInfoRow& row : rows)
        readParam(row.code);
    // readParam appends to params while this loop runs, so it goes by index and copies the links:
    // growth may move the elements. Links of links are followed too, and parameters naming each
    // other, A to B and B to A, end at the set of codes read.
    for (size_t i = 0; i < params.size(); ++i)
        for (const QString& link : QStringList(params[i].linkCodes))
            readParam(link);
    for (const QString& text : AddInfoListFaults(rows, params))
        checker.AddErrorInList(etError, text, kNoPage, static_cast<QWidget*>(nullptr));
    return checker.ListError().Count() == before;
}
