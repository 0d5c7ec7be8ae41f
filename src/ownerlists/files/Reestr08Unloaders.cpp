/*
 * Writes register-of-shareholders documents as XML and loads such files, either into a document of
 * their own or into the open owner list. Saving joins element texts in SaveBody and parses the
 * result into FXMLDoc. Loading runs BeginLoad and then LoadBody, where a reader walks the file and
 * hands the header back to LoadHeader through a callback. LoadIntoOwnerList takes the same path
 * with FImportMode set, and the Load methods look at that flag and at MergedHeader to choose their
 * target. Derived classes replace the factories, element paths and SaveBody where their format
 * differs.
 */
#include "ownerlists/files/Reestr08Unloaders.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "documents/codes/PartadUtilBase.h"
#include "core/data/DataSet.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/KvbTable.h"
#include "core/locks/CounterList.h"
#include "documents/files/StoredFiles.h"
#include "documents/transit/TranzitUtils.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/unloader/RowValues.h"
#include "ownerlists/unloader/XmlBlockText.h"
#include "unloaders/UnloaderTable.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace {

const QString kReestr08Head = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>");
const QString kReestr08Root = QStringLiteral("REGISTER_OF_SHAREHOLDERS");
const QString kReestr08Table = QStringLiteral("pg_register_of_shareholders");
// The registration, the blocks, the readers and the importers here are all given this one order
// type id, so they have to change together.
constexpr int kReestr08TypeId = 335;

// The id block of a code with a fixed issuer text; nothing for an empty code.
QString IssuedId(const QString& code, const QString& issuer)
{
    // A code of blanks only counts as empty too, so no id element without a code is written.
    if (code.trimmed().isEmpty())
        return QString();
    // Code 123 with issuer OGRN gives an outer id holding an inner id of 123 and an issuer of
    // OGRN. The issuer goes in without XmlText, so it must be free of markup characters.
    return XmlElement(QStringLiteral("id"), XmlElement(QStringLiteral("id"), XmlText(code)) +
                                                XmlElement(QStringLiteral("issuer"), issuer));
}

// The pending edits of a header dataset a failed merge leaves are dropped.
void CancelEdits(TDataSet* dataSet)
{
    // Cancel is called only in the two editing states; a null dataset is let through.
    if (dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert))
        dataSet->Cancel();
}

// Puts the fragment into the document, so that the readers find its nodes.
xmlNodePtr LoadedFragment(TXMLDocHelper& xml, const QString& fragment)
{
    xml.SetValidateOnParse(true);
    xml.LoadFromString(kReestr08Head + fragment);
    // The node belongs to the document held by xml, so it must not be used after the next load
    // into the same helper.
    return xml.Root();
}

} // namespace

// Gives the content of the add_info element. Joined text that is well-formed XML goes in as
// markup, anything else is escaped: a text with a lone ampersand, such as R&D, takes the second
// way and cannot break the document.
QString Reestr08AddInfoElementText(const QString& joined)
{
    if (joined.isEmpty() || TXMLDocHelper::IsWellFormedXmlText(joined))
        return joined;
    return XmlText(joined);
}

TREESTR08v2_0Unloder::TREESTR08v2_0Unloder(const TUnloaderRegistration& registration)
    : TORDER62v2Unloader(registration)
{
    FTableName = kReestr08Table;
    // The detail rows hang under the transit document, not the order.
    FKeyByDocId = false;
    // WriteAccountHolder writes the type of an entity's registration document under the same tag;
    // the two must stay alike for a saved file to load again.
    FRegDocTypeTag = QStringLiteral("entity_reg_doc_type_code");
}

TREESTR08v2_0Unloder::~TREESTR08v2_0Unloder() = default;

// The call names TCustomReestrDocUnloader, so whatever TORDER62v2Unloader does for this method is
// passed over.
void TREESTR08v2_0Unloder::UnloadToFile(int docId, const QString& fileName, bool forPrint)
{
    TCustomReestrDocUnloader::UnloadToFile(docId, fileName, forPrint);
}

// Fills a registration by hand for a class that is constructed directly, as the merge loader's
// constructor does further down.
TUnloaderRegistration TREESTR08v2_0Unloder::Registration(const QString& className, const QString& version)
{
    TUnloaderRegistration registration;
    registration.ClassName = className;
    registration.DocType = kReestr08Root;
    registration.Version = version;
    registration.OrderDescIds << kReestr08TypeId;
    return registration;
}

