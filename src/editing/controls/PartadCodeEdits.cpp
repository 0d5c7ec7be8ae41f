/*
 * Sets up code edits that look codes up in dictionaries, and ties a free-text name field to the
 * code chosen. The setup functions all end in SetPartadCodeEditSql, which builds the statement and
 * the dialog columns together. TCodeEditUtilBase adds the checks on top: it queries the entry of
 * the current code and makes the name field either required or disabled and emptied. The schema
 * type for its queries comes from GetDictCode, so the same logic serves both shared utility
 * objects.
 */
#include "editing/controls/PartadCodeEdits.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/RecordUtils.h"
#include "documents/transit/TranzitUtils.h"
#include "editing/checks/CheckCollection.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"

#include <QLineEdit>

namespace {

// The union view, which gives the note "Только для паев" of the entries for
// investment fund units.
constexpr int kUnionView = 2;
// The view for entries found by partad_code; those found by kvb_code are read through kUnionView.
constexpr int kAllVersionsView_PartadCodeEdits = 0;
constexpr int kCodeLength_PartadCodeEdits = 12;
constexpr int kColumnWidth = -40;
constexpr int kNoteWidth = -20;

const QString kOwnParticipantCode = QStringLiteral("KVB000000000");
const QString kNameCaption = QStringLiteral("Наименование");

// The condition on the entry's code, the code bound as the first parameter.
QString CodeCondition(const QString& codeField)
{
    // Only the field name is pasted into the statement, so it must be a column name and never user
    // input; the code itself travels as the parameter. The leading "and" is needed because the
    // text continues an existing condition.
    return QStringLiteral("and %1 = :P0 ").arg(codeField);
}

} // namespace

// The enumerator is used directly as the index, so the order of these rows must follow
// TPartadCodeType, and a new enumerator needs its row at the matching place. The table is built
// once and lives until the program ends, which keeps the returned reference valid.
const TPartadColumns& PartadColumns(TPartadCodeType codeType)
{
    static const TPartadColumns columns[] = {
        {{QStringLiteral("partad_code"), QStringLiteral("display_value")}, {QStringLiteral("Код"), kNameCaption}},
        {{QStringLiteral("kvb_code"), QStringLiteral("display_value")}, {QStringLiteral("Код"), kNameCaption}},
        {{QStringLiteral("partad_code"), QStringLiteral("display_value"), QStringLiteral("kvb_code")},
         {QStringLiteral("Код ПАРТАД"), kNameCaption, QStringLiteral("Код КВБ")}},
        {{QStringLiteral("kvb_code"), QStringLiteral("display_value"), QStringLiteral("partad_code")},
         {QStringLiteral("Код КВБ"), kNameCaption, QStringLiteral("Код ПАРТАД")}},
    };
    return columns[codeType];
}

void AddCodeEditColumn(TCodeEdit& codeEdit, const QString& fieldName, const QString& caption, int width)
{
    TCodeEditColumn& column = codeEdit.Columns.Add();
    column.SetFieldName(fieldName);
    column.SetCaption(caption);
    column.SetWidth(width);
}

// Fields decide what is selected, captions what is shown, paired by position. With three fields
// and two captions the third field is read but gets no column; a caption beyond the fields gets a
// column with an empty field name.
void SetPartadCodeEditSql(TCodeEdit& codeEdit, QLineEdit* nameEdit, const QString& dialogCaption,
                          const QStringList& dictCodes, const QStringList& fields, const QStringList& captions,
                          int viewKind, const QString& schemaType, const QString& version, const QString& condition,
                          TPartadCodeType codeType, bool distinct, int maxLength)
{
    // For pctPartadCode only entries whose two codes agree are listed. The caller's condition is
    // appended, so it must itself begin with "and": "and x = 1" gives " and partad_code = kvb_code
    // and x = 1".
    const QString where =
        codeType == pctPartadCode ? QStringLiteral(" and partad_code = kvb_code ") + condition : condition;
    const QString sql = GetPartadDictsSQL(dictCodes, fields, distinct, where, version, schemaType, viewKind);

    // The old statement is taken out before the columns change and the new one goes in once they
    // fit, so a statement never stands beside the columns of another.
    codeEdit.SetSQLText(QString());
    codeEdit.CaptionDialog = dialogCaption;
    codeEdit.SetNameEdit(nameEdit);
    codeEdit.SetMaxLength(maxLength);
    codeEdit.NameNotFoundStr = QStringLiteral("Значение в справочнике не найдено");
    codeEdit.Columns.Clear();
    for (int i = 0; i < captions.size(); ++i)
        AddCodeEditColumn(codeEdit, fields.value(i), captions.at(i), kColumnWidth);
    codeEdit.SetSQLText(sql);
    // The note column depends on the finished statement text, not on viewKind, so it follows
    // whatever GetPartadDictsSQL really selected. It is added after the loop and therefore stands
    // last.
    if (sql.contains(QLatin1String("dict_desc")))
        AddCodeEditColumn(codeEdit, QStringLiteral("dict_desc"), QStringLiteral("Только для паев"), kNoteWidth);
}

