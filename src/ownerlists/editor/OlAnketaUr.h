#pragma once

#include "editing/forms/FrameBaseTypeF.h"

class TDBMemo;
class TkvbDBEdit;

// The legal entity's block of an owner-list shareholder's questionnaire.
class TfrmOlAnketaUr : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TfrmOlAnketaUr(QWidget* parent = nullptr);

    TkvbDBEdit* edShDtlCode = nullptr;
    TkvbDBEdit* edShareholderCode = nullptr;
    TDBMemo* mmName = nullptr;
    TkvbDBEdit* edTaxStatusCode = nullptr;
    TkvbDBEdit* edNonresidentType = nullptr;
    TkvbDBEdit* edOgrn = nullptr;
    TkvbDBEdit* edInn = nullptr;
    TkvbDBEdit* edIin = nullptr;
    TkvbDBEdit* edKpp = nullptr;
    TkvbDBEdit* edOkpo = nullptr;
    TkvbDBEdit* edOkved = nullptr;
    TkvbDBEdit* edShortName = nullptr;

    // The declared checks, and neither a non-resident type nor an IIN for a resident.
    bool SyntaxCheck() override;
    void PrepareToSytaxCheck();
    void FinishSytaxCheck();
    void FixChanges() override {}
};
