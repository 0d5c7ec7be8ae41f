#pragma once

#include "editing/ports/TranzitAgreementHistory.h"

#include <QDialog>

class QGroupBox;

// "История изменения транзитного документа": a transit sale agreement shown
// read-only, every column of its row under its caption, in a group captioned
// as the caller asks with whether the participant sent or received it. The
// agreement's own pages will take the group's place.
class TfrmTranzitAgreementHistory : public QDialog
{
    Q_OBJECT

public:
    // The dataset's current row is read at once; the dataset is not kept.
    TfrmTranzitAgreementHistory(TDataSet& agreement, const QString& caption, QWidget* parent = nullptr);
    ~TfrmTranzitAgreementHistory() override;

    QGroupBox* gbAgreement = nullptr;
};

// Whether the participant sent the transit document (it is the originator)
// or received it: the words the window's caption gives.
QString TranzitDocumentState(int docId);

// The port's window: shown modal.
class TTranzitAgreementHistoryWindow final : public ITranzitAgreementHistory
{
public:
    void ShowTranzitAgreementHistory(TDataSet& agreement, const QString& orderTypeId, const QString& caption) override;
};
