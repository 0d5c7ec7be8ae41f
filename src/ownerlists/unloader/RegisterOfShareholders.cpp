#include "ownerlists/unloader/RegisterOfShareholders.h"

#include "ownerlists/unloader/Order62Versions.h"
#include "ownerlists/unloader/OwnerListRow.h"
#include "ownerlists/unloader/RowValues.h"
#include "ownerlists/unloader/ShareholderBlocks.h"
#include "ownerlists/unloader/XmlBlockText.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/text/CodePages.h"
#include "ownerlists/model/DBOrder62.h"
#include "xml/XMLDocHelper.h"
#include "xml/XMLFileUtils.h"
#include "xml/XmlNames.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>");
const QString kRoot = QStringLiteral("REGISTER_OF_SHAREHOLDERS");

TRowValues DocumentRow(int docId)
{
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(
        QStringLiteral("select o.*, d.doc_num as document_num, d.doc_date as document_date from ol_order62 o "
                       "join documents d on d.doc_id = o.doc_id where o.doc_id = :P0"),
        {docId}, {ftInteger});
    if (query->IsEmpty())
        throw Exception(QStringLiteral("Не найден список владельцев документа %1.").arg(docId));
    return TRowValues::Current(*query);
}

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
    if (stored.contains(QLatin1Char('<')) && TXMLDocHelper::IsWellFormedXmlText(stored))
        return stored;
    return XmlText(stored);
}

// The element's content as it stands in the document, without its own tags.
QString InnerMarkup(xmlDocPtr doc, const xmlNode* node)
{
    QString text;
    for (xmlNode* child = node->children; child; child = child->next) {
        xmlBufferPtr buffer = xmlBufferCreate();
        xmlNodeDump(buffer, doc, child, 0, 0);
        text += QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
        xmlBufferFree(buffer);
    }
    return text;
}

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
    TXMLBlock::LoadValue(row, node, ChildNamed(node, QStringLiteral("date")) ? QStringLiteral("date")
                                                                            : QStringLiteral("datetime"),
                         column, rkDate);
}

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

QString RegisterOfShareholdersText(TDBOrder62& order, const TOrder62FileVersion& version)
{
    const TOrder62BeingWrittenScope scope(order);
    const int typeId = version.orderTypeId;
    const TPARTADVersion partad = version.partadVersion;
    const TRowValues document = DocumentRow(order.DocId());
    const TAccountDtls account(nullptr, typeId, partad);
    const TPartyDtlsBlock holder(nullptr, typeId, partad);
    const TShareholderIDBlock removed(nullptr, typeId, partad);
    const TShareholderBlock added(nullptr, typeId, partad);

    QString text = kDeclaration + QStringLiteral("<%1>").arg(kRoot) +
                   XmlElement(QStringLiteral("version"), QLatin1String(version.text)) +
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
                                           QStringLiteral("owner_name"), order.DocId(), QStringLiteral("O1"),
                                           QStringLiteral("owner_scheme_name"), QStringLiteral("owner_issuer")));
    for (const char* column : {"corporate_action_code", "corporate_action_reference", "corporate_action_reference_KVB"})
        text += XmlElement(QLatin1String(column), document.Xml(QLatin1String(column)));
    text += document.Date(QStringLiteral("record_date"), QStringLiteral("record_date")) +
            XmlElement(QStringLiteral("message_function"), document.Xml(QStringLiteral("message_function"))) +
            XmlElement(QStringLiteral("information_indicator"), document.Xml(QStringLiteral("information_indicator")));

    TDataSet& lists = order.tblRegisterList();
    TDataSet& holders = order.tblShareholders();
    for (lists.First(); !lists.Eof(); lists.Next()) {
        QString list = XmlElement(QStringLiteral("register_list_category"),
                                  FieldAsXmlText(lists, QStringLiteral("register_list_category")));
        for (const char* category : {"DEL", "ADD"})
            for (holders.First(); !holders.Eof(); holders.Next()) {
                const TRowValues shareholder = TRowValues::Current(holders);
                if (shareholder.Text(QStringLiteral("shareholder_category")) != QLatin1String(category))
                    continue;
                list += *category == 'D' ? XmlElement(QStringLiteral("shareholder_id"), removed.Write(shareholder))
                                         : XmlElement(QStringLiteral("shareholder"), added.Write(shareholder));
            }
        text += XmlElement(QStringLiteral("register_list"), list);
    }
    return text + XmlElement(QStringLiteral("add_info"), AddInfoText(document.Text(QStringLiteral("add_info")))) +
           QStringLiteral("</%1>").arg(kRoot);
}

