/*
 * Moves a transfer instruction between its XML file and the rows of one transit document. LoadBody
 * looks up blocks under the root by element name and hands them, with a block code, to loaders
 * inherited from TFRCI_08_02Unloder; SaveBody passes the same codes to the inherited savers, so
 * the codes are what ties a stored row to its place in the file. The consultants are handled here:
 * loading recurses from a consultant to its higher one and links the rows through
 * parent_person_dtl_id, and saving follows those links back up.
 */
#include "unloaders/registrar/REESTR01vFRCI_08_02Unloder.h"
#include "unloaders/registrar/FRCI_08_02Values.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "xml/XMLDocHelper.h"

#include <memory>
#include <vector>

namespace {

using frci::ChildElement;
using frci::ChildElements;
using frci::ColumnText;

// Used for the field loads only; the SQL texts below spell the table name themselves, so changing
// this constant alone would split loading from saving.
const QString PersonTable_REESTR01vFRCI_08_02Unloder = QStringLiteral("pg_person_dtl_info");

// The block codes of the instruction's positions; load and unload use the
// same code for the same position.
const QString IssuerCode = QStringLiteral("IDIR1");
const QString AgentCode = QStringLiteral("IDAN1");
const QString AgentIdCode = QStringLiteral("IDPI2");
const QString PointCode = QStringLiteral("IDPN1");
const QString PointIdCode = QStringLiteral("IDPI3");
const QString AccountCode = QStringLiteral("IDAT1");
const QString SecurityCode = QStringLiteral("IDSI1");
const QString EncumbranceAccountCode = QStringLiteral("IDAT2");
const QString PledgeeAccountCode = QStringLiteral("IDPA1");
const QString ContragentAccountCode = QStringLiteral("IDAT3");
const QString ConsultantCode = QStringLiteral("IDCT1");
// A consultant has two identifier lists on one person row, from consultant_id_name and from
// consultant_type. The two codes are what keeps them apart when they are written back.
const QString ConsultantIdCode = QStringLiteral("IDPI6");
const QString ConsultantTypeIdCode = QStringLiteral("IDPI7");
const QString ManagerCode = QStringLiteral("IDMR1");

// Identifiers; legal entity, its legal and postal address; individual, its
// legal and postal address.
const TFRCIPersonCodes AccountHolderCodes{QStringLiteral("IDPI4"), QStringLiteral("IDJL1"), QStringLiteral("IDAS1"),
                                          QStringLiteral("IDAS2"), QStringLiteral("IDIL1"), QStringLiteral("IDAS3"),
                                          QStringLiteral("IDAS4")};
const TFRCIPersonCodes ContragentCodes{QStringLiteral("IDPI5"), QStringLiteral("IDJL2"), QStringLiteral("IDAS5"),
                                       QStringLiteral("IDAS6"), QStringLiteral("IDIL2"), QStringLiteral("IDAS7"),
                                       QStringLiteral("IDAS8")};
// The address codes run on from IDAS9 to IDAS0, IDASA and IDASB, which keeps them at five
// characters.
const TFRCIPersonCodes AuthorisedPersonCodes{QStringLiteral("IDPI8"), QStringLiteral("IDJL3"), QStringLiteral("IDAS9"),
                                             QStringLiteral("IDAS0"), QStringLiteral("IDIL3"), QStringLiteral("IDASA"),
                                             QStringLiteral("IDASB")};

} // namespace

TREESTR01vFRCI_08_02Unloder::TREESTR01vFRCI_08_02Unloder(const TUnloaderRegistration& registration)
    : TFRCI_08_02Unloder(registration)
{
    FDocType = QStringLiteral("INSTRUCTION_TO_DELIVER");
    FTableName = QStringLiteral("pg_InstToDeliver");
    FVersion = QStringLiteral("FRCI_08_02");
    FOrderDescIds = {139};
    FVersionInRootAttr = false;
}

