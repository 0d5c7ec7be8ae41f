// The course of one load: the kind of the file, its version and format, the
// checks, the rows and the body.
#include "xml/docs/OrderLoader.h"

#include "core/data/DBLib.h"
#include "core/data/ZeltTrans.h"
#include "core/settings/ParamStores.h"
#include "core/text/FormatText.h"
#include "documents/files/PackedFile.h"
#include "documents/iso/ISONotificationManager.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/lookups/Rpz2Messages.h"
#include "documents/transit/TranzitUtils.h"
#include "unloaders/CustomDocUnloader.h"
#include "unloaders/ISOSourceXML.h"
#include "unloaders/UnloaderCollection.h"
#include "xml/LoadExceptions.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/XmlSchemaChecks.h"
#include "xml/docs/XmlTemplateStore.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <initializer_list>

namespace {

// Shared opening of several refusals below; each appends its own detail after " - ".
const QString kWrongFormat = QStringLiteral("Неправильный формат документа");

// Returns the exception instead of throwing it, so the caller writes the throw and the end of the
// path stays visible there. For "Document" the message reads "Неправильный формат документа - нет
// элемента <Document>".
ELoadOrder NoElement(const QString& name)
{
    return ELoadOrder(FormatText(QStringLiteral("%s - нет элемента <%s>"), {kWrongFormat, name}));
}

// Compares whole values, letter case included: "18/4" does not match "18/54", and an empty value
// matches none of the codes listed below.
bool OneOf(const QString& value, std::initializer_list<const char*> list)
{
    return std::any_of(list.begin(), list.end(), [&](const char* item) { return value == QLatin1String(item); });
}

// Order types never loaded from a file, in every operation mode ...
const std::initializer_list<const char*> kRefusedTypes = {"05", "06", "07", "90", "90/ECS", "91", "93", "94",
                                                          "97", "40", "41", "42", "43", "44", "4C"};
// ... and those loaded only by the automatic export and import.
const std::initializer_list<const char*> kAutoIEOnlyTypes = {"10",   "20",   "20/2", "26/1", "16",  "16/1", "16/2", "16/3",
                                                             "19/0", "19/1", "19/9", "530",  "35",  "36",   "37"};
// Settlement orders, loaded only with the setting ENABLE_SUO.
const std::initializer_list<const char*> kSettlementTypes = {"18/4",  "18/5",  "18/54", "18/MARK", "18/BASK", "18/Z",
                                                             "18/Y",  "18/PAR", "18/CAR", "18/GET", "19/4", "19/5"};
// ISO 20022 messages that the depository sends and never receives.
const std::initializer_list<const char*> kRefusedISOCodes = {
    "CA021", "CA011", "CA012", "CA013", "CA014", "CA081", "CA082", "CA311", "CA312", "CA391", "CA351", "CA061", "CA041",
    "CA042", "CA043", "CA044", "CA045", "SN041", "SN042", "AM021", "CA331", "CA401", "CA411", "CA341", "CA321", "CA361",
    "ND001", "ND003", "ND002", "ND004", "ND005", "CA381", "CA382", "CA383", "SM151", "SM131", "SM141"};

} // namespace

// The settings go in before LoadDocFromFile, which does the whole load in one call. Without
// ReadValidateSetting the loader would keep FValidate false and skip the schema checks.
int LoadDocFromXMLFile(const QString& FileName, bool DenyDuplicates, TDocStatus ImportStatus, const QString& OrderTypeId)
{
    TOrderLoader loader;
    loader.SetDenyDuplicates(DenyDuplicates);
    loader.SetImportStatus(ImportStatus);
    loader.SetLoadingDocOrderTypeId(OrderTypeId);
    loader.ReadValidateSetting();
    return loader.LoadDocFromFile(FileName);
}

// The own-order mark lifts only the restriction of kAutoIEOnlyTypes: a type in kRefusedTypes is
// still refused, and a settlement type still needs ENABLE_SUO. The import status is left at
// dsUnknown.
int LoadOwnOrderFromXMLFile(const QString& FileName)
{
    TOrderLoader loader;
    loader.SetDenyDuplicates(true);
    loader.SetOwnOrder(true);
    loader.ReadValidateSetting();
    return loader.LoadDocFromFile(FileName);
}

