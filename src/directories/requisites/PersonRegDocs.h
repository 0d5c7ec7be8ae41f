#pragma once

#include "directories/requisites/CustomList.h"
#include "directories/requisites/PersonKinds.h"
#include "directories/requisites/PersonRegDocRules.h"

#include <QString>
#include <QStringList>

class QStyledItemDelegate;

// The identity and registration documents of a person (an owner, a transit
// counterparty, a party of an encumbrance): a natural person ("INDV") has
// one identity document, a legal entity ("LEGL") any number of registration
// documents and licences, a person of mixed kind ("MIXD") both, the first
// document being the identity one. The allowed types are the depository's
// dictionaries "INDV" and "LEGL" in the open document's format version.
// Each row is edited in TfrmPersonRegDoc with the kind of that row.
//
// Rows of a mixed list keep their group (doc_group), but the grid shows them
// ungrouped: it has no grouping view.
class TfrmPersonRegDocs : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TfrmPersonRegDocs(QWidget* parent = nullptr);
    // Saves the grid's layout under the user's section.
    ~TfrmPersonRegDocs() override;

    // The column of the clarifying name (doc_type_name) shows the name of the
    // row's type, or the row's own name where the type wants one.
    QStyledItemDelegate* clmnDocTypeName = nullptr;

    // "INDV", "LEGL" or "MIXD": the limits, captions and columns of that kind
    // and the document types reloaded; any other text only reloads the types
    // and says "В документе не указан тип лица!".
    const QString& RegDocType() const { return FRegDocType; }
    void SetRegDocType(const QString& kind);
    // The person code written into every row added or changed.
    const QString& PersonType() const { return FPersonType; }
    void SetPersonType(const QString& personType) { FPersonType = personType; }
    TPersonEditMode Mode() const { return FMode; }
    void SetMode(TPersonEditMode mode) { FMode = mode; }
    // Whether the check wants exactly one document of type "OGRN" or "REGN".
    bool CheckForOGRN() const { return FCheckForOGRN; }
    void SetCheckForOGRN(bool on) { FCheckForOGRN = on; }
    // The document types, "<kind>~<code>=[~]<name>" each, sorted.
    const QStringList& DocTypes() const { return FDocTypes; }
    // Whether the rows are grouped by doc_group (a mixed list).
    bool Grouped() const { return FGrouped; }
    // The rows of each document type counted by the last check.
    TDocumentCounts DocumentCounts;

    // The name the list shows for the current row's type.
    QString DocTypeName(const QString& docType, const QString& ownName) const;
    // The kind ("INDV" or "LEGL") the current row is edited and checked
    // with; empty while the list has no kind.
    QString CurrentRowKind();

    // Asked before the owner's person kind changes to newKind: True when it
    // may (the list had no rows, or the user agreed and they were removed).
    bool CanChangeLeglOrIndv(const QString& newKind);

    // The hooks descendants (other document lists) answer for themselves.
    virtual QString GetKeyFieldName() const;
    virtual TDirectoryItemClass GetItemEditorClass() const;
    virtual QString GetDocTypeFieldName() const;
    // Replaces the rows by copies of the source's, each with a new key, the
    // owner's parent keys and PersonType.
    virtual void CopyDataFromDataSet(TDataSet& source);

    // The list's binding with the item editor and key, then the user's grid layout.
    void SetDataSet(TDataSet* DataSet) override;
    // The rows' check, each row with its own kind, then the document counts.
    bool SyntaxCheck() override;

    // A list without a kind adds nothing.
    bool CanAdd() override;
    // A new row has no document type yet.
    void FillOtherFields() override;
    // A read-only list opens its editor read-only.
    bool IsEditDisabled() override { return false; }
    // The editor gets the row's kind and the list's mode.
    void UpdateEditDialog(TfrmDirectoryItemBase*& editor) override;
    // The row being edited or inserted takes PersonType and is posted.
    void AfterChange() override;
    // The checking editor gets the current row's kind and the list's mode.
    void PrepareToSytaxCheck() override;
    // The row's kind goes to the checking editor before its check.
    void BeforeRecordSyntaxCheck() override;
    // Counts the row's document type.
    bool SyntaxCheckOneRecord() override;

private:
    // The section of the grid layout file: "GRDPERSONDOC_<user id>".
    static QString GridSection();
    // The captions and visible columns of the kind, after the grid took its columns.
    void ApplyKindColumns();
    // Gives the checking editor the kind when it has another one.
    void PassKindToCheckingEditor(const QString& kind);

    QString FRegDocType;
    QString FPersonType;
    QStringList FDocTypes;
    TPersonEditMode FMode = pemOrdinary;
    bool FCheckForOGRN = false;
    bool FGrouped = false;
};
