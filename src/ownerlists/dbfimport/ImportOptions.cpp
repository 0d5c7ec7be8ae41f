/*
 * Keeps the wizard's options in the settings, writing each choice as a name and reading it back by
 * that name's position in a list. The position is cast straight to the enumeration and Write
 * indexes the same list by the value, so both lists must keep the order of their enumerations.
 */
#include "ownerlists/dbfimport/ImportOptions.h"

#include "core/settings/ParamStores.h"

#include <QStringList>

namespace {

const QStringList& ListTypeNames()
{
    static const QStringList names{QStringLiteral("FullReplace"), QStringLiteral("AddToExistList")};
    return names;
}

const QStringList& ShareholderTypeNames()
{
    static const QStringList names{QStringLiteral("Replace"), QStringLiteral("AddNew")};
    return names;
}

int IndexOfName(const QStringList& names, const QString& value)
{
    // A name not found gives -1, which is raised to 0, the first value. Case counts: " AddNew " is
    // trimmed and gives 1, while "addnew" gives 0.
    return int(qMax<qsizetype>(0, names.indexOf(value.trimmed())));
}

} // namespace

TImportOptions TImportOptions::Read(const TParamStore& store)
{
    TImportOptions options;
    options.substitutePayName = store.GetPBNB(QStringLiteral("SubstitutePayName"));
    options.listImportType =
        TListImportType(IndexOfName(ListTypeNames(), store.GetPBNS(QStringLiteral("ListImportType"))));
    options.shareholderImportType = TShareholderImportType(
        IndexOfName(ShareholderTypeNames(), store.GetPBNS(QStringLiteral("ShareholderImportType"))));
    return options;
}

void TImportOptions::Write(TParamStore& store) const
{
    store.SetPBNB(QStringLiteral("SubstitutePayName"), substitutePayName);
    store.SetPBNS(QStringLiteral("ListImportType"), ListTypeNames().at(listImportType));
    store.SetPBNS(QStringLiteral("ShareholderImportType"), ShareholderTypeNames().at(shareholderImportType));
}
