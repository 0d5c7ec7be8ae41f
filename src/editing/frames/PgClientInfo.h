#pragma once

#include "editing/controls/Frame.h"
#include "editing/forms/DirectoryItemBase.h"

#include <QString>

#include <memory>

class QPlainTextEdit;
class QPushButton;
class TDBCodeEdit;
class TFiltereddxDBGrid;
class TKVBBatchQuery;
class TkvbDBEdit;

// The first number of the clients of a party's role: the sender's ("S")
// from 1, the receiver's ("R") from 201; any other role raises
// "TfrmPgClientInfo.UpdateEdit. Неизвестная роль клиента '<role>'".
int PgClientFirstId(const QString& role);

// Numbers the clients of the role in the query's order from the role's first
// number and writes every pending change of the query. Rows whose number
// changes pass through a negative number first, so that a new number never
// meets a row that still holds it, whatever numbers the rows had. One
// transaction (a savepoint when one is open); a failure leaves the database
// and the query's rows and pending changes as they were.
void SavePgClients(TKVBBatchQuery& clients, const QString& role);

// The editor of one client of a party: the client's code with its name from
// the clients' directory, the agreement and the depo account.
class TClientInfoF : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TClientInfoF(QWidget* parent = nullptr);
    ~TClientInfoF() override;

    TDBCodeEdit* ceClientCode = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    TkvbDBEdit* edAgrNum = nullptr;
    TkvbDBEdit* edAccount = nullptr;

    // The directory's name of the client chosen last.
    QString ClientName;
};

// The clients of one party of a registrar's transit document (pg_client_info
// of the role): added with temporary numbers from 500, edited in
// TClientInfoF, numbered for good when the page saves.
class TfrmPgClientInfo : public TFrame
{
    Q_OBJECT

public:
    explicit TfrmPgClientInfo(QWidget* parent = nullptr);
    ~TfrmPgClientInfo() override;

    QPushButton* bt_Add = nullptr;
    QPushButton* bt_Edit = nullptr;
    QPushButton* bt_Del = nullptr;
    TFiltereddxDBGrid* FiltereddxDBGrid1 = nullptr;

    TKVBBatchQuery& qrClientInfo() const { return *FClientInfo; }
    bool ReadOnly() const { return FReadOnly; }
    int ClientId() const { return FClientId; }

    // Reads the role's clients of the document.
    void OpenBodyOrder(int TrztDocID, bool ReadOnly, const QString& Role);
    // Numbers the clients and writes them (SavePgClients).
    void UpdateEdit();
    bool IsModified() const;

    void bt_AddClick();
    void bt_EditClick();
    void bt_DelClick();

private:
    // The current row in TClientInfoF; its changes kept on OK, dropped on Cancel.
    void EditRow();

    bool FReadOnly = false;
    int FTranzitDocID = 0;
    QString FRole;
    int FClientId = 500;
    std::unique_ptr<TKVBBatchQuery> FClientInfo;
};
