#pragma once

#include "core/Exceptions.h"
#include "xml/XmlArena.h"
#include "xml/XmlParser.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <libxml/tree.h>

#include <functional>
#include <memory>

class QIODevice;
class TBcd;
class TDataSet;

// A required element is missing: "Не найден элемент XML " and its path.
ZELT_DECLARE_EXCEPTION(EXMLMustGetValue, Exception);
// An element text that is not the date or date-time its reader expects.
ZELT_DECLARE_EXCEPTION(EParserError, Exception);

// The one class through which the system reads, builds, queries and writes XML
// documents. It owns one libxml2 document and adds the conventions that every
// format shares: element paths of names separated by "\", "/" or "." (see
// XmlNames.h, default namespaces included), dates as DATETIME\DATE and
// DATETIME\TIME in Russian notation or as ISO texts, dataset rows as child
// elements, XSL transformation decoded by the stylesheet's output encoding,
// validation against an XSD file and removal of empty elements.
//
// Element "text" means the text of an element and its descendants joined when
// read; writing it replaces every child by one text node. A null start node
// means the document element. A helper serves one thread at a time.
class TXMLDocHelper
{
public:
    TXMLDocHelper();
    ~TXMLDocHelper();
    TXMLDocHelper(const TXMLDocHelper&) = delete;
    TXMLDocHelper& operator=(const TXMLDocHelper&) = delete;

    // --- the document ---

    // The document; an empty one is made on first use.
    xmlDocPtr Intf();
    // The document element; nullptr when the document has none.
    xmlNodePtr Root() const;
    // The error of the last load; ErrorCode 0 when it succeeded.
    const TXMLParseError& ParseError() const { return FParseError; }
    // On (the default): a text that is not well-formed raises EXMLParse from LoadFromString.
    bool ValidateOnParse() const { return FValidateOnParse; }
    void SetValidateOnParse(bool value) { FValidateOnParse = value; }
    // On: saving validates the document first against the schema that its
    // document element names (xsi:noNamespaceSchemaLocation or xsi:schemaLocation).
    bool ValidateOnSave() const { return FValidateOnSave; }
    void SetValidateOnSave(bool value) { FValidateOnSave = value; }
    // On: LoadFromFile parses the file into memory of the document's own
    // (XmlArena.h), released whole with it, and keeps short texts inside their
    // nodes; for large files read, checked and let go. None of the document's
    // nodes may then be moved into another document.
    bool OwnMemory() const { return FOwnMemory; }
    void SetOwnMemory(bool value) { FOwnMemory = value; }
    // On: LoadFromString keeps its parser between loads, for a helper that
    // loads many small texts in turn (the fragments of a big file).
    void SetKeepParser(bool value);

    // Loads the file; a file that is not well-formed leaves an empty document
    // and, with raiseOnParseError, raises "failed to parse XML document
    // [FileName: %s, Error: %s]".
    void LoadFromFile(const QString& source, bool raiseOnParseError = false);
    // Loads the text as the document; its XML declaration's encoding is kept
    // for saving. A text that is not well-formed leaves an empty document and,
    // while ValidateOnParse is on, raises EXMLParse.
    void LoadFromString(const QString& source);
    // True when the last load succeeded and the document has a document element.
    bool LoadWithoutErrors() const;
    // Writes the document in the encoding its declaration names (UTF-8 without
    // one): at the stream's position with overwrite, else after its last byte.
    // With ValidateOnSave a document that fails validation raises EXMLParse and
    // nothing is written.
    void SaveToStream(QIODevice& stream, bool overwrite = true);
    // The file created anew (with overwrite, as every caller asks), or else
    // appended to; then SaveToStream. A file that cannot be opened raises Exception.
    void SaveToFile(const QString& fileName, bool overwrite = true);
    // The document as SaveToStream writes it, decoded.
    QString AsString();
    // The text PrepareBlank loads (LF then CR after the declaration and the DOCTYPE).
    static QString BlankText(const QString& baseElement, bool upCase, bool isDOCTYPE);
    // Switches ValidateOnParse off and loads BlankText: a document of the one
    // empty element, declared Windows-1251.
    void PrepareBlank(const QString& baseElement, bool upCase = false, bool isDOCTYPE = false);

    // --- navigation ---

