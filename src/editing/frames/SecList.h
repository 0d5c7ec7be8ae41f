#pragma once

#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/Frame.h"
#include "editing/frames/SecListTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class QToolButton;
class TDataSource;
class TField;
class TFiltereddxDBGrid;
class TKVBBatchQuery;
struct TSecLineEditRequest;

// The securities lines of an order (rows of order_sec) in one of the list's
// layouts: the grid shows the layout's columns, each line is entered in the
// modal line editor with the layout's panels, and the lines are written in
// one batch when the page saves the order. The page opens the list, sets the
// limit, the deponent and the read-only flag, checks it and stores it.
class TfrmSecList : public TFrame
{
    Q_OBJECT

public:
    explicit TfrmSecList(QWidget* parent = nullptr);
    ~TfrmSecList() override;

    QToolButton* bt_Add = nullptr;
    QToolButton* bt_Del = nullptr;
    QToolButton* bt_Edit = nullptr;
    TFiltereddxDBGrid* FiltereddxDBGrid1 = nullptr;
    TKVBBatchQuery& tblSecList() const { return *m_tblSecList; }
    TDataSource* ds() const { return m_ds.get(); }

    // Opens the document's lines (of the direction, when one is given) in the
    // layout, with the quantity rule the editor applies.
    void OpenSecList(int _DocID, TSecListType secListType, const QString& secDir = QString(),
                     TQuantityRestriction Quantityrestriction = qrPositive);

    // Appends a line of the document and edits it.
    void AddSecLine();
    // Edits the current line in the line editor; posts it on OK unless the
    // list is read-only, else cancels it.
    virtual void EditSecLine();
    // Asks, then deletes the current line.
    void DelSecLine();
    // Deletes every line without asking.
    void DelAllLines();

    // The user's commands. Add refuses a line beyond the limit with its text;
    // an empty text raises "Необходимо указать строку предупреждения".
    void bt_AddClick();
    void bt_EditClick();
    void bt_DelClick();

    // The checks of the lines on the page; etError when the list itself
    // reported an error (the descriptor's field rules report on their own).
    TErrorType SyntaxCheck(int PageIndex, const QString& fVariant);
    // Numbers the lines of a section list 1, 2, ..., then writes every
    // pending change in one batch.
    void Store();

    bool IsModified() const;
    int CountRec() const;
    void ReadOnlyMode() { SetReadOnly(true); }
    bool ReadOnly() const { return FReadOnly; }
    // Stores the flag; the buttons are enabled exactly when it is off.
    virtual void SetReadOnly(bool value);
    void SetFrameReadOnly(bool readOnly) override { SetReadOnly(readOnly); }

    int DocId() const { return FDocId; }
    TSecListType listType() const { return FListType; }
    const QString& SecDir() const { return fSecDir; }
    TQuantityRestriction QuantityRestriction() const { return FQuantityRestriction; }
    bool Modified() const { return FModified; }
    void SetModified(bool modified = true) { FModified = modified; }
    // -1: no limit.
    int MaxCountRec() const { return FMaxCountRec; }
    void SetMaxCountRec(int value) { FMaxCountRec = value; }
    const QString& TextErrorMaxCountRec() const { return FTextErrorMaxCountRec; }
    void SetTextErrorMaxCountRec(const QString& text) { FTextErrorMaxCountRec = text; }
    const QString& DeponentCode() const { return FDeponentCode; }
    void SetDeponentCode(const QString& code) { FDeponentCode = code; }

    // The price-priority column, which the page shows where the order uses it.
    bool PriceTypesPriorityVisible() const { return FPriceTypesPriorityVisible; }
    void SetPriceTypesPriorityVisible(bool visible);
    // Whether the grid shows the column of that component name ("clSection").
    bool ColumnVisible(const QString& columnName) const;

    // The short name of a security as the name column shows it: read once
    // per code while the list is open.
    QString SecurityShortName(const QString& code);

    // What the line editor is given for the current line.
    TSecLineEditRequest LineEditRequest() const;

protected:
    // Expressions the list's query selects besides the table's columns
    // (shown but never written).
    virtual QStringList ExtraColumns() const;
    // The fields just made by an opening: their text handlers and captions.
    virtual void SetUpFields();
    // The grid shows the layout's columns in their order and hides the rest.
    virtual void ApplyColumns();

private:
    void RunCommand(void (TfrmSecList::*command)());
    void UpdateButtons();
    // Reports one of the list's own errors.
    void Report(int PageIndex, const QString& text);
    const QString& LimitText() const;
    void CheckRules(int PageIndex, const QString& fVariant);
    void CheckRepeatedCodes(int PageIndex);

    std::unique_ptr<TKVBBatchQuery> m_tblSecList;
    std::unique_ptr<TDataSource> m_ds;
    int FDocId = 0;
    TSecListType FListType = slNormal;
    bool FReadOnly = false;
    QString fSecDir;
    TQuantityRestriction FQuantityRestriction = qrPositive;
    bool FModified = false;
    QHash<QString, QString> FCashedSecurities;
    int FMaxCountRec = -1;
    QString FTextErrorMaxCountRec;
    QString FDeponentCode;
    bool FPriceTypesPriorityVisible = false;
};
