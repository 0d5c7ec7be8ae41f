/*
 * Turns the contents of an OUTBOX sub-folder into document items and each item into a database
 * document that is walked towards sending. A reader function (covering letter, single file for the
 * depository, or ISO batch) checks the input and adds items with their parts to a TDocList. The
 * import then calls InsertIntoDatabase, which stores the files and sets DocID, and after it
 * ShiftToDesiredState, which needs that DocID. CopyToDir later puts the source files into another
 * folder. Type codes of parts are worked out on first use and kept, so several calls that look
 * like plain reads may parse an XML file and throw.
 */
#include "exchange/autoie/DocItems.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/locks/CounterList.h"
#include "core/settings/ParamStores.h"
#include "core/text/MiscUtil.h"
#include "documents/files/StoredFiles.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/manager/DocManager.h"
#include "documents/ports/DocLoader.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/rows/ChangeLog.h"
#include "documents/rows/DocumentRows.h"
#include "documents/transit/TranzitRecipients.h"
#include "documents/transit/TranzitUtils.h"
#include "exchange/autoie/AutoIEEngine.h"
#include "exchange/autoie/UpdateXMLPreparer.h"
#include "exchange/ports/OrderListFields.h"
#include "xml/XMLDocHelper.h"
#include "xml/LoadExceptions.h"
#include "xml/XMLFileUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString CoveringLetterName = QStringLiteral("winf.xml");

// Gives the author of the CREATEDOC change log entries; 0 stands in when no parameter store is set
// up.
int CurrentUserId()
{
    return ParamStore() ? ParamStore()->GetPBNID(QStringLiteral("UserID"), 0) : 0;
}

// The type code of a transit document of that root element and version: the
// order type of the descriptor with that template and template version, else
// of the one whose document version has that schema version; empty when none.
QString TransitTypeOfRoot(const QString& root, const QString& version)
{
    // A document without a version cannot be matched by either query, so no lookup is made and the
    // callers see "no type".
    if (version.isEmpty())
        return {};
    // Several descriptors may share a template and version: active ones sort first, then the
    // highest descriptor id wins, so the choice is the same on each call.
    QVariant code = GetParamValue(
        QStringLiteral("select od.order_type_id from order_descriptors od join xml_templates xt "
                       "on od.xml_template_id = xt.xml_template_id where xt.xml_template_name = :P0 "
                       "and xt.xml_version = :P1 order by od.isactive desc nulls last, od.order_desc_id desc limit 1"),
        {root, version});
    // The template's own version did not match, so the version is tried against the schemas of the
    // document versions instead.
    if (code.isNull()) {
        code = GetParamValue(
            QStringLiteral("select od.order_type_id from xml_templates xt "
                           "join order_descriptors od on od.xml_template_id = xt.xml_template_id "
                           "join doc_versions dv on od.order_desc_id = dv.order_desc_id "
                           "join xml_schemas xs on dv.xml_schema_id = xs.xml_schema_id "
                           "where xt.xml_template_name = :P0 and xs.version = :P1 "
                           "order by od.isactive desc nulls last limit 1"),
            {root, version});
    }
    // A null result becomes an empty string here, which is the callers' sign for an unknown type.
    return code.toString().trimmed();
}

void CopyReplacing_DocItems(const QString& source, const QString& folder)
{
    const QString target = QDir(folder).filePath(QFileInfo(source).fileName());
    // When source and target are the same file, the removal below would delete the only copy
    // before it could be read.
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
        return;
    // QFile::copy refuses to overwrite, so an existing target has to go first; a target that
    // cannot be removed is reported separately from a failed copy.
    if (QFile::exists(target) && !QFile::remove(target))
        throw Exception(QStringLiteral("Не удалось заменить файл «%1»").arg(target));
    if (!QFile::copy(source, target))
        throw Exception(QStringLiteral("Не удалось скопировать файл «%1» в папку «%2»").arg(source, folder));
}

} // namespace

// --- parts ---

TDocItemPart::TDocItemPart(TDocItemPart& other)
    : FileName(other.FileName)
    , Encrypted(other.Encrypted)
    , TransferAgentContract(other.TransferAgentContract)
    , IdentCode(other.GetIdentCode())
    , DocType(other.DocType)
{
}

// The copy constructor takes a non-const source because it asks it for its type code, which may be
// worked out and stored there at that moment. Cloning can therefore read the XML file and throw,
// and the clone starts with the code already known.
std::unique_ptr<TDocItemPart> TDocItemPart::Clone()
{
    return std::make_unique<TDocItemPart>(*this);
}

void TDocItemPart::CopyToDir(const QString& folder) const
{
    CopyReplacing_DocItems(FileName, folder);
}

