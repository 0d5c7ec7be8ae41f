#pragma once

#include "editing/forms/FrameBaseTypeF.h"

#include <functional>

class QObject;
class TDBBCDStringEdit;
class TkvbDBEdit;

// The package a transfer order belongs to: the package number, the number of
// orders in it and this order's number. What is required follows what is
// filled; a disabled block must stay empty. Its errors carry no page: the page
// that embeds it gives them its own.
class TFrameOrderPackInfo : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TFrameOrderPackInfo(QWidget* parent = nullptr);
    ~TFrameOrderPackInfo() override;

    bool IsEnabledOrderPackInfo() const { return FIsEnabledOrderPackInfo; }
    // Stores the flag and declares the checks again.
    void SetIsEnabledOrderPackInfo(bool enabled);
    // Any package edit changed.
    std::function<void(QObject* Sender)> OrderPackInfoChange;

    // The texts of all three edits are empty.
    bool IsEmptyOrderPackInfo() const;

    // The base checks, then, for an enabled block on a current row, the
    // required fields, the characters, the count and the order number.
    bool SyntaxCheck() override;
    // The base declaration, then the package fields' requirements.
    void SetChecks(TDataSet* DataSet) override;
    // The requirements of the fields named (all for none), by what is filled.
    void SetChecksForFields(const QStringList& fieldNames) override;
    void FixChanges() override;

    TkvbDBEdit* edPackNum = nullptr;
    TDBBCDStringEdit* edOrderCountPack = nullptr;
    TDBBCDStringEdit* edOrderNumPack = nullptr;

private:
    void DataChanged();

    bool FIsEnabledOrderPackInfo = true;
};
