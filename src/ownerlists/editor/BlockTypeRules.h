#pragma once

#include "documents/codes/PartadUtilBase.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

class TDataSet;

// What the encumbrance dialogs decide, apart from their widgets: which
// dialog and which panels a document format gets, which kinds carry a
// pledgee, when pledgee data exist and which fields the address and account
// areas make required.

// The dialog that edits the encumbrances of a format: the free-text pledgee
// of FCDR_12_02, or the registered pledgee of every later format.
enum TBlockTypeDialogKind { btdVer12_02, btdVer13_01 };
TBlockTypeDialogKind BlockTypeDialogKindOf(TPARTADVersion version);

// Formats before FCDR_12_02 keep exactly one encumbrance a blocked row, edited
// in place in the blocked-row dialog; later ones a list of them.
bool BlockKindEditedInPlace(TPARTADVersion version);
// Whether the kind describes a pledgee or pledgor: "COLO" and "COLI" in
// FCDR_12_02, only "COLO" from FCDR_13_01 on.
bool BlockKindCarriesPledgee(TBlockTypeDialogKind dialog, const QString& kindCode);

// The columns of an encumbrance row that describe its pledgee.
const QStringList& PledgeeColumns();
// Pledgee data are present when one of the detail datasets (identity
// documents, phones, e-mails; each may be null or closed) has a row, or one
// of the pledgee columns of the row is not empty.
bool PledgeeDataPresent(const TDataSet* row, std::initializer_list<const TDataSet*> details);
// Empties the pledgee columns of the row (put into edit) and deletes every
// row of the detail datasets.
void ClearPledgeeData(TDataSet& row, std::initializer_list<TDataSet*> details);

// The pledgee panel shows expanded for a kind with pledgee, and always in a
// read-only dialog: there nothing is entered, and what is kept must be seen.
bool PledgeePanelExpanded(bool pledgeeRequired, bool readOnly);

// The fields the address area makes required: country and address once any
// of country, index and address is given (the index itself never).
QStringList AddressRequiredFields(const QString& country, const QString& postalIndex, const QString& address);
// The fields the account area makes required: number and type once any of
// number, type, description and organisation is given; the description
// too for the account type "13".
QStringList AccountRequiredFields(const QString& code, const QString& accountType, const QString& narrative,
                                  const QString& organization);

// The format of the document open in the edit window: the XML version of
// its document, or for an order the PARTAD format of its version; empty
// without an open document.
QString OpenDocumentBlockFormat();
// Whether the document open in the edit window is an order.
bool OpenDocumentIsOrder();
