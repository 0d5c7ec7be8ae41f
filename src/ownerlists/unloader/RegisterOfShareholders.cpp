/*
 * Writes an owner list as a REGISTER_OF_SHAREHOLDERS file and loads such a file back into rows.
 * Writing goes through one routine with two exchangeable ends: a walk that supplies the
 * shareholders, from an owner list open in memory or from the database page by page, and a set of
 * callbacks that append to a string or to a file writer. Loading first finds the file's version,
 * then lets the reader pass rows to the sink while its callbacks fill the document's own rows,
 * which are put last. In both directions the version decides the order type and PARTAD version the
 * blocks are made with.
 */
#include "ownerlists/unloader/RegisterOfShareholders.h"

#include "ownerlists/unloader/Order62Versions.h"
#include "ownerlists/unloader/CurrencyHolder.h"
#include "ownerlists/unloader/OwnerListRow.h"
#include "ownerlists/unloader/ReestrOfShareholderReader.h"
#include "ownerlists/unloader/ReestrOfShareholderWriter.h"
#include "ownerlists/unloader/RowValues.h"
#include "ownerlists/unloader/ShareholderBlocks.h"
#include "ownerlists/unloader/XmlBlockText.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/text/CodePages.h"
#include "ownerlists/model/DBOrder62.h"
#include "xml/XMLDocHelper.h"
#include "xml/XMLFileUtils.h"
#include "xml/XmlNames.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Loading uses it too: fragments and bare texts that come without a declaration get this one in
// front before they are parsed.
const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>");
const QString kRoot = QStringLiteral("REGISTER_OF_SHAREHOLDERS");

// The number and date from documents get aliases of their own, so they stand beside all the
// columns of ol_order62 without depending on their names.
TRowValues DocumentRow(int docId)
{
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(
        QStringLiteral("select o.*, d.doc_num as document_num, d.doc_date as document_date from ol_order62 o "
                       "join documents d on d.doc_id = o.doc_id where o.doc_id = :P0"),
        {docId}, {ftInteger});
    // The join is an inner one, so a document lacking its row in either table ends up here.
    if (query->IsEmpty())
        throw Exception(QStringLiteral("Не найден список владельцев документа %1.").arg(docId));
    // The values are copied out of the query, which is closed on return.
    return TRowValues::Current(*query);
}

// The prefix picks the set of columns and never reaches the element names: with "before_", the
// element out_doc_num would be filled from before_out_doc_num.
QString DocLink(const TRowValues& row, const QString& prefix)
{
    return XmlElement(QStringLiteral("out_doc_num"), row.Xml(prefix + QStringLiteral("out_doc_num"))) +
           XmlElement(QStringLiteral("in_doc_num"), row.Xml(prefix + QStringLiteral("in_doc_num"))) +
           row.Date(prefix + QStringLiteral("out_doc_date"), QStringLiteral("out_doc_date"), true) +
           row.Date(prefix + QStringLiteral("in_reg_date"), QStringLiteral("in_reg_date"), true);
}

// The document's add_info: markup stored from a received file goes out as
// markup; any other text is escaped, so that the file stays well-formed.
QString AddInfoText(const QString& stored)
{
    // Both tests are needed. "A & B" has no "<" and is escaped; "a < b" has one but does not
    // parse, so it is escaped as well; "<b>x</b>" goes out unchanged.
    if (stored.contains(QLatin1Char('<')) && TXMLDocHelper::IsWellFormedXmlText(stored))
        return stored;
    return XmlText(stored);
}

// The element's content as it stands in the document, without its own tags.
QString InnerMarkup(xmlDocPtr doc, const xmlNode* node)
{
    // Dumping the element itself would include its tags, so its children are dumped one after
    // another: <add_info>a<b/>c</add_info> gives a<b/>c. An element without children gives an
    // empty text.
    QString text;
    for (xmlNode* child = node->children; child; child = child->next) {
        xmlBufferPtr buffer = xmlBufferCreate();
        xmlNodeDump(buffer, doc, child, 0, 0);
        // libxml2 dumps in UTF-8 here, whatever encoding the document declares. The content
        // belongs to the buffer, so it is copied before the buffer is freed.
        text += QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
        xmlBufferFree(buffer);
    }
    return text;
}