// Both ids must be set before the load, because with DocIDAlreadyIs no step of LoadDoc assigns
// FDocId and the body goes under the ids given here. Duplicate refusal is not asked for, since no
// new documents row is made.
int LoadIntoExistingDoc(int DocId, int TranzitDocId, const QString& FileName, const QString& OrderTypeId)
{
    TOrderLoader loader;
    loader.SetDocId(DocId);
    loader.SetTranzitDocId(TranzitDocId);
    loader.SetDocIDAlreadyIs(true);
    loader.SetLoadingDocOrderTypeId(OrderTypeId);
    loader.ReadValidateSetting();
    loader.LoadDocFromFile(FileName);
    return DocId;
}

// Only the exact text "YES" turns validation on; "yes" or an absent setting leaves it off.
void TOrderLoader::ReadValidateSetting()
{
    FValidate = GetControlVar(QStringLiteral("SYS"), QStringLiteral("VALIDATE_AT_LOADING")) == QLatin1String("YES");
}

// Parses the file before the transaction opens, so a malformed file is refused without starting
// one. LoadDoc then works from the members FFileName and FXMLDoc, which therefore have to be
// filled first. The result is the id LoadDoc stored, or the one the caller had set.
int TOrderLoader::LoadDocFromFile(const QString& fileName)
{
    FFileName = fileName;
    FXMLDoc = std::make_unique<TXMLDocHelper>();
    FXMLDoc->SetValidateOnParse(false);
    // Read, checked, written out and let go: nothing of it goes into another document.
    FXMLDoc->SetOwnMemory(true);
    // A new document of a transit or repository kind keeps the file packed. The
    // kind is known only after the parse, so the compressing starts beside the
    // parse and the checks for every new load, and stops unused when the load
    // stores no copy or fails.
    if (!FDocIDAlreadyIs)
        FPacked = std::make_unique<TPackedFile>(fileName);
    // The parsed file and the packed copy are let go when the load ends, whichever way.
    struct TParsedFile
    {
        // References to the loader's own pointers, so the destructor releases the members
        // themselves and not copies of them.
        std::unique_ptr<TXMLDocHelper>& doc;
        std::unique_ptr<TPackedFile>& packed;
        // Runs on a normal return and on an exception alike, because the guard is declared before
        // the parse. The document is replaced by an empty helper rather than reset to null, since
        // XMLDoc() dereferences the pointer without a test.
        ~TParsedFile()
        {
            packed.reset();
            doc = std::make_unique<TXMLDocHelper>();
            doc->SetValidateOnParse(false);
        }
    } parsed{FXMLDoc, FPacked};
    // Failure is read from ParseError afterwards; a file that yields no root element is refused in
    // the same way, as the steps of LoadDoc start from the root.
    FXMLDoc->LoadFromFile(fileName, false);
    if (FXMLDoc->ParseError().ErrorCode != 0 || !FXMLDoc->Root())
        throw ELoadOrder(FormatText(QStringLiteral("Некорректный xml-документ. (%s)"), {FXMLDoc->ParseError().Reason}));
    // Refusals inside LoadDoc are thrown as exceptions, and that is what rolls back the rows
    // already written; catching one inside the lambda would let a partial document be kept.
    InThreadTransaction([this] { LoadDoc(); });
    return FDocId;
}

