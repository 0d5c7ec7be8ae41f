#pragma once

#include "ownerlists/unloader/XMLBlock.h"

#include <QString>

class TAmountCalculator;
class TOwnerListRows;

// The blocks of a security balance: its quantities, the encumbered, frozen
// and storage-place rows, the kinds of encumbrance and their pledgees.

// A quantity ("total", "quantity"): "units", then "fraction" (numerator,
// denominator).
class TQuantityInUnitBlock : public TXMLBlock
{
public:
    using TXMLBlock::TXMLBlock;
    QString Write(const TRowValues& row, const QString& units, const QString& denominator,
                  const QString& numerator) const;
    // "units" into the units field as a number, when it is there.
    virtual void Read(const xmlNode* node, TDataSet& dataSet, const QString& numerator, const QString& denominator,
                      const QString& units) const;
    // "units" and the fraction's numerator and denominator as numbers.
    virtual void Load(const xmlNode* node, TOwnerListRow& row, const QString& denominator, const QString& numerator,
                      const QString& units) const;
};

// While a register report is imported, every "units" read is also counted
// into the report's sums.
class TQuantityInUnitBlockWithCalculator : public TQuantityInUnitBlock
{
public:
    using TQuantityInUnitBlock::TQuantityInUnitBlock;
    void SetCalculator(TAmountCalculator* calculator) { FCalculator = calculator; }
    void Read(const xmlNode* node, TDataSet& dataSet, const QString& numerator, const QString& denominator,
              const QString& units) const override;
    void Load(const xmlNode* node, TOwnerListRow& row, const QString& denominator, const QString& numerator,
              const QString& units) const override;
    void CountUnits(const xmlNode* node) const;

private:
    TAmountCalculator* FCalculator = nullptr;
};

// The pledgee of a kind of encumbrance: "pledgee" (every owner-list version
// and every version before FCDR_13_01) or "pledgee_info" (the registrars'
// FCDR_13_01); both inner forms are read.
class TPledgeeBlock : public TXMLBlock
{
public:
    using TXMLBlock::TXMLBlock;
    QString GetNodeName() const;
    // From the block type's row and the rows of its documents, phones and
    // e-mails.
    QString Write(const TRowValues& blockType, const std::vector<TRowValues>& documents,
                  const std::vector<TRowValues>& phones, const std::vector<TRowValues>& emails) const;
    // Into the block type's row and new identity-document, phone and e-mail
    // rows of the block type; Load applies the "max n" limits of the
    // documents, Read none.
    void Load(const xmlNode* node, TOwnerListRow& blockType, int blockTypeId, TOwnerListRows& rows,
              bool limited = true) const;
};

// "block_type": code, narrative, "restrictions" (FCDR_13_01 on), the pledgee.
class TBlockTypeBlock : public TXMLBlock
{
public:
    TBlockTypeBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version);
    // One "block_type" per block type of the current blocked row of the owner
    // list being written.
    QString Write() const;
    // A new block-type row of the blocked row with its pledgee.
    void Load(const xmlNode* node, int blockedId, TOwnerListRows& rows, bool limited = true) const;
    // As Load, into the owner list's datasets.
    void Read(const xmlNode* node, int blockedId, TDBOrder62& order) const;

private:
    TPledgeeBlock FPledgee;
};

// A blocked, frozen or storage-place row of a balance.
class TAbstractBlockedBlock : public TXMLBlock
{
public:
    TAbstractBlockedBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version, const QString& elementName,
                          const QString& category);
    const QString& ElementName() const { return FElementName; }
    const QString& Category() const { return FCategory; }
    // The element of one row (a row of the owner list being written).
    virtual QString Write(const TRowValues& row) const;
    // A new row of the category under the balance.
    void Load(const xmlNode* node, int balanceId, TOwnerListRows& rows) const;
    // As Load, into the owner list's datasets.
    void Read(const xmlNode* node, int balanceId, TDBOrder62& order) const;

protected:
    virtual void LoadExtra(const xmlNode* node, TOwnerListRow& row) const = 0;
    QString Quantity(const TRowValues& row) const;

    TQuantityInUnitBlock FQuantity;
    TBlockTypeBlock FBlockType;

private:
    QString FElementName;
    QString FCategory;
};

class TBlockedBlock : public TAbstractBlockedBlock
{
public:
    TBlockedBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version);
    QString Write(const TRowValues& row) const override;

protected:
    void LoadExtra(const xmlNode*, TOwnerListRow&) const override {}
};

class TFrozenBlock : public TAbstractBlockedBlock
{
public:
    TFrozenBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version);
    QString Write(const TRowValues& row) const override;

protected:
    // "in_doc_num" into order_reg_num.
    void LoadExtra(const xmlNode* node, TOwnerListRow& row) const override;
};

class TStoragePlaceBalanceBlock : public TAbstractBlockedBlock
{
public:
    TStoragePlaceBalanceBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version);
    QString Write(const TRowValues& row) const override;

protected:
    // The "storage_place" id block into spb_code, spb_issuer, spb_scheme_name.
    void LoadExtra(const xmlNode* node, TOwnerListRow& row) const override;
};

// "security_balance": the security, the total and the blocked, frozen and
// storage-place rows; not written when the total is zero.
class TSecBalanceBlock : public TXMLBlock
{
public:
    TSecBalanceBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version);
    void SetCalculator(TAmountCalculator* calculator);
    // The balance (the current row of the owner list being written) with the
    // rows its datasets show under it.
    QString Write(const TRowValues& balance) const;
    // A new balance row of the shareholder; its children are found by name.
    void Load(const xmlNode* node, int shareholderId, TOwnerListRows& rows) const;

private:
    TAmountCalculator* FCalculator = nullptr;
    TQuantityInUnitBlockWithCalculator FTotal;
    TBlockedBlock FBlocked;
    TFrozenBlock FFrozen;
    TStoragePlaceBalanceBlock FStoragePlace;
};