TPARTADVersion TREESTR08v2_0Unloder::GetPartadVersion() const
{
    return PartadVersionFromText(Version());
}

// The path under the root where loading looks for the indicator. It has to match what
// WriteCorpActionFields writes for the same version.
QString TREESTR08v2_0Unloder::InformationIndicatorPath() const
{
    return QStringLiteral("information_indicator");
}

// Here the code sits one level deeper, inside information_indicator, just as this class writes it.
QString TREESTR08vFRD_07_01Unloder::InformationIndicatorPath() const
{
    return QStringLiteral("information_indicator/information_type_code");
}

// This factory and the next two choose the classes for writing, storing and merging. A version
// with another shareholder layout has to override all three, or it would write one layout and read
// another.
std::unique_ptr<TShareholderBlockREESTR08> TREESTR08v2_0Unloder::ShareholderBlockClass(TXMLDocHelper* xml) const
{
    return std::make_unique<TShareholderBlockREESTR08>(xml, kReestr08TypeId, GetPartadVersion());
}

std::unique_ptr<TReestrOfShareholderReaderREESTR08> TREESTR08v2_0Unloder::ReaderClass() const
{
    return std::make_unique<TReestrOfShareholderReaderREESTR08>(GetPartadVersion(), kReestr08TypeId);
}

std::unique_ptr<TReestrOfShareholderImporterREESTR08> TREESTR08v2_0Unloder::ImporterClass(TDBOrder62& order) const
{
    return std::make_unique<TReestrOfShareholderImporterREESTR08>(GetPartadVersion(), kReestr08TypeId, order);
}

// The block used for writing is the one that the vFRD_07_01 reader and importer make for reading.
std::unique_ptr<TShareholderBlockREESTR08> TREESTR08vFRD_07_01Unloder::ShareholderBlockClass(TXMLDocHelper* xml) const
{
    return std::make_unique<TShareholderBlockREESTR08vFRD_07_01>(xml, kReestr08TypeId, GetPartadVersion());
}

std::unique_ptr<TReestrOfShareholderReaderREESTR08> TREESTR08vFRD_07_01Unloder::ReaderClass() const
{
    return std::make_unique<TReestrOfShareholderReaderREESTR08vFRD_07_01>(GetPartadVersion(), kReestr08TypeId);
}

std::unique_ptr<TReestrOfShareholderImporterREESTR08> TREESTR08vFRD_07_01Unloder::ImporterClass(TDBOrder62& order) const
{
    return std::make_unique<TReestrOfShareholderImporterREESTR08vFRD_07_01>(GetPartadVersion(), kReestr08TypeId, order);
}

// --- writing ---

QString TREESTR08v2_0Unloder::WriteHeader() const
{
    // Number and date come from the document itself, the link numbers below from the transit body,
    // so FBodyQuery must stand on its row before this is called.
    const std::unique_ptr<TKVBQuery> document =
        OpenParamQuery(QStringLiteral("select doc_num, doc_date from documents where doc_id = :P0"), {FDocId}, {ftInteger});
    const TRowValues doc = TRowValues::Current(*document);
    const TRowValues body = TRowValues::Current(*FBodyQuery);
    // The version element stands beside the header, not inside it.
    return XmlElement(QStringLiteral("version"), XmlText(Version())) +
           XmlElement(QStringLiteral("header"),
                      XmlElement(QStringLiteral("doc_num"), doc.Xml(QStringLiteral("doc_num"))) +
                          doc.Date(QStringLiteral("doc_date"), QStringLiteral("doc_date"), true) +
                          XmlElement(QStringLiteral("link"),
                                     XmlElement(QStringLiteral("out_doc_num"), body.Xml(QStringLiteral("out_doc_num"))) +
                                         XmlElement(QStringLiteral("in_doc_num"), body.Xml(QStringLiteral("in_doc_num")))));
}

