/*
 * Moves a request for a statement between its XML file and the rows of one transit document. The
 * statement type steers both directions: two types carry a confirmation block about an
 * instruction, and the others a statement block, so LoadBody and SaveBody ask the same test before
 * choosing. Single values go to the body table, while parties and managers become person rows
 * found again by document and block code. A manager's phones and e-mail addresses are contact rows
 * tied to the person row and numbered by group, from which saving rebuilds the nesting.
 */
#include "unloaders/registrar/REESTR02vFRCI_08_02Unloder.h"
#include "unloaders/registrar/FRCI_08_02Values.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/locks/CounterList.h"
#include "unloaders/XMLNodeFieldUpdater.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <QDateTime>

#include <memory>

namespace {

using frci::ColumnDateTime;
using frci::ColumnText;

// Passed to the field loads; the SQL texts below name the table directly and have to be changed
// together with it.
const QString PersonTable_REESTR02vFRCI_08_02Unloder = QStringLiteral("pg_person_dtl_info");

// The block codes of this document's positions.
const QString IssuerCode_REESTR02vFRCI_08_02Unloder = QStringLiteral("RSIR1");
const QString AgentCode_REESTR02vFRCI_08_02Unloder = QStringLiteral("RSAN1");
const QString AgentIdCode_REESTR02vFRCI_08_02Unloder = QStringLiteral("RSPI2");
const QString PointCode_REESTR02vFRCI_08_02Unloder = QStringLiteral("RSPN1");
const QString PointIdCode_REESTR02vFRCI_08_02Unloder = QStringLiteral("RSPI3");
const QString AccountCode_REESTR02vFRCI_08_02Unloder = QStringLiteral("RSAT1");
// Here the account holder is a plain party, with one name and its identifiers, so two codes are
// enough. The transfer instruction needs a whole TFRCIPersonCodes set for the same element.
const QString HolderCode = QStringLiteral("RSAH1");
const QString HolderIdCode = QStringLiteral("RSPI4");
const QString AuthorisedManagerCode = QStringLiteral("RSMR1");
// The statement and the confirmation each have a security of their own, so their rows carry
// different codes.
const QString StatementSecurityCode = QStringLiteral("RSSI2");
const QString ConfirmedSecurityCode = QStringLiteral("RSSI1");
const QString EncumbranceAccountCode_REESTR02vFRCI_08_02Unloder = QStringLiteral("RSAT2");
const QString PledgeeAccountCode_REESTR02vFRCI_08_02Unloder = QStringLiteral("RSPA1");
// Separate from RSMR1, which goes with the authorised person. SaveBody selects managers by this
// code alone, so sharing one code would list the authorised person's manager among the document's
// managers too.
const QString ManagerCode_REESTR02vFRCI_08_02Unloder = QStringLiteral("RSMR2");
// SaveManager sorts contacts by code in descending order and counts on the phone code sorting
// after the e-mail code. New values must keep that relation or the elements change places.
const QString PhoneCode = QStringLiteral("RSPH1");
const QString EmailCode = QStringLiteral("RSEM1");
const QString EndPersonCode = QStringLiteral("RSEP1");
const QString EndPersonIdCode = QStringLiteral("RSPI1");

// The seven codes stand in the same order as in the transfer instruction's sets: identifiers, then
// legal entity with legal and postal address, then individual with legal and postal address.
const TFRCIPersonCodes AuthorisedPersonCodes_REESTR02vFRCI_08_02Unloder{QStringLiteral("RSPI8"), QStringLiteral("RSJL3"), QStringLiteral("RSAS9"),
                                             QStringLiteral("RSAS0"), QStringLiteral("RSIL3"), QStringLiteral("RSASA"),
                                             QStringLiteral("RSASB")};
const TFRCIPersonCodes ContragentCodes_REESTR02vFRCI_08_02Unloder{QStringLiteral("RSPI5"), QStringLiteral("RSJL2"), QStringLiteral("RSAS5"),
                                       QStringLiteral("RSAS6"), QStringLiteral("RSIL2"), QStringLiteral("RSAS7"),
                                       QStringLiteral("RSAS8")};

// The statement types that ask for the confirmation of an instruction rather
// than for a statement.
bool AsksForConfirmation(const QString& statementType)
{
    // Letter case is ignored, so "conf" counts as CONF. Any other text, an empty one included,
    // means a statement.
    return statementType.compare(QLatin1String("CONF"), Qt::CaseInsensitive) == 0
        || statementType.compare(QLatin1String("ORPR"), Qt::CaseInsensitive) == 0;
}

// The direct children of the parent with the name, in document order.
template <typename Visit>
void ForEachChild(xmlNodePtr parent, const char* name, Visit visit)
{
    for (const xmlNodePtr child : frci::ChildElements(parent, name))
        visit(child);
}

QString PersonWhere(int personDtlId)
{
    // For id 42 this gives "where person_dtl_id=42". The id is an integer, so the text needs no
    // quoting.
    return QStringLiteral("where person_dtl_id=%1").arg(personDtlId);
}

} // namespace

