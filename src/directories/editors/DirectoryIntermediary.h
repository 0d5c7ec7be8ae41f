#pragma once

#include "editing/controls/CodeEdit.h"
#include "editing/forms/DirectoryItemBase.h"

#include <QSqlDatabase>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class TDBCodeEdit;
class TkvbDBEdit;

// The editor of one intermediary: its own code (unique in the directory),
// name, INN and OGRN, and the deponent of the depository it may be tied to.
// Choosing the deponent fills the intermediary from it; the deponent's
// questionnaire can be looked at from here.
class TfrmDirectoryIntermediary : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    // db: the main connection the deponents are read from (none: the thread's).
    explicit TfrmDirectoryIntermediary(QWidget* parent = nullptr, QSqlDatabase db = QSqlDatabase());
    ~TfrmDirectoryIntermediary() override;

    // The required code and name.
    void SetChecks(TDataSet* DataSet) override;
    // The base binding; "Анкета клиента" follows the row's deponent.
    void SetDataSet(TDataSet* DataSet) override;
    // The declared checks, then the code against the deponents: a code that
    // is no deponent's warns, a deponent other than the code is an error.
    bool SyntaxCheck() override;
    // A code taken by another row refuses the save; so does an empty code.
    QString ValidCheck() override;
    bool IsKeyUnique() override;
    QString GetKeyErrorText() override;

    // A deponent chosen by leaving the code edit with another code.
    void ceDepoCodeChange(QObject* Sender, TChangeCircumstances Circumstances);
    // The deponent's questionnaire, shown for looking at.
    void btAnketClick();

    QLabel* lbCode = nullptr;
    QLabel* lbName = nullptr;
    TkvbDBEdit* edCode = nullptr;
    TkvbDBEdit* edName = nullptr;
    TkvbDBEdit* edInn = nullptr;
    TkvbDBEdit* edOgrn = nullptr;
    TDBCodeEdit* ceDepoCode = nullptr;
    QLineEdit* edDepoName = nullptr;
    QPushButton* btAnket = nullptr;

protected:
    void FormShow() override;

private:
    QSqlDatabase Db();
    QString RowText(const QString& field) const;
    // Whether the row's deponent is known, and the code the next choice is told from.
    void RefreshDeponentState();
    void FillFromDeponent(TDataSet& row, TDataSet& deponent);

    QSqlDatabase FDb;
    QString FLastDepoCode;
};
