#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The rules of the securities transfer pages (order 10) over plain values:
// the depositor dictionary by the order's receiver, the final parties of a
// transfer to or from a foreign depository's section, and the choice between
// a section identifier and an account with its section.

// The depository itself as a receiver of orders.
inline const QString kDepositoryReceiver = QStringLiteral("KVB000000000");

// The depositor dictionary of the source side: its view and the dialog's caption.
struct TOrder10DepositorSource
{
    QString view;
    QString caption;
    // Whether a new order takes the initiator's "S" account and the initiator.
    bool initiatorDefaults = false;
};
TOrder10DepositorSource Order10DepositorSource(const QString& receiver);

// A section of a foreign depository's account: its code begins with "DR".
bool IsForeignDepositorySection(const QString& sectionCode);

// One field of the final parties' blocks.
struct TFinalPartyField
{
    QString column;
    QString caption;
};
// The twelve fields: the sender's depository and the sender, the receiver's
// depository and the receiver, each account, BIC and name in this order.
const std::vector<TFinalPartyField>& FinalPartyFields();

// The final-party columns a transfer requires: all of them to a foreign
// depository's section, only the receiver's name from one, else none.
QStringList RequiredFinalPartyColumns(const QString& sourceSection, const QString& targetSection);

// The BIC and the name of a block exclude each other: the columns a filled
// one disables, given the text of each column (in the order of FinalPartyFields).
// A block holding both disables neither (disabling empties the field).
QStringList ExcludedFinalPartyColumns(const QStringList& texts);

// The texts of one side of the final parties: its depository and the party.
struct TFinalPartySide
{
    QString depoAcc, depoBic, depoName;
    QString acc, bic, name;
};
// What one side lacks.
struct TFinalPartyFaults
{
    // The depository's block is filled and the party's is not.
    bool partyBlockMissing = false;
    // The party's account is filled, its BIC and name are both empty.
    bool bicOrNameMissing = false;
};
TFinalPartyFaults FinalPartySideFaults(const TFinalPartySide& side);
QString FinalPartyBlockMessage(const QString& blockName);
QString FinalPartyBicOrNameMessage(const QString& blockName);

// How one side's identifier, account and section constrain each other. A
// side holding both an identifier and an account disables neither.
struct TSectionSideRules
{
    bool identifierDisabled = false;
    bool sectionRequired = false;
    bool sectionDisabled = false;
    bool accountDisabled = false;
};
TSectionSideRules SectionSideRules(bool accountFilled, bool identifierFilled);
QString SectionSideEmptyMessage();