TREESTR02vFRCI_08_02Unloder::TREESTR02vFRCI_08_02Unloder(const TUnloaderRegistration& registration)
    : TFRCI_08_02Unloder(registration)
{
    // The base class and the version are those of the transfer instruction; the document type,
    // body table and order id differ. FTableName is also used in LoadBody to look up the width of
    // rep_form.
    FDocType = QStringLiteral("REQUEST_FOR_STATEMENT");
    FVersion = QStringLiteral("FRCI_08_02");
    FTableName = QStringLiteral("pg_ReqForStatement");
    FOrderDescIds = {140};
    FVersionInRootAttr = false;
}

// --- the document ---

void TREESTR02vFRCI_08_02Unloder::LoadBody()
{
    TFRCI_08_02Unloder::LoadBody();
    const xmlNodePtr root = FXMLDoc->Root();
    const auto child = [&](const char* name) { return FXMLDoc->NodeByName(root, QLatin1String(name), 1); };

    LoadDocumentCode();
    ForEachChild(root, "issuer", [&](xmlNodePtr issuer) { LoadIssuerBlock(issuer, IssuerCode_REESTR02vFRCI_08_02Unloder); });
    LoadAgentPointBlock(child("agent_point_name"), AgentCode_REESTR02vFRCI_08_02Unloder, AgentIdCode_REESTR02vFRCI_08_02Unloder, PointCode_REESTR02vFRCI_08_02Unloder, PointIdCode_REESTR02vFRCI_08_02Unloder);
    LoadAccountBlock(child("account_dtls"), AccountCode_REESTR02vFRCI_08_02Unloder);
    LoadPartyBlock(child("account_holder"), HolderCode, HolderIdCode);
    LoadAuthorisedPersonBlock(child("autorised_person"), AuthorisedPersonCodes_REESTR02vFRCI_08_02Unloder, AuthorisedManagerCode);

    // A statement type wider than its column is refused rather than lost: the
    // choice between the statement and the confirmation below follows it, and
    // a request stored without it would be written back as the other kind.
    LoadStrField(root, QStringLiteral("statement_type"), QStringLiteral("rep_form"),
                 ColumnWidth(FTableName, QStringLiteral("rep_form")));
    // Only the block that fits the type is read: with type ORPR a statement element in the same
    // message is passed over, since SaveBody would not write it back either.
    if (AsksForConfirmation(Text(root, QStringLiteral("statement_type"))))
        LoadConfirmation(Node(root, QStringLiteral("confirmation")));
    else
        LoadStatementBlock(Node(root, QStringLiteral("statement")));

    // In spite of the plural name, one managers element describes one manager, and the element
    // repeats for further ones.
    ForEachChild(root, "managers", [&](xmlNodePtr managers) { LoadManager(managers); });
    LoadPartyBlock(child("end_person"), EndPersonCode, EndPersonIdCode);
    LoadAddInfo(root);
}

