// Version 128: the ISO 20022 general-meeting exchange (bulletins, the voting
// instructions CA041 to CA043 and the transit meeting, voting and processing
// messages), the clearing details of order 07, the operation base's name in
// orders 35 and 36, and version 3.5 of the repository schema.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/DocCategory.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/RepozitDocuments.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CollateralMarkingTemplates.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/MeetingDocumentsRegistration.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// The names below are Russian and the source holds them as UTF-8. QLatin1String, used for the
// plain ASCII codes, would turn each byte into a character of its own and garble them.
QString u_v128(const char* text)
{
    return QString::fromUtf8(text);
}

// Id of the XML_Schemas row that the version step writes before the registrations. The descriptors
// of both kinds of message and the transit document versions refer to it.
const int kIsoSchema = 19;
const int kIsoPrintForm = 54;

// A voting instruction the participant sends.
struct Instruction {
    int desc;
    const char* code;
    const char* name;
    const char* page;
};

// Version 128.5 addresses these three descriptors again by number when it corrects their first
// page, so an id changed here must be changed there too.
const Instruction kInstructions[] = {
    {163, "CA041", "Документ о голосовании", "CA041_1"},
    {164, "CA042", "Список раскрывшихся, но не голосовавших владельцев", "CA042_1"},
    {165, "CA043", "Список нераскрывшихся номинальных держателей", "CA043_1"},
};

// A transit message of the meeting exchange.
struct TransitMessage {
    int desc;
    const char* code;
    const char* name;
    // Goes into the descriptor row only. The link to print form 54 in rpt_rel_od is made by
    // linkTransitPrintForm for all messages, including those with -1 here.
    int printFormColumn; // <0: none
    // Numbered separately from desc although the ranges overlap: 167 is the descriptor of 2SEEV012
    // but the document version of 2SEEV041. Mixing up the two would still give a number that
    // exists.
    int docVersion;
    const char* templateName;
    // Messages of one category must stand next to each other, because registerTransitMessages
    // notices a new category only by comparing with the row before.
    const char* category;
};

const TransitMessage kNotifications[] = {
    {166, "2SEEV021", "Сообщение об отмене собрания", -1, 163, "MeetingCancellation", "edoMeetingNotifications"},
    {167, "2SEEV012", "Сообщение о собрании", -1, 164, "MeetingNotification", "edoMeetingNotifications"},
    {169, "2SEEV061", "Прием/отказ инструкции", -1, 165, "MeetingInstructionStatus", "edoMeetingNotifications"},
    {170, "2SEEV082", "Сообщение об итогах собрания", -1, 166, "MeetingResultDissemination", "edoMeetingNotifications"},
};

// The first three rows share the MeetingInstruction template with the participant's own
// instructions CA041 to CA043. The last three fall into a second category, so this table makes the
// category change once at 175.
const TransitMessage kInstructionsAndProcessing[] = {
    {172, "2SEEV041", "Документ о голосовании", 54, 167, "MeetingInstruction", "edoVotingInstructions"},
    {173, "2SEEV042", "Список раскрывшихся и не голосовавших владельцев", 54, 168, "MeetingInstruction",
     "edoVotingInstructions"},
    {174, "2SEEV043", "Список нераскрывшихся владельцев", 54, 169, "MeetingInstruction", "edoVotingInstructions"},
    {175, "2ADMI041", "Уведомление о приеме/отказе в приеме сообщения", 54, 170, "SystemEventNotification",
     "edoProcessingNotifications"},
    {176, "2ADMI042", "Сообщение о присвоении КВБ референса КД", 54, 171, "SystemEventNotification",
     "edoProcessingNotifications"},
    {177, "2ADMI021", "Сообщение об отказе в приеме (по техническим причинам)", 54, 172, "MessageReject",
     "edoProcessingNotifications"},
};

// The meeting templates are filled by the notification model, not by the
// template engine: their text only names the unloader, or is "null".
void storeMeetingTemplate(const char* name)
{
    const QString text = QLatin1String(name) == QLatin1String("MeetingInstruction") ? QStringLiteral("doc_unloader")
                                                                                    : QStringLiteral("null");
    StoreXmlTemplate(QLatin1String(name), text, 1, QStringLiteral("1"));
}

