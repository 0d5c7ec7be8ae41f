#pragma once

#include "documents/codes/PartadUtilBase.h"

#include <QString>

// Owner-list files told apart by their head.

// True when the file carries "<corporate_action_reference_KVB>" (an order-62
// file, which names the depository's reference) anywhere, also across the
// blocks it is read in; False for a registrar's list and a file that cannot
// be read.
bool FileHasCorpActionReference(const QString& fileName);
// The format version of a file in the registrars' format: its head must
// declare version 1.0 in Windows-1251 (quotes, blanks and case of the
// encoding aside) and its first 1000 bytes must hold the root element;
// the text of the first <version> element then gives the version.
// pvUnknown otherwise.
TPARTADVersion GetXmlFileVersion(const QString& fileName, const QString& rootName);
// GetXmlFileVersion of a REGISTER_OF_SHAREHOLDERS file.
TPARTADVersion GetRegisterOfShareholdersFileVersion(const QString& fileName);