// The name column is passed before the code column, though the id is written first; swapped
// arguments would compile and exchange the two values.
QString TREESTR08v2_0Unloder::WriteIdNameBlock(const QString& element, const QString& nameColumn,
                                               const QString& codeColumn) const
{
    const TRowValues body = TRowValues::Current(*FBodyQuery);
    return XmlElement(element, XmlElement(QStringLiteral("id"), XmlElement(QStringLiteral("id"), body.Xml(codeColumn))) +
                                   XmlElement(QStringLiteral("name"), body.Xml(nameColumn)));
}

QString TREESTR08v2_0Unloder::WriteAccountHolder() const
{
    // The transit id is bound as the integer it is.
    const std::unique_ptr<TKVBQuery> holder = OpenParamQuery(
        QStringLiteral("select p.person_dtl_id, p.account_number, p.account_type, p.person_name, p.ogrn, p.country, "
                       "p.address, p.postal_index, p.firm_or_person from pg_register_of_shareholders r "
                       "join pg_person_dtl_info p on p.tranzit_doc_id = r.tranzit_doc_id "
                       "where r.tranzit_doc_id = :P0 and p.person_type = 'D' order by p.person_dtl_id"),
        {FTranzitDocId}, {ftInteger});
    // Without a person of type D neither account_dtls nor account_holder is written.
    if (holder->IsEmpty())
        return QString();
    // Only the first row is used; the ordering by person_dtl_id makes the choice the same at every
    // save.
    const TRowValues row = TRowValues::Current(*holder);
    const auto text = [&row](const char* element, const char* column) {
        return XmlElement(QLatin1String(element), row.Xml(QLatin1String(column)));
    };
    QString holderText = text("name", "person_name") + text("ogrn", "ogrn") +
                         XmlElement(QStringLiteral("address"),
                                    XmlElement(QStringLiteral("partad"), text("country", "country") +
                                                                             text("index", "postal_index") +
                                                                             text("address", "address"))) +
                         text("individual_or_entity", "firm_or_person");
    // Documents are ordered by id as well, which settles which of several an individual gets
    // below.
    const std::unique_ptr<TKVBQuery> documents = OpenParamQuery(
        QStringLiteral("select d.* from person_reg_docs d where d.person_id = :P0 and d.person_type = 'D' "
                       "order by d.person_reg_doc_id"),
        {row.Int(QStringLiteral("person_dtl_id"))}, {ftInteger});
    // Trimmed, so that padding blanks do not defeat the comparisons with INDV and LEGL.
    const QString kind = row.Text(QStringLiteral("firm_or_person")).trimmed();
    for (const TRowValues& document : TRowValues::All(*documents)) {
        const auto docText = [&document](const char* element, const char* column) {
            return XmlElement(QLatin1String(element), document.Xml(QLatin1String(column)));
        };
        // An individual gets one document and the loop ends, while an entity gets a block for
        // each: with two stored documents, INDV writes one and LEGL writes two.
        if (kind == QLatin1String("INDV")) {
            holderText += XmlElement(
                QStringLiteral("individual_document"),
                XmlElement(QStringLiteral("doc_type"), docText("individual_document_type_code", "doc_type") +
                                                           docText("narrative", "doc_type_name")) +
                    docText("doc_ser", "doc_ser") + docText("doc_num", "doc_num") +
                    document.Date(QStringLiteral("doc_date"), QStringLiteral("doc_date")) + docText("org", "org") +
                    docText("place", "doc_place"));
            break;
        }
        // A holder of any other kind is written without documents.
        if (kind != QLatin1String("LEGL"))
            break;
        // For an entity the common columns go under other names: doc_num becomes reg_num and
        // doc_ser becomes reg_doc_part.
        holderText += XmlElement(
            QStringLiteral("entity_reg_dtls"),
            XmlElement(QStringLiteral("reg_doc_type"),
                       docText("entity_reg_doc_type_code", "doc_type") + docText("narrative", "doc_type_name")) +
                docText("reg_num", "doc_num") + docText("reg_doc_part", "doc_ser") +
                document.Date(QStringLiteral("doc_date"), QStringLiteral("date_of_incorporation")) +
                docText("reg_org", "org"));
    }
    // The account comes from the same person row as the holder, but is written as an element of
    // its own before account_holder.
    return XmlElement(QStringLiteral("account_dtls"),
                      XmlElement(QStringLiteral("account_id"), text("id", "account_number")) +
                          text("account_type", "account_type")) +
           XmlElement(QStringLiteral("account_holder"), holderText);
}

