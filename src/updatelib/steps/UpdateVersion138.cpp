// Version 138: the reports of several orders print through common print forms
// with their own print statements and templates; the fraction columns of
// securities; the repository's format 4.1 with three new documents; the
// counter of the requisites of order 07.
#include "updatelib/VersionStep.h"

#include "updatelib/IsoNotificationSchemas.h"
#include "updatelib/RepozitDocuments.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/DescriptorLinkRows.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/SecurityFractions.h"
#include "updatelib/steps/StepRowPatterns.h"

#include <QStringList>

namespace {

// Runs one fixed sequence against the database: the step body stamps the version, then calls the
// helper functions, then refreshes templates and statements and adds a counter. The helpers pass
// nothing to each other and meet only through database rows, keyed by descriptor numbers, template
// names and statement names. Within a helper, templates, statements, models and codes are
// therefore put in place before the calls that refer to them by name.
void runScript_v138(const char* name)
{
    // The name comes without folder or extension: "UPDATE_4373" loads steps/v138/UPDATE_4373.sql.
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v138/") + QLatin1String(name) + QStringLiteral(".sql")));
}

// Each group prepares the templates and statements it brings along, then moves its descriptors.
// MovePrintForm takes the descriptor, the new form, the statement, the template with its version,
// and last the old form: 503 goes from form 105 to 162.
void printForms()
{
    AnnouncePrintForm(162);
    StoreXmlTemplate(QStringLiteral("RF005_print_1"), QStringLiteral("doc_unloader"), 1, QStringLiteral("1"));
    // The empty statement name is deliberate in form: descriptors 503 and 533 name a template
    // only, while the other moves name a statement too.
    MovePrintForm(503, 162, QString(), QStringLiteral("RF005_print_1"), QStringLiteral("1"), 105);

    AnnouncePrintForm(190);
    MovePrintForm(533, 190, QString(), QStringLiteral("GF063"), QStringLiteral("2"), 154);

    CatalogXmlTemplate(QStringLiteral("MF530_print_1"), 1);
    CatalogSqlText(QStringLiteral("report530_v1"));
    MovePrintForm(158, 150, QStringLiteral("report530_v1"), QStringLiteral("MF530_print_1"), QStringLiteral("1"), 125);

    CatalogXmlTemplate(QStringLiteral("GF033_XSLT"), 1);

    AnnouncePrintForm(160);
    CatalogXmlTemplate(QStringLiteral("MF035_print_1"), 10);
    CatalogSqlText(QStringLiteral("report35_v10"));
    CatalogXmlTemplate(QStringLiteral("O_352_print_1"), 1);
    CatalogSqlText(QStringLiteral("xml352_v1"));
    CatalogSqlText(QStringLiteral("rpt_enc_1"));
    // The old form differs by descriptor, so it is kept in the row: 187 leaves form 140, 399
    // leaves form 96, and both arrive at 160 with the same statement and template.
    const struct
    {
        int desc;
        int oldForm;
    } orders35[] = {{187, 140}, {399, 96}, {518, 122}, {189, 140}};
    for (const auto& o : orders35)
        MovePrintForm(o.desc, 160, QStringLiteral("report35_v10"), QStringLiteral("MF035_print_1"), QStringLiteral("10"),
                      o.oldForm);

    AnnouncePrintForm(160);
    CatalogXmlTemplate(QStringLiteral("MF036_print_1"), 10);
    CatalogSqlText(QStringLiteral("report36_v11"));
    CatalogXmlTemplate(QStringLiteral("O_362_print_1"), 1);
    CatalogSqlText(QStringLiteral("xml362_v1"));
    // Template name and version belong together and must match the versions cataloged above:
    // O_362_print_1 goes with "1", MF036_print_1 with "10". All five descriptors share the
    // statement report36_v11.
    const struct
    {
        int desc;
        const char* templateName;
        const char* xmlVersion;
        int oldForm;
    } orders36[] = {{190, "MF036_print_1", "10", 141}, {519, "O_362_print_1", "1", 115}, {520, "O_362_print_1", "1", 115},
                    {154, "MF036_print_1", "10", 64},  {155, "MF036_print_1", "10", 64}};
    for (const auto& o : orders36)
        MovePrintForm(o.desc, 160, QStringLiteral("report36_v11"), QLatin1String(o.templateName),
                      QLatin1String(o.xmlVersion), o.oldForm);

    CatalogXmlTemplate(QStringLiteral("MF093_print_1"), 3);
    CatalogSqlText(QStringLiteral("report93_3"));
    MovePrintForm(199, 150, QStringLiteral("report93_3"), QStringLiteral("MF093_print_1"), QStringLiteral("3"), 147);
}

// What version 136.3 ends with: the voting and meeting reference columns, then
// the notification schema 4.0 again.
void votingReferences()
{
    runScript_v138("UPDATE_4373");
    const int size = GetColumnSize(QStringLiteral("meeting_notifications"), QStringLiteral("reference"));
    // A column of 20 is widened to 35 and loses its not-null rule; at 35 or more both statements
    // are skipped, so the rule is dropped only along with a widening. A size of zero or less also
    // skips them.
    if (size > 0 && size < 35) {
        SetNVarCharColumnLength(QStringLiteral("meeting_notifications"), QStringLiteral("reference"), 35, true);
        ExecuteStatement(QStringLiteral("alter table meeting_notifications alter column reference drop not null"));
    }
    RegisterIsoNotificationSchema(23);
}

void repozitFormat41()
{
    // This dictionary lies in the v130 folder, so runScript_v138, whose path is fixed to v138,
    // cannot load it.
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v130/REPOZIT2_DICT_V3_6.sql")));
    // The values 40 and 209 come back in the message set call that ends this function; change them
    // together.
    RegisterXmlSchemaVersion(40, 39, QStringLiteral("REPOZIT2"), QStringLiteral("4.1"), 209);
    AddRepozitEventsModel(QStringLiteral("kvbext:creditSupportAnnex"), QStringLiteral("Обеспечение исполнения обязательств"));
    AddRepozitEventsModel(QStringLiteral("kvbext:designationRA"), QStringLiteral("Назначение информирующих лиц"));
    AddRepozitEventsModel(QStringLiteral("kvbext:rejectionRA"), QStringLiteral("Отказ от функций информирующего лица"));
    // The documents below are registered with this code "10", so it is added before them.
    AddDtcDesc(QStringLiteral("10"), QStringLiteral("Сделки без продукта"));
    // Each model repeats, letter for letter, one of the event models added above; CM015, for
    // example, uses kvbext:creditSupportAnnex.
    const struct
    {
        const char* orderType;
        int desc;
        const char* name;
        const char* model;
    } documents[] = {
        {"CM015", 221, "Анкета договора, заключенного в целях обеспечения исполнения обязательств",
         "kvbext:creditSupportAnnex"},
        {"CM016", 238, "Заявление о назначении Информирующих лиц", "kvbext:designationRA"},
        {"CM017", 239, "Заявление об отказе от функций Информирующего лица", "kvbext:rejectionRA"},
    };
    for (const auto& d : documents) {
        const QString orderType = QLatin1String(d.orderType);
        const QString model = QLatin1String(d.model);
        // The model is passed twice, once by itself and once as the only entry of a list. The name
        // is read as UTF-8 because it is Cyrillic; the codes are plain ASCII.
        RegisterRepozitDocument(orderType, QString::fromUtf8(d.name), QStringLiteral("nonpublicExecutionReport"), model,
                                QStringLiteral("10"), d.desc, {model});
        AddRepozitRights(orderType, {QStringLiteral("rpzDocs"), QStringLiteral("RPZDocFlow")});
    }
    RegisterRepozitMessageSet7(40, 209, 1380);
}

} // namespace

ZELT_VERSION_STEP(138)
{
    SetSchemaVersion(QStringLiteral("138"), true);
    printForms();
    RegisterIsoNotificationSchema(23);
    AddSecurityFractions();
    votingReferences();
    repozitFormat41();

    // These are not the O_352_print_1 and O_362_print_1 templates that printForms catalogs.
    CatalogXmlTemplate(QStringLiteral("O_352"), 1);
    CatalogXmlTemplate(QStringLiteral("O_362"), 1);
    for (const char* sqlId : {"xml352_v1", "xml362_v1", "copy352_v1", "copy362_v1"})
        CatalogSqlText(QLatin1String(sqlId));

    AddCounterRow(QStringLiteral("o07_pay_req_id"), QStringLiteral("Y"), QStringLiteral("ID для реквизитов 07 распоряжения"),
                  QString(), true);
    for (const char* name : {"ROUBLES", "CURRENCIES", "CLEARING_DETAILS", "DELETE_DETAILS"})
        CatalogXmlTemplate(QLatin1String(name), 1);
}
