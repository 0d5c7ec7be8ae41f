#pragma once

#include "editing/controls/Frame.h"

#include <memory>

class QLabel;
class QPlainTextEdit;
class QToolButton;
class QWidget;
class TDataSet;
class TKVBQuery;
class TkvbDBEdit;

// The side of the road a delivery frame shows.
enum TCheckingType { ctKVB, ctRecepient };

// Where the current version of a transit document stands on one side: at
// the depository (its letter number and receipt time) or at the recipient
// (the recipient's letter number and delivery time), with the check results
// that side reported for the version: an error red with yellow text, a
// warning plain, moved through with up and down.
class TTrzt_FileInfo_Frm : public TFrame
{
    Q_OBJECT

public:
    explicit TTrzt_FileInfo_Frm(QWidget* parent = nullptr);
    ~TTrzt_FileInfo_Frm() override;

    // The version and side shown: the caption, the two columns and the results.
    void SetTranzitDocId(int tranzitDocId, TCheckingType checkingType);
    // Binds the two edits to the page's transit row.
    void SetDataSet(TDataSet* dataSet);
    // The results panel shows only when there is a result; the header always.
    void AfterShow();

    int TranzitDocId() const { return FTranzitDocId; }
    TCheckingType CheckingType() const { return FCheckingType; }

    QLabel* lbCaption = nullptr;
    TkvbDBEdit* edLetterId = nullptr;
    TkvbDBEdit* edDelivTime = nullptr;
    QWidget* pnlResults = nullptr;
    QPlainTextEdit* mmDescription = nullptr;
    QLabel* lbRecNo = nullptr;
    QToolButton* btUp = nullptr;
    QToolButton* btDown = nullptr;

private:
    // The current result into the memo, its colours and the buttons.
    void ShowResult();
    void Move(int distance);

    int FTranzitDocId = -1;
    TCheckingType FCheckingType = ctKVB;
    TDataSet* FDataSet = nullptr;
    std::unique_ptr<TKVBQuery> FResults;
};