// The calls run in the order the elements take in the file. The statement type and the authorised
// person come before the statement or confirmation, although loading reads the authorised person
// first.
void TREESTR02vFRCI_08_02Unloder::SaveBody()
{
    const xmlNodePtr root = FXMLDoc->Root();
    SaveHeaderBlock();
    SaveIssuerBlocks(IssuerCode_REESTR02vFRCI_08_02Unloder);
    SaveAgentPointBlock(AgentCode_REESTR02vFRCI_08_02Unloder, AgentIdCode_REESTR02vFRCI_08_02Unloder, PointIdCode_REESTR02vFRCI_08_02Unloder, PointCode_REESTR02vFRCI_08_02Unloder);
    SaveAccountBlocks(root, QStringLiteral("account_dtls"), AccountCode_REESTR02vFRCI_08_02Unloder);
    SavePartyBlock(root, QStringLiteral("account_holder"), HolderIdCode, HolderCode);

    // Read once and used twice, for the element and for the choice below, so the written type and
    // the block that follows cannot disagree.
    const QString statementType = ColumnText(*FBodyQuery, QStringLiteral("rep_form"));
    FXMLDoc->AppendChild(root, QStringLiteral("statement_type"), statementType);
    SaveAuthorisedPersonBlock(root, AuthorisedPersonCodes_REESTR02vFRCI_08_02Unloder, AuthorisedManagerCode);
    if (AsksForConfirmation(statementType))
        SaveConfirmation(root);
    else
        SaveStatementBlock(root);

    {
        // Only the ids are selected here; SaveManager opens each row itself. The enclosing block
        // closes this query before the remaining elements are written.
        const std::unique_ptr<TKVBQuery> managers =
            OpenParamQuery(QStringLiteral("select person_dtl_id from pg_person_dtl_info where tranzit_doc_id = :P0 "
                                          "and block_type_code = :P1 order by person_dtl_id"),
                           {FTranzitDocId, ManagerCode_REESTR02vFRCI_08_02Unloder});
        for (managers->First(); !managers->Eof(); managers->Next())
            SaveManager(root, managers->FieldByName(QStringLiteral("person_dtl_id")).AsInteger());
    }
    // SavePartyBlock takes the identifier code before the block code, the reverse of
    // LoadPartyBlock. Both are strings, so the compiler does not notice a swap.
    SavePartyBlock(root, QStringLiteral("end_person"), EndPersonIdCode, EndPersonCode);
    SaveAddInfo(root);
}

// --- party blocks ---

void TREESTR02vFRCI_08_02Unloder::LoadPartyBlock(xmlNodePtr party, const QString& blockCode, const QString& idCode)
{
    // A missing element leaves no person row, which SavePartyBlock later meets as an empty result.
    if (!party)
        return;
    // The insert comes first because the name is stored by the new id and the identifiers are
    // attached to it.
    const int id = InsertPerson(blockCode);
    LoadStrField(party, QStringLiteral("party_name"), QStringLiteral("person_name"), 255, PersonWhere(id), PersonTable_REESTR02vFRCI_08_02Unloder);
    LoadPartyIds(party, QStringLiteral("party_id"), idCode, id);
}

void TREESTR02vFRCI_08_02Unloder::SavePartyBlock(xmlNodePtr parent, const QString& elementName, const QString& idCode,
                                                 const QString& blockCode)
{
    // The element is appended before the rows are looked at, so a party that was never stored
    // still appears, as an empty element.
    const xmlNodePtr element = FXMLDoc->AppendChild(parent, elementName);
    const std::unique_ptr<TKVBQuery> persons = PersonRows(blockCode);
    if (persons->IsEmpty())
        return;
    // The rows are not walked: the identifiers and the name below come from one row, even if
    // several carry the code.
    SavePartyIds(element, QStringLiteral("party_id"), persons->FieldByName(QStringLiteral("person_dtl_id")).AsInteger(),
                 idCode);
    FXMLDoc->AppendChild(element, QStringLiteral("party_name"), ColumnText(*persons, QStringLiteral("person_name")));
}

