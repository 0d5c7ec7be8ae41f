#pragma once

#include "editing/forms/DirectoryItemBase.h"

#include <QSqlDatabase>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TCodeEdit;
class TDataSet;
class TDBBCDStringEdit;
class TDBCodeEdit;
class TkvbDBEdit;

// The editor of a section of a depo account: its type, code and identifier,
// and (on a panel kept hidden) the client of the KRVH register it belongs to.
class TfrmDirectoryItemSection : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    // db: the connection the clients are read on (none: the thread's).
    explicit TfrmDirectoryItemSection(QWidget* parent = nullptr, QSqlDatabase db = QSqlDatabase());
    ~TfrmDirectoryItemSection() override;

    // The base binding; the edits, which declare no checks, become editable
    // unless the dataset is read-only.
    void SetDataSet(TDataSet* DataSet) override;
    // Leaving the client's code: the row takes the found client's person id.
    void ceClientExit();
    void PayOrderAccountsButtonClick();

    QLabel* lbSectionType = nullptr;
    TDBCodeEdit* edSectionType = nullptr;
    QLineEdit* edSectionTypeName = nullptr;
    QLabel* lbSectionCode = nullptr;
    TkvbDBEdit* edSectionCode = nullptr;
    TDBBCDStringEdit* edSectionId = nullptr;
    QWidget* pnClient = nullptr;
    TCodeEdit* ceClient = nullptr;
    QLineEdit* ceClientName = nullptr;
    QPushButton* PayOrderAccountsButton = nullptr;

protected:
    // The client of a linked section is shown by its own code.
    void FormShow() override;
    // OK needs the type and the section code.
    bool FormCloseQuery(int& result) override;

private:
    QString FieldText(const char* name) const;

    QSqlDatabase FDb;
};
