#pragma once

#include <QString>
#include <QStringList>

class QLineEdit;
class QWidget;
class TCheckCollection;
class TCodeEdit;
class TDBCodeEdit;

// Code edits over the PARTAD exchange dictionaries that the workstation keeps
// in its database (views v_partad_dicts_*), and code edits over the
// counterparties of a participant.

// Which code of a dictionary entry the edit holds, and which columns its
// dialog shows.
enum TPartadCodeType {
    pctPartadCode, // the PARTAD code (only entries whose two codes coincide)
    pctKvbCode,    // the depository's code
    pctBoth,       // the PARTAD code, the depository's code as a third column
    pctBothKVB     // the depository's code, the PARTAD code as a third column
};

// The fields and captions of the dialog's columns for a code type: the first
// field is the code the edit holds, the second its display value.
struct TPartadColumns
{
    QStringList fields;
    QStringList captions;
};
const TPartadColumns& PartadColumns(TPartadCodeType codeType);

// Adds a column with these values (a negative width is per cent).
void AddCodeEditColumn(TCodeEdit& codeEdit, const QString& fieldName, const QString& caption, int width);

// Sets the edit up over the dictionaries: the statement of GetPartadDictsSQL
// (with " and partad_code = kvb_code " before the condition for
// pctPartadCode), the dialog caption, the name edit (may be null), the
// maximum length, "Значение в справочнике не найдено" for a code not found,
// one column of width -40 per caption over the field of the same position,
// and a column "Только для паев" over dict_desc when the statement reads it.
void SetPartadCodeEditSql(TCodeEdit& codeEdit, QLineEdit* nameEdit, const QString& dialogCaption,
                          const QStringList& dictCodes, const QStringList& fields, const QStringList& captions,
                          int viewKind, const QString& schemaType, const QString& version, const QString& condition,
                          TPartadCodeType codeType, bool distinct, int maxLength);
// SetPartadCodeEditSql over one dictionary with the columns of the code type.
void SetupPartadCodeEdit(TCodeEdit& codeEdit, QLineEdit* nameEdit, const QString& dialogCaption,
                         const QString& dictCode, int viewKind, const QString& schemaType, const QString& version,
                         const QString& condition, TPartadCodeType codeType, bool distinct, int maxLength);
// SetPartadCodeEditSql over one dictionary with the caller's columns and a
// maximum length of 12.
void SetupPartadCodeEditWithColumns(TCodeEdit& codeEdit, QLineEdit* nameEdit, const QString& dialogCaption,
                                    const QString& dictCode, const QStringList& fields, const QStringList& captions,
                                    int viewKind, const QString& schemaType, const QString& version,
                                    const QString& condition, TPartadCodeType codeType, bool distinct);

// The account type ("ACCT"), identifier type ("IDTP") and coding scheme
// ("SCHM") edits of a pledgee account, each over its dictionary of the
// document's schema type and version.
void SetupPledgeeAccountCodeEdits(TCodeEdit& accountType, QLineEdit* accountTypeName, TCodeEdit& idType,
                                  QLineEdit* idTypeName, TCodeEdit& scheme, QLineEdit* schemeName,
                                  const QString& schemaType, const QString& version);

// Points the edit at the participant's branches and principals (q_contrag,
// "Филиалы и доверители") for the depository's own code "KVB000000000", and at
// its investors too (q_CTOSD_contr, "Инвесторы / филиалы и доверители") for
// any other code.
void SetContragentCodeEditSql(TCodeEdit& codeEdit, const QString& participantCode);
void SetContragentDBCodeEditSql(TDBCodeEdit& codeEdit, const QString& participantCode);

// The set-ups of the dictionary code edits of a page within one dictionary
// set, named by its schema type (GetDictCode). The objects hold no state.
//
// The codes that the lookups below take are bound to the statement as they
// are given: a caller never doubles their apostrophes.
class TCodeEditUtilBase
{
public:
    virtual ~TCodeEditUtilBase() = default;