// --- statement ---

void TREESTR02vFRCI_08_02Unloder::LoadStatementBlock(xmlNodePtr statement)
{
    if (!statement)
        return;
    // The column is balance_date although the element is called just date; SaveStatementBlock maps
    // it back the same way.
    LoadDateField(statement, QStringLiteral("date"), QStringLiteral("balance_date"));
    LoadDateField(statement, QStringLiteral("start_date"), QStringLiteral("start_date"));
    LoadDateField(statement, QStringLiteral("end_date"), QStringLiteral("end_date"));
    LoadSecurityBlock(Node(statement, QStringLiteral("security")), StatementSecurityCode);
    // The whole units and the two parts of the fraction go to separate columns and are not
    // combined. A quantity of 12 and 1/3 is stored as 12, 1 and 3, which avoids rounding the
    // fraction.
    LoadNumTextField(statement, QStringLiteral("quantity/units"), QStringLiteral("quantity_bcd"));
    LoadNumTextField(statement, QStringLiteral("quantity/fraction/numerator"), QStringLiteral("fraction_numerator"));
    LoadNumTextField(statement, QStringLiteral("quantity/fraction/denominator"), QStringLiteral("fraction_denominator"));
}

void TREESTR02vFRCI_08_02Unloder::SaveStatementBlock(xmlNodePtr parent)
{
    // Appended before any value is read, so a request of this kind has a statement element even
    // when its columns are empty.
    const xmlNodePtr statement = FXMLDoc->AppendChild(parent, QStringLiteral("statement"));
    WriteDateNode(statement, QStringLiteral("date"), false, ColumnDateTime(*FBodyQuery, QStringLiteral("balance_date")));
    WriteDateNode(statement, QStringLiteral("start_date"), false, ColumnDateTime(*FBodyQuery, QStringLiteral("start_date")));
    WriteDateNode(statement, QStringLiteral("end_date"), false, ColumnDateTime(*FBodyQuery, QStringLiteral("end_date")));
    SaveSecurityBlock(statement, StatementSecurityCode);
    SaveQuantity(statement);
}

// --- confirmation ---

void TREESTR02vFRCI_08_02Unloder::LoadConfirmation(xmlNodePtr confirmation)
{
    // A request of a confirming type without the block keeps its type but gets no instruction data
    // from here.
    if (!confirmation)
        return;
    LoadConfirmationDocLink(FXMLDoc->NodeByName(confirmation, QStringLiteral("doc_link"), 1));
    // The order of the codes is security, contragent, pledgee account, encumbrance account, and
    // SaveConfirmation has to pass them in the same order.
    LoadTransactionBlock(FXMLDoc->NodeByName(confirmation, QStringLiteral("transaction"), 1), ConfirmedSecurityCode,
                         ContragentCodes_REESTR02vFRCI_08_02Unloder, PledgeeAccountCode_REESTR02vFRCI_08_02Unloder, EncumbranceAccountCode_REESTR02vFRCI_08_02Unloder);
}

void TREESTR02vFRCI_08_02Unloder::LoadConfirmationDocLink(xmlNodePtr docLink)
{
    if (!docLink)
        return;
    // The outgoing number and date are stored under other names, instr_to_deliver_id and
    // accept_date, while the incoming pair keeps its element names. SaveConfirmationDocLink
    // repeats this mapping.
    LoadStrField(docLink, QStringLiteral("out_doc_num"), QStringLiteral("instr_to_deliver_id"), 15);
    LoadStrField(docLink, QStringLiteral("in_doc_num"), QStringLiteral("in_doc_num"), 15);
    LoadDateField(docLink, QStringLiteral("out_doc_date"), QStringLiteral("accept_date"));
    LoadDateField(docLink, QStringLiteral("in_reg_date"), QStringLiteral("in_reg_date"));
}

