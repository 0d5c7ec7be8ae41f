#pragma once

#include "editing/forms/FrameBaseTypeF.h"

#include <functional>

class QComboBox;
class TDBMemo;
class TkvbDBDateEdit;
class TkvbDBEdit;

// The natural person's block of an owner-list shareholder's questionnaire.
// The kind of natural person is chosen in a list of its four kinds, whose
// change the embedding questionnaire decides (OnIndividualTypeChosen); the
// plain edit of the same column shows it while the list is not editable.
class TfrmOlAnketaFiz : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TfrmOlAnketaFiz(QWidget* parent = nullptr);

    TDBMemo* mmName = nullptr;
    TkvbDBEdit* edShDtlCode = nullptr;
    TkvbDBEdit* edShareholderCode = nullptr;
    TDBMemo* mmNationality = nullptr;
    TkvbDBEdit* edTaxStatusCode = nullptr;
    TkvbDBEdit* edInn = nullptr;
    TkvbDBEdit* edIin = nullptr;
    TkvbDBEdit* edSsn = nullptr;
    TkvbDBEdit* edShortName = nullptr;
    TkvbDBDateEdit* edBirthday = nullptr;
    QComboBox* IndividualTypeComboBox = nullptr;
    TkvbDBEdit* edIndividualType = nullptr;

    // A kind chosen in the list (its code).
    std::function<void(const QString& code)> OnIndividualTypeChosen;

    // The declared checks, the resident's IIN and the date of birth.
    bool SyntaxCheck() override;
    void PrepareToSytaxCheck();
    void FinishSytaxCheck();
    // The list shows the row's kind again.
    void RefreshIndividualType();
    void FixChanges() override {}

private:
    QString RowText(const char* field) const;
    bool m_refreshing = false;
};
