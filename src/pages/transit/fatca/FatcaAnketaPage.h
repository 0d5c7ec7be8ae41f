#pragma once

#include "pages/transit/TranzitFilePage.h"

#include <QGroupBox>

#include <memory>

class TKVBBatchQuery;
class TkvbDBDateEdit;
class TkvbDBEdit;

// The description of the FATCA questionnaire's page ("trz_FATCA"): the
// transit file page with the questionnaire's registration block between the
// header and the file list.
TPageDescription FatcaAnketaPageDescription();

// "Реквизиты в КВБ": what the depository's answer stored of the
// questionnaire; never typed into.
class TTrzt_FatcaAnketaFrm : public QGroupBox
{
    Q_OBJECT

public:
    explicit TTrzt_FatcaAnketaFrm(QWidget* parent = nullptr);
    ~TTrzt_FatcaAnketaFrm() override;

    TkvbDBEdit* edRegNo = nullptr;
    TkvbDBDateEdit* edRegDate = nullptr;
    TkvbDBEdit* edResponseName = nullptr;

    // Binds the three fields to the questionnaire's row.
    void SetDataSet(TDataSet* dataSet);
};

// The text of the one-archive rule.
extern const char kOneFatcaArchive[];

// The FATCA questionnaire's page: the file list with its one archive and the
// document header, the registration block over tranzit_fatca_anketa (a row
// appended for a new transit version and written with the document).
class TTranzitAnketaFATCA : public TfrmTranzitFilePage
{
    Q_OBJECT

public:
    explicit TTranzitAnketaFATCA(TPageDescription description, QWidget* parent = nullptr);
    ~TTranzitAnketaFATCA() override;

    TTrzt_FatcaAnketaFrm* frmFatca = nullptr;
    TKVBBatchQuery& qrFatca() const { return *FFatca; }

    static bool VisibleForThisDoc(int DocID);

    // --- overridden ---
    void OpenBodyOrder(int ADocID) override;
    void SetChecks() override;
    TErrorType SyntaxCheck(int ADocID) override;
    bool ValidCheck(QString& ErrorText) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    bool IsModified() override;
    QString AddFilesFilter() const override;
    // The stored archive written aside, and its entry named like the target
    // extracted beside the target; the archive aside is deleted in any case.
    void SaveFileTo(int row, const QString& path, bool withSign) override;

private:
    bool FileCountWrong() const;

    std::unique_ptr<TKVBBatchQuery> FFatca;
};
