/*
 * Describes the tax disclosure order as a tree of maps over the orders, tax_orders,
 * tax_order_details and tax_related_orders tables, which the base class walks to write, read or
 * copy the document. The header, the body and the replaced order hang from the root in that order,
 * and the owners hang from the body. BuildMapping gives the same tree for every operation and only
 * hands the XML document on to the fields. Before a print run the hook adds the signer to the
 * body, which it finds by its position under the root.
 */
#include "unloaders/iso/GF652Unloader.h"

#include "core/settings/ParamStores.h"
#include "unloaders/mapping/LookupFields.h"
#include "unloaders/mapping/Mapping.h"

namespace {

// Used for the sender, the receiver and the deponent alike; each lookup passes the column that
// holds the person's code.
const QString kPersonName_GF652Unloader = QStringLiteral("select short_name from persons where person_code = :p1");

// Child 2 of the root: the order's body.
TMapping& BodyOf_GF652Unloader(TMapping& root)
{
    // Relies on BuildMapping creating the header first and the body second. The related order is
    // created after them for the same reason: placed earlier, it would shift the body from this
    // position.
    return *root.FChildren.at(1);
}

} // namespace

TGF652Unloader::TGF652Unloader(const TUnloaderRegistration& registration) : TISONotificationUnloader(registration)
{
    // BuildMapping names the same table again in a literal for the body map, so a change of table
    // has to be made in both places.
    FTableName = QStringLiteral("tax_orders");
}

