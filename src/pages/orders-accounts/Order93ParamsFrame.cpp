/*
 * Shows the parameter lines of order 93 with readable values while the stored ones stay as they
 * are. When the flag is set before opening, ExtraColumns adds an empty column to the select list;
 * SetUpFields then loads the descriptions into a hash and lets the column's text come from there.
 */
#include "pages/orders-accounts/Order93ParamsFrame.h"

#include "core/data/KVBADOQuery.h"
#include "core/data/KVBBatchQuery.h"
#include "pages/orders-accounts/Order93Rules.h"

namespace {

const QString kUseValue = QStringLiteral("use_value");

QString UseValueKey(const QString& code, const QString& value)
{
    // The separator keeps pairs apart: without it code "A1" with value "2" and code "A" with value
    // "12" would both give "A12".
    return code + QChar(0x1f) + value;
}

} // namespace

TOrder93ParamsFrame::TOrder93ParamsFrame(QWidget* parent) : Tfrmo93_changeParams(parent)
{
    setObjectName(QStringLiteral("frmo93_changeParams1"));
}

TOrder93ParamsFrame::~TOrder93ParamsFrame() = default;

QStringList TOrder93ParamsFrame::ExtraColumns() const
{
    QStringList columns = Tfrmo93_changeParams::ExtraColumns();
    // The column is null in every row; it exists only to give the grid a field whose text can be
    // supplied.
    if (FWithUseValue)
        columns << QStringLiteral("cast(null as varchar(200)) as %1").arg(kUseValue);
    return columns;
}

void TOrder93ParamsFrame::SetUpFields()
{
    Tfrmo93_changeParams::SetUpFields();
    TKVBBatchQuery& lines = tblSecList();
    if (TField* value = lines.FindField(QStringLiteral("field_value")))
        value->OnGetText = [](const TField& field, bool) {
            return Order93ShownValue(field.DataSet().FieldByName(QStringLiteral("ParamType")).DisplayText(),
                                     field.AsString());
        };
    FUseValues.clear();
    TField* useValue = lines.FindField(kUseValue);
    if (!useValue)
        return;
    // All descriptions are read at once, so showing a cell needs only a hash lookup and no query.
    TKVBADOQuery values(lines.Connection());
    values.SetSQLText(QStringLiteral("select o.field_code, o.im_value, o.user_value from o93_change_param_values o"));
    values.Open();
    for (values.First(); !values.Eof(); values.Next())
        FUseValues.insert(UseValueKey(values.FieldByName(QStringLiteral("field_code")).AsString(),
                                      values.FieldByName(QStringLiteral("im_value")).AsString()),
                          values.FieldByName(QStringLiteral("user_value")).AsString());
    useValue->SetDisplayLabel(QStringLiteral("Отображаемое значение параметра"));
    useValue->OnGetText = [this](const TField& field, bool) {
        const TDataSet& row = field.DataSet();
        return UseValue(row.FieldByName(QStringLiteral("field_code")).AsString(),
                        row.FieldByName(QStringLiteral("field_value")).AsString());
    };
}

QString TOrder93ParamsFrame::UseValue(const QString& code, const QString& value) const
{
    return FUseValues.value(UseValueKey(code, value));
}