void WriteRegisterOfShareholdersFile(TDBOrder62& order, const TOrder62FileVersion& version, const QString& fileName)
{
    const QString text = RegisterOfShareholdersText(order, version);
    QTemporaryDir folder;
    const QString raw = folder.filePath(QStringLiteral("raw.xml"));
    QFile file(raw);
    if (!file.open(QIODevice::WriteOnly) || file.write(UnicodeToAnsi(text)) < 0)
        throw Exception(QStringLiteral("Ошибка записи файла %1.").arg(raw));
    file.close();
    RemoveEmptyElementsInFile(raw, fileName);
}

namespace {

void LoadDocument(const QString& text, int docId, TOwnerListRowSink& sink, const QString& accountCode,
                  TAmountCalculator* calculator)
{
    TXMLDocHelper xml;
    xml.LoadFromString(text);
    const xmlNode* root = xml.Root();
    if (!NodeNameIs(root, kRoot))
        throw Exception(QStringLiteral("Файл не является списком владельцев (%1).").arg(kRoot));
    const TOrder62FileVersion* version =
        Order62FileVersionOfText(NodeText(ChildNamed(root, QStringLiteral("version"))).trimmed());
    if (!version)
        throw Exception(QStringLiteral("Неизвестная версия списка владельцев: \"%1\".")
                            .arg(NodeText(ChildNamed(root, QStringLiteral("version"))).trimmed()));
    const int typeId = version->orderTypeId;
    const TPARTADVersion partad = version->partadVersion;
    TAccountDtls account(&xml, typeId, partad);
    account.SetCalculator(calculator);
    const TPartyDtlsBlock holder(&xml, typeId, partad);
    const TShareholderIDBlock removed(&xml, typeId, partad);
    TShareholderBlock added(&xml, typeId, partad);
    added.SetCalculator(calculator);

    TOwnerListRows head;
    TOwnerListRow& document = head.Add(QStringLiteral("ol_order62"));
    document.Set(QStringLiteral("doc_id"), docId);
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
    LoadLink(document, ChildNamed(root, QStringLiteral("doc_link")), QStringLiteral("before_"));
    LoadAddInfo(xml.Intf(), root, document);
    // The currency of the first currency requisites in the list is the
    // document's.
    for (const xmlNode* list : ChildrenNamed(root, QStringLiteral("register_list")))
        for (const xmlNode* shareholder : ChildrenNamed(list, QStringLiteral("shareholder")))
            if (!document.Has(QStringLiteral("currency_code")))
                TXMLBlock::LoadValue(document, shareholder, QStringLiteral("bank_prop_curr/ccy_code"),
                                     QStringLiteral("currency_code"), rkText, 3);
    head.PutInto(sink);

    for (const xmlNode* list : ChildrenNamed(root, QStringLiteral("register_list"))) {
        const int listId = TXMLBlock::NewId(QStringLiteral("ol_register_id"));
        TOwnerListRows listRows;
        TOwnerListRow& listRow = listRows.Add(QStringLiteral("ol_register_list"));
        listRow.Set(QStringLiteral("ol_register_id"), listId);
        listRow.Set(QStringLiteral("doc_id"), docId);
        if (!accountCode.isEmpty())
            listRow.Set(QStringLiteral("depo_acc_c"), accountCode);
        TXMLBlock::LoadValue(listRow, list, QStringLiteral("register_list_category"),
                             QStringLiteral("register_list_category"), rkMax, 3);
        listRows.PutInto(sink);
        for (xmlNode* child = FirstChildElement(list); child; child = NextElement(child)) {
            const bool isRemoved = NodeNameIs(child, QStringLiteral("shareholder_id"));
            if (!isRemoved && !NodeNameIs(child, QStringLiteral("shareholder")))
                continue;
            LoadListShareholder(child, isRemoved, listId, added, removed, sink);
        }
    }
}

} // namespace

void LoadRegisterOfShareholders(const QString& text, int docId, TOwnerListRowSink& sink, const QString& accountCode,
                                TAmountCalculator* calculator)
{
    const auto load = [&] { LoadDocument(text, docId, sink, accountCode, calculator); };
    // Inside a caller's transaction the load is the caller's to keep or give
    // up; else it is one of its own, so that a refused value leaves nothing.
    if (ThreadTransaction().TransactionLevel() > 0)
        load();
    else
        InThreadTransaction(load);
}

void LoadRegisterOfShareholdersFile(const QString& fileName, int docId, TOwnerListRowSink& sink,
                                    const QString& accountCode, TAmountCalculator* calculator)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Ошибка открытия файла %1.").arg(fileName));
    LoadRegisterOfShareholders(AnsiToUnicode(file.readAll()), docId, sink, accountCode, calculator);
}