    // The element at the path below the start node (nullptr when absent).
    // maxDepth 0: each step looks at the children, and below each child that
    // does not match at that child's children, in document order; 1 or more:
    // at the children only. includeSelf: a first word naming the start node
    // stands for the start node, and a path equal to its name finds it.
    xmlNodePtr NodeByName(xmlNodePtr rootNode, const QString& nodeName, int maxDepth = 0, bool includeSelf = false);
    // The same walk comparing names without regard to case, each step a
    // depth-first search down to maxDepth levels (0: no limit).
    xmlNodePtr NodeByNameDepth(xmlNodePtr rootNode, const QString& nodeName, int maxDepth = 0, bool includeSelf = false);
    // NodeByName (depth 0, self not included) found an element.
    bool NodeExists(xmlNodePtr rootNode, const QString& nodeName);
    // The nearest ancestor of the node (never the node) with that name; nullptr when none.
    xmlNodePtr NamedParent(xmlNodePtr childNode, const QString& rootName);
    // The node's name, then "/" and the name when the name is not empty (for messages).
    static QString GetNodePathName(xmlNodePtr rootNode, const QString& nodeName);
    // The element reached by the chain of names below the start node, creating
    // what is missing: with searchExisting an existing child of each name is
    // followed until one is missing; useNamespace puts new elements in the
    // namespace of their parent.
    xmlNodePtr ForceNodes(xmlNodePtr rootNode, const QStringList& names, bool searchExisting = true,
                          bool useNamespace = false);
    // ForceNodes making each missing element with create (parent, name).
    xmlNodePtr ForceNodesUsing(xmlNodePtr rootNode, const QStringList& names, bool searchExisting,
                               const std::function<xmlNodePtr(xmlNodePtr parent, const QString& name)>& create);

    // --- attributes and content ---

    // Sets the attribute ("name", "prefix:name", "xmlns" or "xmlns:prefix") and
    // returns its node (nullptr for a namespace declaration). The value is
    // written as AppendChild writes values.
    xmlAttrPtr AddAttribute(xmlNodePtr node, const QString& attrName, const QVariant& attrValue);
    // The attribute's value; empty when absent.
    QString AttrText(xmlNodePtr node, const QString& attrName) const;
    void SetAttrText(xmlNodePtr node, const QString& attrName, const QString& value);
    bool AttrExists(xmlNodePtr node, const QString& attrName) const;
    void DeleteAttribute(xmlNodePtr node, const QString& attrName);

    // A new element without namespace appended as the last child.
    xmlNodePtr AppendChild(xmlNodePtr root, const QString& childNodeName);
    // The same with the value as its text: nothing for Null, an invalid value
    // or a null date; integers in decimals; floating values and decimals rounded
    // to four decimals with "." ("12.5"); dates "yyyy-mm-dd"; texts as they are;
    // Booleans "true"/"false". Any other type raises "AppendChild : VarType
    // <type> not supported" after the element was appended.
    xmlNodePtr AppendChild(xmlNodePtr root, const QString& childNodeName, const QVariant& childNodeValue);
    // A new element in the namespace (the parent's when empty), appended.
    xmlNodePtr AppendChildNS(xmlNodePtr root, const QString& childNodeName, const QString& namespaceURI = QString());
    // A new element without namespace right after the node.
    xmlNodePtr AppendSibling(xmlNodePtr node, const QString& nodeName);
    // Appends a CDATA section with the text.
    void AddCDataSection(xmlNodePtr node, const QString& cdata);
    // Replaces the element (not the document element: "this code will not work
    // on root node...") by a new one of the same name whose content is the XML
    // fragment, in the document element's default namespace; its attributes and
    // children go. A fragment that is not well-formed raises EXMLParse and
    // changes nothing. Returns the new element (the old one is freed).
    xmlNodePtr AppendXML(xmlNodePtr rootNode, const QString& xmlText);
    // True when the fragment is well-formed XML content.
    static bool IsWellFormedXmlText(const QString& anXmlText);

    // --- reading values ---

    // The text of the element at the path (children only at every step; an
    // empty path: the start node itself); empty when absent or, when asked,
    // EXMLMustGetValue "Не найден элемент XML <path>".
    QString GetText(xmlNodePtr rootNode, const QString& nodeName, bool raiseIfNotFound = false);
    QString MustGetText(xmlNodePtr rootNode, const QString& nodeName);
    // GetText as an exact decimal written with "."; an empty text gives 0; a
    // text that is no number raises EConvertError.
    TBcd GetBCDNumber(xmlNodePtr rootNode, const QString& nodeName, bool raiseIfNotFound = false);

    // --- dates (a null QDateTime/QDate is the empty date) ---