// The steps depend on each other: the kind decides where the version is read, kind and version
// together find the descriptor, the descriptor gives the schema, template and body table, and the
// rows must exist before the body can refer to their ids. Moving a step up leaves it working on
// empty members.
void TOrderLoader::LoadDoc()
{
    FKeys.clear();
    FLoader.reset();
    FLoadingDocType = DetectLoadingDocType();
    // Stays null for transit and repository files, which have no header element to take a number
    // and date from; InsertOrderToDocumets receives that null for them.
    xmlNodePtr header = nullptr;
    switch (FLoadingDocType) {
    case ldtOrder: header = ReadBatchHeader(); break;
    case ldtTranzit: ReadDocVersion(); break;
    // An owner list has no separate header: its root serves both as the header for the rows and as
    // the body.
    case ldtPARTADOrder:
        ReadDocVersion();
        header = FXMLDoc->Root();
        break;
    case ldtRepozit:
        throw ELoadOrder(QStringLiteral("Загрузка для репозитарных документов формата 1.0 возможно только в режиме "
                                        "Автоэкспорта/импорта с автоматической конвертацией формата"));
    case ldtRepozit2: FVersion = GetRpz2FormatVersion(*FXMLDoc); break;
    case ldtISOOrder:
    case ldtISOTranzit: {
        // Without a current schema the version is empty. That does not end the load by itself,
        // because DetectDocDescriptor sets version "1" for some types and an ISO type of the
        // registry can be found without one.
        const IISOSchemaDescriptor* schema = TISONotificationManager::GetInstance().GetCurrentSchema();
        FVersion = schema ? schema->GetVersion() : QString();
        header = FXMLDoc->NodeByNameDepth(FXMLDoc->Root(), QStringLiteral("AppHdr"), 1);
        if (!header)
            throw NoElement(QStringLiteral("AppHdr"));
        break;
    }
    }
    // Needs FVersion from the switch above. It fills the template id, body table, schema key and
    // order descriptor used below, and sets FLoader when the format is read by an unloader.
    DetectDocDescriptor();
    // An existing document already has its rows, so its references are written at once; for a new
    // one the same call waits until the rows have been inserted.
    if (FDocIDAlreadyIs)
        UpdateDocVersionRefs();

    const bool iso = FLoadingDocType == ldtISOOrder || FLoadingDocType == ldtISOTranzit;
    // Repository messages are checked whatever the setting says, because their check is for the
    // attachment file and not the schema. Transit files are checked only with the setting on, and
    // ISO files only when no unloader was found. Batch orders and owner lists get no schema check
    // here.
    if ((FValidate && FLoadingDocType == ldtTranzit) || FLoadingDocType == ldtRepozit2)
        ValidateDoc();
    else if (FValidate && iso && !FLoader)
        ValidateISOFile(FFileName);

    if (!FDocIDAlreadyIs) {
        // Comes before the descriptor rows, which belong to the document whose id is assigned
        // here.
        FDocId = InsertOrderToDocumets(header);
        if (FLoadingDocType == ldtTranzit || FLoadingDocType == ldtISOTranzit)
            InsertTranzitRow();
        else if (FLoadingDocType == ldtRepozit2)
            InsertRpz2Row();
        else
            InsertOrdersRow(header);
        UpdateDocVersionRefs();
    }

    // Where the body starts depends on the kind: the element after ORDER_HEADER for a batch, the
    // root for a transit file or an owner list, AppHdr for ISO kinds, and nothing for repository
    // messages, whose header is processed separately.
    xmlNodePtr body = header;
    if (FLoadingDocType == ldtOrder)
        body = NextElement(header);
    else if (FLoadingDocType == ldtTranzit)
        body = FXMLDoc->Root();
    else if (FLoadingDocType == ldtRepozit2) {
        body = nullptr;
        ProcessRpz2Header();
    }

    // Read back from the stored document, so it works for new and existing documents alike, but
    // only once FDocId is set.
    const QString orderTypeId = GetOrderTypeId(FDocId);
    if (FLoadingDocType == ldtISOOrder && TISONotificationManager::Supported(orderTypeId)) {
        // The registry reads the whole message, so the return skips the template, the unloader and
        // the file storage below.
        LoadISONotificationFromXML(orderTypeId, *FXMLDoc, FDocId);
        return;
    }
    // Formats with a body table are read into it. Those without one, and type 4RESTR08 even if it
    // has one, fall to the branches below, where a new document keeps the file itself.
    if (!FDocTableName.isEmpty() && orderTypeId != QLatin1String("4RESTR08")) {
        if (FLoader) {
            // Only a new document of an "RS" type with a body table gets its files attached here;
            // loading into an existing document leaves its files as they are.
            if (!FDocIDAlreadyIs
                && GetParamValue(QStringLiteral("select count(*) from order_descriptors where order_type_id like 'RS%' "
                                                "and body_table is not null and order_desc_id = :P0"),
                                 {FOrderDescID}, {ftInteger})
                           .toInt()
                       > 0)
                AttachRepozitFiles();
            FLoader->LoadFromFile(FFileName, FDocId, FTranzitDocId);
        } else {
            // Starts the template at its outermost block: a row is inserted, with no filter, key
            // or extra condition yet. LoadBlock goes on to the nested blocks by itself.
            LoadBlock(body, GetXmlTemplateById(FXMLTemplateID), FDocTableName, true, {}, {}, {}, false, {}, {});
            // Has to follow LoadBlock, since it queries the parameter rows that the body has just
            // stored.
            RefuseUnknownAddParams();
        }
    } else if (FLoadingDocType != ldtRepozit2) {
        InsertTranzitAddFields();
        // The message is stored under the transit version's id, not the document's, and its type
        // is the one the caller gave.
        if (FLoadingDocType == ldtISOTranzit && TISONotificationManager::Supported(FLoadingDocOrderTypeId))
            LoadISONotificationFromXML(FLoadingDocOrderTypeId, *FXMLDoc, FTranzitDocId);
        if (!FDocIDAlreadyIs)
            AttachTranzitFile();
    } else if (!FDocIDAlreadyIs) {
        AttachRepozitFiles();
    }
}

