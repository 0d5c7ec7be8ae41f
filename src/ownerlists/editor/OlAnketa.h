#pragma once

#include "documents/codes/PartadUtilBase.h"
#include "editing/forms/FrameBaseTypeF.h"

#include <QList>

class QGroupBox;
class QLabel;
class TDBCodeEdit;
class TDBMemo;
class TfrmOlAnketaFiz;
class TfrmOlAnketaUr;
class TfrmPersonRegDocs;
class TfrmPhones;
class TfrmShareholderDtls;
class TkvbDBEdit;
struct TAnketaRegDoc;

// The questionnaire of the current shareholder of an owner list: the
// natural person's or the legal entity's block by the row's kind, the head
// of a legal entity, the addresses, e-mail, phones, registration documents,
// additional information and identification codes, with the checks that
// tie them together.
class TfrmOLAnketa : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TfrmOLAnketa(QWidget* parent = nullptr);

    QGroupBox* gbAnketa = nullptr;
    TfrmOlAnketaFiz* frmFiz = nullptr;
    TfrmOlAnketaUr* frmUr = nullptr;
    QLabel* pnlNoClientType = nullptr;
    QWidget* pFIOManager = nullptr;
    TDBMemo* mmManagerInfo = nullptr;
    QWidget* pAdress = nullptr;
    TkvbDBEdit* edCountry = nullptr;
    TDBMemo* mmAddress = nullptr;
    TkvbDBEdit* edIndex = nullptr;
    TkvbDBEdit* edPostCountry = nullptr;
    TDBMemo* mmPostAddress = nullptr;
    TkvbDBEdit* edPostIndex = nullptr;
    TDBMemo* mmPostName = nullptr;
    TkvbDBEdit* edEmail = nullptr;
    TfrmPhones* frmPhones = nullptr;
    TfrmPersonRegDocs* frmPersonRegDocs = nullptr;
    QGroupBox* GB_AddInfo = nullptr;
    TkvbDBEdit* edAddInfo = nullptr;
    TfrmShareholderDtls* frmShareholderDtls = nullptr;

    bool ViewManagerInfo() const { return FViewManagerInfo; }
    void SetViewManagerInfo(bool value);
    bool ViewAddInfo() const { return FViewAddInfo; }
    void SetViewAddInfo(bool value);
    TPARTADVersion DocPartadVersion() const { return FDocPartadVersion; }

    // Binds the shareholder rows and his documents, phones and codes.
    void SetDataSet(TDataSet* dsShareholder, TDataSet* dsRegDocs, TDataSet* dsPhones, TDataSet* dsShareholderDtls);
    // Every step runs: the additional information of a transit document, the
    // declared checks, the kind's block, the documents' kind, the lists and
    // the residency.
    bool SyntaxCheck() override;
    void PrepareToSytaxCheck();
    void FinishSytaxCheck();
    // A kind of natural person chosen in the list.
    void frmFizIndividualTypeComboBoxChange(const QString& code);
    void FixChanges() override {}

private:
    void dsDataChange();
    void RefreshAddInfo();
    QString RowText(const char* field) const;
    QList<TAnketaRegDoc> RegDocs();
    static bool IsLegalEntityDocType(const QString& docType);

    bool FViewAddInfo = true;
    bool FViewManagerInfo = true;
    TPARTADVersion FDocPartadVersion = pvUnknown;
};
