/*
 * Finds a document's date or number by trying a fixed list of places in its XML and taking the
 * first one present. Each place holds its path, the search to use and the form of its text.
 * FirstPlace walks a list and hands back both the place and the element found, and the date reader
 * then picks the conversion from the place's form. The number reader needs just the element's
 * text.
 */
#include "documents/lookups/XmlDocLookups.h"

#include "core/text/MiscUtil.h"
#include "xml/XMLDocHelper.h"

namespace {

enum class Search { Path, Children }; // the helper's path search; the depth-limited one, depth 1
enum class Form { Text, Date, DateAndTime, XsdDateTime };

struct XmlPlace
{
    const char* path;
    Search search;
    Form form;
};

// In the order they are tried.
const XmlPlace kDatePlaces[] = {
    {"DOC_DATE", Search::Path, Form::Date},
    {"header/doc_date/Dt", Search::Path, Form::Date},
    {"header/doc_date/DtTm", Search::Path, Form::DateAndTime},
    {"header/doc_date/date", Search::Path, Form::Date},
    {"header/doc_date/datetime", Search::Path, Form::DateAndTime},
    {"header/doc_date", Search::Path, Form::Date},
    {"header/msgDate", Search::Children, Form::Date},
    {"AppHdr/CreDt", Search::Children, Form::XsdDateTime},
};

const XmlPlace kNumberPlaces[] = {
    {"DOC_NUM", Search::Path, Form::Text},
    {"header/doc_num", Search::Path, Form::Text},
    {"header/msgId", Search::Children, Form::Text},
    {"AppHdr/BizMsgIdr", Search::Children, Form::Text},
};

// The search kind belongs to the place, so the lists can mix both searches.
xmlNodePtr Find(TXMLDocHelper& xml, xmlNodePtr root, const XmlPlace& place)
{
    const QString path = QLatin1String(place.path);
    return place.search == Search::Path ? xml.NodeByName(root, path) : xml.NodeByNameDepth(root, path, 1);
}

// The first place of the list that the document has, with its element.
template <std::size_t N>
const XmlPlace* FirstPlace(TXMLDocHelper& xml, xmlNodePtr root, const XmlPlace (&places)[N], xmlNodePtr& node)
{
    // The order of the list matters: header/doc_date contains header/doc_date/Dt, so if it came
    // first it would win and the exact element would never be reached. The first element found
    // ends the search, even when its text is empty.
    for (const XmlPlace& place : places)
        if ((node = Find(xml, root, place)))
            return &place;
    return nullptr;
}

} // namespace

bool GetDocDateFromXML(TXMLDocHelper& xml, xmlNodePtr root, QDateTime& docDate)
{
    xmlNodePtr node = nullptr;
    const XmlPlace* place = FirstPlace(xml, root, kDatePlaces, node);
    if (!place)
        return false;
    const QString text = xml.GetText(node, QString());
    switch (place->form) {
    case Form::Text:
    case Form::Date:
        // A date without a time becomes midnight of that day.
        docDate = QDateTime(IsoXmlToDate(text), QTime(0, 0));
        break;
    case Form::DateAndTime:
        docDate = StdTextToDateTime(QStringLiteral("yyyy-mm-dd"), text);
        break;
    case Form::XsdDateTime:
        // This conversion takes the element itself and not the text read above.
        docDate = xml.GetISONormilizedDateTime(node);
        break;
    }
    return true;
}

bool GetDocNumFromXML(TXMLDocHelper& xml, xmlNodePtr root, QString& docNum)
{
    xmlNodePtr node = nullptr;
    if (!FirstPlace(xml, root, kNumberPlaces, node))
        return false;
    docNum = xml.GetText(node, QString());
    return true;
}