void TOrderLoader::RefuseUnknownAddParams()
{
    // The additional parameters of a crediting or debiting order name codes of
    // the depository's directory: a code it does not hold would be stored as
    // a parameter no page, print form or check knows. The load is one
    // transaction, so the refusal leaves nothing of the document behind.
    if (FDocTableName.compare(QLatin1String("order35"), Qt::CaseInsensitive) != 0
        && FDocTableName.compare(QLatin1String("order36"), Qt::CaseInsensitive) != 0)
        return;
    // Picks the first unknown code in the order of add_info_id, so a file with several bad codes
    // is refused naming just one. The rows were written in this same transaction and are visible
    // to the query.
    const QString unknown =
        GetParamValue(QStringLiteral("select ai.param_code from order35_36_add_info ai where ai.doc_id = :P0 and not "
                                     "exists (select from order35_add_param ap where ap.code = ai.param_code) "
                                     "order by ai.add_info_id limit 1"),
                      {FDocId}, {ftInteger})
            .toString();
    // No row found means that the directory holds each code of the order.
    if (!unknown.isNull() && !unknown.isEmpty())
        throw ELoadOrder(FormatText(QStringLiteral("Файл «%s» не загружен: код дополнительного параметра «%s» не "
                                                   "найден в справочнике дополнительных параметров"),
                                    {FFileName, unknown.trimmed()}));
}

// Only a success is remembered: after a failure the next call asks the converters again. The
// converter found is dropped on return, and DetectDocDescriptor looks up its own when it needs one
// for the body.
bool TOrderLoader::RecognisedByConverter()
{
    if (!FConverterType.isEmpty())
        return true;
    std::unique_ptr<TCustomDocUnloader> converter;
    if (!DocToXMLUnloaders().FindByFile(FFileName, converter))
        return false;
    FConverterType = converter->DocType();
    FConverterVersion = converter->Version();
    // A converter that takes the file but gives an empty type counts as no recognition, since an
    // empty FConverterType is what marks "none" elsewhere.
    return !FConverterType.isEmpty();
}

// The converter's type wins whenever one has been asked, even if the root was known and the
// converter was needed only for the version in ReadDocVersion.
QString TOrderLoader::TemplateName() const
{
    return FConverterType.isEmpty() ? NodeName(FXMLDoc->Root()) : FConverterType;
}

