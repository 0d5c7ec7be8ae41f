/*
 * Describes how an identification verification request corresponds to database rows, as a tree of
 * maps instead of separate save and load code. Under the root hang the message header, taken from
 * the document's row in orders, a one-row body, and the references to a related order. All of them
 * are keyed by the same document id. Each field ties one XML path to a column, a constant or a
 * query.
 */
#include "unloaders/iso/AC023Unloader.h"

#include "unloaders/mapping/LookupFields.h"
#include "unloaders/mapping/Mapping.h"

namespace {

// Turns a party's code into its short name. The parameter takes the value of the one column that
// the lookup field names.
const QString kPersonName = QStringLiteral("select short_name from persons where person_code = :p1");

} // namespace

TAC023Unloader::TAC023Unloader(const TUnloaderRegistration& registration) : TISONotificationUnloader(registration)
{
    // BuildMapping reads this name for the body map and for two of its queries, so it must be set
    // before the mapping is built.
    FTableName = QStringLiteral("iso_ident_verification_request");
}

std::unique_ptr<TMapping> TAC023Unloader::BuildMapping(TXMLDocHelper* doc, int docId)
{
    // Makes a new key field at each call, so maps do not share one unless the code does so on
    // purpose. The id is captured by value.
    const auto docKey = [docId] { return std::make_shared<TStaticField>(QStringLiteral("doc_id"), docId); };
    const auto text = [doc](int length, const char* path, const char* column) {
        return std::make_shared<TStringField>(doc, length, QString::fromLatin1(path), QString::fromLatin1(column));
    };
    // The column named first is the input of the query, not a target: the query's result is what
    // goes to the path.
    const auto lookup = [doc](const char* column, const QString& sql, const char* path) {
        return std::make_shared<TXMLLookupField>(doc, QStringList{QString::fromLatin1(column)}, sql,
                                                 QString::fromLatin1(path));
    };

    auto root = std::make_unique<TNavigationMap>(nullptr, QStringLiteral("IdentificationVerificationRequest"),
                                                 QStringLiteral("orders"));
    root->SetPrimaryKey(docKey());

    // Uses the same table and key as the root, so the header's fields come from the document's own
    // row. The raw pointer is handed to the parent given as first argument; only the root is
    // returned.
    auto* header = new TNavigationMap(root.get(), QStringLiteral("AppHdr"), QStringLiteral("orders"));
    header->SetPrimaryKey(docKey());
    // Only the code is a column of orders; the name is looked up from it. The name is added first
    // so that it precedes the identifier, since fields are laid out in the order they are added.
    header->AddField(lookup("contrag_c", kPersonName, "Fr\\OrgId\\Nm"));
    header->AddField(text(12, "Fr\\OrgId\\Id\\OrgId\\Othr\\Id", "contrag_c"));
    header->AddField(lookup("deposit_c", kPersonName, "To\\OrgId\\Nm"));
    header->AddField(text(12, "To\\OrgId\\Id\\OrgId\\Othr\\Id", "deposit_c"));
    header->AddField(text(18, "BizMsgIdr", "contr_d_id"));
    // The message type and the service are constants of this document kind, so no column is named
    // for them.
    header->AddField(
        std::make_shared<TXMLStaticField>(doc, QStringLiteral("acmt.023.001.02"), QStringLiteral("MsgDefIdr")));
    header->AddField(std::make_shared<TXMLStaticField>(doc, QStringLiteral("AC023"), QStringLiteral("BizSvc")));
    header->AddField(std::make_shared<TUTCDateTimeField>(doc, 0, QStringLiteral("CreDt"), QStringLiteral("createdate")));

    // The empty path keeps the body at the root element, which is why each path below starts from
    // "Document".
    auto* body = new TSingleMap(root.get(), QString(), FTableName);
    // One field object serves as both keys on purpose: the body row has the document's id as its
    // own key and as its link to orders, which makes the relation one to one.
    const IMappedFieldPtr bodyKey = docKey();
    body->SetPrimaryKey(bodyKey);
    body->SetForeignKey(bodyKey);
    // The message id is the document's number, not a column of the body.
    body->AddField(lookup("doc_id", QStringLiteral("select contr_d_id from orders where doc_id = :p1"),
                          "Document\\IdVrfctnReq\\Assgnmt\\MsgId"));
    // This is the body's own creation time, held in create_date and mapped by a different field
    // class than the header's createdate in UTC. The two should not be merged.
    body->AddField(std::make_shared<TSimpleDateTimeField>(doc, 0, QStringLiteral("Document\\IdVrfctnReq\\Assgnmt\\CreDtTm"),
                                                          QStringLiteral("create_date")));
    body->AddField(text(35, "Document\\IdVrfctnReq\\Assgnmt\\Assgnr\\Pty\\Id\\OrgId\\Othr\\Id", "registration_num"));
    body->AddField(text(35, "Document\\IdVrfctnReq\\Assgnmt\\Assgnr\\Pty\\Id\\OrgId\\Othr\\Issr", "doc_type"));
    body->AddField(text(140, "Document\\IdVrfctnReq\\Assgnmt\\Assgnr\\Pty\\CtctDtls\\Nm", "contact_FIO"));
    body->AddField(text(35, "Document\\IdVrfctnReq\\Assgnmt\\Assgnr\\Pty\\CtctDtls\\PhneNb", "contact_tel"));
    body->AddField(text(35, "Document\\IdVrfctnReq\\Assgnmt\\Assgnr\\Pty\\CtctDtls\\MobNb", "contact_mobile_tel"));
    body->AddField(text(35, "Document\\IdVrfctnReq\\Assgnmt\\Assgnr\\Pty\\CtctDtls\\FaxNb", "contact_fax"));
    body->AddField(text(2048, "Document\\IdVrfctnReq\\Assgnmt\\Assgnr\\Pty\\CtctDtls\\EmailAdr", "contact_email"));
    body->AddField(text(35, "Document\\IdVrfctnReq\\Assgnmt\\Assgnr\\Pty\\CtctDtls\\Othr", "contact_add_info"));
    body->AddField(text(35, "Document\\IdVrfctnReq\\Assgnmt\\Assgne\\Pty\\Id\\OrgId\\Othr\\Id", "recipient"));
    body->AddField(text(35, "Document\\IdVrfctnReq\\Vrfctn\\Id", "LEI_code"));
    // The pair to verify repeats the assigner's own: written from the row
    // again, never read back (the assigner's pair is what a load keeps).
    body->AddField(lookup("doc_id", QStringLiteral("select registration_num from %1 where doc_id = :p_doc_id").arg(FTableName),
                          "Document\\IdVrfctnReq\\Vrfctn\\PtyAndAcctId\\Pty\\Id\\OrgId\\Othr\\Id"));
    body->AddField(lookup("doc_id", QStringLiteral("select doc_type from %1 where doc_id = :p_doc_id").arg(FTableName),
                          "Document\\IdVrfctnReq\\Vrfctn\\PtyAndAcctId\\Pty\\Id\\OrgId\\Othr\\Issr"));
    // The path runs through the supplementary data envelope, so this name lies outside the
    // standard part of the message.
    body->AddField(text(350, "Document\\IdVrfctnReq\\SplmtryData\\Envlp\\XtnsnDt\\FullLglNm", "decl_organization_name"));

    // Hangs from the root and not from the header map, so its path has to repeat "AppHdr". The
    // related message has a table of its own because orders describes the present document.
    auto* related = new TSingleMap(root.get(), QStringLiteral("AppHdr\\Rltd"),
                                   QStringLiteral("iso_ident_verif_related_orders"));
    // Keeps a copied document from taking over the source's references to other messages.
    related->FCopyable = false;
    related->SetPrimaryKey(docKey());
    // The published header order: the sender first.
    related->AddField(text(35, "Fr\\OrgId\\Id\\OrgId\\Othr\\Id", "contrag_c"));
    related->AddField(text(35, "To\\OrgId\\Id\\OrgId\\Othr\\Id", "deposit_c"));
    related->AddField(text(35, "BizMsgIdr", "contr_d_id"));
    related->AddField(text(35, "MsgDefIdr", "iso_notify_type"));
    related->AddField(text(35, "BizSvc", "order_type_id"));
    related->AddField(std::make_shared<TUTCDateTimeField>(doc, 0, QStringLiteral("CreDt"), QStringLiteral("createdate")));
    // Moves the whole tree to the caller as a TMapping.
    return root;
}