// The counterpart of AddInfoText: markup is stored as markup and other content as plain text.
// Without the element, or with an empty text, the column is not set at all.
void LoadAddInfo(xmlDocPtr doc, const xmlNode* root, TOwnerListRow& row)
{
    const xmlNode* addInfo = ChildNamed(root, QStringLiteral("add_info"));
    if (!addInfo)
        return;
    const QString inner = InnerMarkup(doc, addInfo).trimmed();
    if (inner.contains(QLatin1Char('<')) && TXMLDocHelper::IsWellFormedXmlText(inner)) {
        row.Set(QStringLiteral("add_info"), inner);
        return;
    }
    QString text = NodeText(addInfo);
    // The ampersand has to be replaced last. "&amp;lt;" then becomes "&lt;", the text that was
    // meant; with the ampersand first it would be unwound twice and end as "<".
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    if (!text.isEmpty())
        row.Set(QStringLiteral("add_info"), text);
}

// A date of the link: in a child "date", or "datetime".
void LoadLinkDate(TOwnerListRow& row, const xmlNode* link, const QString& element, const QString& column)
{
    const xmlNode* node = ChildNamed(link, element);
    if (!node)
        return;
    // When both children are present, "date" wins.
    TXMLBlock::LoadValue(row, node, ChildNamed(node, QStringLiteral("date")) ? QStringLiteral("date")
                                                                            : QStringLiteral("datetime"),
                         column, rkDate);
}

// Callers hand over the result of their node lookup unchecked, so a null link is an ordinary case
// and leaves the row's link columns as they were.
void LoadLink(TOwnerListRow& row, const xmlNode* link, const QString& prefix)
{
    if (!link)
        return;
    TXMLBlock::LoadValue(row, link, QStringLiteral("out_doc_num"), prefix + QStringLiteral("out_doc_num"), rkMax, 15);
    TXMLBlock::LoadValue(row, link, QStringLiteral("in_doc_num"), prefix + QStringLiteral("in_doc_num"), rkMax, 15);
    LoadLinkDate(row, link, QStringLiteral("out_doc_date"), prefix + QStringLiteral("out_doc_date"));
    LoadLinkDate(row, link, QStringLiteral("in_reg_date"), prefix + QStringLiteral("in_reg_date"));
}

} // namespace