// Only an insert, so a name changed in the tables above does not reach a row that is already
// there, unlike in UpsertVotingInstructionOrderCodes. The placeholders carry no quotes because
// StepLiteral supplies the finished literal.
void addTransitOrderCode(const TransitMessage& m)
{
    InsertOrKeep(QStringLiteral("insert into order_codes (order_type_id, order_name, doc_type, period, hde_def_period, "
                                "hde_max_period, in_use) values (%1, %2, 'TRANZIT', 0, 0, 0, 'N')")
                     .arg(StepLiteral(m.code), StepLiteral(m.name)));
}

// The row is looked up by descriptor and print form, not by document version, so a second run adds
// nothing even if the version differs. For 2SEEV041 the statement selects 172, 54, 'Y', '', 167.
// Each arg call fills all places of its number, which is why %1 and %2 can be used again in the
// condition.
void linkTransitPrintForm(const TransitMessage& m)
{
    InsertOrKeep(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive, caption, doc_version_id) "
                                "select %1, %2, 'Y', '', %3 where not exists (select 1 from rpt_rel_od where "
                                "order_desc_id = %1 and print_form_id = %2)")
                     .arg(m.desc)
                     .arg(kIsoPrintForm)
                     .arg(m.docVersion));
}

// Messages that share a template store it again with the same text, as 172, 173 and 174 do.
// Storing first means that the binding finds the template whichever message comes first.
void bindTemplate_v128(const TransitMessage& m)
{
    storeMeetingTemplate(m.templateName);
    SetDescriptorXmlTemplateByXmlVersion(QLatin1String(m.templateName), QStringLiteral("1"), m.desc);
}

// Registers a half-open range of messages in passes, each building on the one before: order codes,
// descriptors, document versions, then print form links and templates, and last the document type
// codes with their rights and categories. The flag only swaps the links and the templates; both
// stay behind the document versions, whose ids the links carry.
void registerTransitMessages(const TransitMessage* begin, const TransitMessage* end, bool printFormLinksFirst)
{
    for (const TransitMessage* m = begin; m != end; ++m)
        addTransitOrderCode(*m);
    for (const TransitMessage* m = begin; m != end; ++m)
        AddOrderDescriptorRow(m->desc, QLatin1String(m->code), QString(), 1, true, kIsoSchema, m->printFormColumn);
    for (const TransitMessage* m = begin; m != end; ++m)
        AddDocVersion(m->docVersion, m->desc, kIsoSchema);
    if (printFormLinksFirst)
        for (const TransitMessage* m = begin; m != end; ++m)
            linkTransitPrintForm(*m);
    for (const TransitMessage* m = begin; m != end; ++m)
        bindTemplate_v128(*m);
    if (!printFormLinksFirst)
        for (const TransitMessage* m = begin; m != end; ++m)
            linkTransitPrintForm(*m);
    TDocTypeCodeBatch codes;
    for (const TransitMessage* m = begin; m != end; ++m) {
        codes.AddCode(QStringLiteral("TRANZIT"), QLatin1String(m->code));
        codes.Grant(QStringLiteral("TRANZIT"), QLatin1String(m->code), StandardRightsGroups());
    }
    // Sends off the codes and rights before the first category link is collected, so the links
    // refer to codes that are already registered.
    codes.Run();
    QString lastCategory;
    for (const TransitMessage* m = begin; m != end; ++m) {
        // lastCategory starts empty, so the first message opens its category. On a change, the
        // links gathered for the previous category are run before the next category is added. In
        // the second table the links of 172 to 174 go out when 175 arrives.
        if (lastCategory != QLatin1String(m->category)) {
            codes.Run();
            lastCategory = QLatin1String(m->category);
            AddDocCategoryByCode(lastCategory);
        }
        codes.Link(lastCategory, QStringLiteral("TRANZIT"), QLatin1String(m->code));
    }
    // Needed for the last category, since no further change follows to run its links.
    codes.Run();
}

