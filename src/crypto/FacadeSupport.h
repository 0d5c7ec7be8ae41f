#pragma once

#include "core/Exceptions.h"
#include "core/files/RunFolder.h"
#include "core/settings/ParamStores.h"

#include <QTemporaryDir>

// What the crypto facade's units share: the program settings as it reads and
// writes them, and the text of a failure.

// The program's settings store; EAssertionFailed when none is installed.
inline TParamStore& FacadeParams()
{
    TParamStore* store = ParamStore();
    if (store == nullptr)
        throw EAssertionFailed(QStringLiteral("Хранилище параметров программы не установлено"));
    return *store;
}

// A folder of one operation's own for the files it hands the crypto library,
// below the TempDir setting (or the user's runtime folder), gone with
// everything in it when the operation ends.
inline std::unique_ptr<QTemporaryDir> FacadeRunFolder()
{
    return MakeRunFolder(FacadeParams().GetPBNS(QStringLiteral("TempDir")));
}

// A value the running program keeps and never writes back to the settings file.
inline void SetSessionParam(const QString& name, const QString& value)
{
    FacadeParams().SetPBNS(name, value);
    FacadeParams().SetPersistent(name, false);
}

// The text of a crypto library left without a session.
inline QString NotInitializedText() { return QStringLiteral("Криптобиблиотека не проинициализирована"); }

// The user text of a failure: the system's own message, else what the exception says.
inline QString ExceptionMessage(const std::exception& e)
{
    const Exception* own = dynamic_cast<const Exception*>(&e);
    return own != nullptr ? own->message() : QString::fromUtf8(e.what());
}