namespace {

// Where the file's text goes, piece by piece: markup as it stands, and whole
// elements, which the file leaves out when they are empty (answering whether
// anything of them stays).
struct TRegisterTextOut
{
    // For lone tags, such as the opening of a register list, which are not whole elements and so
    // must stay out of the empty-element pass.
    std::function<void(const QString&)> markup;
    // Each piece has to hold complete elements, because what is empty is judged within that piece
    // alone.
    std::function<bool(const QString&)> elements;
    // Whether the elements would leave anything in the file.
    std::function<bool(const QString&)> keeps;
};

// A register list of the document: its key and its category as the file
// writes it.
struct TListToWrite
{
    int id = 0;
    // Already escaped when the list is gathered, so it goes into its element without another
    // XmlText.
    QString category;
};

// Hands each shareholder of one register list and category ("DEL", "ADD")
// to the writer in id order, while an owner list holding him and his detail
// rows is the one being written.
using TShareholderWalk =
    std::function<void(int listId, const QString& category, const std::function<void(const TRowValues&)>& write)>;

// Writes the pieces strictly in file order, since nothing handed to out can be taken back. The
// walk is called twice for each list, first for "DEL" and then for "ADD", so all removed
// shareholders of a list precede its added ones.
void WriteRegisterOfShareholders(int docId, const std::vector<TListToWrite>& lists, const TShareholderWalk& walk,
                                 const TOrder62FileVersion& version, const TRegisterTextOut& out)
{
    const TDirectoryAnswersScope answers;
    const int typeId = version.orderTypeId;
    const TPARTADVersion partad = version.partadVersion;
    // The document's own fields are queried from the database for both ways of writing; the
    // shareholders come through the walk.
    const TRowValues document = DocumentRow(docId);
    const TAccountDtls account(nullptr, typeId, partad);
    const TPartyDtlsBlock holder(nullptr, typeId, partad);
    const TShareholderIDBlock removed(nullptr, typeId, partad);
    const TShareholderBlock added(nullptr, typeId, partad);

    // The root's start tag goes out alone as markup, and its end tag is the last piece of all.
    // Everything in between is written while the root is open.
    out.markup(kDeclaration + QStringLiteral("<%1>").arg(kRoot));
    QString head = XmlElement(QStringLiteral("version"), QLatin1String(version.text)) +
                   XmlElement(QStringLiteral("header"),
                              XmlElement(QStringLiteral("doc_num"), document.Xml(QStringLiteral("document_num"))) +
                                  document.Date(QStringLiteral("document_date"), QStringLiteral("doc_date"), true) +
                                  XmlElement(QStringLiteral("link"), DocLink(document, QString()))) +
                   XmlElement(QStringLiteral("issuer"),
                              TXMLBlock::WriteIdBlock(document, QStringLiteral("issuer_code"),
                                                      QStringLiteral("issuer_scheme_name"), QStringLiteral("issuer_issuer")) +
                                  XmlElement(QStringLiteral("name"), document.Xml(QStringLiteral("issuer_name")))) +
                   account.Write(QStringLiteral("account_dtls"), document, QStringLiteral("account_code"),
                                 QStringLiteral("account_scheme_name"), QStringLiteral("account_issuer")) +
                   XmlElement(QStringLiteral("account_holder"),
                              holder.Write(document, QStringLiteral("owner_code"), QStringLiteral("owner_ogrn"),
                                           QStringLiteral("owner_name"), docId, QStringLiteral("O1"),
                                           QStringLiteral("owner_scheme_name"), QStringLiteral("owner_issuer")));
    // These fields have the same name as column and as element, so one list serves for both;
    // LoadHead reads them back in the same way.
    for (const char* column : {"corporate_action_code", "corporate_action_reference", "corporate_action_reference_KVB"})
        head += XmlElement(QLatin1String(column), document.Xml(QLatin1String(column)));
    head += document.Date(QStringLiteral("record_date"), QStringLiteral("record_date")) +
            XmlElement(QStringLiteral("message_function"), document.Xml(QStringLiteral("message_function"))) +
            XmlElement(QStringLiteral("information_indicator"), document.Xml(QStringLiteral("information_indicator")));
    out.elements(head);

    // Each shareholder goes out as soon as it is made; a list is opened at
    // its first shareholder, or at its end when its category is all it has.
    for (const TListToWrite& list : lists) {
        const QString category = XmlElement(QStringLiteral("register_list_category"), list.category);
        bool opened = false;
        // Both places that call this test opened first, so a list gets one start tag and one
        // category. A category that is empty is dropped by out.elements while the list's tag
        // stays.
        const auto open = [&] {
            out.markup(QStringLiteral("<register_list>"));
            out.elements(category);
            opened = true;
        };
        for (const QString kind : {QStringLiteral("DEL"), QStringLiteral("ADD")})
            walk(list.id, kind, [&](const TRowValues& shareholder) {
                if (!opened)
                    open();
                out.elements(kind == QLatin1String("DEL")
                                 ? XmlElement(QStringLiteral("shareholder_id"), removed.Write(shareholder))
                                 : XmlElement(QStringLiteral("shareholder"), added.Write(shareholder)));
            });
        // Asked before anything is written, because a start tag could not be withdrawn. With no
        // shareholders, a list with a category still gets its tags around it, while one with an
        // empty category leaves no trace in the file. The in-memory text answers true here and so
        // shows every list.
        if (!opened && out.keeps(category))
            open();
        if (opened)
            out.markup(QStringLiteral("</register_list>"));
    }
    out.elements(XmlElement(QStringLiteral("add_info"), AddInfoText(document.Text(QStringLiteral("add_info")))));
    out.markup(QStringLiteral("</%1>").arg(kRoot));
}

// The shareholders of the register list current in the order's lists, of the
// category, as the order holds them.
void WalkListShareholders(TDBOrder62& order, int listId, const QString& category,
                          const std::function<void(const TRowValues&)>& write)
{
    // Moves the cursors of the order's own datasets: Locate makes the list current, and the
    // holders gone through are those of that list. A list the order does not hold yields no
    // shareholders and no error.
    TDataSet& lists = order.tblRegisterList();
    if (!lists.Locate(QStringLiteral("ol_register_id"), listId))
        return;
    TDataSet& holders = order.tblShareholders();
    for (holders.First(); !holders.Eof(); holders.Next()) {
        // The row is copied before its category is tested, so write receives values that do not
        // depend on the cursor. Each call passes over all holders of the list and hands on one
        // category.
        const TRowValues shareholder = TRowValues::Current(holders);
        if (shareholder.Text(QStringLiteral("shareholder_category")) == category)
            write(shareholder);
    }
}

// The whole owner list open in memory.
void WriteOpenRegisterOfShareholders(TDBOrder62& order, const TOrder62FileVersion& version, const TRegisterTextOut& out)
{
    // Has to last until the whole register is written, because the blocks take a shareholder's
    // detail rows from the order being written.
    const TOrder62BeingWrittenScope scope(order);
    std::vector<TListToWrite> lists;
    // The lists are gathered through a clone and in full before writing starts, since the walk
    // moves the cursor of the register lists itself.
    TDataSetClone& all = order.tblClone(o62RegisterList);
    for (all.First(); !all.Eof(); all.Next())
        lists.push_back({all.FieldByName(QStringLiteral("ol_register_id")).AsInteger(),
                         FieldAsXmlText(all, QStringLiteral("register_list_category"))});
    WriteRegisterOfShareholders(order.DocId(), lists, [&order](int listId, const QString& category, const auto& write) {
        WalkListShareholders(order, listId, category, write);
    }, version, out);
}

// The stored owner list read a page of shareholders at a time: each page is
// the next shareholders of a list and category by id, read with their detail
// rows as a window of the owner list, so that no more than a page is held.
void WriteStoredRegisterOfShareholders(int docId, const TOrder62FileVersion& version, int pageSize,
                                       const TRegisterTextOut& out)
{
    // Read to the end first, so that this query is closed before the pages are fetched.
    std::vector<TListToWrite> lists;
    {
        const std::unique_ptr<TKVBQuery> query = OpenParamQuery(
            QStringLiteral("select ol_register_id, register_list_category from ol_register_list where doc_id = :P0 "
                           "order by ol_register_id"),
            {docId}, {ftInteger});
        for (; !query->Eof(); query->Next())
            lists.push_back({query->FieldByName(QStringLiteral("ol_register_id")).AsInteger(),
                             FieldAsXmlText(*query, QStringLiteral("register_list_category"))});
    }
    // Pages by key, not by offset. With ids 3, 5, 9, 12 and a page size of 2, the first query
    // gives 5, the second, asking for ids above 5, gives 12, and the third gives null and ends the
    // walk. The page size must be positive: a limit of 0 selects nothing, and the walk would end
    // at once.
    const auto walk = [docId, pageSize](int listId, const QString& category, const auto& write) {
        int after = std::numeric_limits<int>::min();
        for (;;) {
            const QVariant upTo = GetParamValue(
                QStringLiteral("select max(ol_shareholder_id) from (select ol_shareholder_id from ol_shareholders "
                               "where ol_register_id = :P0 and shareholder_category = :P1 and ol_shareholder_id > :P2 "
                               "order by ol_shareholder_id limit :P3) page"),
                {listId, category, after, pageSize});
            // max over no rows still returns one row, holding null; that marks the end of this
            // list and category.
            if (upTo.isNull())
                return;
            // The window is bounded by ids alone, and ids between the bounds may belong to the
            // other category or to another list. WalkListShareholders therefore picks out the list
            // and category again.
            TDBOrder62 window(docId, QString(), QString(), TShareholderWindow{after, upTo.toInt()});
            // Made after the window and so destroyed before it: the scope never outlives the owner
            // list it refers to. Both go at the end of each round, before the next page is read.
            const TOrder62BeingWrittenScope scope(window);
            WalkListShareholders(window, listId, category, write);
            // The query asks for ids strictly above this one, so no shareholder is written twice
            // and the bound rises with each round.
            after = upTo.toInt();
        }
    };
    WriteRegisterOfShareholders(docId, lists, walk, version, out);
}

} // namespace

