#pragma once

class QWidget;
class TDataSet;

// Edits a participant row (the current row of `row`, already put into edit by
// the caller) in the participant item editor, modally, with its code field
// disabled. True when the user confirmed with OK; the caller then posts,
// otherwise cancels.
bool EditParticipantItem(TDataSet& row, QWidget* parent = nullptr);
