#pragma once

#include <QString>

// The list query of the transit-document categories: the documents with their
// transit row, descriptor, state and order name. Callers append their
// condition ("where d.doc_type='TRANZIT' and ..."). With agreement, the sale
// agreement's AGREED flag is selected too, from a left join on the transit id.
QString TransitListQuery(bool withAgreement = false);
