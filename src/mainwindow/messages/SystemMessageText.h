#pragma once

#include <QString>

class TDataSet;

// The plain text of a stored TEXT message: every rule of 29 "=" removed and
// every ":&" turned back into a line break.
QString SystemMessageDisplayText(const QString& description);

// Moves the message list one row back; on the first row it asks whether to go
// on from the end and moves to the last row on Yes.
void ShowPriorMessage(TDataSet& list);
// Moves one row on; on the last row it asks whether to go on from the
// beginning and moves to the first row on Yes.
void ShowNextMessage(TDataSet& list);