QString RegisterOfShareholdersText(TDBOrder62& order, const TOrder62FileVersion& version)
{
    QString text;
    TRegisterTextOut out;
    out.markup = [&text](const QString& piece) { text += piece; };
    // Appends the elements unchanged, empty ones included, and so reports that something stays.
    // keeps answers true for the same reason.
    out.elements = [&text](const QString& piece) {
        text += piece;
        return true;
    };
    out.keeps = [](const QString&) { return true; };
    WriteOpenRegisterOfShareholders(order, version, out);
    return text;
}

namespace {

// Writes the file beside its place and moves it there once whole, so that a
// refused character leaves no half-written file behind.
void WriteRegisterOfShareholdersFile(const QString& fileName, const std::function<void(const TRegisterTextOut&)>& write)
{
    // In the same folder as the target, so the final rename does not have to move data between
    // file systems.
    const QString partial = fileName + QStringLiteral(".part");
    try {
        {
            // The inner block ends the writer's life before the rename, because the file is
            // complete only when the writer is destroyed.
            TReestrOfShareholderWriter writer(partial);
            TRegisterTextOut out;
            out.markup = [&writer](const QString& piece) { writer.Write(piece); };
            out.elements = [&writer](const QString& piece) { return writer.WriteWithoutEmptyElements(piece); };
            out.keeps = [](const QString& piece) { return TReestrOfShareholderWriter::KeepsContent(piece); };
            write(out);
        }
        // QFile::rename does not replace an existing file, so the old one has to go first. It is
        // removed only after the new text has been written, so an error raised while writing
        // leaves it in place.
        QFile::remove(fileName);
        if (!QFile::rename(partial, fileName))
            throw Exception(QStringLiteral("Ошибка записи файла %1.").arg(fileName));
    } catch (...) {
        // The writer has already been destroyed by unwinding when this runs, so the file is no
        // longer held open. The error then goes on to the caller unchanged.
        QFile::remove(partial);
        throw;
    }
}

} // namespace