// Resolves the type code once and keeps it. A code given from outside wins; a typed transit
// document gets it from its root element and version, a plain transit file gets a fixed one, and
// the other kinds return an empty string.
QString TDocItemPart::GetIdentCode()
{
    if (!IdentCode.isEmpty())
        return IdentCode;
    if (DocType == ietTrztPrm) {
        QString root;
        QString version;
        try {
            ReadXMLRootAndVersion(FileName, root, version);
        } catch (const Exception& e) {
            // The reader's message is wrapped so that the file name reaches the error report;
            // without it a letter with several files would not show which one is bad.
            throw Exception(QStringLiteral("Не удалось определить тип документа (%1 - не XML-файл). %2")
                                .arg(FileName, e.message()));
        }
        const QString code = TransitTypeOfRoot(root, version);
        if (code.isEmpty())
            throw Exception(QStringLiteral("Не удалось определить тип документа"));
        // Stored only after a successful lookup, so a failed attempt is repeated on the next call
        // instead of leaving an empty answer behind.
        IdentCode = code;
    } else if (DocType == ietTrzt) {
        IdentCode = QStringLiteral("KVB0STND");
    }
    return IdentCode;
}

TDocOrderItemPart::TDocOrderItemPart(TDocOrderItemPart& other)
    : TDocItemPart(other)
    , ZipFileName(other.ZipFileName)
{
}

// Assign clones parts through the base type; without this version the copy would be a plain part
// and lose the ZIP name.
std::unique_ptr<TDocItemPart> TDocOrderItemPart::Clone()
{
    return std::make_unique<TDocOrderItemPart>(*this);
}

void TDocOrderItemPart::CopyToDir(const QString& folder) const
{
    TDocItemPart::CopyToDir(folder);
    // A ZIP is optional: an empty name or a file that has gone is passed over, while a missing
    // main file makes the base call throw.
    if (!ZipFileName.isEmpty() && QFile::exists(ZipFileName))
        CopyReplacing_DocItems(ZipFileName, folder);
}

// --- items ---

void TDocItem::Assign(TDocItem& source)
{
    // Deep copy: the parts are cloned, so the two items share nothing and can be changed or
    // destroyed separately. The source is not const because cloning may resolve its type codes.
    DocID = source.DocID;
    FCurrentDocState = source.FCurrentDocState;
    ContragentCode = source.ContragentCode;
    DepositaryCode = source.DepositaryCode;
    MainDocItemPart = source.MainDocItemPart ? source.MainDocItemPart->Clone() : nullptr;
    // The list is emptied before the source's list is read, so the source must be a different
    // item.
    DocItemPartList.clear();
    for (const auto& part : source.DocItemPartList)
        DocItemPartList.push_back(part->Clone());
}

// The part that speaks for the whole item: the main part if there is one, else the first of the
// list, else null.
const TDocItemPart* TDocItem::Leading() const
{
    if (MainDocItemPart)
        return MainDocItemPart.get();
    return DocItemPartList.empty() ? nullptr : DocItemPartList.front().get();
}

// An item without a main part counts as a plain transit bundle whatever types its listed parts
// carry, and so does an item with no parts at all. InsertIntoDatabase and ShiftToDesiredState
// choose their path by this value.
TIEDocType TDocItem::DocType() const
{
    return MainDocItemPart ? MainDocItemPart->DocType : ietTrzt;
}

// Derived from the leading part's file name, not stored; empty for an item without parts, which
// callers must check before using it as a folder.
QString TDocItem::DocPath() const
{
    const TDocItemPart* part = Leading();
    return part ? QFileInfo(part->FileName).absolutePath() : QString();
}

QString TDocItem::IdentCode()
{
    // The same choice as Leading, repeated because GetIdentCode may store its result and so cannot
    // be called through the const pointer that Leading returns.
    TDocItemPart* part = MainDocItemPart ? MainDocItemPart.get()
                                         : (DocItemPartList.empty() ? nullptr : DocItemPartList.front().get());
    return part ? part->GetIdentCode() : QString();
}

// Only the leading part decides: in a bundle the flags of the later files have no effect.
bool TDocItem::Encrypted() const
{
    const TDocItemPart* part = Leading();
    return part && part->Encrypted;
}

bool TDocItem::TransferAgentContract() const
{
    if (MainDocItemPart)
        return MainDocItemPart->TransferAgentContract;
    // Unlike the encryption flag, one flagged part anywhere in the bundle is enough, so the
    // transfer agent checks run even if the first file is not marked.
    for (const auto& part : DocItemPartList)
        if (part->TransferAgentContract)
            return true;
    return false;
}

// Copies main part, listed parts and covering letter, replacing files of the same name. A failure
// throws midway and leaves the files copied so far; running it again is harmless because each copy
// replaces its target.
void TDocItem::CopyToDir(const QString& folder) const
{
    if (!QDir().mkpath(folder))
        throw Exception(QStringLiteral("Не удалось создать папку «%1»").arg(folder));
    if (MainDocItemPart)
        MainDocItemPart->CopyToDir(folder);
    for (const auto& part : DocItemPartList)
        part->CopyToDir(folder);
    const QString letter = QDir(DocPath()).filePath(CoveringLetterName);
    // The letter belongs to no part, so it is looked up beside the files. An item without parts
    // has an empty path, which would otherwise point at the program's current folder.
    if (!DocPath().isEmpty() && QFile::exists(letter))
        CopyReplacing_DocItems(letter, folder);
}

