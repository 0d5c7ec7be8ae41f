/*
 * Cuts an owner list into fragments while the file streams past and turns its register lists and
 * shareholders into rows for a sink. Element events drive the state machine in OnElement, and the
 * text gathered in Text is handed over and emptied at each boundary. Inside a shareholder the same
 * events also build a tree in FXml's document, so that storing him normally needs no second parse.
 * A list is stored before its shareholders, because they are loaded under the id it leaves in
 * FRegisterId. Parse resets this state before the walk and flushes the sink after it.
 */
#include "ownerlists/unloader/ReestrOfShareholderReader.h"

#include "ownerlists/unloader/CopyRowSink.h"
#include "ownerlists/unloader/CurrencyHolder.h"
#include "ownerlists/unloader/OwnerListRow.h"
#include "ownerlists/unloader/ShareholderBlocks.h"
#include "ownerlists/unloader/XmlBlockText.h"

#include "core/Exceptions.h"
#include "core/locks/CounterList.h"
#include "core/text/StrUtils.h"
#include "xml/XmlNames.h"
#include "xml/XmlParser.h"

#include <QFile>
#include <QRegularExpression>

#include <libxml/xmlreader.h>

namespace {

const QString kFragmentDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>");
const QString kReestrRoot = QStringLiteral("REGISTER_OF_SHAREHOLDERS");

QString ReaderErrorText(const std::exception& e)
{
    const auto* own = dynamic_cast<const Exception*>(&e);
    return own ? own->message() : QString::fromUtf8(e.what());
}

} // namespace

// FSink starts out pointing at FOwnSink, which works because FOwnSink is declared, and so
// initialised, before it.
TReestrOfShareholderReader::TReestrOfShareholderReader(TPARTADVersion version, int orderTypeId)
    : FVersion(version), FOrderTypeId(orderTypeId), FOwnSink(std::make_unique<TCopyRowSink>()), FSink(FOwnSink.get())
{
    // A parse per shareholder: one parser serves them all.
    FXml.SetKeepParser(true);
}

// Defined here because the header only forward-declares TOwnerListRowSink, and destroying the
// unique_ptr needs the complete type.
TReestrOfShareholderReader::~TReestrOfShareholderReader() = default;

void TReestrOfShareholderReader::ProcessNode(const QString& name, bool isEnd)
{
    // Remembered because OnElement may start or store a shareholder. At his start tag the root
    // goes from nullptr to a node StartTree has already made, which must not be added a second
    // time; at his end it is nullptr again and nothing is left to close.
    xmlNode* const root = FTreeRoot;
    OnElement(name, !isEnd);
    // An element of the shareholder that neither started nor ended him.
    if (!FTreeRoot || FTreeRoot != root)
        return;
    if (!isEnd) {
        xmlNode* element = xmlNewDocNode(FXml.Intf(), nullptr, XmlChars(name.toUtf8()), nullptr);
        xmlAddChild(FTreeAt, element);
        FTreeAt = element;
    } else if (FTreeAt == FTreeRoot) {
        // An end at the root that OnElement did not take as the shareholder's. Without a tree,
        // ShareholderEnded later falls back to parsing Text.
        DropTree();
    } else {
        FTreeAt = FTreeAt->parent;
    }
}

void TReestrOfShareholderReader::ProcessText(const QString& name, const QString& text)
{
    // A childless element changes no state and is never descended into: it is hung under FTreeAt,
    // which stays where it is.
    if (!FTreeRoot)
        return;
    // The text as parsing it would give it: Text holds it escaped.
    const QByteArray content = (text.contains(QLatin1Char('&')) ? XmlUnescape(text) : text).toUtf8();
    // The raw variant stores the content literally, so it has to be unescaped by now: "A &amp; B"
    // goes in as "A & B". Empty content is passed as nullptr, which leaves the element without a
    // text child, as parsing would.
    xmlAddChild(FTreeAt, xmlNewDocRawNode(FXml.Intf(), nullptr, XmlChars(name.toUtf8()),
                                          content.isEmpty() ? nullptr : XmlChars(content)));
}

void TReestrOfShareholderReader::StartTree(const QString& name)
{
    xmlDocPtr doc = FXml.Intf();
    FTreeRoot = xmlNewDocNode(doc, nullptr, XmlChars(name.toUtf8()), nullptr);
    FTreeAt = FTreeRoot;
    // libxml unlinks the old root and hands it back, so it must be freed here. This is where the
    // previous shareholder's nodes go, and at most one such tree stays in memory.
    if (xmlNode* previous = xmlDocSetRootElement(doc, FTreeRoot))
        xmlFreeNode(previous);
}

// Clears the pointers only. The nodes stay in FXml's document until the next tree or fragment
// takes their place, which lets ShareholderEnded drop the tree and still store from its root.
void TReestrOfShareholderReader::DropTree()
{
    FTreeRoot = nullptr;
    FTreeAt = nullptr;
}

