#pragma once

class QString;
class QWidget;
class TDataSet;
class TOwnerCollection;

// Every owner of the directory of owners with its first identity document.
void LoadOwnerCollection(TOwnerCollection& owners);

// The port's answer for an owner being edited: the owners of the open
// directory of owners as it holds them (none open: as stored), the edited
// owner with the requisites of its questionnaire's edits and its first
// document row, then the validator's warnings.
bool EditedOwnerRequisitesAreUnique(int ownerListId, const QString& kind, QWidget* innEdit, TDataSet* personRegDocs,
                                    QWidget* regDocsGrid, QWidget* ogrnEdit, QWidget* iinEdit);