// Registers what participants send themselves: type ORDER instead of TRANZIT, with a body table,
// editor pages and print form 54, but no document versions. The order codes come first, then the
// descriptors, and after them the rows that name a descriptor.
void registerInstructions()
{
    TDocTypeCodeBatch codes;
    UpsertVotingInstructionOrderCodes();
    for (const Instruction& i : kInstructions)
        AddOrderDescriptorRow(i.desc, QLatin1String(i.code), QStringLiteral("iso_voting_instructions"), 0, true,
                              kIsoSchema);
    // Stored before the loop binds all three descriptors to it. The transit messages registered
    // later store the same name, version and text once more.
    storeMeetingTemplate("MeetingInstruction");
    for (const Instruction& i : kInstructions)
        SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MeetingInstruction"), QStringLiteral("1"), i.desc);
    for (const Instruction& i : kInstructions) {
        // Clears the old pages first, then sets four of its own in place of the standard views:
        // the registration form, the page of the instruction, reports and history, numbered from
        // 0. Version 128.5 changes a first page still called regform to IsoRegForm.
        DeleteOrderDescriptorSettings(i.desc);
        AddOrderPage(i.desc, QStringLiteral("IsoRegForm"), 0);
        AddOrderPage(i.desc, QLatin1String(i.page), 1);
        AddOrderPage(i.desc, QStringLiteral("reports"), 2);
        AddOrderPage(i.desc, QStringLiteral("history"), 3);
        LinkPrintForm(i.desc, kIsoPrintForm, QStringLiteral("Y"));
        codes.AddCode(QStringLiteral("ORDER"), QLatin1String(i.code));
    }
    codes.Run();
    // Stands between two runs on purpose: the codes have been registered by the first, and the
    // category exists before the links to it are run by the second.
    AddDocCategoryByCode(QStringLiteral("kvbVotingInstructions"));
    for (const Instruction& i : kInstructions) {
        codes.Link(QStringLiteral("kvbVotingInstructions"), QStringLiteral("ORDER"), QLatin1String(i.code));
        codes.Grant(QStringLiteral("ORDER"), QLatin1String(i.code), StandardRightsGroups());
    }
    codes.Run();
}

// Orders 35 and 36, format 9: the operation base's name follows its code, and
// the depositor comes before the account.
void storeOrder35And36Templates()
{
    struct Fix {
        const char* name;
        const char* resource;
        const char* oldStart;
        const char* newStart;
    };
    const Fix fixes[] = {
        {"MF035", "steps/v126/MF035_9.xml", "<MF035><#code_base_transactions><#dep_acc_c><#deponent_c>",
         "<MF035><#code_base_transactions><#name_base_transactions tag=narrative><#deponent_c><#dep_acc_c>"},
        {"MF036", "steps/v126/MF036_9.xml", "<MF036><#code_base_transactions><#dep_acc_c><#deponent_c>",
         "<MF036><#code_base_transactions><#name_base_transactions tag=narrative><#deponent_c><#dep_acc_c>"},
    };
    // Starts from the text in the resource, not from the one in the database, so the result is the
    // same whatever is stored there and however often the step runs.
    for (const Fix& f : fixes) {
        QString text = LoadScriptResource(QLatin1String(f.resource));
        const QString oldStart = QLatin1String(f.oldStart);
        // Without this check a changed resource would have as many characters cut from its start
        // as the expected opening has, whatever they were. The exception leaves the stored
        // template as it is.
        if (!text.startsWith(oldStart))
            throw Exception(QStringLiteral("Шаблон %1 версии 9: неожиданное начало текста.").arg(QLatin1String(f.name)));
        // Replaces just the opening, by position and length; the rest of the template follows
        // unchanged.
        text.replace(0, oldStart.size(), QLatin1String(f.newStart));
        // Keeps version 9, to which version 126.1 bound descriptors 525, 526 and 527, so no
        // binding has to be renewed here.
        StoreXmlTemplate(QLatin1String(f.name), text, 9, QStringLiteral("9"));
    }
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("report35_v9"));
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("report36_v10"));
}

} // namespace