QString TREESTR08v2_0Unloder::WriteCorpActionFields() const
{
    const TRowValues body = TRowValues::Current(*FBodyQuery);
    return XmlElement(QStringLiteral("corporate_action_code"), body.Xml(QStringLiteral("corporate_action_code"))) +
           body.Date(QStringLiteral("record_date"), QStringLiteral("record_date")) +
           XmlElement(QStringLiteral("message_function"), body.Xml(QStringLiteral("message_function"))) +
           XmlElement(QStringLiteral("information_indicator"), body.Xml(QStringLiteral("information_indicator"))) +
           XmlElement(QStringLiteral("doc_link"),
                      XmlElement(QStringLiteral("out_doc_num"), body.Xml(QStringLiteral("linked_out_doc_num"))) +
                          XmlElement(QStringLiteral("in_doc_num"), body.Xml(QStringLiteral("linked_in_doc_num"))));
}

// Differs from the base in two ways: the indicator is wrapped in information_type_code, and no
// doc_link is written.
QString TREESTR08vFRD_07_01Unloder::WriteCorpActionFields() const
{
    const TRowValues body = TRowValues::Current(*FBodyQuery);
    return XmlElement(QStringLiteral("corporate_action_code"), body.Xml(QStringLiteral("corporate_action_code"))) +
           body.Date(QStringLiteral("record_date"), QStringLiteral("record_date")) +
           XmlElement(QStringLiteral("message_function"), body.Xml(QStringLiteral("message_function"))) +
           XmlElement(QStringLiteral("information_indicator"),
                      XmlElement(QStringLiteral("information_type_code"),
                                 body.Xml(QStringLiteral("information_indicator"))));
}

// Returns one register_list element for all lists of the document and collects the shareholders'
// add_info in FAddInfoText on the way.
QString TREESTR08v2_0Unloder::WriteRegisterLists()
{
    // Cleared first, since the text is appended to below and a second save would otherwise repeat
    // it.
    FAddInfoText.clear();
    TDBOrder62 order(FDocId);
    const TOrder62BeingWrittenScope scope(order);
    // No XML document is passed, because the block is only asked to write text here.
    const std::unique_ptr<TShareholderBlockREESTR08> block = ShareholderBlockClass(nullptr);
    TDataSet& lists = order.tblRegisterList();
    TDataSet& holders = order.tblShareholders();
    // The tags are put on by hand, so the element is there even when no shareholder is written.
    QString text = QStringLiteral("<register_list>");
    // First pass: deleted shareholders, by id only. The nested walk relies on holders showing the
    // rows of the current list.
    for (lists.First(); !lists.Eof(); lists.Next())
        for (holders.First(); !holders.Eof(); holders.Next()) {
            const TRowValues holder = TRowValues::Current(holders);
            // Taken before the category is looked at, so each shareholder adds his text, written
            // out or not. The pieces are joined without a separator.
            FAddInfoText += holder.Text(QStringLiteral("add_info"));
            if (holder.Text(QStringLiteral("shareholder_category")) == QLatin1String("DEL"))
                text += XmlElement(QStringLiteral("shareholder_id"),
                                   TXMLBlock::WriteIdBlock(holder, QStringLiteral("shareholder_code"),
                                                           QStringLiteral("sh_scheme_name"), QStringLiteral("sh_issuer")));
        }
    // A second walk puts the added shareholders after all the deleted ones. With list 1 holding
    // ADD a and DEL b, and list 2 holding DEL c and ADD d, the order is b, c, a, d.
    for (lists.First(); !lists.Eof(); lists.Next())
        for (holders.First(); !holders.Eof(); holders.Next()) {
            const TRowValues holder = TRowValues::Current(holders);
            // A shareholder of a category other than DEL or ADD appears in neither pass.
            if (holder.Text(QStringLiteral("shareholder_category")) == QLatin1String("ADD"))
                text += XmlElement(QStringLiteral("shareholder"), block->Write(holder));
        }
    return text + QStringLiteral("</register_list>");
}

void TREESTR08v2_0Unloder::SetBodyText(const QString& elements)
{
    // The two-argument arg fills both places in one pass, so a percent sign with a digit inside
    // elements stays as it is; two chained calls would replace it.
    LoadedFragment(*FXMLDoc, QStringLiteral("<%1>%2</%1>").arg(kReestr08Root, elements));
}

