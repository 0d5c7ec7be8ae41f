#pragma once

#include "directories/requisites/CustomList.h"
#include "editing/forms/DirectoryItemBase.h"

class QLabel;
class QLineEdit;
class TDBCodeEdit;
class TkvbDBEdit;

// The editor of one reason of a status processing advice ("Причина
// присвоения статуса"): the reason's code from the dictionary "RECO" of the
// open document's schema type and version with its text beside it, or the
// reason as an extended text. Filling one closes the other.
class TfrmStatusReason : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmStatusReason(QWidget* parent = nullptr);
    ~TfrmStatusReason() override;

    TDBCodeEdit* edReason = nullptr;
    QLineEdit* edReasonName = nullptr;
    TkvbDBEdit* edExtReason = nullptr;

    // The base binding, then the code's dictionary of the open document.
    void SetDataSet(TDataSet* DataSet) override;
    // Every edit open again (read-only with the document), then the pair rule.
    void SetChecks(TDataSet* DataSet) override;

    // Leaving either edit weighs the pair again.
    void edReasonExit();
    void edExtReasonExit();

private:
    // The row's reason text follows its code, so the list shows it at once.
    void ShowReasonName();
};

// The reasons of the status ("Причины присвоения статуса"): rows of
// pg_spa_reason keyed from their counter, each tied to the document through
// the index list's "tranzit_doc_id", edited in TfrmStatusReason.
class TStatusReasonList : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TStatusReasonList(QWidget* parent = nullptr);
    ~TStatusReasonList() override;

    // The base binding, then the dialog, the key and the three columns.
    void SetDataSet(TDataSet* DataSet) override;
};
