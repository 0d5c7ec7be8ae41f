#pragma once

#include <QString>

// The rules of a transit document's packages and covering letters over
// plain values: which slot of its package a letter fills, which documents
// list their packages, and under which name a slot's file is offered.

// The three letters of a package: the package's own letter, the
// depository's notice that it received the package, and the recipient's
// notice of receipt.
enum class TLetterSlot { None = -1, Package = 0, DepositoryNotice = 1, RecipientNotice = 2 };

// By the letter's direction (its root's STATE) and whether it tells the
// recipient's delivery time (SERVICE_MARKS/RECIPIENT_DELIV_TIME): the
// letter going to the depository or on to the recipient is the package's; a
// depository's notice without the delivery time is its own notice; one with
// it, or the recipient's notice with it, is the recipient's; anything else
// fills no slot.
TLetterSlot LetterSlot(const QString& state, bool hasDeliveryTime);

// The documents whose descriptor lists their packages in a grid (85 to 87).
bool ShowsPackageGrid(int orderDescId);

// The name a slot's file is offered under: the package file's own name for
// the package, "Winf.xml" for a notice.
QString LetterSaveName(TLetterSlot slot, const QString& packageFileName);
