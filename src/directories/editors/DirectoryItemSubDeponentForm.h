#pragma once

#include "editing/forms/DirectoryItemBase.h"

#include <QString>
#include <QVariant>

class QComboBox;
class QLineEdit;
class TCodeEdit;

extern const QString sSubDeponentNotFromDeponents;

// The entrustor dialog: the depo code of the person (chosen among the
// deponents for a new entrustor, shown read-only for an existing one) and the
// interaction scheme. It writes nothing itself: the entrustors directory takes
// the code and the scheme after OK.
class TfrmDirectoryItemSubDeponent : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemSubDeponent(QWidget* parent = nullptr);
    ~TfrmDirectoryItemSubDeponent() override;

    // The base binding; the scheme list is read again (an empty item first).
    // With a dataset the row's code is shown read-only and its scheme chosen;
    // without one (a new entrustor) the code is empty and no item chosen.
    void SetDataSet(TDataSet* DataSet) override;
    // A new entrustor's code must be one of the deponents'.
    QString ValidCheck() override;

    // The code entered.
    QString PersonCode() const;
    // The value of the chosen scheme; NULL with no item or the empty one.
    QVariant EntrustorScheme() const;

    TCodeEdit* edPersonCode = nullptr;
    QLineEdit* edPersonName = nullptr;
    QComboBox* cbEntrustorScheme = nullptr;

private:
    bool m_bound = false;
};
