#pragma once

#include "xml/XmlParser.h"

#include <libxml/parser.h>

#include <algorithm>

// Parsing what arrives from outside (received packages, covering letters,
// updates, files the user loads) as against the program's own texts.

// Not one of libxml2's options, honoured by ParseXmlMemory and ParseXmlFile: a
// document type declaration with an internal subset or an external identifier
// is refused before its declarations are read (a small internal DTD can cost
// the parser seconds). A bare "<!DOCTYPE root>", as the program's own covering
// letters carry, is read: the letters of other workstations arrive with it.
inline constexpr int RefuseDocTypeOption = 1 << 30;
// The parse options of what arrives from outside.
inline constexpr int OutsideParseOptions = SafeParseOptions | RefuseDocTypeOption;
// The reason of such a refusal.
inline constexpr char16_t DocTypeRefusal[] = u"документ с объявлением типа документа (DOCTYPE) не принимается";

// Readers below this library that run a libxml2 context of their own (the
// update library's catalogs, the ISO 20022 messages) and use only libxml2 and
// this header. No file of theirs carries a document type declaration, so
// every one is refused, a bare one too: made on the context before the read,
// this stops the parser at the declaration, before anything of it is read.
class TDocTypeRefusal
{
public:
    explicit TDocTypeRefusal(xmlParserCtxtPtr ctxt)
    {
        line() = 0;
        if (ctxt && ctxt->sax)
            ctxt->sax->internalSubset = refuse;
    }
    // The line of the refused declaration, after the read; 0 when there was none.
    int Line() const { return line(); }

private:
    static int& line()
    {
        static thread_local int refusedAt = 0;
        return refusedAt;
    }
    static void refuse(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
        line() = ctxt->input ? std::max(ctxt->input->line, 1) : 1;
        xmlStopParser(ctxt);
    }
};