void TReestrOfShareholderReader::ForgetText()
{
    // Emptied, not released: the next shareholder's text fills the same room
    // instead of growing its own from nothing.
    Text.resize(0);
    DropTree();
}

void TReestrOfShareholderReader::EnterShareholder(TState state, const QString& name)
{
    FState = state;
    FInsideShareholder = true;
    ++FOrdinal;
    // What stood between two shareholders is no part of either.
    ForgetText();
    // Has to follow ForgetText, which would clear the new tree's pointers.
    if (StoresShareholderTrees())
        StartTree(name);
}

void TReestrOfShareholderReader::ShareholderEnded(bool removed)
{
    // Whole when this end closes the tree's root, as it does unless the file
    // broke the shareholder into pieces.
    xmlNode* const whole = FTreeAt == FTreeRoot ? FTreeRoot : nullptr;
    DropTree();
    if (whole)
        StoreShareholder(Text, whole, removed);
    else if (removed)
        AddDelShareholder(Text);
    else
        AddShareholder(Text);
}

// Relies on when Text grows: at a start tag it does not hold that tag yet, at an end tag it
// already does. Hence a fragment cut off by a start gets its closing tag appended, while one cut
// off by an end is passed as it stands.
void TReestrOfShareholderReader::OnElement(const QString& name, bool isStart)
{
    const bool isEnd = !isStart;
    const bool isList = name == QLatin1String("register_list");
    const bool isRemoved = name == QLatin1String("shareholder_id");
    const bool isAdded = name == QLatin1String("shareholder");
    const bool isRoot = name == kReestrRoot;
    switch (FState) {
    case rsBeforeLists:
        if (isStart && isList) {
            FHeaderDone = true;
            if (OnHeader)
                OnHeader(Text + QStringLiteral("</%1>").arg(kReestrRoot));
            ForgetText();
            FState = rsInList;
        } else if (isEnd && isRoot) {
            // A file without register lists still has its header and tail.
            FHeaderDone = true;
            if (OnHeader)
                OnHeader(Text);
            if (OnAddInfo)
                OnAddInfo(Text);
        }
        break;
    case rsInList:
        // The first shareholder's start completes the list's head. The list is stored before
        // EnterShareholder, since parsing the head uses the same FXml document the shareholder's
        // tree is built in.
        if (isStart && (isRemoved || isAdded)) {
            FRegisterId = AddRegisterList(Text + QStringLiteral("</register_list>"));
            ForgetText();
            EnterShareholder(isRemoved ? rsInRemoved : rsInAdded, name);
        } else if (isEnd && isList) {
            // A list without shareholders is stored as well, the last one too:
            // the writer writes such lists.
            FRegisterId = AddRegisterList(Text);
            ForgetText();
        } else if (isStart && isList) {
            ForgetText();
        } else if (isEnd && isRoot && OnAddInfo) {
            // The root's start tag went out with the header, so the tail gets a new one to be
            // well-formed.
            OnAddInfo(QStringLiteral("<%1>").arg(kReestrRoot) + Text);
        }
        break;
    case rsInRemoved:
    case rsInAdded:
        // The state stays as it is after a shareholder's end. With two shareholders in a list, the
        // second start arrives here and not in rsInList, so the list's head is stored once; only
        // the list's end leads back to rsInList.
        if (isEnd && ((FState == rsInRemoved && isRemoved) || (FState == rsInAdded && isAdded))) {
            // Cleared before storing: StoreShareholder adds the shareholder's context to its
            // errors itself, and Parse adds it only while this flag is set.
            FInsideShareholder = false;
            ShareholderEnded(FState == rsInRemoved);
            ForgetText();
        } else if (isEnd && isList) {
            ForgetText();
            FState = rsInList;
        } else if (isStart && isAdded) {
            EnterShareholder(rsInAdded, name);
        } else if (isStart && isRemoved && !FInsideShareholder) {
            // A shareholder_id inside a shareholder is the shareholder's own;
            // one between shareholders is a removed shareholder, also after
            // an added one.
            EnterShareholder(rsInRemoved, name);
        }
        break;
    }
}

void TReestrOfShareholderReader::Parse(const QString& fileName)
{
    // Ids reserved in blocks before are not used for this file; its own come
    // in blocks of their own.
    GetCounterList()->ClearCachedCounters();
    GetCurrencyHolder().Clear();
    const TNewIdBlocks ids;
    FState = rsBeforeLists;
    FOrdinal = 0;
    FStored = 0;
    FRegisterId = 0;
    FHeaderDone = false;
    FInsideShareholder = false;
    DropTree();
    try {
        TSAXCommonReader::Parse(fileName);
    } catch (const Exception& e) {
        // A file broken inside a shareholder names the shareholder too.
        const bool inside = FInsideShareholder && !Text.isEmpty();
        if (LastHookError.isEmpty() && inside)
            throw Exception(e.message() + ShareholderContext(Text));
        throw;
    }
    // Still unset when neither a register_list start nor the root's end came by, as in well-formed
    // XML of another kind.
    if (!FHeaderDone)
        throw Exception(QStringLiteral("Файл %1 не является списком владельцев (%2).").arg(fileName, kReestrRoot));
    FSink->Flush();
}