void TREESTR02vFRCI_08_02Unloder::SaveConfirmation(xmlNodePtr parent)
{
    // This element and the doc_link inside it are created without a check for data, so both are
    // present in each confirmation that is saved.
    const xmlNodePtr confirmation = FXMLDoc->AppendChild(parent, QStringLiteral("confirmation"));
    SaveConfirmationDocLink(confirmation);
    SaveTransactionBlock(confirmation, ConfirmedSecurityCode, ContragentCodes_REESTR02vFRCI_08_02Unloder, PledgeeAccountCode_REESTR02vFRCI_08_02Unloder, EncumbranceAccountCode_REESTR02vFRCI_08_02Unloder);
}

void TREESTR02vFRCI_08_02Unloder::SaveConfirmationDocLink(xmlNodePtr parent)
{
    const TDataSet& body = *FBodyQuery;
    const xmlNodePtr docLink = FXMLDoc->AppendChild(parent, QStringLiteral("doc_link"));
    // These values come from the body row, not from a linked document's row, so they repeat what
    // the request itself stated.
    FXMLDoc->AppendChild(docLink, QStringLiteral("out_doc_num"), ColumnText(body, QStringLiteral("instr_to_deliver_id")));
    FXMLDoc->AppendChild(docLink, QStringLiteral("in_doc_num"), ColumnText(body, QStringLiteral("in_doc_num")));
    WriteDateNode(docLink, QStringLiteral("out_doc_date"), false, ColumnDateTime(body, QStringLiteral("accept_date")));
    WriteDateNode(docLink, QStringLiteral("in_reg_date"), false, ColumnDateTime(body, QStringLiteral("in_reg_date")));
}

// --- managers ---

void TREESTR02vFRCI_08_02Unloder::LoadManager(xmlNodePtr managers)
{
    if (!managers)
        return;
    // The person row comes first: its id goes into the where clauses of the two names and into
    // each contact row below.
    const int id = InsertPerson(ManagerCode_REESTR02vFRCI_08_02Unloder);
    LoadStrField(managers, QStringLiteral("manager_FIO"), QStringLiteral("person_name"), 255, PersonWhere(id), PersonTable_REESTR02vFRCI_08_02Unloder);
    LoadStrField(managers, QStringLiteral("manager_type"), QStringLiteral("manager_type"), 255, PersonWhere(id), PersonTable_REESTR02vFRCI_08_02Unloder);
    TCounterList* counters = GetCounterList();
    ForEachChild(managers, "manager_contacts", [&](xmlNodePtr contacts) {
        // One id is drawn for each manager_contacts element and shared by its contacts. An element
        // with two phones and one e-mail address gives three rows with the same
        // manager_contact_id, while the next element gets a new one. An element without contacts
        // leaves no row, so it is not written back.
        const int group = counters->GetNextID(QStringLiteral("manager_contact_id"));
        ForEachChild(contacts, "phone_or_fax", [&](xmlNodePtr phone) {
            // Phones and e-mail addresses share the table. A phone row fills phone_num and
            // phone_type, an e-mail row fills e_mail, and the block code tells SaveManager which
            // columns to read.
            ExecParamSQL(QStringLiteral("insert into pg_contact (pg_contact_id, person_dtl_id, block_type_code, phone_num, "
                                        "phone_type, manager_contact_id) values (:P0, :P1, :P2, :P3, :P4, :P5)"),
                         {counters->GetNextID(QStringLiteral("pg_contact_id")), id, PhoneCode,
                          NodeTextOrNull(FXMLDoc->NodeByName(phone, QStringLiteral("phone_num"), 1), 255),
                          NodeTextOrNull(FXMLDoc->NodeByName(phone, QStringLiteral("phone_type"), 1), 4), group});
        });
        ForEachChild(contacts, "e_mail", [&](xmlNodePtr email) {
            ExecParamSQL(QStringLiteral("insert into pg_contact (pg_contact_id, person_dtl_id, block_type_code, e_mail, "
                                        "manager_contact_id) values (:P0, :P1, :P2, :P3, :P4)"),
                         {counters->GetNextID(QStringLiteral("pg_contact_id")), id, EmailCode, NodeTextOrNull(email, 255),
                          group});
        });
    });
}