// Takes fields and captions from the table for the code type, so the two always match in number.
void SetupPartadCodeEdit(TCodeEdit& codeEdit, QLineEdit* nameEdit, const QString& dialogCaption,
                         const QString& dictCode, int viewKind, const QString& schemaType, const QString& version,
                         const QString& condition, TPartadCodeType codeType, bool distinct, int maxLength)
{
    const TPartadColumns& columns = PartadColumns(codeType);
    SetPartadCodeEditSql(codeEdit, nameEdit, dialogCaption, {dictCode}, columns.fields, columns.captions, viewKind,
                         schemaType, version, condition, codeType, distinct, maxLength);
}

// For callers with their own columns. The code type still matters here, as it decides whether the
// two codes must agree, and the length is fixed at 12.
void SetupPartadCodeEditWithColumns(TCodeEdit& codeEdit, QLineEdit* nameEdit, const QString& dialogCaption,
                                    const QString& dictCode, const QStringList& fields, const QStringList& captions,
                                    int viewKind, const QString& schemaType, const QString& version,
                                    const QString& condition, TPartadCodeType codeType, bool distinct)
{
    SetPartadCodeEditSql(codeEdit, nameEdit, dialogCaption, {dictCode}, fields, captions, viewKind, schemaType,
                         version, condition, codeType, distinct, kCodeLength_PartadCodeEdits);
}

// Changes only the statement and the dialog caption; columns, name box and length stay as the
// caller set them. The comparison is exact, so a code in another case or with blanks around it
// takes the second branch.
void SetContragentCodeEditSql(TCodeEdit& codeEdit, const QString& participantCode)
{
    if (participantCode == kOwnParticipantCode) {
        codeEdit.SetSQLText(QStringLiteral("select * from q_contrag"));
        codeEdit.CaptionDialog = QStringLiteral("Филиалы и доверители");
    } else {
        codeEdit.SetSQLText(QStringLiteral("select * from q_CTOSD_contr"));
        codeEdit.CaptionDialog = QStringLiteral("Инвесторы / филиалы и доверители");
    }
}

void SetContragentDBCodeEditSql(TDBCodeEdit& codeEdit, const QString& participantCode)
{
    SetContragentCodeEditSql(codeEdit, participantCode);
}

// --- TCodeEditUtilBase ---

void TCodeEditUtilBase::InitializePartadCodeEdit(TCheckCollection& Checks, TDBCodeEdit& CodeEdit,
                                                 const QString& CECaption, const QString& PartadDictCode,
                                                 const QString& PartadDictName, QLineEdit* CaptionEd,
                                                 QWidget* DescriptionDBEdit, const QString& Version) const
{
    // The lookup is set up before the name rule runs, and the check on the code itself is added
    // last, whether or not there is a name field.
    SetupPartadCodeEdit(CodeEdit, CaptionEd, PartadDictName, PartadDictCode, kUnionView, GetDictCode(), Version,
                        QString(), pctKvbCode, false, kCodeLength_PartadCodeEdits);
    // Does nothing while the edit has no data source, so the rule has to be applied again once the
    // page is bound, and after each change of the code.
    if (DescriptionDBEdit)
        OnChangePartadNameEnable(Checks, CodeEdit, PartadDictCode, DescriptionDBEdit, QString(), pctKvbCode);
    Checks.AddCECheck(&CodeEdit, CECaption);
}