// The order of the calls is the order of the elements in the file.
void TREESTR08v2_0Unloder::SaveBody()
{
    SetBodyText(WriteHeader() + WriteIdNameBlock(QStringLiteral("issuer"), QStringLiteral("issuer_name"),
                                                 QStringLiteral("issuer_code")) +
                WriteAccountHolder() + WriteCorpActionFields() + WriteRegisterLists());
}

void TREESTR08vFCDR_13_01Unloder::SaveBody()
{
    const TRowValues body = TRowValues::Current(*FBodyQuery);
    // Two issuer elements are made: the first with up to two ids, from issuer_code and ogrn_code,
    // the second with the fund's registration number and name. An empty code just leaves out its
    // id.
    const QString issuers =
        XmlElement(QStringLiteral("issuer"), IssuedId(body.Text(QStringLiteral("issuer_code")), QStringLiteral("FCSM")) +
                                                 IssuedId(body.Text(QStringLiteral("ogrn_code")), QStringLiteral("OGRN")) +
                                                 XmlElement(QStringLiteral("name"), body.Xml(QStringLiteral("issuer_name")))) +
        XmlElement(QStringLiteral("issuer"), IssuedId(body.Text(QStringLiteral("pif_reg_num")), QStringLiteral("TMRL")) +
                                                 XmlElement(QStringLiteral("name"), body.Xml(QStringLiteral("pif_name"))));
    // Has to be a statement of its own. WriteRegisterLists fills the text that AddInfoText
    // returns, and C++ does not promise which operand of a plus is evaluated first.
    const QString lists = WriteRegisterLists();
    SetBodyText(WriteHeader() + issuers + WriteAccountHolder() + WriteCorpActionFields() + lists +
                XmlElement(QStringLiteral("add_info"), Reestr08AddInfoElementText(AddInfoText())));
}

// Besides what its base accepts, this class takes files of the same type whose version ranks above
// its own, so a newer file still finds an unloader.
bool TREESTR08vFCDR_13_01Unloder::IsMyTypeVersion(const QString& typeName, const QString& version,
                                                  int orderDescId) const
{
    if (TREESTR08vFCDR_12_02Unloder::IsMyTypeVersion(typeName, version, orderDescId))
        return true;
    return typeName.compare(DocType(), Qt::CaseInsensitive) == 0 &&
           PartadVersionFromText(version) > PartadVersionFromText(Version());
}

// --- storing and merging ---

TDataSet* TREESTR08v2_0Unloder::MergedHeader() const
{
    // Non-null only while merging with the header wanted. Callers take null as the sign to leave
    // the header of the open list alone.
    return FImportMode && !FSkipHeader && FMergeOrder ? FMergeOrder->tblOrder62() : nullptr;
}

void TREESTR08v2_0Unloder::BeginLoad(const QString& fileName)
{
    // Kept because LoadBody lets the reader parse the file by its name again.
    FLoadFileName = fileName;
    if (!FImportMode) {
        TCustomReestrDocUnloader::BeginLoad(fileName);
        return;
    }
    // A merge makes no document of its own, so the base's loading steps are left out and only the
    // XML document is set up.
    CreateXMLDoc();
    FXMLDoc->LoadFromFile(fileName, true);
}

void TREESTR08v2_0Unloder::LoadBody()
{
    if (FImportMode) {
        // The importer lives only for this block, so its callbacks can safely hold this. It gets
        // no OnAddInfo, and so a merge never reaches LoadAddInfoText.
        const std::unique_ptr<TReestrOfShareholderImporterREESTR08> importer = ImporterClass(*FMergeOrder);
        importer->SkipHeader = FSkipHeader;
        importer->AddMissingRests = FAddMissingRests;
        importer->OnHeader = [this](const QString& fragment) { LoadHeader(fragment); };
        importer->OnDeletedShareholder = [this] { FDeletedShareholdersSkipped = true; };
        importer->OnShareholderAdded = [this] { ++FAddedShareholders; };
        importer->Parse(FLoadFileName);
        return;
    }
    const std::unique_ptr<TReestrOfShareholderReaderREESTR08> reader = ReaderClass();
    // Set before Parse, since each register list row is stored with this document id.
    reader->SetListDocId(FDocId);
    reader->OnHeader = [this](const QString& fragment) { LoadHeader(fragment); };
    reader->OnAddInfo = [this](const QString& fragment) { LoadAddInfoText(fragment); };
    reader->Parse(FLoadFileName);
    // The document's rests are the securities of its list.
    TDBOrder62 order(FDocId);
    // The order is opened only after Parse, so that it reads the lists just stored. A file without
    // a register list leaves the rests as they are.
    if (!order.tblRegisterList().IsEmpty()) {
        order.RefreshRestFromOrder62();
        order.UpdateChange();
    }
}

