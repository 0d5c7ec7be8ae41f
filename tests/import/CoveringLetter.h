/*
 * Builds the XML of a covering letter from parts that a test sets as plain text. TLetter::Xml
 * pastes the parts into a template without escaping them and hands the text to SchemaOrdered,
 * which parses it, sorts the children of the root, of SERVICE_MARKS and of each DOC, adds missing
 * attributes and writes it out again. A part may therefore be added anywhere in its parent. A text
 * that doesn't parse is returned unchanged, so tests can also make broken letters.
 */
#pragma once

// Covering letters written as the depository writes them, for the tests that
// build transit packages: in the order of the schema COVERING_LETTER whatever
// order a test gives its parts in, with the attributes it requires.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <utility>
#include <vector>

// One DOC of a covering letter.
struct TLetterDoc {
    // Only the file name has to be given; the rest makes an ordinary transit file whose original
    // name is orig.txt.
    explicit TLetterDoc(QString fileName, QString docType = QStringLiteral("TRZT_FILE"), QString attributes = QString(),
                        QString elements = QString(), QString original = QStringLiteral("orig.txt"))
        : FileName(std::move(fileName)), DocType(std::move(docType)), Attributes(std::move(attributes)),
          Elements(std::move(elements)), Original(std::move(original))
    {
    }
    QString FileName;
    QString DocType;
    QString Attributes; // e.g. ENCRYPTED="YES" CONTR_DOC_ID="7"
    QString Elements;   // further children, e.g. <IDENT_CODE>1200</IDENT_CODE>
    QString Original;
};

// A covering letter; every part may be changed by a test.
struct TLetter {
    // Used for both the opening and the closing tag, so another name still gives a well-formed
    // letter.
    QString Root = QStringLiteral("COVERING_LETTER");
    QString Transit = QStringLiteral("YES");
    QString State = QStringLiteral("KVB_TO_RECIP");
    QString Type = QStringLiteral("KVB0STND");
    // Only a null string drops the element; an empty one that isn't null writes an empty
    // CONTRAGENT_CODE.
    QString Sender = QStringLiteral("MC0001200000"); // null: no code element
    QString Recipient = QStringLiteral("OWN000000001");
    QString Depositary = QStringLiteral("KVB000000000"); // empty: no DEPOSITARY
    QString Mail = QStringLiteral("<MAIL Mail_type=\"EMAIL\">own@example.org</MAIL>");
    QString LetterId = QStringLiteral("{A1}");
    QString Conversation = QStringLiteral("CONV-1");
    QString ContrLetterId = QStringLiteral("OUT-17");
    // A value that starts with < is taken as ready markup and goes in as it is.
    QString KvbChecking;   // the depository's findings (empty: none); a plain text is one error's caption
    QString Marks;         // further SERVICE_MARKS children
    QString Tail;          // further root children
    // False leaves out KVB_CHECKING altogether, even when KvbChecking has findings; true with no
    // findings writes the element empty.
    bool WithKvbChecking = true;
    // One document by default; an empty list gives a letter without any DOC.
    QList<TLetterDoc> Docs = {TLetterDoc{QStringLiteral("data.txt")}};

    QByteArray Xml() const;
};

// The DATETIME pair of a date-time as letters carry it.
inline QString LetterDateTime(const QString& date, const QString& time = QStringLiteral("10:11:12"))
{
    // Both values are pasted in unchecked, so a test may pass an impossible date.
    return QStringLiteral("<DATETIME><DATE>%1</DATE><TIME>%2</TIME></DATETIME>").arg(date, time);
}

