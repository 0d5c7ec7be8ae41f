/*
 * Checks values against a table's real columns before they are kept for a row. A TEntityTable asks
 * the process-wide factory for the description of its table, which is read from the catalogue once
 * per name and then shared, and keeps one value slot per described column. SetValue finds the
 * column by name, sends the value's text through the check for the column's type and stores the
 * converted result at the same index. The row object holds only a plain pointer to the
 * description, so it relies on the factory never dropping or moving an entry.
 */
#include "xml/EntityTables.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/text/FormatText.h"
#include "core/text/MiscUtil.h"

#include <QDateTime>

namespace {

struct TCatalogueType
{
    const char* dataType;
    TFieldType fieldType;
};

// PostgreSQL's names of the checked types; citext is an extension type, named by its udt_name.
constexpr TCatalogueType CatalogueTypes[] = {
    {"character varying", ftString},
    {"character", ftString},
    {"citext", ftString},
    {"integer", ftInteger},
    {"smallint", ftInteger},
    {"bigint", ftLargeint},
    {"numeric", ftFloat},
    {"double precision", ftFloat},
    {"real", ftFloat},
    {"timestamp without time zone", ftDateTime},
    {"timestamp with time zone", ftDateTime},
    {"date", ftDateTime},
};

// The columns of the table in the current schema with their primary-key mark.
const char* const ColumnsQuery =
    "select c.column_name, c.data_type, c.udt_name, c.character_maximum_length, c.column_default, "
    "(select 1 from information_schema.table_constraints tc "
    "join information_schema.key_column_usage k on k.constraint_schema = tc.constraint_schema "
    "and k.constraint_name = tc.constraint_name and k.table_name = tc.table_name "
    "where tc.constraint_type = 'PRIMARY KEY' and tc.table_schema = c.table_schema "
    "and tc.table_name = c.table_name and k.column_name = c.column_name limit 1) as is_pk "
    "from information_schema.columns c "
    "where c.table_schema = current_schema() and upper(c.table_name) = upper(:P0) "
    "order by c.ordinal_position";

int CharacterCount(const QString& text)
{
    // QString::size() counts UTF-16 units, while the catalogue gives the width in characters. A
    // letter outside the basic plane, such as an emoji, is two units but one UCS-4 element, so it
    // counts as 1 here.
    return int(text.toUcs4().size());
}

QVariant CheckedString(const TEntityTableField& field, const QString& text, const QString& errorName)
{
    // A length of 0 means the catalogue gives no width, so such a column takes text of any length.
    if (field.FieldLength > 0 && CharacterCount(text) > field.FieldLength)
        throw EntityTableException(FormatText(QStringLiteral("Превышена максимальная длина строки.\r\nИмя поля: %s\r\n"
                                                             "Строка: %s\r\nМаксимальная длина: %d"),
                                              {errorName, text, field.FieldLength}));
    return text;
}

QVariant CheckedInteger(const QString& text, const QString& errorName)
{
    bool ok = false;
    // Blanks around the number are accepted. Empty text does not read as a number, so a Null value
    // for an integer column raises instead of being stored.
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EntityTableException(FormatText(
            QStringLiteral("Значение поля не является целым числом\r\nИмя поля: %s\r\nЗначение поля: %s"),
            {errorName, text}));
    return value;
}

// The text with either separator read as the workstation's decimal separator.
QVariant CheckedFloat(const QString& text, const QString& errorName)
{
    const QChar separator = DecimalSeparator();
    const QChar other = separator == u'.' ? u',' : u'.';
    QString number = text;
    number.replace(other, separator);
    number.replace(separator, u'.');
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok)
        throw EntityTableException(FormatText(QStringLiteral("Значение поля не является числом с плавающей точкой\r\n"
                                                             "Имя поля: %s\r\nЗначение поля: %s"),
                                              {errorName, text}));
    return value;
}

QVariant CheckedDateTime(const QString& text, const QString& errorName, const QString& dateTemplate)
{
    // Empty text and "NULL" in any case clear the column: the slot gets a Null value and SetValue
    // still marks it as modified.
    if (text.isEmpty() || text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return QVariant();
    QString compact = text;
    if (dateTemplate.isEmpty())
        compact.remove(u'-');
    // The length alone picks the format: "2024-03-05" shrinks to "20240305", 8 characters, and
    // becomes midnight of that day, while "2024-03-05 14:30:00" becomes "20240305 14:30:00" and is
    // read with its time.
    const QDateTime value = compact.size() == 8
                                ? QDateTime(QDate::fromString(compact, QStringLiteral("yyyyMMdd")), QTime(0, 0))
                                : QDateTime::fromString(compact, QStringLiteral("yyyyMMdd HH:mm:ss"));
    // This check raises EntityException where the others raise EntityTableException, so a handler
    // for the latter alone does not catch a bad date.
    if (!value.isValid())
        throw EntityException(FormatText(
            QStringLiteral("Значение поля не является датой/временем\r\nИмя поля: %s\r\nЗначение поля: %s"),
            {errorName, text}));
    return value;
}

} // namespace

TEntityTableField::TEntityTableField(QString fieldName, TFieldType fieldType, int fieldLength, bool isPK,
                                     QVariant defaultValue)
    : FieldName(std::move(fieldName))
    , FieldType(fieldType)
    , FieldLength(fieldLength)
    , IsPK(isPK)
    , DefaultValue(std::move(defaultValue))
{
}