// The document pointer is only passed on to the fields and not followed here, which is what lets
// CopyBody call this with null.
std::unique_ptr<TMapping> TGF652Unloader::BuildMapping(TXMLDocHelper* doc, int docId)
{
    // Every map gets a key field of its own from this helper, all holding the docId passed in: the
    // destination's id when the tree serves a copy.
    const auto docKey = [docId] { return std::make_shared<TStaticField>(QStringLiteral("doc_id"), docId); };
    const auto text = [doc](int length, const char* path, const char* column) {
        return std::make_shared<TStringField>(doc, length, QString::fromLatin1(path), QString::fromLatin1(column));
    };

    // The root element is a literal here, while IsMyFile checks a file's root against FDocType.
    // The registered type therefore has to equal this name, letter case aside, for written files
    // to be recognised.
    auto root = std::make_unique<TNavigationMap>(nullptr, QStringLiteral("GF652"), QStringLiteral("orders"));
    root->SetPrimaryKey(docKey());

    auto* header = new TNavigationMap(root.get(), QStringLiteral("AppHdr"), QStringLiteral("orders"));
    header->SetPrimaryKey(docKey());
    // Name and identifier of the sender come from one column: the lookup turns the code in
    // contrag_c into a short name, and the next field writes the code itself. The receiver is
    // handled the same way through deposit_c.
    header->AddField(std::make_shared<TXMLLookupField>(doc, QStringList{QStringLiteral("contrag_c")}, kPersonName_GF652Unloader,
                                                       QStringLiteral("Fr\\OrgId\\Nm")));
    header->AddField(text(12, "Fr\\OrgId\\Id\\OrgId\\Othr\\Id", "contrag_c"));
    header->AddField(std::make_shared<TXMLLookupField>(doc, QStringList{QStringLiteral("deposit_c")}, kPersonName_GF652Unloader,
                                                       QStringLiteral("To\\OrgId\\Nm")));
    header->AddField(text(12, "To\\OrgId\\Id\\OrgId\\Othr\\Id", "deposit_c"));
    header->AddField(text(18, "BizMsgIdr", "contr_d_id"));
    header->AddField(std::make_shared<TXMLStaticField>(doc, QStringLiteral("GF652"), QStringLiteral("MsgDefIdr")));
    // This is the element ReadFormCodeOfFile reads back, so it has to match the registered form
    // code; MsgDefIdr above has the same text but takes no part in recognising the file.
    header->AddField(std::make_shared<TXMLStaticField>(doc, QStringLiteral("GF652"), QStringLiteral("BizSvc")));
    header->AddField(std::make_shared<TUTCDateTimeField>(doc, 0, QStringLiteral("CreDt"), QStringLiteral("createdate")));

    // The empty element name means that the body adds no level of its own: its field paths are
    // full ones starting at Document, unlike the owners' paths, which start inside each TaxId.
    auto* body = new TSingleMap(root.get(), QString(), QStringLiteral("tax_orders"));
    // Shared as primary and foreign key because the order has one body row, and that row carries
    // the doc_id of its row in orders.
    const IMappedFieldPtr bodyKey = docKey();
    body->SetPrimaryKey(bodyKey);
    body->SetForeignKey(bodyKey);
    body->AddField(text(18, "Document\\GF652\\OthrDocId\\AcctSvcrDocId", "notification_doc_num"));
    body->AddField(text(16, "Document\\GF652\\CorpActnGnlInf\\CorpActnEvtId", "internal_reference"));
    body->AddField(text(16, "Document\\GF652\\CorpActnGnlInf\\OffclCorpActnEvtId", "external_reference"));
    body->AddField(text(4, "Document\\GF652\\CorpActnGnlInf\\EvtTp\\Cd", "action_type"));
    body->AddField(text(256, "Document\\GF652\\CorpActnGnlInf\\EvtTp\\Desc", "action_name"));
    body->AddField(text(12, "Document\\GF652\\CorpActnGnlInf\\UndrlygScty\\FinInstrmId\\ISIN", "isin"));
    body->AddField(std::make_shared<TSecurityField>(
        doc, 12, 0, QStringLiteral("Document\\GF652\\CorpActnGnlInf\\UndrlygScty\\FinInstrmId\\Desc"),
        QStringLiteral("security_code")));
    const QString accountPath = QStringLiteral("Document\\GF652\\AcctDtls\\SfkpgAcct");
    // Both account fields work on the one SfkpgAcct element and are told apart by length and mode:
    // 12 and 0 fill account, 17 and 2 fill section.
    body->AddField(std::make_shared<TAccountField>(doc, 12, 0, QStringLiteral("section"), QStringLiteral("account"),
                                                   accountPath, QStringLiteral("account")));
    body->AddField(std::make_shared<TAccountField>(doc, 17, 2, QStringLiteral("section"), QStringLiteral("account"),
                                                   accountPath, QStringLiteral("section")));
    body->AddField(std::make_shared<TBCDField>(doc, 0, QStringLiteral("Document\\GF652\\AcctDtls\\Bal\\TtlElgblBal\\Unit"),
                                               QStringLiteral("security_unit")));
    body->AddField(std::make_shared<TBCDField>(doc, 0, QStringLiteral("Document\\GF652\\AcctDtls\\Bal\\NotElgblBal\\Unit"),
                                               QStringLiteral("undisclosured_security_unit")));
    body->AddField(std::make_shared<TXSDateField>(doc, 0, QStringLiteral("Document\\GF652\\AcctDtls\\RcrdDt\\Dt"),
                                                  QStringLiteral("fixation_date")));
    body->AddField(text(16, "Document\\GF652\\TaxAgt\\PrtryId\\Id", "deponent"));
    // The issuer is named only for a deponent the participant knows.
    body->AddField(std::make_shared<TXMLLookupField>(
        doc, QStringList{QStringLiteral("deponent")},
        QStringLiteral("select 'KVBR' from persons where person_code = :p1"),
        QStringLiteral("Document\\GF652\\TaxAgt\\PrtryId\\Issr")));
    // The issuer and the name both depend on the deponent's row in persons. For a code that is not
    // there, neither lookup finds a value, while the identifier above is still taken from the
    // order's own column.
    body->AddField(std::make_shared<TXMLLookupField>(doc, QStringList{QStringLiteral("deponent")}, kPersonName_GF652Unloader,
                                                     QStringLiteral("Document\\GF652\\TaxAgt\\NmAndAdr\\Nm")));
    body->AddField(text(10, "Document\\GF652\\CertfctnTp", "format"));
    body->AddField(text(1025, "Document\\GF652\\AddtlInf", "addition_info"));

    // The owners come after the account details, before the elements the body
    // has written already.
    auto* owners = new TMultipleMap(body,
                                    QStringList{QStringLiteral("TaxAgt"), QStringLiteral("CertfctnTp"),
                                                QStringLiteral("AddtlInf")},
                                    QStringLiteral("Document\\GF652\\TaxId"), QStringLiteral("tax_order_details"));
    // One order has many owners, so each row gets a generated key instead of doc_id. With two
    // owners the file has AcctDtls, two TaxId elements, then TaxAgt.
    owners->SetPrimaryKey(std::make_shared<TPrimaryKeyGeneratorField>(QStringLiteral("tax_order_detail_id"),
                                                                      QStringLiteral("tax_order_detail_id")));
    // Links each owner to the order; the owners' rows are found by this doc_id and not by their
    // own key.
    owners->SetForeignKey(docKey());
    owners->AddField(text(16, "Id", "ident"));
    owners->AddField(text(3, "BnfTp", "individual"));
    owners->AddField(text(2, "TaxCtry\\Ctry", "tax_jurisdiction"));
    owners->AddField(text(256, "TaxCtry\\Desc", "tax_jurisdiction_desc"));
    owners->AddField(text(256, "BnfclOwnrDtls\\OwnrId", "owner"));
    owners->AddField(std::make_shared<TBCDField>(doc, 0, QStringLiteral("SctiesQty\\Unit"), QStringLiteral("unit")));
    owners->AddField(std::make_shared<TBCDField>(doc, 0, QStringLiteral("ReqdTaxtnRate"), QStringLiteral("rate")));
    owners->AddField(text(4, "RqrmtLaw\\ArtcId", "article"));
    owners->AddField(text(4, "RqrmtLaw\\PntId", "topic"));
    owners->AddField(text(4, "RqrmtLaw\\SubprgrphId", "subtopic"));

    // Hangs from the root and not from the body, because its element lies inside AppHdr. The
    // header map has to come earlier in the tree, so that AppHdr already has its own fields when
    // Rltd is written.
    auto* related = new TSingleMap(root.get(), QStringLiteral("AppHdr\\Rltd"), QStringLiteral("tax_related_orders"));
    // CopyBody walks this same tree, so the flag is what keeps the source's replaced order out of
    // the copy.
    related->FCopyable = false;
    // The row shares the order's doc_id, which allows one replaced order per document.
    related->SetPrimaryKey(docKey());
    // The published header order: the sender first.
    related->AddField(text(12, "Fr\\OrgId\\Id\\OrgId\\Othr\\Id", "contrag_c"));
    related->AddField(text(12, "To\\OrgId\\Id\\OrgId\\Othr\\Id", "deposit_c"));
    related->AddField(text(18, "BizMsgIdr", "contr_d_id"));
    related->AddField(text(15, "MsgDefIdr", "iso_notify_type"));
    related->AddField(text(8, "BizSvc", "order_type_id"));
    related->AddField(std::make_shared<TUTCDateTimeField>(doc, 0, QStringLiteral("CreDt"), QStringLiteral("createdate")));
    return root;
}

// Runs between BuildMapping and the writing of the tree, on print runs only, so the signer does
// not reach an exchange file. The document id is not needed, since both values come from settings.
void TGF652Unloader::AdjustUnloadedKeepEmpty(TXMLDocHelper& doc, TMapping& mapping, int)
{
    // An absent setting still leaves its element: the print form keeps its place.
    TMapping& body = BodyOf_GF652Unloader(mapping);
    // The fields are added at the end of the body, which puts the footer after the order's own
    // content.
    body.AddField(std::make_shared<TXMLStaticField>(&doc, ParamStore()->GetPBNS(QStringLiteral("SIGNER_FIO")),
                                                    QStringLiteral("Document\\Footer\\Signer\\Name")));
    body.AddField(std::make_shared<TXMLStaticField>(&doc, ParamStore()->GetPBNS(QStringLiteral("SIGNER_POS")),
                                                    QStringLiteral("Document\\Footer\\Signer\\Position")));
}
