#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The rules of the transfer order 16 and of its counter-order 16/1 over plain
// values: the basis block or the deal date, the deal block's required fields
// by family, version, the global setting and the debit section's type, the
// characters of the depositor's client, and the pool of orders.

// The two families: 16, and 16/1 with the sides exchanged.
enum class TOrder16Family { Order16, Order161 };

// A page of either family: its format version (16_3 is version 3).
struct TOrder16Stage
{
    TOrder16Family family = TOrder16Family::Order16;
    int version = 1;
};
// The stage of a page identifier ("16_4", "161_2"); version 0 for another one.
TOrder16Stage Order16Stage(const QString& pageId);

// Which version of the family brings a part of the page.
bool Order16HasDealBlock(TOrder16Stage stage);      // the basis-or-deal rule, package and deal blocks
bool Order16HasFinalParties(TOrder16Stage stage);   // final parties, "Клиент депонента"
bool Order16HasEncumbrances(TOrder16Stage stage);   // the encumbrance list
bool Order16HasSectionIds(TOrder16Stage stage);     // section identifiers, the deal date by the setting
bool Order16HasPool(TOrder16Stage stage);           // the pool of orders
// 16/1 from its fourth version: encumbrances and deal fields by the debit section of type "05".
bool Order161HasType05Rules(TOrder16Stage stage);

// The global variable that decides whether the deal date is required.
inline const QString kDealDateSetting = QStringLiteral("ORDER_16_DATE_DEAL_NECESSARY");

// What the basis block and the deal block hold.
struct TOrder16DealInput
{
    bool basisEmpty = true;       // basis, its number and date all empty
    bool referenceFilled = false; // the deal reference
    bool dealDateFilled = false;
    // The first two characters of the debit section are "05" (16/1 only).
    bool debitType05 = false;
    // The value of the global variable (16_6, 161_5 on).
    QString setting;
};

// One required check of the deal block: the field, its caption, its text.
struct TDealFieldRequirement
{
    QString field;
    QString caption;
    QString message;
    bool operator==(const TDealFieldRequirement&) const = default;
};

// What the page declares for the basis and the deal block.
struct TOrder16DealChecks
{
    // Basis, number and date painted in the required colour.
    bool basisPainted = false;
    // Basis, number and date declared required.
    bool basisRequired = false;
    // The deal date edit marked required.
    bool dealDateMarked = false;
    // The required checks declared in the deal block.
    std::vector<TDealFieldRequirement> dealBlock;
};
TOrder16DealChecks Order16DealChecks(TOrder16Stage stage, const TOrder16DealInput& input);

// The cross-check of the basis and the deal date: the error and whether it
// names the deal date edit besides the three basis edits; empty: none.
struct TOrder16BasisFault
{
    QString message;
    bool atDealDate = false;
};
TOrder16BasisFault Order16BasisFault(TOrder16Stage stage, const TOrder16DealInput& input);

QString Order16BasisOrDealMessage();
QString Order16DealDateMessage();

// The characters "Клиент депонента" may hold, and the text of a fault (which
// names the bank's name, as the depository's own check does).
inline const QString kLoroClientChars =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz .,-()/'+:?\r\n");
QString LoroClientCharsMessage();

// The pool block of 16_7 and 161_6.
struct TOrder16Pool
{
    QString reference, type, orderNum, orderCount;
};
// The pool's controls a fault names.
enum class TPoolControl { Reference, Type, OrderNum, OrderCount };
struct TOrder16PoolFault
{
    QString message;
    std::vector<TPoolControl> controls;
};
std::vector<TOrder16PoolFault> Order16PoolFaults(const TOrder16Pool& pool);
inline const QString kPoolReferenceCaption = QStringLiteral("Пул №");

// The type of a section: its first two characters.
bool IsType05Section(const QString& sectionCode);
// 16/1 from its fourth version: a status given on the registration page of an
// order from a section of type "05".
QString Order161StatusMessage();
// Whether changing a debit code may go on without asking: for a section of
// type "05" or with no encumbrance; else the user is asked.
bool Order161ChangeNeedsConfirmation(const QString& sectionCode, int encumbrances);
QString Order161EncumbranceLossQuestion();