// The tests run from the most specific to the most general, and the first match decides. A "Batch"
// root is an order even if the caller named an ISO transit type, and converters are asked only
// when the root has no known template.
TLoadingDocType TOrderLoader::DetectLoadingDocType()
{
    // A type left over here would make RecognisedByConverter answer true at once, without looking
    // at the file.
    FConverterType.clear();
    FConverterVersion.clear();
    const QString root = NodeName(FXMLDoc->Root());
    if (root == QLatin1String("Batch"))
        return ldtOrder;
    if (root == QLatin1String("REGISTER_OF_SHAREHOLDERS")) {
        // A registrar's owner list travels as a transit document when an active
        // descriptor of its type has a document version of the file's version.
        const QString version =
            NodeText(FXMLDoc->NodeByNameDepth(FXMLDoc->Root(), QStringLiteral("version"), 1)).trimmed();
        // An empty version skips the query and leaves the file an owner-list order, as does a
        // version with no matching active descriptor.
        if (!version.isEmpty()
            && GetParamValue(QStringLiteral("select count(*) from order_descriptors od "
                                            "join doc_versions dv on dv.order_desc_id = od.order_desc_id "
                                            "join xml_schemas xs on xs.xml_schema_id = dv.xml_schema_id "
                                            "where od.order_type_id = '4RESTR08' and od.isactive = 'Y' "
                                            "and xs.version = :P0"),
                             {version})
                       .toInt()
                   > 0)
            return ldtTranzit;
        return ldtPARTADOrder;
    }
    if (IsISOTranzitNotifyType(FLoadingDocOrderTypeId))
        return ldtISOTranzit;
    if (IsOrderTemplateActive(root))
        return ldtISOOrder;
    TDocType kind = GetDocTypeByTemplate(root);
    // The converter's type is looked up in place of the root; if that is unknown too, the switch
    // below refuses the file, naming its root.
    if (kind == dtUnknown && RecognisedByConverter())
        kind = GetDocTypeByTemplate(FConverterType);
    switch (kind) {
    case dtTranzit: return ldtTranzit;
    case dtRepozit: return ldtRepozit;
    case dtRepozit2: return ldtRepozit2;
    default: throw ELoadOrder(FormatText(QStringLiteral("Неизвестный тип документа: %s"), {root}));
    }
}

// Checks the outline of the batch on the way to its header and sets FVersion as a side effect. The
// version attribute of Document is preferred; without it the newest template version of the active
// descriptors for the order type is taken.
xmlNodePtr TOrderLoader::ReadBatchHeader()
{
    const xmlNodePtr root = FXMLDoc->Root();
    const xmlNodePtr amount = FXMLDoc->NodeByNameDepth(root, QStringLiteral("Documents_amount"), 1);
    if (!amount)
        throw NoElement(QStringLiteral("Documents_amount"));
    // The text itself is compared, not a number, so "01" is refused like "2".
    if (NodeText(amount) != QLatin1String("1"))
        throw ELoadOrder(QStringLiteral("Не поддерживается загрузка нескольких поручений из одного документа (файла)"));
    const xmlNodePtr document = FXMLDoc->NodeByNameDepth(root, QStringLiteral("Document"), 1);
    if (!document)
        throw NoElement(QStringLiteral("Document"));
    // The header must be the first child element of Document, because the body is later found as
    // the element that follows it. Letter case of its name does not matter.
    const xmlNodePtr header = FirstChildElement(document);
    if (!header)
        throw NoElement(QStringLiteral("ORDER_HEADER"));
    if (NodeName(header).compare(QLatin1String("ORDER_HEADER"), Qt::CaseInsensitive) != 0)
        throw ELoadOrder(FormatText(QStringLiteral("В загружаемом документе ожидался блок [%s], а получен [%s].\r"
                                                   "Возможно следует изменить порядок блоков в xml файле, чтобы он "
                                                   "соответствовал формату."),
                                    {QStringLiteral("ORDER_HEADER"), NodeName(header)}));
    const QString attribute = FXMLDoc->AttrText(document, QStringLiteral("version"));
    // Trimming serves only the test: an attribute of spaces counts as absent, while a filled one
    // is kept exactly as written.
    if (!attribute.trimmed().isEmpty()) {
        FVersion = attribute;
        return header;
    }
    const xmlNodePtr type = FXMLDoc->NodeByNameDepth(header, QStringLiteral("order_t_id"), 1);
    if (!type)
        throw ELoadOrder(FormatText(QStringLiteral("%s - Не удалось определить тип документа, отсутствует поле <order_t_id>"),
                                    {kWrongFormat}));
    // With an empty order_t_id the version stays empty, and the refusal comes later from
    // DetectDocDescriptor as "Не определена версия документа".
    FVersion.clear();
    if (!NodeText(type).isEmpty()) {
        const QString newest =
            GetParamValue(QStringLiteral("select coalesce(max(xt.xml_version), '0') from order_descriptors od "
                                         "join xml_templates xt on xt.xml_template_id = od.xml_template_id "
                                         "where od.order_type_id = :P0 and od.isactive = 'Y'"),
                          {NodeText(type)})
                .toString()
                .trimmed();
        // The query answers '0' when no active descriptor of the type has a template, so "0" means
        // that there is no version to load by.
        if (newest.isEmpty() || newest == QLatin1String("0"))
            throw ELoadOrder(FormatText(QStringLiteral("%s - Не удалось определить версию документа"), {kWrongFormat}));
        FVersion = newest;
    }
    return header;
}

