/*
 * Shows the securities lines of order 26 and supplies the short name, which the lines do not
 * store. Binding a data set sets the line editor and the key field, then hooks the name column so
 * that its text is looked up by the line's code. Looked-up names are kept in FNames until the next
 * binding.
 */
#include "pages/orders-accounts/Order26SecuritiesFrame.h"

#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/KVBADOQuery.h"
#include "pages/orders-accounts/Order26SecurityForm.h"

namespace {

const QString kKeyField = QStringLiteral("order26_sec_id");
// The name column is an expression of the lines' query: shown, never written.
const QString kShortName = QStringLiteral("short_name");

} // namespace

TOrder26SecuritiesFrame::TOrder26SecuritiesFrame(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("Order26SecuritiesFrame"));
    SetLabelCaption(QStringLiteral("Ценные бумаги"));
    AddColumn(QStringLiteral("security_c"), QStringLiteral("Код ценной бумаги"), ftString, 20);
    AddColumn(kShortName, QStringLiteral("Краткое наименование"), ftString, 40);
    AddColumn(QStringLiteral("security_isin"), QStringLiteral("Код ISIN"), ftString, 20);
    AddColumn(QStringLiteral("security_q"), QStringLiteral("Количество в штуках"), ftString, 20);
}

TOrder26SecuritiesFrame::~TOrder26SecuritiesFrame() = default;

void TOrder26SecuritiesFrame::SetDataSet(TDataSet* DataSet)
{
    // Names are read again for every binding, so a change in the directory shows up once the lines
    // are rebound.
    FNames.clear();
    TfrmCustomList::SetDataSet(DataSet);
    SetEditDialogClass(DirectoryItemClassOf<TOrder26SecurityForm>());
    SetIDFieldName(kKeyField);
    // A null data set unbinds the list; the base class has been told by now, and there is no field
    // left to hook.
    if (!DataSet)
        return;
    // The hook captures this frame, so it must not run after the frame is gone. It reads the code
    // from the field's own data set, at the record being shown.
    if (TField* name = DataSet->FindField(kShortName))
        name->OnGetText = [this](const TField& field, bool) {
            return SecurityShortName(field.DataSet().FieldByName(QStringLiteral("security_c")).AsString());
        };
}

QString TOrder26SecuritiesFrame::SecurityShortName(const QString& code)
{
    // The list asks for this text whenever it draws a row, so the cache saves a query per row. The
    // not-found text is cached as well, and an unknown code is queried once per binding.
    const auto cached = FNames.constFind(code);
    if (cached != FNames.constEnd())
        return *cached;
    TKVBADOQuery q(ThreadDU().prior());
    q.SetSQLText(QStringLiteral("select short_name from securities where security_c = :code"));
    q.ParamByName(QStringLiteral("code")).Value = code;
    q.Open();
    const QString name = q.IsEmpty() ? QStringLiteral("Код бумаги не найден в справочнике")
                                     : q.FieldByName(QStringLiteral("short_name")).AsString();
    FNames.insert(code, name);
    return name;
}