void WriteRegisterOfShareholdersFile(TDBOrder62& order, const TOrder62FileVersion& version, const QString& fileName)
{
    WriteRegisterOfShareholdersFile(fileName,
                                    [&](const TRegisterTextOut& out) { WriteOpenRegisterOfShareholders(order, version, out); });
}

void WriteRegisterOfShareholdersFile(int docId, const TOrder62FileVersion& version, const QString& fileName,
                                     int pageSize)
{
    WriteRegisterOfShareholdersFile(
        fileName, [&](const TRegisterTextOut& out) { WriteStoredRegisterOfShareholders(docId, version, pageSize, out); });
}

namespace {

// The document's own rows from the file's header: its ol_order62 row with the
// issuer, the account, the account holder (with his rows) and the corporate
// action's fields.
TOwnerListRow& LoadHead(const xmlNode* root, int docId, const TOrder62FileVersion& version,
                        TAmountCalculator* calculator, TOwnerListRows& head)
{
    // The reader hands over the header as a document of its own under the root element, so the
    // root's name shows whether the file is an owner list.
    if (!NodeNameIs(root, kRoot))
        throw Exception(QStringLiteral("Файл не является списком владельцев (%1).").arg(kRoot));
    const int typeId = version.orderTypeId;
    const TPARTADVersion partad = version.partadVersion;
    TAccountDtls account(nullptr, typeId, partad);
    account.SetCalculator(calculator);
    const TPartyDtlsBlock holder(nullptr, typeId, partad);
    // Added before the account holder's rows, so it precedes them in head. The reference returned
    // points into head, which therefore has to outlive its use.
    TOwnerListRow& document = head.Add(QStringLiteral("ol_order62"));
    document.Set(QStringLiteral("doc_id"), docId);
    // Only the link is taken from the header. The number and date written there come from the
    // documents table and are not loaded back.
    LoadLink(document, NodeAt(root, QStringLiteral("header/link")), QString());
    if (const xmlNode* issuer = ChildNamed(root, QStringLiteral("issuer"))) {
        TXMLBlock::LoadIdBlock(issuer, document, QStringLiteral("issuer_scheme_name"), QStringLiteral("issuer_issuer"),
                               QStringLiteral("issuer_code"));
        TXMLBlock::LoadValue(document, issuer, QStringLiteral("name"), QStringLiteral("issuer_name"));
    }
    account.Load(ChildNamed(root, QStringLiteral("account_dtls")), document, QStringLiteral("account_scheme_name"),
                 QStringLiteral("account_issuer"), QStringLiteral("account_code"));
    holder.Load(ChildNamed(root, QStringLiteral("account_holder")), docId, QStringLiteral("owner_ogrn"),
                QStringLiteral("owner_name"), QStringLiteral("O1"), QStringLiteral("owner_scheme_name"),
                QStringLiteral("owner_issuer"), QStringLiteral("owner_code"), document, head);
    for (const char* column : {"corporate_action_code", "corporate_action_reference", "corporate_action_reference_KVB",
                               "message_function", "information_indicator"})
        TXMLBlock::LoadValue(document, root, QLatin1String(column), QLatin1String(column));
    TXMLBlock::LoadValue(document, root, QStringLiteral("record_date"), QStringLiteral("record_date"), rkDate);
    // This link stands directly under the root, apart from the one in the header, and fills the
    // "before_" columns: its in_doc_num goes to before_in_doc_num.
    LoadLink(document, ChildNamed(root, QStringLiteral("doc_link")), QStringLiteral("before_"));
    return document;
}

// Read in a step of its own before parsing, because the reader needs the version when it is made.
// An unknown version is refused before a row reaches the sink.
const TOrder62FileVersion& FileVersion(const QString& fileName)
{
    const QString text = TReestrOfShareholderReader::FileVersionText(fileName);
    const TOrder62FileVersion* version = Order62FileVersionOfText(text);
    if (!version)
        throw Exception(QStringLiteral("Неизвестная версия списка владельцев: \"%1\".").arg(text));
    return *version;
}

// The reader has to be fully set up before Parse, since Parse sends the rows of the lists to the
// sink and calls OnHeader and OnAddInfo on its way.
void LoadFile(const QString& fileName, int docId, TOwnerListRowSink& sink, const QString& accountCode,
              TAmountCalculator* calculator)
{
    const TOrder62FileVersion& version = FileVersion(fileName);
    TReestrOfShareholderReader reader(version.partadVersion, version.orderTypeId);
    reader.SetDocId(docId);
    reader.SetAccountCode(accountCode);
    reader.SetSink(&sink);
    reader.SetCalculator(calculator);
    // The document's rows are put last, once the tail's add_info and the
    // currency of the first currency requisites are known.
    TOwnerListRows head;
    // Stays null until the header has been read, which also makes it the sign that there was one:
    // add_info without a header is passed over, and a file without a header is refused after
    // parsing.
    TOwnerListRow* document = nullptr;
    // Shared by both callbacks, which is possible because LoadHead keeps rows and no nodes of the
    // parsed tree.
    TXMLDocHelper fragment;
    reader.OnHeader = [&](const QString& text) {
        fragment.LoadFromString(kDeclaration + text);
        document = &LoadHead(fragment.Root(), docId, version, calculator, head);
    };
    reader.OnAddInfo = [&](const QString& text) {
        fragment.LoadFromString(kDeclaration + text);
        if (document)
            LoadAddInfo(fragment.Intf(), fragment.Root(), *document);
    };
    reader.Parse(fileName);
    if (!document)
        throw Exception(QStringLiteral("Файл не является списком владельцев (%1).").arg(kRoot));
    // Asked only after Parse, when the shareholders' currency requisites have been read. With no
    // code found, the column is left unset.
    const TCurrencyHolder& currency = GetCurrencyHolder();
    if (!currency.CurrencyCode().isEmpty())
        document->Set(QStringLiteral("currency_code"), currency.CurrencyCode());
    head.PutInto(sink);
    // Rows still waiting in the sink have to go out here, while the load's transaction is open, so
    // that an error in them undoes the load too.
    sink.Flush();
}

// Inside a caller's transaction the load is the caller's to keep or give up;
// else it is one of its own, so that a refused value leaves nothing.
void InLoadTransaction(const std::function<void()>& load)
{
    // With a transaction already open none is started here, and an error passes through to the
    // caller, who decides about the rows put so far.
    if (ThreadTransaction().TransactionLevel() > 0)
        load();
    else
        InThreadTransaction(load);
}

} // namespace