TDocItem& TDocList::Add()
{
    // Items are held by pointer, so the returned reference stays valid while the list grows; the
    // import keeps such addresses until it clears the list at the end of the turn.
    FItems.push_back(std::make_unique<TDocItem>());
    return *FItems.back();
}

// --- the tables ---

bool IsRefusedTransitCode(const QString& identCode)
{
    static const QStringList codes{
        QStringLiteral("2SEEV021"), QStringLiteral("2SEEV012"), QStringLiteral("2SEEV082"), QStringLiteral("2SEEV031"),
        QStringLiteral("2SEEV039"), QStringLiteral("2SEEV061"), QStringLiteral("2SEEV041"), QStringLiteral("2SEEV042"),
        QStringLiteral("2SEEV043"), QStringLiteral("2SEEV044"), QStringLiteral("2ADMI041"), QStringLiteral("2ADMI021"),
        QStringLiteral("2ADMI042"), QStringLiteral("2SEEV033"), QStringLiteral("2SEEV040"), QStringLiteral("2SEEV411"),
        QStringLiteral("2SEEV034"), QStringLiteral("2ND001"),   QStringLiteral("2ND003"),   QStringLiteral("2ND002"),
        QStringLiteral("2ND004"),   QStringLiteral("2ND005"),   QStringLiteral("2SEEV038"), QStringLiteral("2SEEV382"),
        QStringLiteral("2SEMT013"), QStringLiteral("2SEMT014")};
    // The match is exact and case-sensitive; an empty code is not in the list and so is not
    // refused.
    return codes.contains(identCode);
}

// Checks the file's extension against the row of its code. The result is false both for an unknown
// code and for a wrong extension, and knownCode tells the two apart. For example, ANKET with
// "scan.jpg" looks up ".JPG" and passes; ANKET with "scan.pdf" gives false with knownCode true; an
// unlisted code gives false with knownCode false.
bool IsAllowedFileDocument(const QString& identCode, const QString& fileName, bool& knownCode)
{
    struct Row
    {
        const char* code;
        const char* extensions; // nullptr: any file
    };
    static const Row rows[] = {
        {"ANKET", ".JPEG.JPG.HTML"}, {"EXORDXML", ".XML"}, {"EXRPRST", ".DBF"},
        {"EXUVD", ".JPEG.JPG.PNG.PCX.BMP"}, {"REQUEST", ".XML"}, {"EXT_FILE", nullptr},
    };
    // Set before the loop so that the caller's old value never survives an unknown code.
    knownCode = false;
    for (const Row& row : rows) {
        if (identCode != QLatin1String(row.code))
            continue;
        knownCode = true;
        // A row without a list accepts the file before its suffix is looked at, so even a file
        // without extension passes here.
        if (!row.extensions)
            return true;
        const QString suffix = QFileInfo(fileName).suffix();
        // A file without extension has none to find in the list.
        if (suffix.isEmpty())
            return false;
        return QString::fromLatin1(row.extensions).contains(QLatin1Char('.') + suffix.toUpper());
    }
    return false;
}

// --- the covering letter ---

namespace {

// Returns the first direct child element of that name, or null. A null node is accepted, so the
// result of one lookup can be passed on to the next without a check.
xmlNodePtr ElementChild(xmlNodePtr node, const char* name)
{
    for (xmlNodePtr child = node ? node->children : nullptr; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, BAD_CAST name) == 0)
            return child;
    return nullptr;
}

// Follows the first matching child at each step and does not go back: if the first CONTRAGENT has
// no CONTRAGENT_CODE, a second CONTRAGENT is not tried.
xmlNodePtr ElementPath(xmlNodePtr node, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        node = ElementChild(node, name);
        if (!node)
            return nullptr;
    }
    return node;
}

// A missing attribute and an empty one both give an empty string; callers compare with "YES", so
// both mean no.
QString AttrValue(xmlNodePtr node, const char* name)
{
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    const QString text = value ? QString::fromUtf8(reinterpret_cast<const char*>(value)) : QString();
    // xmlGetProp hands over an allocated copy, which must be released after the text is converted.
    xmlFree(value);
    return text;
}

