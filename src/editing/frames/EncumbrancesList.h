#pragma once

#include "directories/requisites/CustomList.h"

#include <QString>
#include <QVariant>

#include <memory>

class QAction;
class QMenu;
class TDataSetCache;
class TKVBBatchQuery;

// The encumbrances of a document's securities: a list of rows of
// encumbrances, each with at most one basis (encumbrances_bases) and at most
// one identity document of its pledgee (encumbrances_reg_docs). The frame
// owns the three queries of the document, holds every change in memory until
// the page saves (FixChanges) or cancels (CancelEdit), and edits one
// encumbrance at a time in TEncumbranceForm, which shares the two detail
// queries filtered to that encumbrance.
//
// A page uses it in this order: SetOrderType in its constructor; the
// document's id into IndexList() under "doc_id"; SetDataSet (its argument is
// not used: the frame opens its own queries); AccountType, SectionCode,
// SectionType and BACOCode kept up to date; SetReadOnly (Clear when the page
// drops its encumbrances); SyntaxCheck in the page's check (errors come with
// page index -1, re-targeted by the page); Modified in its test for changes;
// FixChanges when it saves, CancelEdit when it cancels.
class TEncumbrancesListFrame : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TEncumbrancesListFrame(QWidget* parent = nullptr);
    // Saves the grid's layout under "ORDER_<order type>_ENCUMBRANCE_GRD".
    ~TEncumbrancesListFrame() override;

    // The frame's local menu with "Выбрать поля".
    QMenu* EncumFramePopupMenu = nullptr;
    QAction* CustomizeColumnsMenuItem = nullptr;

    // The order type code ("35" until set); "16/1" hides the pledgee columns,
    // "16/1", "16" and "10" have captions of their own.
    const QString& OrderType() const { return FOrderType; }
    void SetOrderType(const QString& code);

    // The current encumbrance's values; Null or empty without a current row.
    QVariant EncumID() const;
    QString PledCode() const;
    QString EncumTypeCode() const;
    QString PledIndEnt() const;
    QString PledFullName() const;
    // The documents the current encumbrance shows (0 while closed).
    int RegDocCount() const;
    // The encumbrances of the document (0 while closed).
    int EncumCount() const;

    // What the page keeps up to date for the pledge rules.
    const QString& AccountType() const { return FAccountType; }
    void SetAccountType(const QString& value) { FAccountType = value; }
    const QString& SectionCode() const { return FSectionCode; }
    void SetSectionCode(const QString& value) { FSectionCode = value; }
    const QString& SectionType() const { return FSectionType; }
    void SetSectionType(const QString& value) { FSectionType = value; }
    const QString& BACOCode() const { return FBACOCode; }
    void SetBACOCode(const QString& value) { FBACOCode = value; }

    // The three queries of the document and the last accepted state of the two details.
    TKVBBatchQuery& DataSet() const { return *FEncumbrancesQuery; }
    TKVBBatchQuery& OrderDocBasesQuery() const { return *FOrderDocBasesQuery; }
    TKVBBatchQuery& PersonRegDocsQuery() const { return *FPersonRegDocsQuery; }
    TDataSetCache& DocBasesCache() const { return *FDocBasesCache; }
    TDataSetCache& RegDocCache() const { return *FRegDocCache; }

    // Opens the document's encumbrances, bases and documents for the id under
    // "doc_id" of IndexList(); the argument is not used.
    void SetDataSet(TDataSet* DataSet) override;
    // Writes the three queries' changes to the database.
    void FixChanges() override;
    // Drops every change of the three queries.
    void CancelEdit();
    // Removes every encumbrance with its bases and documents (unless read-only).
    void Clear();

    // The list's flag, then the locking of the queries not yet open.
    void SetReadOnly(bool value) override;
    // A read-only list opens the dialog read-only.
    bool IsEditDisabled() override { return false; }
    // The detail queries show the current encumbrance's rows before its check.
    void BeforeRecordSyntaxCheck() override;
    void UpdateEditDialog(TfrmDirectoryItemBase*& editor) override;
    void AfterChange() override;
    // Deletes the current encumbrance's bases and documents, then the encumbrance.
    void DeleteRecord() override;
    // The pledge rules of the current encumbrance.
    bool SyntaxCheckOneRecord() override;
    void PrepareToSytaxCheck() override;

    // The text of a document column (doc_type, doc_num, doc_date, org) for an encumbrance.
    QString KVBCodeCertColumnGetText(const QVariant& encumId, const QString& fieldName) const;
    void CustomizeColumnsMenuItemClick();

    // The column captions of the grid by field name, as the order type left them.
    QString ColumnCaption(const QString& fieldName) const;
    bool ColumnVisible(const QString& fieldName) const;

private:
    // Shows the current encumbrance's rows in both detail queries.
    void ApplyDetailFilter();
    // Copies both detail queries, all rows, into the caches.
    void RefillCaches();
    // Gives the editor the list's values and the detail queries.
    void PrepareDialog(TfrmDirectoryItemBase* editor);
    // The grid's columns in their order, widths and captions by the order type.
    void SetUpGrid();

    std::unique_ptr<TKVBBatchQuery> FEncumbrancesQuery;
    std::unique_ptr<TKVBBatchQuery> FOrderDocBasesQuery;
    std::unique_ptr<TKVBBatchQuery> FPersonRegDocsQuery;
    std::unique_ptr<TDataSetCache> FDocBasesCache;
    std::unique_ptr<TDataSetCache> FRegDocCache;
    std::unique_ptr<TIndexList> FOwnIndexList;
    QString FOrderType = QStringLiteral("35");
    QString FAccountType;
    QString FSectionType;
    QString FBACOCode;
    QString FSectionCode;
};
