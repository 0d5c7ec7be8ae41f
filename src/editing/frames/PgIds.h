#pragma once

#include "directories/requisites/CustomList.h"

#include <QString>

// The identifiers of a party of a registrar's transit document (pg_id rows of
// one block), each edited in the counterparty identifier's editor. A new row
// belongs to IdBTCode; without it nothing can be added.
class TfrmPgIds : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TfrmPgIds(QWidget* parent = nullptr);
    ~TfrmPgIds() override;

    const QString& IdBTCode() const { return FIdBTCode; }
    void SetIdBTCode(const QString& code) { FIdBTCode = code; }

    // The list's binding with its editor and the key field pg_id_id.
    void SetDataSet(TDataSet* DataSet) override;
    // A new row gets block_type_code.
    void FillOtherFields() override;
    bool AddQuery() override;

private:
    QString FIdBTCode;
};