void TREESTR08v2_0Unloder::LoadAddInfoText(const QString& fragment)
{
    // The fragment replaces what FXMLDoc held, so nodes of the header are no longer valid here.
    if (const xmlNodePtr root = LoadedFragment(*FXMLDoc, fragment))
        LoadAddInfo(root);
}

void TREESTR08v2_0Unloder::LoadHeader(const QString& fragment)
{
    const xmlNodePtr root = LoadedFragment(*FXMLDoc, fragment);
    if (!root)
        return;
    const xmlNodePtr header = Node(root, QStringLiteral("header"));
    if (const xmlNodePtr link = header ? Node(header, QStringLiteral("link")) : nullptr) {
        // Storing puts the two numbers into the transit body. Merging puts them into the open
        // list's header, or drops them when the header is skipped.
        if (!FImportMode) {
            LoadStrField(link, QStringLiteral("out_doc_num"), QStringLiteral("out_doc_num"), 254);
            LoadStrField(link, QStringLiteral("in_doc_num"), QStringLiteral("in_doc_num"), 254);
        } else if (TDataSet* merged = MergedHeader()) {
            TDocLinkBlockREESTR08(FXMLDoc, kReestr08TypeId, GetPartadVersion()).Read(link, *merged);
        }
    }
    if (const xmlNodePtr issuer = HeaderIssuer(root))
        LoadIssuer(issuer);
    // D is the person type by which WriteAccountHolder looks for the holder when saving.
    LoadPersonDetails(root, QStringLiteral("D"), QStringLiteral("account_holder"));
    LoadCorpActionFields(root);
}

// Separate from LoadHeader so that the merge loader can find the issuer in its own way.
xmlNodePtr TREESTR08v2_0Unloder::HeaderIssuer(xmlNodePtr root)
{
    return Node(root, QStringLiteral("issuer"));
}

xmlNodePtr TORDER62v1toRESTR08v2_0Unloder::HeaderIssuer(xmlNodePtr root)
{
    return ChildNamed(root, QStringLiteral("issuer"));
}

void TREESTR08v2_0Unloder::LoadIssuer(xmlNodePtr issuer)
{
    if (!FImportMode) {
        TCustomReestrDocUnloader::LoadIssuer(issuer);
        return;
    }
    if (TDataSet* merged = MergedHeader())
        TIssuerBlockREESTR08(FXMLDoc, kReestr08TypeId, GetPartadVersion()).Read(issuer, *merged);
}

// In a merge the person type and holder name go unused: the account block works from the parent
// node and fills the header tables of the open list.
void TREESTR08v2_0Unloder::LoadPersonDetails(xmlNodePtr parent, const QString& personType, const QString& holderName)
{
    if (!FImportMode) {
        TCustomReestrDocUnloader::LoadPersonDetails(parent, personType, holderName);
        return;
    }
    if (MergedHeader())
        TAccountBlockREESTR08(FXMLDoc, kReestr08TypeId, GetPartadVersion()).Read(parent, FMergeOrder->RESTRHeader());
}

