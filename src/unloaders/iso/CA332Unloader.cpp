/*
 * Describes a corporate action instruction with its disclosed owners as a tree of maps over
 * database rows. The header comes from orders and the body from one row of the instruction table;
 * below the body are repeated owners, and below each owner repeated intermediaries. The upper
 * levels are keyed by the document id, while owners and intermediaries take generated keys, so an
 * owner's key must exist before its intermediaries can refer to it. A last map holds the reference
 * to a related message.
 */
#include "unloaders/iso/CA332Unloader.h"

#include "unloaders/mapping/LookupFields.h"
#include "unloaders/mapping/Mapping.h"

T653Unloader::T653Unloader(const TUnloaderRegistration& registration) : TISONotificationUnloader(registration)
{
    // Has to be set before BuildMapping, which takes the body's table from it.
    FTableName = QStringLiteral("beneficiary_order");
}

std::unique_ptr<TMapping> T653Unloader::BuildMapping(TXMLDocHelper* doc, int docId)
{
    const auto docKey = [docId] { return std::make_shared<TStaticField>(QStringLiteral("doc_id"), docId); };
    const auto text = [doc](int length, const char* path, const char* column) {
        return std::make_shared<TStringField>(doc, length, QString::fromLatin1(path), QString::fromLatin1(column));
    };
    // Takes the value first and the path second, whereas the text helper above takes its path
    // before the column. Both are plain strings, so swapped arguments would still compile.
    const auto fixed = [doc](const char* value, const char* path) {
        return std::make_shared<TXMLStaticField>(doc, QString::fromLatin1(value), QString::fromLatin1(path));
    };

    auto root = std::make_unique<TNavigationMap>(nullptr, QStringLiteral("CorporateActionInstruction"),
                                                 QStringLiteral("orders"));
    root->SetPrimaryKey(docKey());

    // Reads the same row of orders as the root, found by the same document id.
    auto* header = new TNavigationMap(root.get(), QStringLiteral("AppHdr"), QStringLiteral("orders"));
    header->SetPrimaryKey(docKey());
    header->AddField(text(12, "Fr\\OrgId\\Id\\OrgId\\Othr\\Id", "contrag_c"));
    header->AddField(text(12, "To\\OrgId\\Id\\OrgId\\Othr\\Id", "deposit_c"));
    header->AddField(text(16, "BizMsgIdr", "contr_d_id"));
    // Type and service are constants of this document kind and are not stored in a column.
    header->AddField(fixed("seev.033.001.04", "MsgDefIdr"));
    header->AddField(fixed("CA332", "BizSvc"));
    header->AddField(std::make_shared<TUTCDateTimeField>(doc, 0, QStringLiteral("CreDt"), QStringLiteral("createdate")));

    auto* body = new TSingleMap(root.get(), QString(), FTableName);
    // The body shares the document's id as primary and foreign key, so there is one instruction
    // row for a document.
    const IMappedFieldPtr bodyKey = docKey();
    body->SetPrimaryKey(bodyKey);
    body->SetForeignKey(bodyKey);
    body->AddField(text(35, "Document\\CorpActnInstr\\OthrDocId\\Id\\AcctSvcrDocId", "outgoing_number"));
    // Names the type of the other document that the instruction refers to. It differs from the
    // header's own type, seev.033.001.04, and the two must not be unified.
    body->AddField(fixed("seev.031.001.04", "Document\\CorpActnInstr\\OthrDocId\\DocNb\\LngNb"));
    body->AddField(text(35, "Document\\CorpActnInstr\\CorpActnGnlInf\\CorpActnEvtId", "reference"));
    body->AddField(text(4, "Document\\CorpActnInstr\\CorpActnGnlInf\\EvtTp\\Cd", "action_type"));
    body->AddField(text(12, "Document\\CorpActnInstr\\CorpActnGnlInf\\UndrlygScty\\FinInstrmId\\ISIN", "isin"));
    // A second identifier beside the ISIN; the constant added after it is the type that qualifies
    // this code.
    body->AddField(text(12, "Document\\CorpActnInstr\\CorpActnGnlInf\\UndrlygScty\\FinInstrmId\\OthrId\\Id",
                        "security_code"));
    body->AddField(fixed("KVBR", "Document\\CorpActnInstr\\CorpActnGnlInf\\UndrlygScty\\FinInstrmId\\OthrId\\Tp\\Prtry"));
    // The deponent is not in the file; a copy keeps it.
    body->AddField(std::make_shared<TXMLNotMappedField>(QStringLiteral("deponent")));
    // The lambda below captures this by reference, which holds because it is called only inside
    // this function. It must not be stored or returned.
    const QString accountPath = QStringLiteral("Document\\CorpActnInstr\\AcctDtls\\SfkpgAcct");
    const auto account = [doc, &accountPath](int length, int mode, const char* column) {
        return std::make_shared<TAccountWithSectionIdField>(doc, length, mode, QStringLiteral("section_id"),
                                                            QStringLiteral("section"), QStringLiteral("account"),
                                                            accountPath, QString::fromLatin1(column));
    };
    // One element of the file serves three columns. Each of the three fields gets the same path
    // and the names of all three columns, and the mode (0, 1 or 2) tells which part it stands for.
    body->AddField(account(12, 0, "account"));
    body->AddField(account(17, 1, "section"));
    // The part is cut to the length before it is told from an account (8
    // characters or fewer): cut to 8, every account would read as a section
    // id too. Cut to 9, an account stays too long and is left to its column.
    body->AddField(account(9, 2, "section_id"));
    // Also the input of the issuer query below. NULL becomes an empty text there and fails the
    // comparison just as an empty account does, so no row comes back; an account such as "A1"
    // passes and gives "ECLR".
    body->AddField(text(35, "Document\\CorpActnInstr\\AcctDtls\\AcctOwnr\\PrtryId\\Id", "account_euroclear"));
    // The issuer goes with the owner's account only: alone it would make an
    // owner identification without its identifier.
    body->AddField(std::make_shared<TXMLLookupField>(
        doc, QStringList{QStringLiteral("account_euroclear")},
        QStringLiteral("select 'ECLR' where coalesce(cast(:p1 as varchar(35)), '') <> ''"),
        QStringLiteral("Document\\CorpActnInstr\\AcctDtls\\AcctOwnr\\PrtryId\\Issr")));
    body->AddField(text(3, "Document\\CorpActnInstr\\CorpActnInstr\\OptnNb\\Nb", "option_number"));
    body->AddField(text(4, "Document\\CorpActnInstr\\CorpActnInstr\\OptnTp\\Cd", "option_type"));
    // Quantities use a decimal field, so they do not pass through a text column with a width.
    body->AddField(std::make_shared<TBCDField>(
        doc, 0, QStringLiteral("Document\\CorpActnInstr\\CorpActnInstr\\SctiesQty\\InstdOrQtyToRcv\\InstdQty\\Qty\\Unit"),
        QStringLiteral("total_quantity")));
    // Holds a date without a time, unlike the header's creation moment.
    body->AddField(std::make_shared<TXSDateField>(
        doc, 0, QStringLiteral("Document\\CorpActnInstr\\SplmtryData\\Envlp\\XtnsnDt\\USDsclsrRprt\\RcrdDt\\Dt\\Dt"),
        QStringLiteral("fixation_date")));

    // One disclosure element per owner after the record date, each ending
    // with the owner's intermediaries.
    auto* owners = new TMultipleMap(
        body, QStringLiteral("Document\\CorpActnInstr\\SplmtryData\\Envlp\\XtnsnDt\\USDsclsrRprt\\BnfcryDsclsrDtls"),
        QStringLiteral("beneficiary_order_beneficiaries"));
    // The first name is the key column and the second the generator that supplies its values; they
    // differ in spelling, so one cannot be derived from the other.
    owners->SetPrimaryKey(std::make_shared<TPrimaryKeyGeneratorField>(QStringLiteral("beneficiary_order_beneficiaries_id"),
                                                                      QStringLiteral("benef_order_beneficiaries_id")));
    // Ties each owner to the instruction through the document id, which is also the body's primary
    // key.
    owners->SetForeignKey(docKey());
    // From here the paths are relative to one owner's element, not to the document.
    owners->AddField(std::make_shared<TBCDField>(doc, 0, QStringLiteral("OwndSctiesQty\\Unit"), QStringLiteral("quantity")));
    owners->AddField(text(12, "ClntId", "beneficiary_code"));
    owners->AddField(text(120, "ClntNm", "beneficiary_name"));

    // Nested in the owners map, so it repeats for each owner. Two owners with one and two
    // intermediaries give two owner rows and three intermediary rows.
    auto* intermediaries =
        new TMultipleMap(owners, QStringLiteral("\\IntrmyPties"), QStringLiteral("beneficiary_order_intermediaries"));
    intermediaries->SetPrimaryKey(std::make_shared<TPrimaryKeyGeneratorField>(
        QStringLiteral("beneficiary_order_intermediaries_id"), QStringLiteral("benef_order_intermediaries_id")));
    // Only the column is named, because the value is the owner's generated key and is not known
    // while the mapping is being built.
    intermediaries->SetForeignKey(std::make_shared<TForeignKeyField>(QStringLiteral("beneficiary_order_beneficiaries_id")));
    // An ordinary field here, not a key: the link runs through the owner, and the document id is
    // stored in addition.
    intermediaries->AddField(docKey());
    // One character wide, so a number of two digits does not fit.
    intermediaries->AddField(text(1, "IntrmyNb", "intermediary_number"));
    intermediaries->AddField(text(12, "IntrmyCd", "intermediary_code"));
    intermediaries->AddField(text(120, "IntrmyNm", "intermediary_name"));

    // Attached to the root with "AppHdr" in its path, apart from the header map, because its
    // values go to a separate table and not to orders.
    auto* related = new TSingleMap(root.get(), QStringLiteral("AppHdr\\Rltd"), QStringLiteral("tax_related_orders"));
    // A copy starts without the source's reference to another message.
    related->FCopyable = false;
    related->SetPrimaryKey(docKey());
    related->AddField(text(12, "To\\OrgId\\Id\\OrgId\\Othr\\Id", "deposit_c"));
    related->AddField(text(35, "BizMsgIdr", "contr_d_id"));
    related->AddField(text(35, "MsgDefIdr", "iso_notify_type"));
    related->AddField(text(35, "BizSvc", "order_type_id"));
    related->AddField(std::make_shared<TUTCDateTimeField>(doc, 0, QStringLiteral("CreDt"), QStringLiteral("createdate")));
    related->AddField(text(12, "Fr\\OrgId\\Id\\OrgId\\Othr\\Id", "contrag_c"));
    return root;
}
