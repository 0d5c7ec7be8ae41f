#pragma once

#include "core/Singleton.h"

#include <QString>

class TParamStore;

// The parameters of the document open in the edit window ("Version",
// "SchemaType", "DocType" ...) for the item editors and frames that do not
// know the window. Reads answer empty or 0 while no document is open; a write
// then fails, since there is nowhere to keep it.
class TOpenDocParam : public TSingleton
{
public:
    // The open window's parameter store (IOpenDocParams); null when no
    // document is open.
    virtual TParamStore* GetParamStore();

    // The string parameter; empty when no document is open or the name is absent.
    QString GetPBNS(const QString& name);
    // The integer parameter (EConvertError when it is absent or no integer);
    // 0 when no document is open.
    int GetPBNI(const QString& name);
    // Stores a string parameter; Exception "Не найден открытый документ"
    // when no document is open.
    void SetPBNS(const QString& name, const QString& value);

protected:
    friend class TSingleton;
    TOpenDocParam() = default;
};

// The process's one TOpenDocParam, made at the first call.
TOpenDocParam& GetOpenDocParam();
