/*
 * Describes the bodies of three depository orders as trees of maps, each pairing an element with a
 * table. BuildMapping of TOrderMappedUnloader calls BuildBody with the finished Document map, and
 * the overrides hang one body map on it, keyed by doc_id. Orders 94 and 97 go on with detail maps,
 * which take their own keys from counters and point to the level above by a foreign key. Nothing
 * is read or written here; the calls only assemble the description, and a map's parent is fixed
 * when it is constructed.
 */
#include "unloaders/batch/BatchOrderUnloaders.h"

#include "unloaders/mapping/Mapping.h"

namespace {

// The order's id as a constant column value. It serves as the key of the body row, as the link of
// the first-level details and as a plain column of the second-level ones.
IMappedFieldPtr DocKey(int docId)
{
    return std::make_shared<TStaticField>(QStringLiteral("doc_id"), docId);
}

// A text column written at the path.
IMappedFieldPtr Text(TXMLDocHelper* doc, int length, const char* path, const char* column)
{
    return std::make_shared<TStringField>(doc, length, QString::fromLatin1(path), QString::fromLatin1(column));
}

// Short form for an element named like its column: "deponent_c" is both the path and the column.
// Use the longer overload when they differ, as for the path mark\acc_out and the column acc_out.
IMappedFieldPtr Text(TXMLDocHelper* doc, int length, const char* column)
{
    return Text(doc, length, column, column);
}

// The body row of the document: keyed and tied to it by its id.
TMapping* Body(TMapping& document, const char* element, const char* table, int docId)
{
    // The parent passed to the constructor is what places the map in the tree; the returned
    // pointer serves just for adding fields and details.
    auto* body = new TSingleMap(&document, QString::fromLatin1(element), QString::fromLatin1(table));
    // One field object is both primary and foreign key, because doc_id identifies the body row and
    // also ties it to the order. An order therefore has a single body row.
    const IMappedFieldPtr key = DocKey(docId);
    body->SetPrimaryKey(key);
    body->SetForeignKey(key);
    return body;
}

// A detail row numbered by its counter.
void NewRowKey(TMapping& mapping, const char* column, const char* counter)
{
    // The column and the counter are separate names and may differ: depo_account_id is numbered by
    // order94_account_id, while email_id is numbered by a counter of the same name.
    mapping.SetPrimaryKey(
        std::make_shared<TPrimaryKeyGeneratorField>(QString::fromLatin1(column), QString::fromLatin1(counter)));
}

} // namespace

// --- 18/PAR ---

TOrder18PAR2Unloader::TOrder18PAR2Unloader(const TUnloaderRegistration& registration)
    : TOrderMappedUnloader(registration)
{
}

void TOrder18PAR2Unloader::BuildBody(TMapping& document, TXMLDocHelper* doc, int docId)
{
    TMapping* body = Body(document, "MF18P", "order18", docId);
    body->AddField(Text(doc, 12, "deponent_c"));
    // This and the next four columns lie inside the child element mark, while deponent_c stands
    // directly under MF18P. In the table all six are columns of the same order18 row.
    body->AddField(Text(doc, 12, "mark\\acc_out", "acc_out"));
    body->AddField(Text(doc, 17, "mark\\section_out", "section_out"));
    body->AddField(Text(doc, 8, "mark\\section_id", "section_id"));
    body->AddField(Text(doc, 1, "mark\\cfee", "cfee"));
    body->AddField(Text(doc, 1, "mark\\chn_collat", "chn_collat"));
}

// --- 94 ---

TOrder94Unloader::TOrder94Unloader(const TUnloaderRegistration& registration) : TOrderMappedUnloader(registration) {}

void TOrder94Unloader::BuildBody(TMapping& document, TXMLDocHelper* doc, int docId)
{
    TMapping* body = Body(document, "AF094", "order94", docId);
    body->AddField(Text(doc, 12, "deponent_c"));
    body->AddField(Text(doc, 1, "oper_type"));

    auto* accounts = new TMultipleMap(body, QStringLiteral("\\depo_accounts"), QStringLiteral("order94_depo_account"));
    NewRowKey(*accounts, "depo_account_id", "order94_account_id");
    // Accounts hang directly on the body, so the order's id is their link; their own
    // depo_account_id exists for the sections below.
    accounts->SetForeignKey(DocKey(docId));
    accounts->AddField(Text(doc, 1, "all_depo_acc_c"));
    accounts->AddField(Text(doc, 12, "dep_acc_c"));
    accounts->AddField(Text(doc, 1, "all_sec_c"));

    auto* sections = new TMultipleMap(accounts, QStringLiteral("\\section_codes"),
                                      QStringLiteral("order94_depo_account_section"));
    NewRowKey(*sections, "depo_account_section_id", "order94_account_section_id");
    // A section belongs to one account, so its link is depo_account_id, the key column numbered on
    // the accounts map above. The two names have to stay equal.
    sections->SetForeignKey(std::make_shared<TForeignKeyField>(QStringLiteral("depo_account_id")));
    // Here doc_id is an ordinary column, not a key: it lets a section row be found by its order
    // without going through the account.
    sections->AddField(DocKey(docId));
    sections->AddField(Text(doc, 2, "sec_c"));
}