// A name from the letter leads to a file of the letter's own folder: no
// absolute path and no step up.
bool NameStaysInFolder(const QString& name)
{
    // Rejects an empty name, a leading slash or backslash, and a drive form such as "C:a.xml",
    // recognised by the colon in second place.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))
        || (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return false;
    // Backslashes become slashes first, so "a\..\..\b.xml" is split into its steps and refused.
    // Only a whole step of two dots counts: "a..b.xml" passes.
    const QStringList steps = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return !steps.contains(QStringLiteral(".."));
}

// The file the name leads to, resolved, lies in the folder: a link inside the
// folder does not lead out of it.
bool ResolvesInFolder(const QString& folder, const QString& fileName)
{
    // Both paths are resolved, since comparing a resolved path with an unresolved one would fail
    // wherever the folder itself lies behind a link. An empty result, as for a folder that does
    // not exist, is refused.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonical = QFileInfo(fileName).canonicalFilePath();
    // The added slash makes the match end at a folder boundary: without it "/out/doc12/a.xml"
    // would count as lying in "/out/doc1".
    return !canonicalFolder.isEmpty() && canonical.startsWith(canonicalFolder + QLatin1Char('/'));
}

// Reads one covering letter into items. They are collected aside and handed to the list only after
// the whole letter has been accepted, so a letter that fails leaves no half-read items behind.
class TLetterReader
{
public:
    explicit TLetterReader(const QString& path)
        : FPath(path)
        , FPrefix(QStringLiteral("Ошибка во входящем xml-описании документа\rФайл «") + path + QStringLiteral("»\r"))
    {
    }

    // Does not return, so code after a failed check may rely on the checked pointer or text.
    [[noreturn]] void Fail(const QString& text) const { throw Exception(FPrefix + text); }

    void Read(TDocList& list)
    {
        TXMLDocHelper xml;
        xml.SetValidateOnParse(false);
        xml.LoadFromFile(FPath, false);
        xmlNodePtr root = xml.Root();
        // A file can fail with an error code or simply yield no root element; both end here, and
        // the parser's reason is added only when there is an error code.
        if (xml.ParseError().ErrorCode != 0 || !root) {
            QString text = QStringLiteral("Ошибка разбора xml-описания документа\rФайл «") + FPath + QStringLiteral("»");
            if (xml.ParseError().ErrorCode != 0)
                text += QStringLiteral(":\r") + xml.ParseError().Reason;
            throw Exception(text);
        }
        if (xmlStrcmp(root->name, BAD_CAST "COVERING_LETTER") != 0)
            Fail(QStringLiteral("Корневым элементом должен быть <COVERING_LETTER>"));

        // A single DOC of type FILE makes the whole letter a file letter. This has to be known
        // before anything else is read, because it drops the need for a recipient and makes a
        // listed IDENT_CODE compulsory for each document.
        bool fileLetter = false;
        for (xmlNodePtr doc = root->children; doc && !fileLetter; doc = doc->next) {
            if (doc->type == XML_ELEMENT_NODE && xmlStrcmp(doc->name, BAD_CAST "DOC") == 0) {
                xmlNodePtr type = ElementChild(doc, "DOC_TYPE");
                fileLetter = type && xml.GetText(type, QString()) == QLatin1String("FILE");
            }
        }
        xmlNodePtr recipient = ElementChild(root, "RECIPIENT");
        const bool groupSending = recipient && AttrValue(recipient, "SEND_TO_CONTRAGENTS") == QLatin1String("YES");

        QString recipientCode;
        // A file letter may come without a recipient, and a group letter takes its recipients from
        // the table further down. In both cases the code stays empty while the documents are read.
        if (!fileLetter && !groupSending)
            recipientCode = ReadRecipient(xml, root);

        xmlNodePtr firstDoc = ElementChild(root, "DOC");
        if (!firstDoc)
            Fail(QStringLiteral("Не заполнен блок описания документа - тэг COVERING_LETTER/DOC"));

        std::vector<std::unique_ptr<TDocItem>> built;
        auto item = std::make_unique<TDocItem>();
        item->ContragentCode = recipientCode;
        for (xmlNodePtr doc = firstDoc; doc; doc = doc->next) {
            if (doc->type == XML_ELEMENT_NODE)
                ReadDoc(xml, doc, fileLetter, recipientCode, *item);
        }
        // The depositary is optional; an empty code later leaves its database column untouched.
        if (xmlNodePtr depositary = ElementPath(root, {"DEPOSITARY", "CONTRAGENT", "CONTRAGENT_CODE"}))
            item->DepositaryCode = xml.GetText(depositary, QString());

        // One document is made for each participant: the first code goes to the item already built
        // and each further one to a full copy of it. Assign resolves type codes on the way, so an
        // unrecognisable XML file can fail the letter here.
        if (groupSending) {
            const std::unique_ptr<TKVBQuery> codes = OpenParamQuery(
                QStringLiteral("select person_code from tranzit_contragents where exclude_group_send = 'N'"), {});
            // A letter for the group with nobody in it would leave a document
            // nobody receives while its folder looks sent.
            if (codes->Eof())
                Fail(QStringLiteral("Не найдено ни одного участника транзита для групповой рассылки"));
            item->ContragentCode = codes->FBNS(QStringLiteral("person_code")).trimmed();
            for (codes->Next(); !codes->Eof(); codes->Next()) {
                auto copy = std::make_unique<TDocItem>();
                copy->Assign(*item);
                copy->ContragentCode = codes->FBNS(QStringLiteral("person_code")).trimmed();
                built.push_back(std::move(copy));
            }
        }
        // The original goes to the front only now, because the copies above are made from it and
        // moving it would empty the pointer.
        built.insert(built.begin(), std::move(item));
        // Items are handed over last to first: for codes A, B, C the vector holds A, B, C and the
        // list is given C, B, A.
        for (auto it = built.rbegin(); it != built.rend(); ++it)
            list.Add(std::move(*it));
    }

private:
    QString ReadRecipient(TXMLDocHelper& xml, xmlNodePtr root) const
    {
        // A CONTRAGENT_CODE tag decides by its presence: if it is there but empty the letter
        // fails, even when an account is also given.
        if (xmlNodePtr code = ElementPath(root, {"RECIPIENT", "CONTRAGENT", "CONTRAGENT_CODE"})) {
            const QString text = xml.GetText(code, QString());
            if (text.isEmpty())
                Fail(QStringLiteral("Не заполнен код получателя документа - тэг "
                                    "COVERING_LETTER/RECIPIENT/CONTRAGENT/CONTRAGENT_CODE"));
            return text;
        }
        xmlNodePtr account = ElementPath(root, {"RECIPIENT", "ACCOUNT", "ACCOUNT_CODE"});
        if (!account)
            Fail(QStringLiteral("Отсутствует код получателя документа - тэг "
                                "COVERING_LETTER/RECIPIENT/CONTRAGENT/CONTRAGENT_CODE "
                                "или лицевой счет - тег RECIPIENT/ACCOUNT/ACCOUNT_CODE"));
        const QString accountCode = xml.GetText(account, QString());
        if (accountCode.isEmpty())
            Fail(QStringLiteral("Не заполнен лицевой счет получателя документа - тэг "
                                "COVERING_LETTER/RECIPIENT/ACCOUNT/ACCOUNT_CODE"));
        xmlNodePtr reestr = ElementPath(root, {"RECIPIENT", "ACCOUNT", "REESTR_CODE"});
        QString errorText;
        QString personCode;
        // The tag's presence is passed apart from its text, so that a missing REESTR_CODE can be
        // told from an empty one. The lookup fills either the person code or the error text used
        // below.
        if (!FindTranzitRecipientByAccount(accountCode, reestr != nullptr,
                                           reestr ? xml.GetText(reestr, QString()) : QString(), errorText, personCode))
            Fail(errorText);
        return personCode;
    }

    void ReadDoc(TXMLDocHelper& xml, xmlNodePtr doc, bool fileLetter, const QString& recipientCode, TDocItem& item) const
    {
        xmlNodePtr original = ElementChild(doc, "ORIGINAL_FILE_NAME");
        if (!original)
            Fail(QStringLiteral("Не указан файл документа - тэг COVERING_LETTER/DOC/ORIGINAL_FILE_NAME"));
        const QString name = xml.GetText(original, QString());
        const QString fileName = QFileInfo(FPath).absolutePath() + QLatin1Char('/') + name;
        // Three tests in turn: the name's form, the existence of a regular file, and the resolved
        // location. The last is needed because isFile follows links and would accept one that
        // points elsewhere.
        if (!NameStaysInFolder(name) || !QFileInfo(fileName).isFile()
            || !ResolvesInFolder(QFileInfo(FPath).absolutePath(), fileName))
            Fail(QStringLiteral("Отсутствует указаный файл документа «") + fileName + QStringLiteral("»"));

        auto part = std::make_unique<TDocItemPart>();
        part->FileName = fileName;
        // In a file letter these two attributes are not read, and the part keeps its defaults.
        if (!fileLetter) {
            part->Encrypted = AttrValue(doc, "ENCRYPTED") == QLatin1String("YES");
            part->TransferAgentContract = AttrValue(doc, "TRANSFER_AGENT_CONTRACT") == QLatin1String("YES");
        }
        if (xmlNodePtr ident = ElementChild(doc, "IDENT_CODE")) {
            // For transit documents this code is optional; when it is left empty, GetIdentCode
            // works it out later from the file.
            part->IdentCode = xml.GetText(ident, QString());
            if (fileLetter) {
                bool known = false;
                const bool allowed = IsAllowedFileDocument(part->IdentCode, fileName, known);
                // Tested before the unknown code case: an empty code is unknown too and would get
                // the less helpful message.
                if (part->IdentCode.isEmpty())
                    Fail(QStringLiteral("Не задано значение тэга COVERING_LETTER/DOC/IDENT_CODE прочего документа."));
                if (!known)
                    Fail(QStringLiteral("Недопустимое значение «%1» тэга COVERING_LETTER/DOC/IDENT_CODE прочего документа.")
                             .arg(part->IdentCode));
                if (!allowed)
                    Fail(QStringLiteral("Недопустимый тип файла прочего документа «") + fileName + QStringLiteral("»."));
            }
        } else if (fileLetter) {
            Fail(QStringLiteral("Не указан тип прочего документа - тэг COVERING_LETTER/DOC/IDENT_CODE"));
        }

        xmlNodePtr typeNode = ElementChild(doc, "DOC_TYPE");
        if (!typeNode)
            Fail(QStringLiteral("Не указан тип файла документа - тэг COVERING_LETTER/DOC/DOC_TYPE"));
        const QString typeCode = xml.GetText(typeNode, QString());
        // Refusal depends on the recipient as well as the code: the same message to a recipient
        // whose code does not start with KVB, in whatever case, goes through.
        if (typeCode == QLatin1String("TRZT_PRM") && IsRefusedTransitCode(part->IdentCode)
            && recipientCode.startsWith(QLatin1String("KVB"), Qt::CaseInsensitive))
            throw Exception(QStringLiteral("Транзитное сообщение ") + part->IdentCode
                            + QStringLiteral(" не загружено в ПО ТАЛВ, так как формат данного  сообщения не "
                                             "поддерживается в ПО ТАЛВ"));
        part->DocType = IEDocTypeFromCode(typeCode);
        if (part->DocType == ietTrztPrm || part->DocType == ietFile) {
            // There is one main slot per item, so a second typed or file document in a letter is
            // an error. Documents of other types go to the list, where their number is not
            // limited.
            if (item.MainDocItemPart)
                Fail(QStringLiteral("В ")
                     + (part->DocType == ietTrztPrm ? QStringLiteral("типизированном транзитном")
                                                    : QStringLiteral("прочем"))
                     + QStringLiteral(" документе не может содержаться более одного файла."));
            item.MainDocItemPart = std::move(part);
        } else {
            item.DocItemPartList.push_back(std::move(part));
        }
    }

    QString FPath;
    QString FPrefix;
};

} // namespace

