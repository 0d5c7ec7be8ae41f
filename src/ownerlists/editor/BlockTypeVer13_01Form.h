#pragma once

#include "directories/requisites/PersonKinds.h"
#include "ownerlists/editor/BlockTypeForm.h"

class QLabel;
class TDBRadioGroup;
class TfrmBlockTypePersonRegDocs;

// The encumbrance of FCDR_13_01 and later formats: a restrictions text, and
// the pledgee as a registered person who may be taken from the directory of
// counterparties, with person type, OGRN and registration documents. Only
// "COLO" carries a pledgee.
class TBlockTypeVer13_01Form : public TBlockTypeForm
{
    Q_OBJECT

public:
    explicit TBlockTypeVer13_01Form(QWidget* parent = nullptr);
    ~TBlockTypeVer13_01Form() override;

    QWidget* RestrictionsPanel = nullptr;
    TkvbDBEdit* RestrictionsEdit = nullptr;
    QLabel* PersonCodeLabel = nullptr;
    TDBCodeEdit* PersonCodeEdit = nullptr;
    QLineEdit* PersonCodeNameEdit = nullptr;
    TkvbDBEdit* PersonShortNameEdit = nullptr;
    TDBRadioGroup* PersonTypeRadioGroup = nullptr;
    QLabel* OgrnLabel = nullptr;
    TkvbDBEdit* OgrnEdit = nullptr;
    TfrmBlockTypePersonRegDocs* IdentDocsFrame = nullptr;

    TPersonEditMode RegDocMode() const;
    void SetRegDocMode(TPersonEditMode mode);

    TBlockTypeDialogKind DialogKind() const override { return btdVer13_01; }
    int GetFormHeight() override;
    // The full name required for a kind with pledgee.
    void SetPersonChecks() override;
    // The row bound, its pledgee code kept, the documents list bound.
    void SetDataSet(TDataSet* DataSet) override;
    bool SyntaxCheck() override;

    // The pledgee code changed by a search as it is typed: the directory's
    // data taken over, at once into an empty block, else when the user agrees.
    void PersonCodeEditCodeChange(TChangeCircumstances circumstances);
    // The person type chosen: the documents list asked first; then the
    // documents' kind and the OGRN's editability follow it.
    void PersonTypeClicked(const QString& chosen);
    // The documents' kind and the OGRN's editability by the row's person type.
    void PersonTypeChanged();

private:
    // The directory's pledgee and his "DR" documents copied into the row.
    void TakeOverPerson(const QString& code);

    QString FPersonCodeOld;
    bool FCanselPersonParametersEdit = false;
};