// The returned root belongs to FXml's document, so it must be used before the next fragment is
// loaded or the next tree started.
xmlNode* TReestrOfShareholderReader::LoadFragment(const QString& fragment)
{
    FXml.LoadFromString(kFragmentDeclaration + fragment);
    return FXml.Root();
}

QString TReestrOfShareholderReader::ShareholderContext(const QString& fragment) const
{
    // Matches only when the two tags stand directly together without attributes; otherwise the
    // ordinal alone names the shareholder.
    static const QRegularExpression id(QStringLiteral("<shareholder_id><id>([^<]*)</id>"));
    const QRegularExpressionMatch match = id.match(fragment);
    if (!match.hasMatch())
        return QStringLiteral(" (владелец № %1)").arg(FOrdinal);
    return QStringLiteral(" (владелец № %1, shareholder_id/id \"%2\")").arg(FOrdinal).arg(match.captured(1));
}

int TReestrOfShareholderReader::AddRegisterList(const QString& fragment)
{
    const xmlNode* root = LoadFragment(fragment);
    const int id = TXMLBlock::NewId(QStringLiteral("ol_register_id"));
    TOwnerListRows rows;
    TOwnerListRow& row = rows.Add(QStringLiteral("ol_register_list"));
    row.Set(QStringLiteral("ol_register_id"), id);
    row.Set(QStringLiteral("doc_id"), FDocId);
    if (!FAccountCode.isEmpty())
        row.Set(QStringLiteral("depo_acc_c"), FAccountCode);
    TXMLBlock::LoadValue(row, root, QStringLiteral("register_list_category"), QStringLiteral("register_list_category"),
                         rkMax, 3);
    // The list's row reaches the sink ahead of its shareholders' rows.
    rows.PutInto(*FSink);
    return id;
}

int TReestrOfShareholderReader::AddDelShareholder(const QString& fragment)
{
    return StoreShareholder(fragment, nullptr, true);
}

int TReestrOfShareholderReader::AddShareholder(const QString& fragment)
{
    return StoreShareholder(fragment, nullptr, false);
}

int TReestrOfShareholderReader::StoreShareholder(const QString& fragment, const xmlNode* root, bool removed)
{
    try {
        if (!root)
            root = LoadFragment(fragment);
        TShareholderBlock added(&FXml, FOrderTypeId, FVersion);
        // Removed shareholders are kept out of the calculator.
        if (!removed)
            added.SetCalculator(FCalculator);
        const TShareholderIDBlock removedBlock(&FXml, FOrderTypeId, FVersion);
        const int id = LoadListShareholder(root, removed, FRegisterId, added, removedBlock, *FSink);
        // The increment must stay the first operand, so that shareholders are counted without a
        // callback too. It follows the load, so a failed one is not counted.
        if (++FStored % 500 == 0 && OnProgress)
            OnProgress(FStored);
        return id;
    } catch (const std::exception& e) {
        throw Exception(ReaderErrorText(e) + ShareholderContext(fragment));
    }
}

QString TReestrOfShareholderReader::FileVersionText(const QString& fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    xmlTextReaderPtr reader =
        xmlReaderForFile(path.constData(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!reader)
        return {};
    QString text;
    // Both the end of the file (0) and a parse error (-1) end the loop, leaving the text empty.
    while (xmlTextReaderRead(reader) == 1) {
        if (xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT ||
            FromXmlChars(xmlTextReaderConstLocalName(reader)) != QLatin1String("version"))
            continue;
        // The string is allocated by libxml and has to be released with xmlFree.
        xmlChar* value = xmlTextReaderReadString(reader);
        text = FromXmlChars(value).trimmed();
        xmlFree(value);
        break;
    }
    xmlFreeTextReader(reader);
    return text;
}

TPARTADVersion TReestrOfShareholderReader::GetFilePartadVersion(const QString& fileName)
{
    const QString text = FileVersionText(fileName);
    const TPARTADVersion named = PartadVersionFromText(text);
    // A recognised version name wins over the leading digit, which is only the fallback.
    if (named != pvUnknown)
        return named;
    if (text.startsWith(QLatin1Char('3')))
        return pvFCDR_13_01;
    if (text.startsWith(QLatin1Char('2')))
        return pvFCDR_12_02;
    return pvFRD_11_01;
}