void ReadCoveringLetter(const QString& letterPath, TDocList& list)
{
    TLetterReader(letterPath).Read(list);
}

// Builds an item without a covering letter, for one fixed recipient. The root path is used only in
// the text of an error message.
void AddDepositoryTransitItem(const QStringList& files, const QString& autoIERoot, TDocList& list)
{
    // Exactly one file is required; an empty folder is refused by the same test.
    if (files.size() != 1)
        throw Exception(QStringLiteral(
            "При включенном режиме «Отправка пакетов с автоматическим формированием winf.xml получателю "
            "KVB000MOS000» нельзя помещать несколько xml-файлов в одну и ту же подпапку папки Outbox"));
    const QString& fileName = files.front();
    QString root;
    QString version;
    try {
        ReadXMLRootAndVersion(fileName, root, version);
    } catch (const Exception&) {
        throw Exception(QStringLiteral("Не удалось определить тип документа (%1 - не XML-файл)").arg(fileName));
    }
    const QString code = TransitTypeOfRoot(root, version);
    if (code.isEmpty())
        throw Exception(QStringLiteral("Не удалось определить тип документа"));
    // No recipient test is needed here, unlike in the covering letter, because the recipient is
    // always a KVB code.
    if (IsRefusedTransitCode(code))
        throw Exception(QStringLiteral("Транзитный пакет %1 не загружен в ПО ТАЛВ, так как формат данного сообщения "
                                       "не поддерживается ПО ТАЛВ. Файл «%2» перенесен в папку ошибочных файлов "
                                       "[%3\\ERRORS] режима АвтоИмпортЭкспорт")
                            .arg(code, fileName, autoIERoot));
    // Added only after the last check, so a rejected file leaves the list as it was.
    TDocItem& item = list.Add();
    item.ContragentCode = QStringLiteral("KVB000MOS000");
    item.MainDocItemPart = std::make_unique<TDocItemPart>();
    item.MainDocItemPart->FileName = fileName;
    item.MainDocItemPart->Encrypted = true;
    item.MainDocItemPart->DocType = ietTrztPrm;
    // Storing the code found above spares GetIdentCode a second reading of the file.
    item.MainDocItemPart->IdentCode = code;
}

