#pragma once

#include "ownerlists/editor/BaseClientDialog.h"

#include <memory>

class TDBOrder62;
class TfrmOlErrors;
class TfrmOlShareholderTable;
class TframeOlAllSecBalancesF;

// The dialog that takes an owner to be removed from the register out of a
// list the registrar has registered: the corporate action's registered list
// of an order 62, or a delivered REESTR08 list. The chosen owner with his
// details becomes the current (DEL) shareholder of the open owner list. In
// check-only mode it is never shown and checks each such shareholder.
class TfrmO62SelectFromRegisteredList : public TfrmO62BaseClientDialog
{
    Q_OBJECT

public:
    // SourceDocID -1: the corporate action's registered list; else the
    // REESTR08 document of that id. ARLAccount restricts the list shown.
    TfrmO62SelectFromRegisteredList(QWidget* parent, bool forSyntaxCheckOnly, int sourceDocId,
                                    const QString& rlAccount);
    ~TfrmO62SelectFromRegisteredList() override;

    // The document the owners come from; none for an order 62 without its
    // corporate action.
    TDBOrder62* SourceDocument();
    // The source standing on the table's current row.
    void PositionSource();

    void FixChanges() override;
    bool SyntaxCheck() override;

    QWidget* tsFirst = nullptr;
    QWidget* tsBalances = nullptr;
    TfrmOlShareholderTable* frmOlShareholderTable = nullptr;
    TfrmOlErrors* frmOlErrors = nullptr;
    TframeOlAllSecBalancesF* frameOlAllSecBalancesF1 = nullptr;

protected:
    void FormShow() override;

private:
    void PageShown(int index);

    int FSourceDocID = -1;
    std::unique_ptr<TDBOrder62> FSourceDBO62;
    bool FCheckOnly = false;
};

// The corporate action's registered list for the current (DEL) shareholder
// of the open order 62; False when there is none, when it is empty, and on
// Cancel.
bool ShowRegisteredListForCorpAction();
// A delivered REESTR08 list chosen first, then its owners; False when none
// is chosen and on Cancel.
bool ShowRegisteredRESTR08List();
