#pragma once

#include <QStringList>

// The commands of the store program. Each answers the program's exit code and
// writes what went wrong to the standard error.
//
//   pse <file> (--cert <file> --key <file> | --p12 <file> [--password <text>]) [--alias <name>]
//       [--key-password <text>]
//       adds a private key and its certificate to a personal store (created, mode 0600);
//       with a key password the key is kept encrypted under it
//   store <file> [--cert <file>]... [--crl <file>]...
//       adds certificates and revocation lists to a local store (created when missing)
//   profile --kind legacy|rovuriro|microsoft --name <name> --pse <file> --store <file>
//       records a crypto profile (a personal and a local store) in the settings store
//   server <address> --folder <folder> --password <text>
//       maps a crypto-server address to a store folder (personal.pse, local.pem)
int RunTalvPki(const QStringList& arguments);