void TCodeEditUtilBase::InitializePartadCodeEdit(TCheckCollection& Checks, TDBCodeEdit& CodeEdit,
                                                 const QString& CECaption, const QString& PartadDictCode,
                                                 const QString& PartadDictName, QLineEdit* CaptionEd,
                                                 const QStringList& Fields, const QStringList& Captions,
                                                 QWidget* DescriptionDBEdit, const QString& Version,
                                                 TPartadCodeType APartadCodeType, bool ADistinct) const
{
    // Forwards to the overload below with no extra condition.
    InitializePartadCodeEdit(Checks, CodeEdit, CECaption, PartadDictCode, PartadDictName, CaptionEd, Fields, Captions,
                             DescriptionDBEdit, Version, QString(), APartadCodeType, ADistinct);
}

void TCodeEditUtilBase::InitializePartadCodeEdit(TCheckCollection& Checks, TDBCodeEdit& CodeEdit,
                                                 const QString& CECaption, const QString& PartadDictCode,
                                                 const QString& PartadDictName, QLineEdit* CaptionEd,
                                                 const QStringList& Fields, const QStringList& Captions,
                                                 QWidget* DescriptionDBEdit, const QString& Version,
                                                 const QString& Condition, TPartadCodeType APartadCodeType,
                                                 bool ADistinct) const
{
    SetupPartadCodeEditWithColumns(CodeEdit, CaptionEd, PartadDictName, PartadDictCode, Fields, Captions, kUnionView,
                                   GetDictCode(), Version, Condition, APartadCodeType, ADistinct);
    // The name rule always reads the depository's code in the dictionary of
    // the schema type, whatever version the edit lists.
    if (DescriptionDBEdit)
        OnChangePartadNameEnable(Checks, CodeEdit, PartadDictCode, DescriptionDBEdit, QString(), pctKvbCode);
    Checks.AddCECheck(&CodeEdit, CECaption);
}

// Brings the name field in line with the current code. The entry is queried first, then the
// field's check is replaced, then the control is switched, and finally a value that no longer
// applies is removed. It can be called repeatedly, as each run starts by dropping the checks of
// the run before.
void TCodeEditUtilBase::OnChangePartadNameEnable(TCheckCollection& Checks, TDBCodeEdit& CodeEdit,
                                                 const QString& PartadDictCode, QWidget* DescriptionDBEdit,
                                                 const QString& Version, TPartadCodeType APartadCodeType) const
{
    if (!CodeEdit.DataSource() || !DescriptionDBEdit)
        return;
    // The code is bound to the lookup as it stands, so it is shown as the
    // user typed it too.
    const QString code = GetTextFromComponent(&CodeEdit);
    const bool mandatory = IsPartadNameMandatory(PartadDictCode, code, Version, APartadCodeType);

    const QString fieldName = GetControlDataField(DescriptionDBEdit);
    // This drops the checks registered for the field, so without it a required check from the
    // previous code would remain beside the new disabled one.
    Checks.DelChecks(fieldName, nullptr);
    if (mandatory) {
        // The tooltip doubles as the field's caption in messages, so changing a tooltip also
        // changes the text of the error.
        const QString caption = DescriptionDBEdit->toolTip().isEmpty() ? kNameCaption : DescriptionDBEdit->toolTip();
        Checks.AddCheck(fieldName, caption, ctRequired, QString(),
                        QStringLiteral("Для кода ") + code + QStringLiteral(" поле \"") + caption
                            + QStringLiteral("\" обязательно к заполнению"));
    } else {
        Checks.AddCheck(fieldName, QStringLiteral("Уточнение наименования справочника ПАРТАД"), ctDisabled);
    }
    SetControlEnabled(DescriptionDBEdit, mandatory, true, false, true);
    if (mandatory)
        return;

    // A browsing dataset keeps its value through SetControlEnabled: it is put
    // into edit state here, unless it refuses.
    TField* field = GetControlField(DescriptionDBEdit);
    // With nothing to remove the method stops here, so merely showing a record does not put its
    // dataset into edit state.
    if (!field || field->DataSet().IsEmpty() || field->IsNull() || field->AsString().isEmpty())
        return;
    // When the dataset refuses editing, the old value stays although the control is already
    // disabled.
    if (!TryEdit(field->DataSet()))
        return;
    // Text fields end as an empty string, fields of other types as NULL.
    if (IsStringFieldType(field->DataType()))
        field->SetAsString(QString());
    else
        field->Clear();
}

