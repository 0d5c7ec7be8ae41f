#pragma once

#include <QString>

// The bodies of a copied document, inside the caller's transaction; errors
// pass to the caller.

// The orders row of a new order made from another one (the number, today and
// the expiry of the type for today), then the body through the descriptor's
// unloader when one is registered.
void CopyOrderRowAsNew(int source, int target, const QString& number, const QString& orderType, int orderDescId);
// The ordinary order copy: the orders row, the body by the unloader or by the
// descriptor's copy statements, the detail rows of the type, the securities.
void CopyOrderBody(int source, int target, const QString& number, const QString& orderType, int orderDescId);
// A new version of the transit document for the copy: the sides swapped for
// a counterparty's document, the deadline moved, a new conversation.
void CopyTranzitDoc(int source, int target, const QString& orderType, int orderDescId);
