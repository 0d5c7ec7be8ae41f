/*
 * Forwards parameter reads and writes to the open document's store, which is looked up again on
 * each call and never kept here.
 */
#include "editing/ports/OpenDocParam.h"

#include "core/Exceptions.h"
#include "core/settings/ParamStores.h"
#include "editing/ports/OpenDocParams.h"

TParamStore* TOpenDocParam::GetParamStore()
{
    return GetOpenDocParamStore();
}

QString TOpenDocParam::GetPBNS(const QString& name)
{
    const TParamStore* store = GetParamStore();
    return store ? store->GetPBNS(name) : QString();
}

int TOpenDocParam::GetPBNI(const QString& name)
{
    const TParamStore* store = GetParamStore();
    return store ? store->GetPBNI(name) : 0;
}

void TOpenDocParam::SetPBNS(const QString& name, const QString& value)
{
    TParamStore* store = GetParamStore();
    // Reads can fall back to a default, but a dropped write would lose the value silently.
    if (!store)
        throw Exception(QStringLiteral("Не найден открытый документ"));
    store->SetPBNS(name, value);
}

TOpenDocParam& GetOpenDocParam()
{
    return TSingleton::Instance<TOpenDocParam>();
}