// A missing version arrives as EVersionNotFound and gives the converters a chance to supply one;
// other exceptions pass through unchanged.
void TOrderLoader::ReadDocVersion()
{
    try {
        DetectXmlDocVersion(*FXMLDoc, FVersion);
    } catch (const EVersionNotFound&) {
        if (!RecognisedByConverter())
            throw ELoadOrder(FormatText(QStringLiteral("%s - отсутствует версия"), {kWrongFormat}));
        FVersion = FConverterVersion;
    }
}

// Works out the template locator and options for the kind, refuses types that may not be loaded,
// and keeps what DetermineDocType finds. It may also replace FVersion for some ISO types, so later
// steps must read the version after it.
void TOrderLoader::DetectDocDescriptor()
{
    QStringList options;
    QString typeName;
    QString orderTypeId;
    const xmlNodePtr root = FXMLDoc->Root();
    const auto refuse = [&](const QString& type) {
        return ELoadOrder(FormatText(QStringLiteral("Файл «%s» с документом типа %s не загружен в ПО ТАЛВ, так как формат "
                                                    "данного сообщения не поддерживается ПО ТАЛВ."),
                                     {FFileName, type}));
    };
    switch (FLoadingDocType) {
    case ldtOrder: {
        typeName = NodeText(FXMLDoc->NodeByName(root, QStringLiteral("ORDER_HEADER\\order_t_id")));
        const bool autoIE = GetControlVar(QStringLiteral("SYS"), QStringLiteral("OPERMODE")) == QLatin1String("AUTOIE");
        // For example, "05" is refused in any mode, while "10" is taken when OPERMODE is "AUTOIE"
        // or the workstation made the order itself.
        if (OneOf(typeName, kRefusedTypes) || (!autoIE && !FOwnOrder && OneOf(typeName, kAutoIEOnlyTypes)))
            throw refuse(typeName);
        // A missing parameter store counts as the setting being off, so settlement orders are
        // refused then.
        if (OneOf(typeName, kSettlementTypes) && !(ParamStore() && ParamStore()->GetPBNB(QStringLiteral("ENABLE_SUO"))))
            throw refuse(typeName);
        break;
    }
    case ldtTranzit: typeName = TemplateName(); break;
    case ldtPARTADOrder: typeName = NodeName(root); break;
    case ldtRepozit2:
        typeName = NodeName(root);
        // An incoming message is matched by two options, "RMLikeDocument=Y" and the product;
        // others give "RMLikeDocument=N" and add their events model between the two.
        if (IsRpz2IncomingMessage(*FXMLDoc)) {
            options << QStringLiteral("RMLikeDocument=Y");
        } else {
            options << QStringLiteral("RMLikeDocument=N");
            options << QStringLiteral("EventsModel=") + GetRpz2EventsModel(*FXMLDoc);
        }
        options << QStringLiteral("product=") + GetRpz2OutForm(*FXMLDoc);
        break;
    case ldtISOOrder:
        typeName = NodeText(FXMLDoc->NodeByName(root, QStringLiteral("AppHdr\\BizSvc")));
        // Checked on the code as it stands in the file, before AC023 below is exchanged for
        // another locator.
        if (OneOf(typeName, kRefusedISOCodes))
            throw refuse(typeName);
        // These codes use version "1" whatever the current schema's version is.
        if (OneOf(typeName, {"GF652", "CA332", "CA334"}))
            FVersion = QStringLiteral("1");
        if (typeName == QLatin1String("AC023")) {
            typeName = QStringLiteral("IdentificationVerificationRequest");
            FVersion = QStringLiteral("1");
        }
        break;
    case ldtISOTranzit:
        // The root name is only the locator here; the order type comes from the caller and goes to
        // DetermineDocType as a separate argument.
        typeName = NodeName(root);
        orderTypeId = FLoadingDocOrderTypeId;
        break;
    default: break;
    }
    TDocInfo info;
    if (!DetermineDocType(FLoadingDocType, typeName, FVersion, options, info, orderTypeId))
        throw ELoadOrder(FVersion.isEmpty() ? QStringLiteral("Не определена версия документа")
                                            : QStringLiteral("Не удалось определить тип документа"));
    // The members are filled only after a successful search, and LoadDoc relies on them from here
    // on.
    FXMLTemplateID = info.XmlTemplateId;
    FDocTableName = info.BodyTable;
    FDocumentDescID = info.DescId;
    FOrderDescID = info.OrderDescId;
    // A stored template whose whole text is "doc_unloader" is a marker that the body is read by an
    // unloader. Only then is FLoader searched for, and LoadDoc chooses between unloader and
    // template by whether it is set. Types the ISO registry supports are left out and need no
    // unloader.
    if (!TISONotificationManager::Supported(info.OrderTypeId)
        && GetXmlTemplateById(FXMLTemplateID, TStoredTextEmpty::NoText) == QLatin1String("doc_unloader")
        && !DocToXMLUnloaders().FindByFile(FFileName, FLoader))
        throw ELoadOrder(QStringLiteral("Не найден загрузчик для документа"));
}

