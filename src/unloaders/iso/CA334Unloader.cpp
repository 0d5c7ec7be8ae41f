/*
 * Describes the withholding-tax change instruction as one tree of maps that ties database rows to
 * XML elements, and lets the base class walk it to write, read or copy the document. BuildMapping
 * makes the tree anew for each operation and looks into the given XML document to tell a load from
 * a write or a copy. On a print run the base first calls the hook that adds the footer fields,
 * then writes the tree. FinishXML comes last and takes out elements whose values do not justify
 * them. The order of the root's children matters, because the print hook finds the body by
 * position.
 */
#include "unloaders/iso/CA334Unloader.h"

#include "core/data/DBLib.h"
#include "core/settings/ParamStores.h"
#include "unloaders/mapping/LookupFields.h"
#include "unloaders/mapping/Mapping.h"
#include "xml/XMLDocHelper.h"
#include "xml/XMLPathUtils.h"
#include "xml/XmlNames.h"

namespace {

// Supplies the name written beside a person's code in the header: for the sender both come from
// contrag_c, for the receiver both from deposit_c.
const QString kPersonName_CA334Unloader = QStringLiteral("select short_name from persons where person_code = :p1");
// BuildMapping fills the elements at these two option paths and FinishXML removes one of them by
// the same paths, so both have to go on using these constants.
const QString kOptionNumberPath = QStringLiteral("Document\\CorpActnInstr\\CorpActnInstr\\OptnNb\\Nb");
const QString kOptionCodePath = QStringLiteral("Document\\CorpActnInstr\\CorpActnInstr\\OptnNb\\Cd");
const QString kSecurityIdPath = QStringLiteral("Document\\CorpActnInstr\\CorpActnGnlInf\\UndrlygScty\\FinInstrmId\\OthrId");

// Child 2 of the root: the instruction's body.
TMapping& BodyOf(TMapping& root)
{
    // The position holds because BuildMapping creates the header under the root first and the body
    // second. A child created before the body would make the footer fields land in the wrong map.
    return *root.FChildren.at(1);
}

void RemoveNode(xmlNodePtr node)
{
    // xmlFreeNode does not detach a node from its parent and siblings, so the unlinking has to
    // come first or the tree would keep pointers to freed memory. The node's children are freed
    // with it, and the caller's pointer must not be used afterwards.
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

} // namespace

QString CA334SectionTypeName(int docId)
{
    // The coalesce stands outside the inner select on purpose: when one of the joins finds no row,
    // the inner select yields null as a whole, and only an outer coalesce can turn that into an
    // empty string. A null description ends the same way.
    return GetParamValue(QStringLiteral("select coalesce((select s_t.description from tax_deduction_change_order o "
                                        "join sections s on o.section = s.section_code "
                                        "join section_types s_t on s.section_type = s_t.section_type "
                                        "where o.doc_id = :P0 limit 1), '')"),
                         {docId})
        .toString();
}

T653_N_Unloader::T653_N_Unloader(const TUnloaderRegistration& registration) : TISONotificationUnloader(registration)
{
    // This is the body's table only; the root and the header of the tree take their values from
    // orders.
    FTableName = QStringLiteral("tax_deduction_change_order");
}

std::unique_ptr<TMapping> T653_N_Unloader::BuildMapping(TXMLDocHelper* doc, int docId)
{
    // Each call makes a separate key field holding the id given to BuildMapping. For a copy that
    // is the destination's id.
    const auto docKey = [docId] { return std::make_shared<TStaticField>(QStringLiteral("doc_id"), docId); };
    const auto text = [doc](int length, const QString& path, const char* column) {
        return std::make_shared<TStringField>(doc, length, path, QString::fromLatin1(column));
    };
    const auto fixed = [doc](const char* value, const char* path) {
        return std::make_shared<TXMLStaticField>(doc, QString::fromLatin1(value), QString::fromLatin1(path));
    };
    const auto lookup = [doc](const char* column, const char* path) {
        return std::make_shared<TXMLLookupField>(doc, QStringList{QString::fromLatin1(column)}, kPersonName_CA334Unloader,
                                                 QString::fromLatin1(path));
    };
    const auto decimal = [doc](const QString& path, const char* column) {
        return std::make_shared<TBCDField>(doc, 0, path, QString::fromLatin1(column));
    };

    // The root element takes the name FDocType, the same value IsMyFile compares a file's root
    // with, so files written here are recognised when they come back.
    auto root = std::make_unique<TNavigationMap>(nullptr, FDocType, QStringLiteral("orders"));
    root->SetPrimaryKey(docKey());

    auto* header = new TNavigationMap(root.get(), QStringLiteral("AppHdr"), QStringLiteral("orders"));
    header->SetPrimaryKey(docKey());
    header->AddField(lookup("contrag_c", "Fr\\OrgId\\Nm"));
    header->AddField(text(12, QStringLiteral("Fr\\OrgId\\Id\\OrgId\\Othr\\Id"), "contrag_c"));
    header->AddField(fixed("KVBR", "Fr\\OrgId\\Id\\OrgId\\Othr\\Issr"));
    header->AddField(lookup("deposit_c", "To\\OrgId\\Nm"));
    header->AddField(text(12, QStringLiteral("To\\OrgId\\Id\\OrgId\\Othr\\Id"), "deposit_c"));
    header->AddField(fixed("KVBR", "To\\OrgId\\Id\\OrgId\\Othr\\Issr"));
    header->AddField(text(16, QStringLiteral("BizMsgIdr"), "contr_d_id"));
    header->AddField(fixed("seev.033.001.04", "MsgDefIdr"));
    // IsMyFile compares this element with the registered form code, so the two have to agree for a
    // written file to be recognised as this format.
    header->AddField(fixed("CA334", "BizSvc"));
    header->AddField(std::make_shared<TUTCDateTimeField>(doc, 0, QStringLiteral("CreDt"), QStringLiteral("createdate")));

    const QString instr = QStringLiteral("Document\\CorpActnInstr\\");
    const QString tax = instr + QStringLiteral("SplmtryData\\Envlp\\XtnsnDt\\UpdWhldgTax\\");
    // The body has no element name of its own, so its field paths start at Document. The maps
    // below it do name a repeating element, and their field paths are relative to that element.
    auto* body = new TSingleMap(root.get(), QString(), FTableName);
    // One key field serves as both primary and foreign key, since the body is a single row that
    // shares its doc_id with the row in orders.
    const IMappedFieldPtr bodyKey = docKey();
    body->SetPrimaryKey(bodyKey);
    body->SetForeignKey(bodyKey);
    body->AddField(text(35, instr + QStringLiteral("OthrDocId\\Id\\AcctSvcrDocId"), "outgoing_number"));
    body->AddField(text(35, instr + QStringLiteral("CorpActnGnlInf\\CorpActnEvtId"), "reference"));
    body->AddField(text(4, instr + QStringLiteral("CorpActnGnlInf\\EvtTp\\Cd"), "action_type"));
    body->AddField(text(12, instr + QStringLiteral("CorpActnGnlInf\\UndrlygScty\\FinInstrmId\\ISIN"), "isin"));
    body->AddField(text(12, kSecurityIdPath + QStringLiteral("\\Id"), "security_code"));
    body->AddField(fixed("KVBR", "Document\\CorpActnInstr\\CorpActnGnlInf\\UndrlygScty\\FinInstrmId\\OthrId\\Tp\\Prtry"));
    // The deponent is not in the file; a copy keeps it.
    body->AddField(std::make_shared<TXMLNotMappedField>(QStringLiteral("deponent")));
    const QString accountPath = instr + QStringLiteral("AcctDtls\\SfkpgAcct");
    const auto account = [doc, &accountPath](int length, int mode, const char* column) {
        return std::make_shared<TAccountWithSectionIdField>(doc, length, mode, QStringLiteral("section_id"),
                                                            QStringLiteral("section"), QStringLiteral("account"),
                                                            accountPath, QString::fromLatin1(column));
    };
    // The three account fields share one XML element and differ in length, mode and target column.
    // The mode numbers belong to this field class: section is mode 1 here but mode 2 with the
    // TAccountField of the GF652 order.
    body->AddField(account(12, 0, "account"));
    body->AddField(account(17, 1, "section"));
    body->AddField(account(9, 2, "section_id"));
    // A file read has one of the two option elements; which one decides the
    // field that fills the column.
    const bool reading = doc && doc->Root();
    // UnloadToFile builds the tree over a document that is still empty, and CopyBody passes none
    // at all, so only a load gets as far as this search.
    const bool numberInFile = reading && FindNodeByPath(*doc, kOptionNumberPath) != nullptr;
    // On a load exactly one of the two fields is added. A file with Nb holding 001 gets the number
    // field alone; a file without Nb gets the code field, even if Cd is missing too. On a write or
    // a copy both are added for the same column.
    if (!reading || numberInFile)
        body->AddField(text(3, kOptionNumberPath, "option_number"));
    if (!reading || !numberInFile)
        body->AddField(text(4, kOptionCodePath, "option_number"));
    body->AddField(text(4, instr + QStringLiteral("CorpActnInstr\\OptnTp\\Cd"), "option_type"));
    body->AddField(decimal(instr + QStringLiteral("CorpActnInstr\\SctiesQty\\InstdOrQtyToRcv\\InstdQty\\Qty\\Unit"),
                           "securities_quantity"));
    body->AddField(text(12, tax + QStringLiteral("NewBnfcryDtls\\ClntId"), "new_beneficiary_code"));
    body->AddField(decimal(tax + QStringLiteral("NewBnfcryDtls\\WhldgTaxRate"), "new_withholding_tax_rate"));
    body->AddField(text(12, tax + QStringLiteral("OldBnfcryDtls\\ClntId"), "old_beneficiary_code"));
    body->AddField(decimal(tax + QStringLiteral("OldBnfcryDtls\\WhldgTaxRate"), "old_withholding_tax_rate"));
    body->AddField(text(3, tax + QStringLiteral("CcyOptn"), "withholding_tax_currency"));
    body->AddField(std::make_shared<TXMLStaticField>(doc, QStringLiteral("true"), tax + QStringLiteral("BillngInd")));

    // The intermediaries come after the old beneficiary, before the currency
    // and the billing flag the body has written already.
    auto* intermediaries =
        new TMultipleMap(body, QStringList{QStringLiteral("CcyOptn"), QStringLiteral("BillngInd")},
                         tax + QStringLiteral("IntrmyPties"), QStringLiteral("beneficiary_order_intermediaries"));
    // A document may have several intermediaries, so doc_id cannot identify a row: each gets a
    // generated key, and doc_id serves only as the link to the instruction.
    intermediaries->SetPrimaryKey(std::make_shared<TPrimaryKeyGeneratorField>(
        QStringLiteral("beneficiary_order_intermediaries_id"), QStringLiteral("benef_order_intermediaries_id")));
    intermediaries->SetForeignKey(docKey());
    intermediaries->AddField(text(1, QStringLiteral("IntrmyNb"), "intermediary_number"));
    intermediaries->AddField(text(25, QStringLiteral("IntrmyCd"), "intermediary_code"));
    intermediaries->AddField(text(120, QStringLiteral("IntrmyNm"), "intermediary_name"));

    // No list of following elements is passed here: the only other element the body writes under
    // XtnsnDt is UpdWhldgTax, and the documents come after it.
    auto* documents = new TMultipleMap(body, instr + QStringLiteral("SplmtryData\\Envlp\\XtnsnDt\\RfrdDocInf"),
                                       QStringLiteral("tax_deduction_change_order_docs"));
    documents->SetPrimaryKey(
        std::make_shared<TPrimaryKeyGeneratorField>(QStringLiteral("refered_doc_id"), QStringLiteral("tax_deduction_docs_id")));
    documents->SetForeignKey(docKey());
    documents->AddField(text(210, QStringLiteral("DocNm"), "doc_name"));
    documents->AddField(text(25, QStringLiteral("Nb"), "doc_number"));
    documents->AddField(std::make_shared<TXSDateField>(doc, 0, QStringLiteral("RltdDt"), QStringLiteral("doc_date")));
    return root;
}

// With option 001 both Nb and Cd arrive holding 001; Cd has three characters and goes, Nb stays.
// With a four-character code such as CASH, Cd stays and Nb goes. A value of another length matches
// neither test, so both elements pass through.
void T653_N_Unloader::FinishXML(TXMLDocHelper& doc, bool forPrint)
{
    // Both option elements were written with the one value: its length tells
    // a number (3) from a code (4).
    if (const xmlNodePtr code = FindNodeByPath(doc, kOptionCodePath); code && NodeText(code).length() == 3)
        RemoveNode(code);
    if (const xmlNodePtr number = FindNodeByPath(doc, kOptionNumberPath); number && NodeText(number).length() == 4)
        RemoveNode(number);
    // Without the code the identification would hold only its fixed type.
    if (const xmlNodePtr other = FindNodeByPath(doc, kSecurityIdPath)) {
        // The search goes one level down, to the identifier directly under OthrId. A missing Id
        // and an empty one are treated alike.
        const xmlNodePtr id = doc.NodeByName(other, QStringLiteral("Id"), 1);
        if (!id || NodeText(id).isEmpty())
            RemoveNode(other);
    }
    // The base step comes last. For an exchange file it removes empty elements, which also clears
    // those emptied by the removals above; OthrId had to be handled before it because the fixed
    // text in its type keeps it from counting as empty.
    TISONotificationUnloader::FinishXML(doc, forPrint);
}

// The base calls this after BuildMapping and before the tree is written, so fields added here are
// written with the rest of the body. Exchange files do not pass through here and get no footer.
void T653_N_Unloader::AdjustUnloadedKeepEmpty(TXMLDocHelper& doc, TMapping& mapping, int docId)
{
    TISONotificationUnloader::AdjustUnloadedKeepEmpty(doc, mapping, docId);
    // An absent setting still leaves its element: the print form keeps its place.
    TMapping& body = BodyOf(mapping);
    body.AddField(std::make_shared<TXMLStaticField>(&doc, ParamStore()->GetPBNS(QStringLiteral("SIGNER_FIO")),
                                                    QStringLiteral("Document\\Footer\\Signer\\Name")));
    body.AddField(std::make_shared<TXMLStaticField>(&doc, ParamStore()->GetPBNS(QStringLiteral("SIGNER_POS")),
                                                    QStringLiteral("Document\\Footer\\Signer\\Position")));
    // The text is looked up while the tree is being prepared and goes in as a fixed value; the
    // footer element exists even when the lookup gives an empty string.
    body.AddField(std::make_shared<TXMLStaticField>(&doc, CA334SectionTypeName(docId),
                                                    QStringLiteral("Document\\Footer\\SectionTypeName")));
    // Uses the same securities_quantity column as the numeric quantity in the body, so the words
    // and the figure come from one value.
    body.AddField(std::make_shared<TNumToStringField>(&doc, 15, QStringLiteral("Document\\Footer\\SecCountStr"),
                                                      QStringLiteral("securities_quantity")));
}
