#pragma once

#include "KeyProfileSupport.h"
#include "ProgramWalkSupport.h"
#include "TempDir.h"

#include "core/settings/ParamStores.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

// The exchange with the depository over the folders "out" and "in" of exchange.
inline void SetExchangeFolders(const TempDir& exchange)
{
    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
    ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), exchange.file(QStringLiteral("out")));
    ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), exchange.file(QStringLiteral("in")));
    QDir().mkpath(exchange.file(QStringLiteral("out")));
    QDir().mkpath(exchange.file(QStringLiteral("in")));
}

// A program walk whose crypto profile lives in a settings store of the test's
// own (XDG_CONFIG_HOME points at m_settings while the test runs), with a
// folder for the participant's key (MakeKeyProfile(m_keys, ...)).
class KeyedProgramWalk : public ProgramWalk
{
protected:
    void SetUp() override
    {
        m_previousConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_settings.path()));
        ProgramWalk::SetUp();
    }

    void TearDown() override
    {
        ProgramWalk::TearDown();
        qputenv("XDG_CONFIG_HOME", m_previousConfig);
    }

    // The participant's key as an exchange with the depository needs it: the
    // root and intermediate CAs with their lists, the participant's
    // certificate and the depository's.
    void MakeExchangeKeyProfile(const QString& password)
    {
        MakeKeyProfile(m_keys, password,
                       {QStringLiteral("root2001"), QStringLiteral("ca2012"), QStringLiteral("p2001"),
                        QStringLiteral("dep1")},
                       {QStringLiteral("ca2012"), QStringLiteral("root2001")});
    }

    TempDir m_settings;
    TempDir m_keys;

private:
    QByteArray m_previousConfig;
};