QString TOrderLoader::RepozitAttachmentFile()
{
    const QString name = NodeText(FXMLDoc->NodeByName(FXMLDoc->Root(), QStringLiteral("documentation\\attachment\\name")));
    if (name.isEmpty())
        return {};
    // Only a file beside the loaded one: the name comes from the file.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':'))
        || name == QLatin1String(".") || name == QLatin1String(".."))
        throw ELoadOrder(FormatText(QStringLiteral("Недопустимое имя файла вложения «%s»"), {name}));
    // Built from the loaded file's folder: "a.pdf" named in "/in/msg.xml" gives "/in/a.pdf".
    // Whether the file exists is left to the caller.
    return QFileInfo(FFileName).absoluteDir().filePath(name);
}

void TOrderLoader::ValidateDoc()
{
    if (FLoadingDocType != ldtRepozit2) {
        try {
            // Nothing has touched the parsed file before its check.
            CheckParsedXMLAgainstDocSchema(*FXMLDoc, FDocumentDescID);
        } catch (const EValidateErorr& e) {
            // The longer message needs a new exception object, so the place and reason of the
            // error are copied over by hand; a field left out here would be lost to the caller.
            EValidateErorr decorated(e.message() + QStringLiteral("\rДля анализа ошибок в XML документе используйте "
                                                                  "штатные средства.")
                                     + QStringLiteral("\rПодробнее об этом можно узнать в руководстве пользователя."));
            decorated.Line = e.Line;
            decorated.Position = e.Position;
            decorated.Element = e.Element;
            decorated.Reason = e.Reason;
            throw decorated;
        }
        return;
    }
    // Files are attached only to new documents, so an existing one needs no attachment beside the
    // loaded file.
    if (FDocIDAlreadyIs)
        return;
    const QString attachment = RepozitAttachmentFile();
    // A message that names no attachment passes; a named one must be a regular file, so a folder
    // of that name is refused too.
    if (!attachment.isEmpty() && !QFileInfo(attachment).isFile())
        throw EValidateErorr(QStringLiteral("Наименование файла PDF не совпадает с наименованием, указанным в xml-документе."));
}