// The rule depends on which code is held. By kvb_code the name is needed when the entry's
// fixed_name is "N"; for every other code type the entry is found by partad_code and its
// partad_name must be "OTHR". A code without an entry reads as empty text, matches neither and so
// leaves the name optional.
bool TCodeEditUtilBase::IsPartadNameMandatory(const QString& PartadDictCode, const QString& pCode,
                                              const QString& Version, TPartadCodeType APartadCodeType) const
{
    if (APartadCodeType == pctKvbCode)
        return EntryValue(PartadDictCode, QStringLiteral("kvb_code"), pCode, Version, QStringLiteral("fixed_name"),
                          kUnionView, false)
               == QLatin1String("N");
    return EntryValue(PartadDictCode, QStringLiteral("partad_code"), pCode, Version, QStringLiteral("partad_name"),
                      kAllVersionsView_PartadCodeEdits, false)
           == QLatin1String("OTHR");
}

QString TCodeEditUtilBase::GetPartadDisplayValue(const QString& PartadDictCode, const QString& pCode,
                                                 const QString& Version, TPartadCodeType APartadCodeType) const
{
    // An empty code is answered without a query.
    if (pCode.isEmpty())
        return QString();
    if (APartadCodeType == pctKvbCode)
        return EntryValue(PartadDictCode, QStringLiteral("kvb_code"), pCode, Version, QStringLiteral("display_value"),
                          kUnionView, false);
    // Distinct matters here: if three rows carry the same name, they fold into one and the name is
    // returned, whereas three separate rows would read as empty.
    return EntryValue(PartadDictCode, QStringLiteral("partad_code"), pCode, Version, QStringLiteral("partad_name"),
                      kAllVersionsView_PartadCodeEdits, true);
}

// Reads one column of one dictionary entry. codeField and valueField become part of the statement
// and must be column names; pCode is bound as :P0, the parameter CodeCondition puts in. Callers
// cannot tell a missing entry from an ambiguous or an empty one, since all three give an empty
// text.
QString TCodeEditUtilBase::EntryValue(const QString& PartadDictCode, const QString& codeField, const QString& pCode,
                                      const QString& Version, const QString& valueField, int viewKind,
                                      bool distinct) const
{
    const QString sql = GetPartadDictsSQL({PartadDictCode}, {valueField}, distinct, CodeCondition(codeField), Version,
                                          GetDictCode(), viewKind);
    // No row, or more than one, reads as NULL: an empty text.
    return GetParamValue(sql, {pCode}, {ftString}).toString();
}

// One object for the whole program, created on the first call; callers share it and must not
// delete it.
TCodeEditUtilBase& GetCodeEditUtil()
{
    static TCodeEditUtil util;
    return util;
}

// A second shared object, of another class, so code that needs this variant must ask for it here
// and not through GetCodeEditUtil.
TCodeEditUtilBase& GetCodeEditUtilRCI()
{
    static TCodeEditUtilRCI util;
    return util;
}

void SetupPledgeeAccountCodeEdits(TCodeEdit& accountType, QLineEdit* accountTypeName, TCodeEdit& idType,
                                  QLineEdit* idTypeName, TCodeEdit& scheme, QLineEdit* schemeName,
                                  const QString& schemaType, const QString& version)
{
    // The table only borrows the edits for the length of this call. All three get the same view
    // kind, schema type and version, so a change of either argument means setting them up again
    // together. The three edits must exist, since they come in as references.
    const struct
    {
        TCodeEdit* edit;
        QLineEdit* name;
        const char* dictionary;
        const char* caption;
    } dictionaries[] = {{&accountType, accountTypeName, "ACCT", "Типы счетов"},
                        {&idType, idTypeName, "IDTP", "Типы идентификаторов"},
                        {&scheme, schemeName, "SCHM", "Схемы кодировки"}};
    for (const auto& entry : dictionaries)
        SetupPartadCodeEdit(*entry.edit, entry.name, QString::fromUtf8(entry.caption),
                            QString::fromLatin1(entry.dictionary), 3, schemaType, version, QString(), pctPartadCode,
                            false, 12);
}
