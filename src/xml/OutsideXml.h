#pragma once

#include "xml/XmlParser.h"

// Parsing what arrives from outside (received packages, covering letters,
// updates, files the user loads) as against the program's own texts.

// Not one of libxml2's options, honoured by ParseXmlMemory and ParseXmlFile: a
// document type declaration with an internal subset or an external identifier
// is refused before its declarations are read (a small internal DTD can cost
// the parser seconds). A bare "<!DOCTYPE root>", as the program's own covering
// letters carry, is read.
inline constexpr int RefuseDocTypeOption = 1 << 30;
// The parse options of what arrives from outside.
inline constexpr int OutsideParseOptions = SafeParseOptions | RefuseDocTypeOption;
// The reason of such a refusal.
inline constexpr char16_t DocTypeRefusal[] = u"документ с объявлением типа документа (DOCTYPE) не принимается";
