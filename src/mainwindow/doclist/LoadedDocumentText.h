#pragma once

#include "documents/manager/ImportOutcome.h"

#include <QDate>
#include <QString>

// Where the list showed the last document a load made.
struct TLoadedDocumentPlace
{
    QString number;
    QDate date;
    // The category selected for it; empty when none of the user's lists it.
    QString category;
    // False when the category's filter hides it.
    bool current = false;
};

// The status line after "Загрузить": what was loaded and where it is shown,
// or why nothing was; empty when no file was chosen.
QString LoadedDocumentText(const TImportOutcome& outcome, const TLoadedDocumentPlace& last);