void AddISOBatchItem(const QString& xmlFile, const QString& zipFile, TDocList& list)
{
    TDocItem& item = list.Add();
    // The part must be of this derived type: InsertIntoDatabase looks for it by a cast to find the
    // ZIP. An empty ZIP name means the batch is the XML alone.
    auto part = std::make_unique<TDocOrderItemPart>();
    part->FileName = xmlFile;
    part->ZipFileName = zipFile;
    part->Encrypted = true;
    part->DocType = ietOrder;
    item.MainDocItemPart = std::move(part);
}

// --- the document ---

void TDocItem::CheckTransferAgentRules()
{
    const QString own = GetOwnCode();
    // The rules concern the registrar's side of the exchange: this participant if it is one,
    // otherwise the recipient.
    const QString registrar = TTAUtils::IsRegistrator(own) ? own : ContragentCode;
    if (!TTAUtils::CheckRegistratorInTA(registrar))
        throw Exception(QStringLiteral(
                            "В справочнике \"Регистраторы\" нет данных, что Регистратор %1 оформил документы, "
                            "необходимые для ЭДО через КВБ как трансфер-агента.(Должны быть выставлены флажки "
                            "\"через трансфер-агента\", \"ТА договор с КВБ\", \"Участник Соглашения об ЭП\").")
                            .arg(registrar));
    const QString code = IdentCode();
    // Taken once, so that the operation and issuer checks use the same day even around midnight.
    const QDate today = QDate::currentDate();
    // Only codes starting with 4 and KVB0STND, the code of plain transit files, are checked as
    // operations; other codes pass this point without a lookup.
    if ((code.startsWith(QLatin1Char('4')) || code == QLatin1String("KVB0STND"))
        && !TTAUtils::CheckValidTaOperation(registrar, code, today))
        throw Exception(QStringLiteral("Операция %1 недопустима для Регистратора %2 при ЭДО через КВБ как "
                                       "трансфер-агента")
                            .arg(code, registrar));
    // Only a typed transit document has a root element to compare. Past this line the main part is
    // sure to exist, since DocType can return this kind only from it.
    if (DocType() != ietTrztPrm)
        return;
    TXMLDocHelper xml;
    xml.SetValidateOnParse(false);
    xml.LoadFromFile(MainDocItemPart->FileName, false);
    if (xml.ParseError().ErrorCode != 0 || !xml.Root())
        throw ELoadOrder(QStringLiteral("Некорректный xml-документ. (%1)").arg(xml.ParseError().Reason));
    const QString root = QString::fromUtf8(reinterpret_cast<const char*>(xml.Root()->name));
    // The code may have been written by hand in the letter, so it is compared with what the file
    // really contains.
    if (!TTAUtils::CheckCorrespondTedicToRoot(code, root))
        throw Exception(QStringLiteral("Тип документа в Описании пакета транзитных документов не соответствует "
                                       "приложенному транзитному документу"));
    if (code.startsWith(QLatin1Char('4'))) {
        QString issuers;
        if (!TTAUtils::CheckValidTAIssuer(registrar, xml, issuers, today))
            throw Exception(QStringLiteral("Эмитент %1 не входит в список допустимых для Регистратора %2 при ЭДО "
                                           "через КВБ как трансфер-агента")
                                .arg(issuers, registrar));
    }
}