void TREESTR02vFRCI_08_02Unloder::SaveManager(xmlNodePtr parent, int personDtlId)
{
    // The code is checked along with the id, so a person row of another position yields no
    // managers element.
    const std::unique_ptr<TKVBQuery> manager =
        OpenParamQuery(QStringLiteral("select * from pg_person_dtl_info where person_dtl_id = :P0 and block_type_code = :P1"),
                       {personDtlId, ManagerCode_REESTR02vFRCI_08_02Unloder});
    if (manager->IsEmpty())
        return;
    const xmlNodePtr managers = FXMLDoc->AppendChild(parent, QStringLiteral("managers"));
    FXMLDoc->AppendChild(managers, QStringLiteral("manager_type"), ColumnText(*manager, QStringLiteral("manager_type")));
    FXMLDoc->AppendChild(managers, QStringLiteral("manager_FIO"), ColumnText(*manager, QStringLiteral("person_name")));

    // The descending code order puts a group's phones (RSPH1) before its e-mail addresses (RSEM1).
    const std::unique_ptr<TKVBQuery> contacts =
        OpenParamQuery(QStringLiteral("select * from pg_contact where person_dtl_id = :P0 "
                                      "order by manager_contact_id, block_type_code desc, pg_contact_id"),
                       {personDtlId});
    // A null group means that no manager_contacts element has been opened yet. The loop needs this
    // besides groupId, which starts out null and would otherwise match a first row without a group
    // id.
    xmlNodePtr group = nullptr;
    QVariant groupId;
    for (contacts->First(); !contacts->Eof(); contacts->Next()) {
        const TField& groupField = contacts->FieldByName(QStringLiteral("manager_contact_id"));
        // A missing group id becomes a null variant rather than a number, so rows without one
        // share a single element and do not mix with a numbered group.
        const QVariant rowGroup = groupField.IsNull() ? QVariant() : QVariant(groupField.AsInteger());
        // A new element starts wherever the id changes, which works only because the query sorts
        // by manager_contact_id first. Rows with ids 7, 7 and 8 give two elements, the first
        // holding two contacts; unsorted rows 7, 8, 7 would give three.
        if (!group || rowGroup != groupId) {
            group = FXMLDoc->AppendChild(managers, QStringLiteral("manager_contacts"));
            groupId = rowGroup;
        }
        const QString code = ColumnText(*contacts, QStringLiteral("block_type_code"));
        // The code decides which columns are written, and a row with neither of the two codes adds
        // no contact to the group.
        if (code.compare(PhoneCode, Qt::CaseInsensitive) == 0) {
            const xmlNodePtr phone = FXMLDoc->AppendChild(group, QStringLiteral("phone_or_fax"));
            FXMLDoc->AppendChild(phone, QStringLiteral("phone_num"), ColumnText(*contacts, QStringLiteral("phone_num")));
            FXMLDoc->AppendChild(phone, QStringLiteral("phone_type"), ColumnText(*contacts, QStringLiteral("phone_type")));
        } else if (code.compare(EmailCode, Qt::CaseInsensitive) == 0) {
            FXMLDoc->AppendChild(group, QStringLiteral("e_mail"), ColumnText(*contacts, QStringLiteral("e_mail")));
        }
    }
}
