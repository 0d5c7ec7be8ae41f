#pragma once

// What the crypto menu needs of the crypto facade beyond the document
// model's crypto port (documents/ports/CryptoManager.h): the provider's
// certificate-directory program and the crypto settings. The crypto
// subsystem installs them at start; until then that program is not found and
// every other call fails naming what is missing.
class ICryptoCommands
{
public:
    virtual ~ICryptoCommands() = default;
    // True when the provider's certificate-directory program is present.
    virtual bool MCSFound() = 0;
    // Starts that program.
    virtual void FireMCS() = 0;
    // Opens the settings on their crypto page and reloads the crypto settings
    // when they were confirmed; True on OK.
    virtual bool EditParams() = 0;
};

// The installed commands, or the stand-in that fails.
ICryptoCommands& CryptoCommands();
// Installs the commands (null: none) and returns the ones installed before.
// The caller keeps ownership and keeps them alive while they are installed.
ICryptoCommands* SetCryptoCommands(ICryptoCommands* commands);
