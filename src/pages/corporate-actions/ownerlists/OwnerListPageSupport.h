#pragma once

#include "editing/frames/OrderDocBaseRules.h"

#include <QString>
#include <QVariant>

class TCodeEdit;
class TfrmBaseOrderView;

// What the owner-list order pages share in reading and writing their body
// and the rows their lookups found.

// The body column's text, trimmed; empty without a row.
QString OwnerListBodyText(const TfrmBaseOrderView& page, const QString& column);
// The body column takes the value when it differs (a null value clears it);
// the row is put into editing first.
void SetOwnerListBodyValue(TfrmBaseOrderView& page, const QString& column, const QVariant& value);
// The field of the row the code edit's lookup found, trimmed; empty when it found none.
QString OwnerListFoundText(TCodeEdit& edit, const QString& field);
QVariant OwnerListFoundValue(TCodeEdit& edit, const QString& field);
// The lookup statement with its values bound.
void SetOwnerListLookup(TCodeEdit& edit, const TBoundSql& lookup);
// The code is only chosen (from the dialog or by the arrow keys), never
// typed: keys, pasting and dropping that would type a text are refused.
void RefuseOwnerListTyping(TCodeEdit& edit);