void TREESTR08v2_0Unloder::LoadCorpActionFields(xmlNodePtr root)
{
    if (FImportMode) {
        // A skipped header ends here too: the method returns below without touching the transit
        // body.
        if (TDataSet* merged = MergedHeader())
            TBodyBlockREESTR08(FXMLDoc, kReestr08TypeId, GetPartadVersion()).Read(root, *merged,
                                                                                   InformationIndicatorPath());
        return;
    }
    // Each field is loaded only if its path exists under the root, so an element the file lacks
    // leaves its column as it was.
    const auto direct = [root](const QString& path) { return NodeAt(root, path) != nullptr; };
    if (direct(QStringLiteral("corporate_action_code")))
        LoadStrField(root, QStringLiteral("corporate_action_code"), QStringLiteral("corporate_action_code"), 0);
    if (direct(QStringLiteral("record_date")))
        LoadDateField(root, QStringLiteral("record_date"), QStringLiteral("record_date"));
    if (direct(QStringLiteral("message_function")))
        LoadStrField(root, QStringLiteral("message_function"), QStringLiteral("message_function"), 0);
    // The path depends on the version: information_indicator itself in the base, its child
    // information_type_code in the FRD_07_01 class.
    if (direct(InformationIndicatorPath()))
        LoadStrField(root, InformationIndicatorPath(), QStringLiteral("information_indicator"), 0);
    // These numbers go to the linked_ columns, apart from the out_doc_num and in_doc_num that
    // LoadHeader takes from the header's link.
    if (const xmlNodePtr link = ChildNamed(root, QStringLiteral("doc_link"))) {
        LoadStrField(link, QStringLiteral("out_doc_num"), QStringLiteral("linked_out_doc_num"), 254);
        LoadStrField(link, QStringLiteral("in_doc_num"), QStringLiteral("linked_in_doc_num"), 254);
    }
}

// Merges a file into the owner list that is open now. It throws if there is none, and passes on
// any loading error after putting the list back.
void TREESTR08v2_0Unloder::LoadIntoOwnerList(const QString& fileName, bool skipHeader, bool addMissingRests)
{
    TDBOrder62* order = CurrentDBOrder62();
    if (!order)
        throw Exception(QStringLiteral("Нет открытого списка владельцев."));
    // The flags and the target must be set before BeginLoad, because every loading step below
    // chooses its way by them.
    FImportMode = true;
    FSkipHeader = skipHeader;
    FAddMissingRests = addMissingRests;
    // Both results start afresh, so afterwards they tell about this merge alone.
    FDeletedShareholdersSkipped = false;
    FAddedShareholders = 0;
    FMergeOrder = order;
    // A failed merge gives the list back as it was: whatever the merge made
    // goes, nothing that was there before it.
    const QVector<int> points = order->SaveDataPoints();
    // Needed on both ways out: with FImportMode left on, the next ordinary load would go the
    // merging way, with no order to merge into.
    const auto finish = [this] {
        FImportMode = false;
        FMergeOrder = nullptr;
        ReleaseXMLDoc();
    };
    try {
        BeginLoad(fileName);
        LoadBody();
    } catch (...) {
        // Open edits are dropped before the restore, so that it does not meet a half-filled row in
        // the header tables.
        CancelEdits(order->tblOrder62());
        CancelEdits(order->RESTRHeader().AccountHolderTable);
        CancelEdits(order->RESTRHeader().AccountHolderDocumentTable);
        order->RestoreDataToPoints(points);
        // Comes after the restore and before the rethrow, so the caller gets the error with the
        // unloader back in its ordinary mode.
        finish();
        throw;
    }
    finish();
}

// --- copying ---