// Outside the unnamed namespace because version 128.5 calls it too. A row that exists gets only
// its name renewed; its periods and in_use keep what they hold, and the values 1, 1, 90 and 'N'
// apply to new rows alone.
void UpsertVotingInstructionOrderCodes()
{
    for (const Instruction& i : kInstructions)
        ExecuteInsertOrUpdate(QStringLiteral("insert into order_codes (order_type_id, order_name, doc_type, period, "
                                             "hde_def_period, hde_max_period, in_use) values (%1, %2, 'ORDER', 1, 1, 90, 'N')")
                                  .arg(StepLiteral(i.code), StepLiteral(i.name)),
                              QStringLiteral("update order_codes set order_name = %1 where order_type_id = %2")
                                  .arg(StepLiteral(i.name), StepLiteral(i.code)));
}

ZELT_VERSION_STEP(128)
{
    SetSchemaVersion(QStringLiteral("128"), true);

    // Order 07: the payer's personal account in the clearing details.
    AddColumn(QStringLiteral("o07_payment_req"), QStringLiteral("personal_acc varchar(20)"));
    // Reads personal_acc, the column added just above, so the two belong together.
    StoreXmlTemplate(QStringLiteral("CLEARING_DETAIL"),
                     QStringLiteral("<clearing_detail><#depo_acc_num><#section_num><#currency_c tag=currency>"
                                    "<#tolerance type=NUMBER><#bic_bik><#bank_name><#bank_acc><#personal_acc>"
                                    "<#bank_acc_owner_code><#forein_owner_name tag=foreign_owner_name>"
                                    "<#forein_owner_adr tag=foreign_owner_address><#clr_client_code>"
                                    "<#add_info tag=comments></clearing_detail>"),
                     1, QStringLiteral("1"));
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("xml07_5"));
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("report07_v5"));

    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v128/UPDATE_3406.sql")));
    SetNVarCharColumnLength(QStringLiteral("meeting_notifications"), QStringLiteral("issuer_code"), 35, true);
    // Only the size of maker_code is looked at, and it decides for reciv_code too. A maker_code
    // that already has 35 characters or more leaves both columns alone, so a wider one is not cut
    // back.
    if (GetColumnSize(QStringLiteral("reports"), QStringLiteral("maker_code")) < 35) {
        SetNVarCharColumnLength(QStringLiteral("reports"), QStringLiteral("maker_code"), 35, true);
        SetNVarCharColumnLength(QStringLiteral("reports"), QStringLiteral("reciv_code"), 35, true);
    }
    // Both statements draw on one argument list by position, so the update can name the
    // description before the type.
    ExecuteInsertOrUpdateSameArgs(
        QStringLiteral("insert into doc_types(Doc_Type, Description, Filtered) values('%0:s', '%1:s', %2:d) "),
        QStringLiteral("update doc_types set Description = '%1:s', Filtered = %2:d where Doc_Type = '%0:s' "),
        {QStringLiteral("BULLETIN"), u_v128("Информация из бюллетеней"), 1});
    // These placeholders are filled in sequence, so each statement has its own list: the id comes
    // first in the insert and last in the update.
    ExecuteInsertOrUpdateFmt(
        QStringLiteral("insert into XML_Schemas (xml_schema_id, schema_type, version) values (%d, '%s', '%s')"),
        {kIsoSchema, QStringLiteral("KVB"), QStringLiteral("1.0")},
        QStringLiteral("update XML_Schemas set schema_type = '%s', version = '%s' where xml_schema_id = %d"),
        {QStringLiteral("KVB"), QStringLiteral("1.0"), kIsoSchema});
    AnnouncePrintForm(kIsoPrintForm);

    registerInstructions();
    registerTransitMessages(std::begin(kNotifications), std::end(kNotifications), false);
    registerTransitMessages(std::begin(kInstructionsAndProcessing), std::end(kInstructionsAndProcessing), true);

    AddColumn(QStringLiteral("rpz2_docs"), QStringLiteral("as_of_date timestamp(3) null"));

    storeOrder35And36Templates();

    // Schema id 36 is the one that versions 128.4 and 129 switch off and on; the message set on
    // the next line is registered with the same 36 and 205.
    RegisterXmlSchemaVersion(36, 35, QStringLiteral("REPOZIT2"), QStringLiteral("3.5"), 205);
    RegisterRepozitMessageSet1(36, 205, 1210);

    WriteCollateralMarkingTemplates();

    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v111/UPDATE_2180_DICTS_2.sql")));
}