void TDocItem::AttachParts()
{
    // The transit row of the document must exist by now, so this runs after the document has been
    // created or loaded and DocID is set.
    const int tranzitDocId = GetCurrentTranzitDocId(DocID);
    for (const auto& part : DocItemPartList) {
        const int fileId = AddToFiles(part->FileName, IEDocTypeToCode(part->DocType), false, true);
        // Only plain transit files are linked in doc_file; the transit detail below is written for
        // each part of the list, whatever its type.
        if (part->DocType == ietTrzt)
            ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) "
                                        "values(:P0, :P1, 'TRNZT_FILE')"),
                         {DocID, fileId});
        AddTranzitFileDetail(tranzitDocId, fileId, part->GetIdentCode());
    }
}

void TDocItem::InsertIntoDatabase()
{
    // Runs before the first insert, so a breach of the rules is reported before any row is written
    // or file stored.
    if (TransferAgentContract())
        CheckTransferAgentRules();
    switch (DocType()) {
    case ietTrzt: {
        // The file is prepared before AttachParts stores it. Only the first file of the bundle is
        // considered, and its name is compared without regard to case.
        if (!DocItemPartList.empty()
            && QFileInfo(DocItemPartList.front()->FileName).fileName().compare(QLatin1String("update.xml"),
                                                                               Qt::CaseInsensitive)
                   == 0)
            PrepareUpdateFile(DocItemPartList.front()->FileName);
        DocID = CreateDocument(QDateTime::currentDateTime(), dtTranzit, GetCounterList()->GetCounter(QStringLiteral("TRZT_NUM")),
                               TDocStatus::dsEdit, false, false);
        AddChangeLog(DocID, CurrentUserId(), QStringLiteral("CREATEDOC"));
        // The row is written as the current, unencrypted one without a recipient; AttachParts
        // needs it, and the update at the end of the method sets recipient and encryption when a
        // recipient is known.
        ExecParamSQL(QStringLiteral("insert into tranzit_docs (doc_id, order_desc_id, is_current, conversation_id, "
                                    "originator_code, store_in_kvb, encrypted, delivery_timed_out) "
                                    "values(:P0, :P1, 'Y', :P2, :P3, 'Y', 'N', 'N')"),
                     {DocID, 57, NewGuidString(), GetOwnCode()});
        AttachParts();
        break;
    }
    case ietTrztPrm:
        // The state walk starts from EDIT: the document is loaded in it, not in
        // the status the settings give documents imported by hand.
        DocID = DocLoader().LoadDocFromXMLFile(MainDocItemPart->FileName, true, TDocStatus::dsEdit,
                                               MainDocItemPart->GetIdentCode());
        // The main file became the document itself; what is attached here are the letter's other
        // documents, if it had some.
        AttachParts();
        break;
    case ietFile: {
        const QString code = MainDocItemPart->GetIdentCode();
        DocID = CreateDocument(QDateTime::currentDateTime(), dtFiles,
                               GetCounterList()->GetCounter(QStringLiteral("FILES_NUM")), TDocStatus::dsEdit, false,
                               false);
        AddChangeLog(DocID, CurrentUserId(), QStringLiteral("CREATEDOC"));
        ExecParamSQL(QStringLiteral("insert into document_file (DOC_ID, order_desc_id) values (:P0, :P1)"),
                     {DocID, GetActiveOrderDescId(code)});
        const int fileId = AddToFiles(MainDocItemPart->FileName, code, false, true);
        ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values(:P0, :P1, 'FILES')"),
                     {DocID, fileId});
        break;
    }
    case ietOrder: {
        DocID = DocLoader().LoadDocFromXMLFile(MainDocItemPart->FileName, true, TDocStatus::dsEdit, QString());
        OrderListFields().FillFields(DocID);
        // The cast gives null for a part of the plain type, and then no attachment is stored.
        const auto* order = dynamic_cast<const TDocOrderItemPart*>(MainDocItemPart.get());
        if (order && !order->ZipFileName.isEmpty()) {
            const int fileId = AddToFiles(order->ZipFileName, QStringLiteral("XML_ADD"), false, true);
            ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) "
                                        "values(:P0, :P1, 'ORDER_XML')"),
                         {DocID, fileId});
        }
        break;
    }
    default:
        // A kind not handled above creates no document, so the recipient update below must not
        // run: DocID would not name a new row.
        return;
    }
    const TIEDocType kind = DocType();
    // The comparison relies on the order of the enum's values: adding or moving one changes which
    // kinds get their recipient written. An empty recipient, usual for file letters, skips the
    // update.
    if (kind <= ietFile && !ContragentCode.isEmpty()) {
        const int tranzitDocId = GetCurrentTranzitDocId(DocID);
        ExecParamSQL(QStringLiteral("update tranzit_docs set recipient_code=:P0, contragent_code=:P0, encrypted=:P1, "
                                    "transfer_agent_contract = :P2 where tranzit_doc_id=:P3"),
                     {ContragentCode, Encrypted() ? QStringLiteral("Y") : QStringLiteral("N"),
                      TransferAgentContract() ? QStringLiteral("Y") : QStringLiteral("N"), tranzitDocId});
        if (!DepositaryCode.isEmpty())
            ExecParamSQL(QStringLiteral("update tranzit_docs set depositary_code=:P0 where tranzit_doc_id=:P1"),
                         {DepositaryCode, tranzitDocId});
    }
}