namespace letterfixture {

// The children of each element in the schema's order; a name the schema does
// not know stays after them, so that the schema refuses it.
inline int SchemaRank(const QStringList& order, xmlNodePtr node)
{
    // indexOf gives -1 for an unknown name, which would sort it first; the list's size puts it
    // behind every known one, for example 7 in a list of seven names.
    const int rank = int(order.indexOf(QString::fromUtf8(reinterpret_cast<const char*>(node->name))));
    return rank < 0 ? int(order.size()) : rank;
}

inline void SortChildren(xmlNodePtr parent, const QStringList& order)
{
    // The elements are collected before any is moved, because moving a node changes the next
    // pointers that this loop follows. Text and comments are not collected; they stay and end up
    // before the elements.
    std::vector<xmlNodePtr> children;
    for (xmlNodePtr child = parent->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            children.push_back(child);
    // The sort must be stable: several DOC elements have the same rank and have to keep the order
    // the test gave them, since their numbers depend on it.
    std::stable_sort(children.begin(), children.end(), [&order](xmlNodePtr a, xmlNodePtr b) {
        return SchemaRank(order, a) < SchemaRank(order, b);
    });
    for (xmlNodePtr child : children) {
        // Each node is taken out and appended at the end; once all have been moved, the chain
        // stands in sorted order.
        xmlUnlinkNode(child);
        xmlAddChild(parent, child);
    }
}

inline void DefaultAttribute(xmlNodePtr node, const char* name, const char* value)
{
    // An attribute the test has set is kept, even with an empty value.
    if (!xmlHasProp(node, reinterpret_cast<const xmlChar*>(name)))
        xmlSetProp(node, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(value));
}

inline QByteArray SchemaOrdered(const QByteArray& text)
{
    // No encoding is passed, so the declaration in the text decides; NONET keeps the parser from
    // fetching anything over the network.
    xmlDocPtr doc = xmlReadMemory(text.constData(), int(text.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc)
        return text; // a test's deliberately broken letter goes as it is
    const QStringList root{QStringLiteral("ORIGINATOR"), QStringLiteral("RECIPIENT"), QStringLiteral("DEPOSITARY"),
                           QStringLiteral("MAIL"), QStringLiteral("SERVICE_MARKS"), QStringLiteral("DOC"),
                           QStringLiteral("CHECKING")};
    const QStringList marks{QStringLiteral("LETTER_ID"), QStringLiteral("SUBJECT"), QStringLiteral("COMMENT"),
                            QStringLiteral("CONTR_LETTER_ID"), QStringLiteral("LETTER_TYPE"),
                            QStringLiteral("CONVERSATION_ID"), QStringLiteral("CREATE_TIME"),
                            QStringLiteral("KVB_RECEPT_TIME"), QStringLiteral("KVB_LETTER_ID"),
                            QStringLiteral("RECIPIENT_DELIV_TIME"), QStringLiteral("ORIG_CONF_SEND_TIME"),
                            QStringLiteral("RECIPIENT_LETTER_ID"), QStringLiteral("KVB_CHECKING"),
                            QStringLiteral("RECIPIENT_CHECKING")};
    const QStringList docs{QStringLiteral("FILE_NAME"), QStringLiteral("MAX_DELIVERY_TIME"), QStringLiteral("DOC_TYPE"),
                           QStringLiteral("ORIGINAL_FILE_NAME"), QStringLiteral("IDENT_CODE"),
                           QStringLiteral("RECIPIENT_DOC_ID"), QStringLiteral("KVB_STORAGE_DOC_ID"),
                           QStringLiteral("KVB_CHECKING"), QStringLiteral("RECIPIENT_CHECKING")};
    xmlNodePtr top = xmlDocGetRootElement(doc);
    DefaultAttribute(top, "PROCESSING_MODE", "LIVE");
    // The root is sorted before the loop walks it. Inside the loop only a child's own children are
    // moved, so the next pointers being followed stay valid.
    SortChildren(top, root);
    int docNumber = 0;
    for (xmlNodePtr child = top->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        const QByteArray name(reinterpret_cast<const char*>(child->name));
        if (name == "SERVICE_MARKS") {
            SortChildren(child, marks);
        } else if (name == "DOC") {
            SortChildren(child, docs);
            // The counter goes up for every DOC, even one that has its own number, so the default
            // is the position: if the first DOC carries 7, the second still gets 2.
            DefaultAttribute(child, "CONTR_DOC_ID", QByteArray::number(++docNumber).constData());
            for (const char* flag : {"STORE_IN_KVB", "ENCRYPTED", "DELIVERY_TIMED_OUT", "TRANSFER_AGENT_CONTRACT"})
                DefaultAttribute(child, flag, "NO");
        }
    }
    xmlChar* written = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &written, &size, "UTF-8");
    // The constructor copies the bytes, so libxml's buffer can be freed right after it; the buffer
    // and the document are separate allocations and each needs its own call.
    const QByteArray result(reinterpret_cast<const char*>(written), size);
    xmlFree(written);
    xmlFreeDoc(doc);
    return result;
}

} // namespace letterfixture

inline QByteArray TLetter::Xml() const
{
    // With no documents this stays empty. Empty attributes leave "<DOC >", which is still
    // well-formed.
    QString docs;
    for (const TLetterDoc& doc : Docs)
        docs += QStringLiteral("<DOC %1><FILE_NAME>%2</FILE_NAME><DOC_TYPE>%3</DOC_TYPE>"
                               "<ORIGINAL_FILE_NAME>%4</ORIGINAL_FILE_NAME>%5</DOC>")
                    .arg(doc.Attributes, doc.FileName, doc.DocType, doc.Original, doc.Elements);
    const QString sender = Sender.isNull() ? QString()
                                           : QStringLiteral("<CONTRAGENT_CODE>%1</CONTRAGENT_CODE>").arg(Sender);
    // The depository reports its findings as CHECKING results.
    const QString findings = KvbChecking.isEmpty() || KvbChecking.startsWith(QLatin1Char('<'))
                                 ? KvbChecking
                                 : QStringLiteral("<CHECKING RESULT=\"ERROR\" FACILITY=\"KVB\"><CAPTION>%1</CAPTION>"
                                                  "</CHECKING>")
                                       .arg(KvbChecking);
    // Goes into the template behind the documents, next to Tail; the sort moves it to its place
    // after RECIPIENT.
    const QString depositary =
        Depositary.isEmpty() ? QString()
                             : QStringLiteral("<DEPOSITARY><CONTRAGENT><CONTRAGENT_CODE>%1</CONTRAGENT_CODE></CONTRAGENT>"
                                              "</DEPOSITARY>")
                                   .arg(Depositary);
    const QString checking = WithKvbChecking ? QStringLiteral("<KVB_CHECKING>%1</KVB_CHECKING>").arg(findings) : QString();
    // The first arg call fills markers 1 to 9 and the second 10 to 16, so the number and order of
    // the arguments must match the template. The second call also scans what the first one put in:
    // a percent sign followed by digits in one of the first nine values would be taken for a
    // marker and shift the rest. An unescaped & in a part makes the text unparsable, and the
    // letter then goes out unsorted and without default attributes.
    return letterfixture::SchemaOrdered(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<%1 TRANSIT=\"%2\" STATE=\"%3\">"
                       "<ORIGINATOR><CONTRAGENT>%4</CONTRAGENT></ORIGINATOR>"
                       "<RECIPIENT><CONTRAGENT><CONTRAGENT_CODE>%5</CONTRAGENT_CODE>%6</CONTRAGENT></RECIPIENT>"
                       "<SERVICE_MARKS><LETTER_ID>%7</LETTER_ID><LETTER_TYPE>%8</LETTER_TYPE>"
                       "<CONVERSATION_ID>%9</CONVERSATION_ID><CONTR_LETTER_ID>%10</CONTR_LETTER_ID>"
                       "<CREATE_TIME>%11</CREATE_TIME><KVB_RECEPT_TIME>%12</KVB_RECEPT_TIME>"
                       "<KVB_LETTER_ID>555</KVB_LETTER_ID>%13%14</SERVICE_MARKS>%15%16</%1>")
            .arg(Root, Transit, State, sender, Recipient, Mail, LetterId, Type, Conversation)
            .arg(ContrLetterId, LetterDateTime(QStringLiteral("03.12.2026")), LetterDateTime(QStringLiteral("04.12.2026")),
                 checking, Marks, docs, depositary + Tail)
            .toUtf8());
}
