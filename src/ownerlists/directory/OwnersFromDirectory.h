#pragma once

#include <QStringList>

class TDBOrder62;

// Shareholders of an owner list refreshed from the directory of owners, with
// a report in the action protocol window.

// The labels of the refreshed shareholders, by what became of them.
struct TDirectoryUpdateReport
{
    QStringList Updated;       // something was taken from the directory
    QStringList ClientMissing; // the directory has no client of the code
    QStringList AccountMissing;// the client has no such account there
    QStringList Unchanged;     // everything equalled the directory
};

// The current shareholder from the directory, its label filed in the report.
void GetOwnerFromDirectory(TDBOrder62& order, TDirectoryUpdateReport& report);
// Every shareholder "ADD" of every list, with the progress window shown, then
// the report.
void GetOwnersFromDirectory(TDBOrder62& order);
// Empties the action protocol window and writes each non-empty section.
void ShowDirectoryUpdateReport(const TDirectoryUpdateReport& report);
// The title, then the labels; nothing for no labels.
void AddActionLogSection(const QString& title, const QStringList& labels);
