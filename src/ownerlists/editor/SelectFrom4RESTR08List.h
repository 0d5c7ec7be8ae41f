#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QPushButton;
class TDataSet;
class TFiltereddxDBGrid;
class TKVBQuery;

// The REESTR08 lists sent earlier for the issuer and record date of the list
// open in the editor and delivered to the registrar: an owner removed from a
// list addressed to a registrar must come from one of them.
namespace Restr08ListChoice {
// What the header lacks for the choice; empty when both are there.
QString MissingHeaderText(const QDate& recordDate, const QString& issuerName);
QString NoDataText(const QDate& recordDate, const QString& issuerName);
// The delivered lists of the issuer and date that hold shareholders, opened.
std::unique_ptr<TKVBQuery> OpenDeliveredLists(const QDate& recordDate, const QString& issuerCode);
} // namespace Restr08ListChoice

class TfrmO62SelectFrom4RESTR08List : public QDialog
{
    Q_OBJECT

public:
    // The lists for the header's issuer and record date.
    TfrmO62SelectFrom4RESTR08List(QWidget* parent, const TDataSet& header);
    ~TfrmO62SelectFrom4RESTR08List() override;

    // The document id of the list chosen for the header given (the open
    // owner list's header when none is); -1 when the header lacks its issuer
    // or date, when there is no list to choose, and on Cancel.
    static int SelectDocumentIDFrom4RESTR08List(const TDataSet* header = nullptr);

    TKVBQuery& tblRESTRList() const { return *FLists; }
    // The document id of the current row; -1 without rows.
    int ChosenDocId() const;

    QLabel* lbIssuer = nullptr;
    QLabel* lbRecordDate = nullptr;
    TFiltereddxDBGrid* RESTR08ListGrid = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;

private:
    std::unique_ptr<TKVBQuery> FLists;
};
