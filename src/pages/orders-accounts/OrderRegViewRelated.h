#pragma once

#include <QGroupBox>
#include <QList>
#include <QString>

#include <memory>

class QLabel;
class TDBCodeEdit;
class TKVBQuery;
class TkvbDBDateEdit;
class TkvbDBEdit;
class TkvbDBTimeEdit;

// The read-only block "Связанное сообщение" of the ISO and tax registration
// pages: the message this document relates to, one row of the table named
// (doc_id the document's id).
class TRelatedMessageBlock : public QGroupBox
{
    Q_OBJECT

public:
    TRelatedMessageBlock(const QString& tableName, QWidget* parent);
    ~TRelatedMessageBlock() override;

    // Reads the related message of the document.
    void Open(int docId);
    TKVBQuery& RelatedQuery() const { return *FQuery; }
    // The row's texts of the columns of RelatedColumns(), empty without a row.
    QStringList Values() const;
    // The edit and the label of each column of RelatedColumns().
    QWidget* EditOf(int column) const { return FEdits.value(column); }
    QString CaptionOf(int column) const;

private:
    std::unique_ptr<TKVBQuery> FQuery;
    QList<QWidget*> FEdits;
    QList<QLabel*> FLabels;
    TDBCodeEdit* FDeposit = nullptr;
    TDBCodeEdit* FContrag = nullptr;
};
