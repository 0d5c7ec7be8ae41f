#pragma once

#include "editing/controls/Frame.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class TCodeEdit;
class TDataSet;

// The additional information of the counterparty orders in their older
// format versions: a questionnaire code, an optional BIC and an optional
// guaranteed-delivery mark, kept together in the order's ADD_INFO column
// (AddInfoText.h). The page gives the code edit its lookup query, decides
// whether the mark is shown and calls the frame itself.
class TfrmAddInfo170 : public TFrame
{
    Q_OBJECT

public:
    explicit TfrmAddInfo170(QWidget* parent = nullptr);
    ~TfrmAddInfo170() override;

    // Shows the current row's ADD_INFO split into the three controls; the
    // controls are read-only (the mark disabled) with readOnly and editable
    // without it. Nothing counts as modified afterwards.
    void Open(TDataSet& dataSet, bool readOnly);
    // Writes the composed text into ADD_INFO of the current row, which the
    // page has put into its edit state.
    void UpdateEdit(TDataSet& dataSet);
    // The user changed the code, the mark or the BIC since Open.
    bool Modified() const;

    QGroupBox* gbAddInfo = nullptr;
    TCodeEdit* CEAnketaCode = nullptr;
    QLineEdit* edBIC = nullptr;
    QCheckBox* cbGTDL = nullptr;

private:
    bool FModified = false;
};