// Blocks are found by name, so their order in the message does not matter here; it is SaveBody
// that fixes the order on output.
void TREESTR01vFRCI_08_02Unloder::LoadBody()
{
    TFRCI_08_02Unloder::LoadBody();
    const xmlNodePtr root = FXMLDoc->Root();
    LoadDocumentCode();
    for (const xmlNodePtr issuer : ChildElements(root, "issuer"))
        LoadIssuerBlock(issuer, IssuerCode);
    // The load takes the point's block code before its identifier code, while SaveAgentPointBlock
    // is given them the other way round. Both are plain strings, so a swap would compile
    // unnoticed.
    LoadAgentPointBlock(ChildElement(root, "agent_point_name"), AgentCode, AgentIdCode, PointCode, PointIdCode);
    // Only the root's own accounts: those of an encumbrance lie deeper.
    LoadAccountBlock(ChildElement(root, "account_dtls"), AccountCode);
    LoadPersonBlock(ChildElement(root, "account_holder"), AccountHolderCodes);
    LoadTransactionBlock(ChildElement(root, "transaction"), SecurityCode, ContragentCodes, PledgeeAccountCode,
                         EncumbranceAccountCode);
    LoadAccountBlock(ChildElement(root, "account_dtls_contragent"), ContragentAccountCode);
    // Each consultant listed here is the low end of a chain; its higher ones are reached by the
    // recursion in LoadConsultant.
    for (const xmlNodePtr consultant : ChildElements(ChildElement(root, "consultants"), "consultant"))
        LoadConsultant(consultant);
    // The element is matched under exactly this spelling, so a corrected name would not find it in
    // messages that use this one.
    LoadAuthorisedPersonBlock(ChildElement(root, "autorised_person"), AuthorisedPersonCodes, ManagerCode);
    LoadAddInfo(root);
}

int TREESTR01vFRCI_08_02Unloder::LoadConsultant(xmlNodePtr consultant)
{
    if (!consultant)
        return -1;
    // The row has to exist first: the names are stored through a where clause on its id, and the
    // identifiers are attached to the same id.
    const int id = InsertPerson(ConsultantCode);
    const QString where = QStringLiteral("where person_dtl_id=%1").arg(id);
    const xmlNodePtr idName = ChildElement(consultant, "consultant_id_name");
    const xmlNodePtr type = ChildElement(consultant, "consultant_type");
    // Both parts carry a party_name, and one row holds them: the name from consultant_id_name goes
    // to name_first, the one from consultant_type to name_second. SaveConsultant relies on the
    // same split.
    if (idName)
        LoadStrField(idName, QStringLiteral("party_name"), QStringLiteral("name_first"), 255, where, PersonTable_REESTR01vFRCI_08_02Unloder);
    if (type)
        LoadStrField(type, QStringLiteral("party_name"), QStringLiteral("name_second"), 255, where, PersonTable_REESTR01vFRCI_08_02Unloder);
    LoadPartyIds(idName, QStringLiteral("party_id"), ConsultantIdCode, id);
    LoadPartyIds(type, QStringLiteral("party_id"), ConsultantTypeIdCode, id);
    // The inner call finishes before the update runs, so the id it returns belongs to a row
    // already inserted. For A with higher consultant B, A is inserted, then B, and then A's parent
    // is set to B. Without a higher consultant the parent is not set here, and SaveConsultant ends
    // a chain at a null parent.
    if (const xmlNodePtr higher = ChildElement(consultant, "higher_consultant"))
        ExecParamSQL(QStringLiteral("update pg_person_dtl_info set parent_person_dtl_id = :P0 where person_dtl_id = :P1"),
                     {LoadConsultant(higher), id});
    return id;
}