    // The schema type of the dictionary set.
    virtual QString GetDictCode() const = 0;

    // Sets CodeEdit up over the dictionary PartadDictCode of the union view
    // (the depository's code, maximum length 12), links the clarifying-name
    // edit DescriptionDBEdit (none: null) by OnChangePartadNameEnable and adds
    // the check that the code is in the dictionary, CECaption naming it.
    void InitializePartadCodeEdit(TCheckCollection& Checks, TDBCodeEdit& CodeEdit, const QString& CECaption,
                                  const QString& PartadDictCode, const QString& PartadDictName, QLineEdit* CaptionEd,
                                  QWidget* DescriptionDBEdit, const QString& Version) const;
    // The same with the caller's columns, code type and distinct flag.
    void InitializePartadCodeEdit(TCheckCollection& Checks, TDBCodeEdit& CodeEdit, const QString& CECaption,
                                  const QString& PartadDictCode, const QString& PartadDictName, QLineEdit* CaptionEd,
                                  const QStringList& Fields, const QStringList& Captions, QWidget* DescriptionDBEdit,
                                  const QString& Version, TPartadCodeType APartadCodeType, bool ADistinct) const;
    // The same with a condition appended to the statement.
    void InitializePartadCodeEdit(TCheckCollection& Checks, TDBCodeEdit& CodeEdit, const QString& CECaption,
                                  const QString& PartadDictCode, const QString& PartadDictName, QLineEdit* CaptionEd,
                                  const QStringList& Fields, const QStringList& Captions, QWidget* DescriptionDBEdit,
                                  const QString& Version, const QString& Condition, TPartadCodeType APartadCodeType,
                                  bool ADistinct) const;

    // For the code now in CodeEdit (bound to a dataset), the clarifying name
    // in DescriptionDBEdit (a data-aware edit) becomes required, with a
    // message naming the code and the edit's hint, when the entry needs it;
    // otherwise it is disabled and its value cleared. Pages call it again
    // when the code changes.
    void OnChangePartadNameEnable(TCheckCollection& Checks, TDBCodeEdit& CodeEdit, const QString& PartadDictCode,
                                  QWidget* DescriptionDBEdit, const QString& Version,
                                  TPartadCodeType APartadCodeType) const;
    // Whether the entry of the code needs a clarifying name: its fixed_name is
    // "N" (pctKvbCode, the code a depository's code) or its partad_name is
    // "OTHR" (the code a PARTAD code). A code that is not exactly one entry
    // never does.
    bool IsPartadNameMandatory(const QString& PartadDictCode, const QString& pCode, const QString& Version,
                               TPartadCodeType APartadCodeType) const;
    // The display value of the entry (pctKvbCode), or the PARTAD name of the
    // entries, of the code; empty for an empty code or one that is not
    // exactly one entry (one name).
    QString GetPartadDisplayValue(const QString& PartadDictCode, const QString& pCode, const QString& Version,
                                  TPartadCodeType APartadCodeType) const;

private:
    // The one value of the field of the entries whose code field equals the
    // code; an empty text unless the statement gives exactly one row.
    QString EntryValue(const QString& PartadDictCode, const QString& codeField, const QString& pCode,
                       const QString& Version, const QString& valueField, int viewKind, bool distinct) const;
};

// The dictionaries of the general formats ("PARTAD").
class TCodeEditUtil final : public TCodeEditUtilBase
{
public:
    QString GetDictCode() const override { return QStringLiteral("PARTAD"); }
};

// The dictionaries of the registrars' documents ("PARTAD_RCI").
class TCodeEditUtilRCI final : public TCodeEditUtilBase
{
public:
    QString GetDictCode() const override { return QStringLiteral("PARTAD_RCI"); }
};

// The process's one object of each kind, made at the first call.
TCodeEditUtilBase& GetCodeEditUtil();
TCodeEditUtilBase& GetCodeEditUtilRCI();