    // DATETIME\DATE "dd.mm.yyyy" and DATETIME\TIME "hh:nn:ss" below the node,
    // reusing existing elements; an empty date leaves both empty unless writeZeroDates.
    void AddStdDateTime(xmlNodePtr rootNode, const QDateTime& dateTime, bool writeZeroDates = false);
    // The date and time of DATETIME\DATE and DATETIME\TIME below the node, or,
    // without them, of the node's own ISO text.
    QDateTime GetStdDateTime(xmlNodePtr rootNode, bool raiseOnError = true);
    // GetStdDateTime of the element at the path (children only); empty when absent.
    QDateTime GetDateTime(xmlNodePtr rootNode, const QString& nodeName);
    // GetStdDateTime of the element at the path; EXMLMustGetValue when absent.
    QDateTime MustGetDateTime(xmlNodePtr rootNode, const QString& nodeName);
    // The node's text "yyyy-mm-dd" (10 characters); else EParserError.
    QDate GetISODate(xmlNodePtr node);
    // The node's text "yyyy-mm-ddThh:nn:ss" with "Z" or "+hh:mm" allowed (19, 20
    // or 25 characters, the zone ignored); else EParserError.
    QDateTime GetISODateTime(xmlNodePtr node);
    void SetISODate(xmlNodePtr node, const QDate& date);
    // "yyyy-mm-dd hh:nn:ss".
    void SetISODateTime(xmlNodePtr node, const QDateTime& date);
    // "yyyy-mm-ddThh:nn:ss".
    void SetISODateTimeEx(xmlNodePtr node, const QDateTime& date);
    // The node's text read as an XML Schema dateTime, as a local date-time.
    QDateTime GetISONormilizedDateTime(xmlNodePtr node);
    // The element at the path: its Dt child read by GetISODate, else its DtTm
    // child by GetISODateTime; empty or EXMLMustGetValue when absent.
    QDateTime GetISODateOrDateTime(xmlNodePtr node, const QString& nodeName, bool raiseIfNotFound = false);

    // --- dataset rows ---

    // Fields of the current row as child elements named by the upper-cased
    // field name (without anything up to its first "."): the fields named, or
    // with exclude every field not named. NULL writes nothing; dates "yyyy-mm-dd".
    void AddNodesFromDS(xmlNodePtr rootNode, const TDataSet& dataSet, const QStringList& fieldNames, bool exclude,
                        bool searchExisting = false);
    // The reverse, into the row being edited: texts of the child elements named
    // by the fields (upper- or lower-cased); an empty text is NULL, a missing
    // element leaves the field alone.
    void ReplDSFromNodes(xmlNodePtr rootNode, TDataSet& dataSet, const QStringList& fieldNames, bool exclude,
                         bool upperCaseNames = true);

    // --- transformation and validation ---

    // The document transformed by the stylesheet (a file name when such a file
    // exists, else its text), decoded by the stylesheet's xsl:output encoding;
    // without one "TransformWithXSL: в XSL не задана кодировка (не найден аттрибут "encoding")".
    QString TransformWithXSL(const QString& xslTemplate);
    // The transformation's bytes written into the file (created anew).
    void TransformWithXSL(const QString& xslTemplate, const QString& fileName);
    // The transformation's bytes written into the stream at its position.
    void TransformWithXSL(const QString& xslTemplate, QIODevice& stream);
    // The transformation's result becomes the document.
    void TransformSelfWithXSL(const QString& xslTemplate);
    // The document's first fault against the XSD file (a path or "file://"
    // address; compiled once for the process), its line and element in the
    // reason; ErrorCode 0 when valid. The document is left exactly as it was.
    TXMLParseError ValidateAgainstExternalXSD(const QString& xsdFileName);
    // The same for a document as the parser left it (nothing built, moved or
    // renamed in it since), which reads back as it is: no check of that first.
    TXMLParseError ValidateParsedAgainstExternalXSD(const QString& xsdFileName);

    // Removes every element without content (see EmptyElementScan.h) and reloads
    // the document; "Число закрытий элементов более чем открытий" leaves it unchanged.
    void RemoveEmptyNodesQuick();
    void RemoveEmptyNodes();

private:
    xmlNodePtr StartNode(xmlNodePtr rootNode);
    xmlNodePtr FindStep(xmlNodePtr current, const QString& word, int maxDepth);
    xmlNodePtr FindStepDepth(xmlNodePtr current, const QString& word, int maxDepth);
    xmlNodePtr WalkPath(xmlNodePtr rootNode, const QString& nodeName, bool includeSelf,
                        const std::function<xmlNodePtr(xmlNodePtr, const QString&)>& step);
    xmlNodePtr NewElement(const QString& name);
    xmlNodePtr AppendElement(xmlNodePtr parent, xmlNodePtr element);
    void ReplaceDocument(xmlDocPtr doc, std::unique_ptr<TXmlArena> arena = nullptr);
    TXMLParseError ValidateBySchemaLocation();
    QByteArray SerializedBytes();

    xmlDocPtr FDoc = nullptr;
    // The memory FDoc was parsed into, if its own; given back after FDoc is freed.
    std::unique_ptr<TXmlArena> FArena;
    bool FOwnMemory = false;
    bool FValidateOnParse = true;
    std::unique_ptr<TXmlMemoryParser> FParser;
    bool FValidateOnSave = false;
    TXMLParseError FParseError;
};

// The text of a value as AppendChild writes it; supported false for a type it cannot write.
QString XmlValueText(const QVariant& value, bool& supported);

// A run of like-named siblings, walked per thread:
//   ResetSiblingWalk(); while (NextSiblingNamed(node, "ITEM")) { ... }
// The first call after a reset leaves the node where it is; every later call
// moves it to its next sibling. True while the node exists and has the name.
void ResetSiblingWalk();
bool NextSiblingNamed(xmlNodePtr& node, const QString& name);