// Takes the document from EDIT through CHECK and SIGN to SEND, one manager call per state, and
// stops at the first failure. Transit kinds without a recipient have nowhere to go and stay in
// EDIT.
void TDocItem::ShiftToDesiredState()
{
    const TIEDocType kind = DocType();
    const bool editOnly = (kind == ietTrzt || kind == ietTrztPrm || kind == ietTrztWrd) && ContragentCode.isEmpty();
    TDocStatus reaching = TDocStatus::dsEdit;
    try {
        if (editOnly) {
            // A kind that makes no document reaches no state at all.
            if (DocID == 0)
                throw Exception(QStringLiteral("Документ не создан"));
            FCurrentDocState = TDocStatus::dsEdit;
            return;
        }
        TDocManager& manager = DocManager();
        // Each row pairs a state with the call that leads to it: DoneEdit ends in CHECK,
        // DoneChecking in SIGN, Signing in SEND. The rows must stay in this order.
        const struct
        {
            TDocStatus state;
            bool (TDocManager::*step)(int);
        } steps[] = {{TDocStatus::dsCheck, &TDocManager::DoneEdit},
                     {TDocStatus::dsSign, &TDocManager::DoneChecking},
                     {TDocStatus::dsSend, &TDocManager::Signing}};
        FCurrentDocState = TDocStatus::dsEdit;
        for (const auto& s : steps) {
            // Set before the call, so the error names the state that was not reached. If
            // DoneChecking fails, the message names SIGN while FCurrentDocState still holds CHECK.
            reaching = s.state;
            // Clears the text of an earlier failure, so that the message thrown below belongs to
            // this step.
            manager.ClearLastError();
            if (!(manager.*s.step)(DocID))
                throw Exception(manager.LastError());
            FCurrentDocState = s.state;
        }
    } catch (const Exception& e) {
        throw AutoIEException(QStringLiteral("Не удалось привести документ к состоянию %1. %2")
                                  .arg(DocStatusToCode(reaching), e.message()));
    }
}