void TREESTR08v2_0Unloder::CopyBody(int sourceId, int destinationId)
{
    // The base goes first, as the document id of the destination is looked up right after it. Both
    // arguments are transit ids, while owner lists and files hang on document ids.
    TCustomReestrDocUnloader::CopyBody(sourceId, destinationId);
    const int sourceDoc = GetTranzitDocDocId(sourceId);
    const int targetDoc = GetTranzitDocDocId(destinationId);
    {
        TDBOrder62 source(sourceDoc);
        // A source without register lists leaves the target's owner list untouched.
        if (!source.tblRegisterList().IsEmpty()) {
            const QVariant lists = source.SaveRegisterList();
            TDBOrder62 target(targetDoc);
            // Set before the lists are restored, so that it is in force while the shareholders go
            // in.
            target.SetChangeShareholderCode(true);
            target.RestoreRegisterList(lists);
            target.Post();
            target.UpdateChange();
        }
    }
    const std::unique_ptr<TKVBQuery> files =
        OpenParamQuery(QStringLiteral("select file_id from doc_file where doc_id = :P0 and relation_type = 'TRNZT_FILE' "
                                      "order by file_id"),
                       {sourceDoc}, {ftInteger});
    // The new link points to a copy of the stored file, so the two documents do not share one.
    for (const TRowValues& file : TRowValues::All(*files))
        ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, relation_type, file_id) values (:P0, 'TRNZT_FILE', :P1)"),
                     {targetDoc, CopyStoredFile(file.Int(QStringLiteral("file_id")), true)}, {ftInteger, ftInteger});
    // Rests are keyed by transit id, unlike the files above, hence sourceId and not sourceDoc.
    const std::unique_ptr<TKVBQuery> rests = OpenParamQuery(
        QStringLiteral("select * from ol_order62_rest where tranzit_doc_id = :P0 order by ol_order62_rest_id"), {sourceId},
        {ftInteger});
    // The category goes with the rest too: a merge compares it.
    static const char* const kRestColumns[] = {"security_code", "state_regi", "short_name", "isin_code", "rest",
                                               "opened",        "rested",     "added",      "deleted",   "total",
                                               "sec_class",     "sec_cat",    "reg_date"};
    for (const TRowValues& rest : TRowValues::All(*rests)) {
        // Columns and values grow side by side, the n-th value belonging to the n-th column. The
        // two keys come first: a new id and the destination transit document.
        QStringList columns{QStringLiteral("ol_order62_rest_id"), QStringLiteral("tranzit_doc_id")};
        QVariantList values{GetCounterList()->GetNextID(QStringLiteral("ol_order62_rest_id")), destinationId};
        for (const char* column : kRestColumns)
            if (rest.Has(QLatin1String(column))) {
                // Only columns present in the source row are copied; a missing one is left out of
                // the insert instead of being sent as null.
                columns << QLatin1String(column);
                values << rest.Value(QLatin1String(column));
            }
        QStringList marks;
        // One mark for each value: with all 13 listed columns and the two keys there are 15, from
        // :P0 to :P14.
        for (int i = 0; i < values.size(); ++i)
            marks << QStringLiteral(":P%1").arg(i);
        ExecParamSQL(QStringLiteral("insert into ol_order62_rest (%1) values (%2)")
                         .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     values);
    }
}

// --- the merge loader of owner-list files ---

TORDER62v1toRESTR08v2_0Unloder::TORDER62v1toRESTR08v2_0Unloder()
    : TREESTR08v2_0Unloder(Registration(QStringLiteral("TORDER62v1toRESTR08v2_0Unloder"), QStringLiteral("2.0")))
{
}

// --- registration ---

namespace {

// Ties a class name to the factory that makes it; the name is the key under which the hook is
// filled.
struct TReestr08Hook
{
    const char* className;
    TUnloaderFactory factory;
};

// In the registry's order of the versions.
const TReestr08Hook kReestr08Hooks[] = {
    {"TREESTR08v2_0Unloder", MakeUnloader<TREESTR08v2_0Unloder>},
    {"TREESTR08vFRD_07_01Unloder", MakeUnloader<TREESTR08vFRD_07_01Unloder>},
    {"TREESTR08vFRD_11_01Unloder", MakeUnloader<TREESTR08vFRD_11_01Unloder>},
    {"TREESTR08vFCDR_12_01Unloder", MakeUnloader<TREESTR08vFCDR_12_01Unloder>},
    {"TREESTR08vFCDR_12_02Unloder", MakeUnloader<TREESTR08vFCDR_12_02Unloder>},
    {"TREESTR08vFCDR_13_01Unloder", MakeUnloader<TREESTR08vFCDR_13_01Unloder>},
};

} // namespace

// Fills the hooks the caller passes in, while InstallReestr08Unloaders goes through
// FillUnloaderHook. Both walk the same table, so a new version needs one new row there.
void FillReestr08Hooks(TUnloaderHooks& hooks)
{
    for (const TReestr08Hook& hook : kReestr08Hooks)
        hooks.Fill(QLatin1String(hook.className), {hook.factory});
}

void InstallReestr08Unloaders()
{
    // The merge loader is not among these classes, as it brings its own registration in its
    // constructor.
    for (const TReestr08Hook& hook : kReestr08Hooks)
        FillUnloaderHook(QLatin1String(hook.className), {hook.factory});
}
