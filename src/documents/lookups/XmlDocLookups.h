#pragma once

#include <QDateTime>
#include <QString>

#include <libxml/tree.h>

class TXMLDocHelper;

// A document's date and number read from its XML, whichever of the exchange
// formats it is in. Paths are taken below the root node (the document element
// when none is given).

// The date of the first of DOC_DATE, header/doc_date/Dt, header/doc_date/DtTm
// ("yyyy-mm-dd hh:nn:ss"), header/doc_date/date, header/doc_date/datetime,
// header/doc_date, header/msgDate (dates "yyyy-mm-dd") and AppHdr/CreDt (an
// XML Schema date-time with its zone, as local time) that the document has;
// False when it has none. The last two are looked for among the children only
// at each step. A text that is no such date raises EConvertError.
bool GetDocDateFromXML(TXMLDocHelper& xml, xmlNodePtr root, QDateTime& docDate);
// The text of the first of DOC_NUM, header/doc_num, header/msgId and
// AppHdr/BizMsgIdr that the document has; False when it has none.
bool GetDocNumFromXML(TXMLDocHelper& xml, xmlNodePtr root, QString& docNum);
