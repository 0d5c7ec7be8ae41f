#include "repository/fpml/XsdCache.h"

#include "repository/fpml/Rpz2Mapping.h"
#include "xml/schema/XsdSchemaTree.h"

void AttachRpz2SchemaRules(TXsdSchemaTree&)
{
    // The captions, defaults, occurrences, display order and identifiers of
    // the repository formats are attached here as their rule tables arrive.
}

void AttachRpz2DocumentRules(TRpz2Mapping&)
{
    // The rules that depend on a document's message type, product and events
    // model are attached here as their rule tables arrive.
}
