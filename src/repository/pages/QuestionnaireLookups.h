#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

// What the questionnaire frames and their page read of the repository's
// tables, on the calling thread's connection; every value is bound.

// The registration date of the questionnaire whose document carries the
// number and is on registration or registered; an invalid date for an empty
// number, for "NONREF" (no query is run) and for a number no such
// questionnaire carries.
QDate RegistryDate(const QString& number);
// Whether another repository document (any status) carries the outgoing number.
bool RepozitNumberTaken(const QString& number, int docId);
// The questionnaire a document of the kind "questionnaire change" registers;
// 0 when it has no questionnaire row.
int RegisterDocId(int docId);
// The action of the repository document's message; empty when it has none.
QString RepozitMsgAction(int docId);
// The entries of a repository dictionary as (code, "code - display value"),
// in the order of their codes.
QList<QPair<QString, QString>> RepozitDictEntries(const QString& dictId);
