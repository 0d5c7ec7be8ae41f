#pragma once

#include "editing/forms/DirectoryItemBase.h"

#include <memory>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TBatchState;
class TDBCheckBox;
class TDBCodeEdit;
class TDBRadioGroup;
class TDBTranzitContragents;
class TfrmCustomList;
class TfrmPersonRegDocs;
class TkvbDBEdit;

extern const QString sTrztCertificateCaption;

// The editor of one transit participant (the current row of the directory's
// data object) with its registration documents, personal accounts and the
// certificates it signs with, each under its powers of attorney. Everything
// it changes stays pending in the data object; a cancelled edit puts the
// participant, its documents and accounts back as they were when it opened.
class TfrmDirectoryItemTrztContragents : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemTrztContragents(TDBTranzitContragents& data, QWidget* parent = nullptr);
    ~TfrmDirectoryItemTrztContragents() override;

    // The base binding; a participant is a legal entity and is in group
    // mailings unless excluded; the certificate tree is built from the row.
    void SetDataSet(TDataSet* DataSet) override;
    // The three choices and the registration documents, all reported.
    bool SyntaxCheck() override;
    QString ValidCheck() override;

    // The certificate buttons.
    void btAddCertClick();
    void btAddDoverClick();
    void btEditClick();
    void btDeleteClick();

    // The tree's rows: a certificate at the top, its powers of attorney below.
    QTreeWidgetItem* AddCertificateRow(const QString& name);
    QTreeWidgetItem* AddDoverRow(QTreeWidgetItem* cert, const QString& num, const QDate& date, const QDate& endDate);
    // Whether the certificate tree was changed since the row was bound.
    bool CertChanged() const { return FCertChange; }

    TDBCodeEdit* cePersonCode = nullptr;
    TkvbDBEdit* edOgrn = nullptr;
    TkvbDBEdit* edName = nullptr;
    TDBRadioGroup* rgCheckTypeName = nullptr;
    TDBRadioGroup* rgCheckTypeDoc = nullptr;
    TDBRadioGroup* rgEncryptedType = nullptr;
    TDBCheckBox* cbExcludeGroupSend = nullptr;
    QTreeWidget* tlCertificates = nullptr;
    QPushButton* btAddCert = nullptr;
    QPushButton* btAddDover = nullptr;
    QPushButton* btEdit = nullptr;
    QPushButton* btDelete = nullptr;
    TfrmPersonRegDocs* frameRegDocs = nullptr;
    TfrmCustomList* frameAccounts = nullptr;

protected:
    void FormShow() override;
    bool IsDataChanged() override;
    // OK: the row posted, its name's quotes normalised, the tree written.
    void UpdateEdit() override;
    // Cancel: the participant, documents and accounts as they were.
    void CancelEdit() override;

private:
    void BuildCertTree();
    void WriteCertTree();
    void CodeChanged(int circumstances);
    // The certificate the user picks among the participant's valid ones; empty when none.
    QString PickCertificate();
    TDataSet* Row() const;

    TDBTranzitContragents& FData;
    std::unique_ptr<TBatchState> FTCSave;
    int FSavedId = 0;
    bool FCertChange = false;
};