// Elements are appended as the calls run, so the order of the calls is the order of the elements
// in the file.
void TREESTR01vFRCI_08_02Unloder::SaveBody()
{
    const xmlNodePtr root = FXMLDoc->Root();
    SaveHeaderBlock();
    SaveIssuerBlocks(IssuerCode);
    SaveAgentPointBlock(AgentCode, AgentIdCode, PointIdCode, PointCode);
    SaveAccountBlocks(root, QStringLiteral("account_dtls"), AccountCode);
    SavePersonBlock(root, QStringLiteral("account_holder"), AccountHolderCodes);
    SaveTransactionBlock(root, SecurityCode, ContragentCodes, PledgeeAccountCode, EncumbranceAccountCode);
    SaveAccountBlocks(root, QStringLiteral("account_dtls_contragent"), ContragentAccountCode);
    {
        // The lowest consultants: those that are nobody's higher consultant.
        const std::unique_ptr<TKVBQuery> lowest = OpenParamQuery(
            QStringLiteral("select person_dtl_id from pg_person_dtl_info inf where tranzit_doc_id = :P0 and "
                           "block_type_code = :P1 and not exists(select * from pg_person_dtl_info where "
                           "parent_person_dtl_id = inf.person_dtl_id) order by person_dtl_id"),
            {FTranzitDocId, ConsultantCode});
        // Without consultant rows the consultants element is left out altogether.
        if (!lowest->IsEmpty()) {
            const xmlNodePtr consultants = FXMLDoc->AppendChild(root, QStringLiteral("consultants"));
            for (lowest->First(); !lowest->Eof(); lowest->Next())
                SaveConsultant(consultants, QStringLiteral("consultant"),
                               lowest->FieldByName(QStringLiteral("person_dtl_id")).AsInteger());
        }
    }
    SaveAuthorisedPersonBlock(root, AuthorisedPersonCodes, ManagerCode);
    SaveAddInfo(root);
}

void TREESTR01vFRCI_08_02Unloder::SaveConsultant(xmlNodePtr parent, const QString& elementName, int personDtlId)
{
    // The set is new for each lowest consultant. If rows 10 and 11 both point to 12, then 12 is
    // written under both of them.
    QSet<int> written;
    SaveConsultant(parent, elementName, personDtlId, written);
}

void TREESTR01vFRCI_08_02Unloder::SaveConsultant(xmlNodePtr parent, const QString& elementName, int personDtlId,
                                                 QSet<int>& written)
{
    // A chain is written from a lowest consultant upwards; one that comes back
    // to a row already written would never end, so it ends there.
    if (written.contains(personDtlId))
        return;
    // For stored links 4 to 5, 5 to 6 and 6 back to 5, the elements for 4, 5 and 6 are written and
    // the second visit to 5 ends the chain.
    written.insert(personDtlId);
    int higher = -1;
    {
        const std::unique_ptr<TKVBQuery> row = OpenParamQuery(
            QStringLiteral("select * from pg_person_dtl_info where person_dtl_id = :P0"), {personDtlId});
        // Checked before the element is created, so a parent id without a row leaves no empty
        // higher_consultant behind.
        if (row->IsEmpty())
            return;
        const xmlNodePtr element = FXMLDoc->AppendChild(parent, elementName);
        const xmlNodePtr idName = FXMLDoc->AppendChild(element, QStringLiteral("consultant_id_name"));
        SavePartyIds(idName, QStringLiteral("party_id"), personDtlId, ConsultantIdCode);
        FXMLDoc->AppendChild(idName, QStringLiteral("party_name"), ColumnText(*row, QStringLiteral("name_first")));
        const xmlNodePtr type = FXMLDoc->AppendChild(element, QStringLiteral("consultant_type"));
        SavePartyIds(type, QStringLiteral("party_id"), personDtlId, ConsultantTypeIdCode);
        FXMLDoc->AppendChild(type, QStringLiteral("party_name"), ColumnText(*row, QStringLiteral("name_second")));
        const TField& parentId = row->FieldByName(QStringLiteral("parent_person_dtl_id"));
        if (parentId.IsNull())
            return;
        // The id is copied out because the field belongs to the query, which is closed at the end
        // of this block, before the recursion. A long chain therefore holds no query open per
        // level. Moving parent to the new element makes the next consultant nest inside this one.
        higher = parentId.AsInteger();
        parent = element;
    }
    SaveConsultant(parent, QStringLiteral("higher_consultant"), higher, written);
}
