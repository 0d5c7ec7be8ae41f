#pragma once

#include "core/data/DataSet.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// dBASE (DBF) tables: any dataset exported as a DBF table, and DBF files opened
// for reading. A table is described by field definitions, one text per field:
// name, type letter, width and decimals separated by ";" ("SUMMA;F;18;2"), the
// type letters being C (character), F (numeric), L (logical), D (date) and
// M (memo, kept in a .dbt file beside the table).
//
// Texts are stored in the OEM code page (CP866) when the table is translated,
// else in the ANSI code page (Windows-1251); the header's language byte says
// which, and reading follows it. A table is always written whole to a
// temporary file that replaces the target only when everything was written, so
// a failed export leaves an existing file as it was.

// A DBF file that cannot be read (not a DBF table, cut short, a bad field) or a
// value that does not fit its field.
ZELT_DECLARE_EXCEPTION(EDbfError, Exception);

// One entry of the fields that an export describes itself: the DBF field Name,
// the complete definition Fields to use for it, and the text Table that the
// target file name must contain for the entry to apply.
struct RecOfOtherField
{
    QString Name;
    QString Fields;
    QString Table;
};
using TOtherFieldsType = std::vector<RecOfOtherField>;

// Tags of the dataset's fields by field name (case ignored): a numeric field's
// width in the second byte and its decimals in the low byte ((13 << 8) | 10 is
// 13 wide with 10 decimals). Fields without a tag take the default width.
using TDbfFieldTags = QHash<QString, int>;

// One field definition taken apart.
struct TDbfFieldSpec
{
    QString name;
    char type = 'C';
    int width = 0;
    int decimals = 0;
};

// Takes "NAME;C;20;0" apart (blanks around the parts ignored); raises EDbfError
// for a text that is not such a definition or names an unknown type.
TDbfFieldSpec ParseDbfFieldSpec(const QString& spec);

// The table-creation component: a list of field definitions and the writing
// of a table with those fields.
class TDbfCreate
{
public:
    // One definition per field, in field order.
    QStringList& CreateFields() { return m_fields; }
    const QStringList& CreateFields() const { return m_fields; }

    // The field definitions taken apart; raises EDbfError for a bad one, a name
    // longer than 10 bytes in the table's code page, a name given twice or no field.
    std::vector<TDbfFieldSpec> CheckFields(bool translateOem) const;
    // Writes the table with its rows (values in field order, as the fields take
    // them: text, numbers, Booleans, dates; a byte array goes into a C or M
    // field as it stands, untranslated; NULL leaves the field blank),
    // replacing an existing file only once all was written. Raises EDbfError
    // for a bad definition, a value that does not fit its field, and
    // "Не удалось создать DBF таблицу <file>" when the file cannot be written.
    void CreateTable(const QString& fileName, bool translateOem,
                     const std::vector<QVector<QVariant>>& rows = {}) const;

private:
    QStringList m_fields;
};

// A DBF table read into memory: C fields as texts without their trailing
// blanks (ftString), F and N fields as numbers (ftInteger up to 9 digits,
// ftLargeint up to 18, ftFloat with decimals), L as ftBoolean, D as ftDate,
// M as ftMemo. A blank number, date or logical value reads as NULL. Changes
// are held in memory only.
class TDbfTable : public TDataSet
{
public:
    // The folder of the table (the "database") and its file name.
    const QString& DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString& folder) { m_databaseName = folder; }
    const QString& TableName() const { return m_tableName; }
    void SetTableName(const QString& name) { m_tableName = name; }
    // The path that opening reads: the table name inside the database folder
    // (the table name alone when it is absolute or no folder is set).
    QString FilePath() const;
    // True when the texts were stored in CP866 (known once the table is open).
    bool Translated() const { return m_translated; }
    // Reads the texts in CP866 (true) or Windows-1251 (false) whatever the
    // header's language byte says, for files whose code page is told apart
    // (a header that names none reads as Windows-1251). Set before opening.
    void SetTranslateOem(bool translate) { m_forcedTranslation = translate ? 1 : 0; }
    // The fields as the file describes them (type letter, width, decimals), in
    // field order; known once the table is open.
    const std::vector<TDbfFieldSpec>& FieldSpecs() const { return m_specs; }
    // The current record's field as the file holds it, untranslated and
    // untrimmed, so that a number is taken exactly as written. Raises EDbfError
    // for a field the table lacks or without a current record.
    QByteArray RawFieldText(const QString& name) const;

protected:
    // Raises EDbfError "Не удалось открыть DBF таблицу <path>: <reason>".
    void InternalOpen() override;

private:
    QString m_databaseName;
    QString m_tableName;
    bool m_translated = false;
    int m_forcedTranslation = -1; // -1: as the header's language byte says
    std::vector<TDbfFieldSpec> m_specs;
    // The file as read and where each record kept as a row starts in it.
    QByteArray m_data;
    std::vector<int> m_recordStarts;
};

// A creation component whose field list holds one definition per field of the
// dataset, in field order, with the full field name; an unsupported field type
// raises Exception "Не поддерживаемый тип данных:\rполе - <name>, тип данных - <type>".
std::unique_ptr<TDbfCreate> CreateDbfFromDataSet(const TDataSet& dataSet, const TDbfFieldTags& tags = {});

// The DBF name of a field: its first 10 characters, or when that is in use already,
// the first 9 followed by 1, 2 ... 9; the name found is added to used (compared
// ignoring case). Raises Exception "Не удалось подобрать имя для поля <name>" when
// all are taken.
QString MakeDbfFieldName(const QString& fieldName, QStringList& used);

// Writes the dataset's fields (without those named in leaveOut, case ignored) as a
// DBF table, and with copyRows all its rows from the first. shortNames makes the
// DBF names with MakeDbfFieldName; ignoreUnsupported leaves fields of other types
// out; dateTimeAsDate writes date-times as dates, raising "В поле <name> передана
// дата+время но время отрезается" for a value with a time of day; an entry of
// otherFields whose Name is the DBF name and whose Table is contained in the file
// name gives the field's definition (the last such entry counts);
// translateOem stores the texts in CP866. A text field whose length the
// dataset does not know (size 0) is as wide as its longest value written (1 to
// 254). A table that cannot be created (a bad
// definition, a file that cannot be written) raises EDbfError "Не удалось
// создать DBF таблицу <file>"; a value that does not fit raises EDbfError naming
// it. On any failure an existing file is left as it was.
void ExportDataSetToDbf(TDataSet& dataSet, const QString& fileName, const QStringList& leaveOut, bool copyRows,
                        bool shortNames, bool ignoreUnsupported, bool dateTimeAsDate,
                        const TOtherFieldsType& otherFields, bool translateOem, const TDbfFieldTags& tags = {});
// ExportDataSetToDbf with no fields left out.
void ExportToDbf(TDataSet& dataSet, const QString& fileName, bool copyRows, bool shortNames, bool ignoreUnsupported,
                 bool dateTimeAsDate, const TOtherFieldsType& otherFields, bool translateOem,
                 const TDbfFieldTags& tags = {});

// True when the file opens as a DBF table; never raises.
bool IsDbfFileReadable(const QString& fileName);
// The open table, or nullptr when the file does not exist or cannot be read; never raises.
std::unique_ptr<TDbfTable> OpenDbfFile(const QString& fileName);