void LoadRegisterOfShareholders(const QString& text, int docId, TOwnerListRowSink& sink, const QString& accountCode,
                                TAmountCalculator* calculator)
{
    // The text goes through the one reader of the files, as a file of its own.
    QTemporaryDir folder;
    // The folder is destroyed on return, after the load has ended or failed, and takes the file
    // with it.
    const QString fileName = folder.filePath(QStringLiteral("register.xml"));
    QFile file(fileName);
    // Without a declaration XML counts as UTF-8, but the bytes written below are ANSI, so a bare
    // text gets the declaration that names their encoding.
    const QString source = text.trimmed().startsWith(QLatin1String("<?xml")) ? text : kDeclaration + text;
    if (!file.open(QIODevice::WriteOnly) || file.write(UnicodeToAnsi(source)) < 0)
        throw Exception(QStringLiteral("Ошибка записи файла %1.").arg(fileName));
    // Closed before loading, so that buffered bytes are on disk when the reader opens the file by
    // its name.
    file.close();
    LoadRegisterOfShareholdersFile(fileName, docId, sink, accountCode, calculator);
}

void LoadRegisterOfShareholdersFile(const QString& fileName, int docId, TOwnerListRowSink& sink,
                                    const QString& accountCode, TAmountCalculator* calculator)
{
    // Tested before a transaction is begun, so a missing or unreadable file costs no database
    // work.
    if (!QFileInfo(fileName).isReadable())
        throw Exception(QStringLiteral("Ошибка открытия файла %1.").arg(fileName));
    InLoadTransaction([&] { LoadFile(fileName, docId, sink, accountCode, calculator); });
}
