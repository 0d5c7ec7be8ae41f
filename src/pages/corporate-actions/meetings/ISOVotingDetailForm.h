#pragma once

#include "core/text/Bcd.h"
#include "editing/forms/DirectoryItemBase.h"

class TDBBCDStringEdit;
class TDBCheckBox;
class TDBMemo;
class TkvbDBEdit;

// "Голосование": the votes "За", "Против" and "Воздержался" on one question
// or candidate; the question itself is the bulletin's and read-only. Shown to
// the user, the editor checks the vote against the rules with the rest of the
// instruction's votes.
class TISOVotingDetailForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TISOVotingDetailForm(QWidget* parent = nullptr);
    ~TISOVotingDetailForm() override;

    TkvbDBEdit* IssuerLabelEdit = nullptr;
    TDBMemo* DescriptionMemo = nullptr;
    TDBCheckBox* CumulativeCheckBox = nullptr;
    TkvbDBEdit* CumulativeFactorEdit = nullptr;
    TDBBCDStringEdit* ForCountEdit = nullptr;
    TDBBCDStringEdit* AgainstCountEdit = nullptr;
    TDBBCDStringEdit* AbstainCountEdit = nullptr;

    bool IsAvailableSeveral = false;
    TBcd SecurityCount;
    QString ActionIdent;
    QString SecurityISIN;
    // Shown to the user rather than walked by the list's check.
    bool VisibleMode = false;

    // The question's fields read-only, its label required.
    void SetChecks(TDataSet* DataSet) override;
    // The declared checks; shown to the user, the vote rules on this row.
    bool SyntaxCheck() override;
};
