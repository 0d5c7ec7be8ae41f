#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TDataSet;

// The rows of the client file turned into rows of the staging dataset through
// the binding ("target=source" lines): a text target takes the source's text
// (cut to the target's width), any other the source's value; a pair that fails
// leaves its field empty and the row goes on. The depository's file has its
// classes, categories and countries recoded (below). The shared progress
// window is told every tenth row.
struct TImportConversion
{
    QStringList mapping;
    bool dbfFromDpo = false;
    // The alpha-3 code of a country's two-letter code, "-1" for none (a
    // bound look-up of the countries table in the program).
    std::function<QString(const QString&)> countryA3;

    void Run(TDataSet& source, TDataSet& staging) const;
};

// The depository file's security class: "а…" SHAR, "о…" BOND, "п…" MFUN (any
// case); anything else as it is.
QString DpoSecurityClass(const QString& text);
// Its category: cleared but for a share; "…о…" ORDN and "…п…" PREF by the
// second letter.
QString DpoSecurityCategory(const QString& text, const QString& securityClass);
// The countries table's alpha-3 code of a two-letter one, bound and kept for
// the process; "-1" when it has none.
QString CountryA3Of(const QString& code);