TFieldType EntityFieldTypeOf(const QString& dataType)
{
    for (const TCatalogueType& type : CatalogueTypes)
        if (dataType == QLatin1String(type.dataType))
            return type.fieldType;
    return ftUnknown;
}

TEntityTableDesc::TEntityTableDesc(const QString& tableName)
{
    SetTableName(tableName);
}

void TEntityTableDesc::SetTableName(const QString& tableName)
{
    // The same name keeps the loaded columns without a query. An empty name always passes on and
    // leaves the description without columns.
    if (tableName == FTableName && !tableName.isEmpty())
        return;
    FTableName = tableName;
    FFields.clear();
    if (tableName.isEmpty())
        return;
    const std::unique_ptr<TKVBQuery> columns = OpenParamQuery(QLatin1String(ColumnsQuery), {tableName});
    for (columns->First(); !columns->Eof(); columns->Next()) {
        const QString dataType = columns->FBNS(QStringLiteral("data_type"));
        // The catalogue reports an extension type such as citext only as "USER-DEFINED"; its real
        // name is in udt_name.
        const TFieldType type = EntityFieldTypeOf(dataType == QLatin1String("USER-DEFINED")
                                                      ? columns->FBNS(QStringLiteral("udt_name"))
                                                      : dataType);
        // The is_pk subquery yields 1 for a key column and no row, hence Null, for any other, so
        // the test is for Null and not for a value.
        FFields.emplace_back(columns->FBNS(QStringLiteral("column_name")), type,
                             columns->FBNI(QStringLiteral("character_maximum_length")),
                             !columns->FBNIsNull(QStringLiteral("is_pk")),
                             columns->FBNV(QStringLiteral("column_default")));
    }
}

TEntityTable::TEntityTable(const QString& tableName)
{
    SetTableName(tableName);
}

void TEntityTable::SetTableName(const QString& tableName)
{
    // Setting the current name again keeps the values already set; they are reset only by a change
    // of name.
    if (tableName == FTableName && FTableDesc)
        return;
    FTableName = tableName;
    FFieldValues.clear();
    // Cleared before the lookup, so that if loading the description raises, the object is left
    // without a table and a repeated call with the same name tries again.
    FTableDesc = nullptr;
    if (tableName.isEmpty())
        return;
    FTableDesc = &EntityTableDescFactory().GetTableDesc(tableName);
    // One slot per column in the same order: SetValue uses a single index for both vectors.
    FFieldValues.resize(FTableDesc->Fields().size());
}

int TEntityTable::ModifiedCount() const
{
    int count = 0;
    for (const TEntityTableFieldValue& value : FFieldValues)
        count += value.Modified ? 1 : 0;
    return count;
}

void TEntityTable::SetValue(const QString& fieldName, const QVariant& value, const QString& errorFieldName,
                            const QString& dateTemplate)
{
    const QString errorName = errorFieldName.isEmpty() ? fieldName : errorFieldName;
    const std::vector<TEntityTableField> noFields;
    // Without a table the search runs over an empty list, so setting a value ends in the "column
    // not found" exception rather than in a null pointer access.
    const std::vector<TEntityTableField>& fields = FTableDesc ? FTableDesc->Fields() : noFields;
    size_t index = 0;
    while (index < fields.size() && fields[index].FieldName.compare(fieldName, Qt::CaseInsensitive) != 0)
        ++index;
    if (index == fields.size())
        throw EntityTableException(
            FormatText(QStringLiteral("Поле с именем \"%s\" в таблице не найдено"), {fieldName}));
    const TEntityTableField& field = fields[index];
    const QString text = value.toString();
    QVariant checked;
    switch (field.FieldType) {
    case ftString: checked = CheckedString(field, text, errorName); break;
    case ftInteger: checked = CheckedInteger(text, errorName); break;
    case ftFloat: checked = CheckedFloat(text, errorName); break;
    case ftDateTime: checked = CheckedDateTime(text, errorName, dateTemplate); break;
    // Large integer and unknown columns keep the value as given, with its own QVariant type and
    // without conversion.
    default: checked = value; break;
    }
    // Reached only when the check has passed; a value that is refused leaves the slot's earlier
    // value and mark untouched.
    FFieldValues[index].Value = checked;
    FFieldValues[index].Modified = true;
}

const TEntityTableDesc& TEntityTableDescFactory::GetTableDesc(const QString& tableName)
{
    if (tableName.isEmpty())
        throw EntityTableException(QStringLiteral("Пустое имя таблицы"));
    // Held while a missing description is loaded too, so two threads asking for one new name
    // cannot both add it; the second waits and finds the entry.
    const std::lock_guard<std::mutex> lock(FMutex);
    for (const std::unique_ptr<TEntityTableDesc>& desc : FList)
        if (desc->TableName() == tableName)
            return *desc;
    // The description is built before it is added, so a failed query leaves no entry and the next
    // request loads again. Each entry has its own heap object, which keeps references handed out
    // earlier valid when the vector grows.
    FList.push_back(std::make_unique<TEntityTableDesc>(tableName));
    return *FList.back();
}

TEntityTableDescFactory& EntityTableDescFactory()
{
    return TSingleton::Instance<TEntityTableDescFactory>();
}