// --- 97 ---

TOrder97Unloader::TOrder97Unloader(const TUnloaderRegistration& registration) : TOrderMappedUnloader(registration) {}

void TOrder97Unloader::BuildBody(TMapping& document, TXMLDocHelper* doc, int docId)
{
    TMapping* body = Body(document, "GF097", "order97", docId);
    body->AddField(Text(doc, 12, "reciv_code"));

    auto* rules = new TMultipleMap(body, QStringLiteral("change_rules\\change_rule"),
                                   QStringLiteral("order97_change_rule"));
    NewRowKey(*rules, "order_change_rule_id", "order_change_rule_id");
    rules->SetForeignKey(DocKey(docId));
    // The priority of a change rule is numeric, whereas the swift_report rows below hold theirs as
    // one-character text.
    rules->AddField(std::make_shared<TBCDField>(doc, 0, QStringLiteral("priority"), QStringLiteral("priority")));
    rules->AddField(Text(doc, 1, "prolong"));
    rules->AddField(Text(doc, 12, "depo_acc_c"));
    rules->AddField(Text(doc, 17, "sec_c"));
    rules->AddField(Text(doc, 1, "direction"));
    rules->AddField(Text(doc, 2, "report_group"));
    rules->AddField(Text(doc, 5, "report_type"));
    rules->AddField(Text(doc, 8, "instr_type"));
    rules->AddField(Text(doc, 1, "oper_type"));
    rules->AddField(Text(doc, 12, "reciv_new"));
    rules->AddField(Text(doc, 1, "send_mode"));
    rules->AddField(Text(doc, 11, "reciv_bic"));
    rules->AddField(Text(doc, 1, "no_encrypt"));

    // The addresses stand before the rule's bank code, which the rule has written already.
    auto* emails = new TMultipleMap(rules, QStringList{QStringLiteral("reciv_bic"), QStringLiteral("no_encrypt")},
                                    QStringLiteral("addresses\\address"), QStringLiteral("order_emails"));
    NewRowKey(*emails, "email_id", "email_id");
    // Addresses are details of a rule, not of the order, so they link by the rule's generated key
    // and carry doc_id as an extra column.
    emails->SetForeignKey(std::make_shared<TForeignKeyField>(QStringLiteral("order_change_rule_id")));
    emails->AddField(DocKey(docId));
    emails->AddField(Text(doc, 255, "e_mail", "email_name"));

    // The parent is the body, which makes the SWIFT reports a list beside the change rules and not
    // one nested in them.
    auto* reports = new TMultipleMap(body, QStringLiteral("swift_reports\\swift_report"),
                                     QStringLiteral("order97_swift_report"));
    NewRowKey(*reports, "order_swift_report_id", "order_swift_report_id");
    reports->SetForeignKey(DocKey(docId));
    // The table prefixes these columns with s_ while the elements keep the plain names, so
    // depo_acc_c goes with s_depo_acc_c. Each field therefore needs the two-name form of Text.
    reports->AddField(Text(doc, 1, "priority", "s_priority"));
    reports->AddField(Text(doc, 1, "prolong", "s_prolong"));
    reports->AddField(Text(doc, 12, "depo_acc_c", "s_depo_acc_c"));
    reports->AddField(Text(doc, 17, "sec_c", "s_sec_c"));
    reports->AddField(Text(doc, 1, "direction", "s_direction"));
    reports->AddField(Text(doc, 5, "report_type", "s_report_type"));
    reports->AddField(Text(doc, 8, "instr_type", "s_instr_type"));
    reports->AddField(Text(doc, 5, "swift_type", "s_swift_type"));
    reports->AddField(Text(doc, 1, "oper_type", "s_oper_type"));
    reports->AddField(Text(doc, 5, "sabst_swift_type", "s_sabst_swift_type"));
}
