// Version 106: a new format of the information request 40 (the depositor's
// client and addresses) and the registrar's transfer instruction of the second
// registrar format. The step writes no version of its own: the stored version
// stays at 105.3 until 106.1.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategorySql.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// Sets up two document formats in turn: descriptor 500 for the information request and descriptor
// 600 for the transfer instruction. Both halves run a script, add the descriptor, clear its
// settings, copy checks from an older descriptor (341 or 139) and then attach templates, print
// forms and pages. The ids are fixed and repeated from call to call, so changing one means
// changing it throughout its half.
QString u_v106(const char* text)
{
    return QString::fromUtf8(text);
}

void informationRequest40()
{
    InsertOrKeep(QStringLiteral("insert into o_rep_forms (rep_form, order_type, description, version ) values ('A', '40', %1, 1 )")
                     .arg(StepLiteral("подтверждение наличия кол-ва ц.б. на бумажном носителе")));
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v106/UPDATE_1498.sql")));
    AnnouncePrintForm(101);
    InsertInactiveDescriptor(500, QStringLiteral("40"), QStringLiteral("order40"));
    LinkPrintForm(500, 101, QStringLiteral("Y"));
    // Clearing comes before copying, as a later clear could take the copied checks with it. The
    // copy from 341 gives the starting rules, and the table below then replaces those of its own
    // fields under variant 'A'.
    DeleteOrderDescriptorSettings(500);
    CopyOrderAndSecChecks(341, 500);
    struct Check {
        const char* field;
        int length;
        const char* caption;
        const char* checkType;
    };
    // Field names and check types are plain ASCII and are read as Latin-1 below, while the
    // Cyrillic captions must go through the UTF-8 helper. Only DEPO_ACC_C has a nonzero length,
    // 12, and a check type.
    const Check checks[] = {
        {"client_name", 0, "Полное наименование / ФИО клиента депонента", ""},
        {"DEPO_ACC_C", 12, "Номер счета депо", "R"},
        {"END_DATE", 0, "Отчетный период", ""},
        {"REP_FORM", 0, "Вид запроса", ""},
        {"SEC_LIST", 0, "По ценным бумагам", ""},
        {"SECURITY_C", 0, "Код ценной бумаги", ""},
        {"Quantity", 0, "Количество", ""},
    };
    // The delete compares names in lower case, so adding "Quantity" also removes a copied rule
    // stored as "quantity" or "QUANTITY". Without that, two rules differing only in case could
    // stand side by side.
    for (const Check& c : checks) {
        // A rule copied from the previous format for the same field gives way
        // to the new one, so the new rule can always be added.
        ExecuteStatement(QStringLiteral("delete from order_checks where order_desc_id = 500 and variant = 'A' and "
                                        "lower(field_name) = lower(%1)")
                             .arg(StepLiteral(c.field)));
        AddOrderCheck(500, QStringLiteral("A"), QString::fromLatin1(c.field), QStringLiteral("Y"), c.length, u_v106(c.caption),
                      QString::fromLatin1(c.checkType));
    }
    CopyOrderViewsReplacing(500, QStringLiteral("40_3"), QStringLiteral("40_4"), 341);
    // The template is stored before it is bound to descriptor 500. The binding finds it by name
    // and XML version, so IF444_4 and "4" must stay the same in both calls.
    StoreXmlTemplate(
        QStringLiteral("IF444_4"),
        QStringLiteral("<IF444> <#rep_form> <#sec_list> <#full tag=type_form> <#on_finish> <#period> <#dparam> "
                       "<#start_date type=DATE> <#end_date type=DATE> <#person_c> <#section_t tag=serv_place> "
                       "<#open_close type=NUMBER default=0> <#depo_acc_c> <#section_c tag=sec_c> <#security_c> "
                       "<#make_trans tag=make_transf> <#security_isin> <#CORPORATE_ACTION_REFERENCE_KVB "
                       "tag=reference> <#quantity type=NUMBER_BCD> <#zero_sec> <#client_name> <#reg_document> "
                       "<#jury_addr> <#post_addr> </IF444> "),
        4, QStringLiteral("4"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("IF444_4"), QStringLiteral("4"), 500);
    for (const char* id : {"xml40_4", "order40_cpy5", "report40_5"})
        UpsertSqlText(QString::fromLatin1(id), QStringLiteral("@NOT_WRITTEN_YET@"));
    // The three kinds of SQL text are numbered separately: XML goes from 3 to 4, while CPY and RPT
    // go from 4 to 5. Each new id must match one in the loop above. Version 106.3 also points
    // descriptors 342 to 345 at report40_5.
    CopySqlLinksReplacing(500, QStringLiteral("xml40_3"), QStringLiteral("xml40_4"), 341, QStringLiteral("XML"));
    CopySqlLinksReplacing(500, QStringLiteral("order40_cpy4"), QStringLiteral("order40_cpy5"), 341, QStringLiteral("CPY"));
    CopySqlLinksReplacing(500, QStringLiteral("report40_4"), QStringLiteral("report40_5"), 341, QStringLiteral("RPT"));
}

void transferInstruction()
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v106/UPDATE_Z2198.sql")));
    // The code 4RESTR39 ties this half together: the descriptor below is created for it, and the
    // category link near the end selects it from order_codes.
    AddOrderCodeRow(QStringLiteral("4RESTR39"),
                    u_v106("Передаточное распоряжение/ Поручение на проведение операции по лицевому счету номинального "
                      "держателя центрального депозитария "),
                    QStringLiteral("TRANZIT"), 0, 0, 0, false);
    AddRepozitStyleDescriptor(600, QStringLiteral("4RESTR39"), QStringLiteral("pg_InstToDeliver"), false);
    DeleteOrderDescriptorSettings(600);
    CopyOrderAndSecChecks(139, 600);
    // 200 is the document version id of descriptor 600. The print form link and the four pages
    // below repeat it.
    AddDocVersion(200, 600, 17);
    AddXmlTemplateRow(QStringLiteral("INSTRUCTION_TO_DELIVER_V02"), QStringLiteral("doc_unloader"), 1,
                      QStringLiteral("1"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("INSTRUCTION_TO_DELIVER_V02"), QStringLiteral("1"), 600);
    ExecuteStatement(QStringLiteral("delete from rpt_rel_od where order_desc_id=600 and print_form_id=99 and doc_version_id = 200"));
    LinkPrintForm(600, 100, QStringLiteral("Y"), 200);
    // This update follows the link because it can only caption a row that exists. It has no
    // version condition, so it reaches every link of form 100 on descriptor 600. The caption
    // contains apostrophes, which would end the SQL string early if pasted in raw.
    ExecuteStatement(QStringLiteral("update rpt_rel_od set caption = %1 where order_desc_id=600 and print_form_id=100")
                         .arg(StepLiteral("ПФ 'Передаточное распоряжение по лицевому счету номинального держателя "
                                          "центрального депозитария '")));
    // Pages are numbered 0, 3, 6 and 9, which leaves room to put another between them without
    // renumbering.
    AddOrderViewRow(600, QStringLiteral("trz_stnd"), 0, 200);
    AddOrderViewRow(600, QStringLiteral("pg_InstToDeliverV02"), 3, 200);
    AddOrderViewRow(600, QStringLiteral("history"), 6, 200);
    AddOrderViewRow(600, QStringLiteral("trzfiles"), 9, 200);
    const std::pair<const char*, const char*> personTypes[] = {
        {"S", " Зарегистрированное лицо, передающее ценные бумаги "},
        {"R", " Лицо, на счет которого должны быть зачислены ценные бумаги "},
        {"D", " Зарегистрированное лицо, по счету которого предоставляется отчет "},
        {"C", " Контрагент "},
        {"P", " Залогодатель/залогодержатель "},
    };
    // Both values are filled in by one arg call, so a percent sign in the first could not be taken
    // for the second placeholder.
    for (const auto& [type, name] : personTypes)
        InsertOrKeep(QStringLiteral("insert into pg_person_types (person_type, person_type_name) values(%1, %2)")
                         .arg(StepLiteral(type), StepLiteral(name)));
    // Selecting from order_codes instead of giving plain values means that no link is added when
    // the code row is absent.
    InsertOrKeep(QStringLiteral("insert into doc_type_categories select 'POG', order_type_id from order_codes where "
                                "order_type_id = '4RESTR39'"));
    // Parents are written before the categories that name them, as in version 104.2, but here only
    // the orders folder under the registrar is rewritten.
    const QString root = u_v106("Документооборот с участниками ЭДО КВБ");
    const QString registrar = u_v106("Марвет. Документооборот регистратора");
    WriteCatalogCategorySqlWhereFound(root, QString());
    WriteCatalogCategorySqlWhereFound(registrar, root);
    WriteCatalogCategorySqlWhereFound(u_v106("Распоряжения"), registrar);
    // Version 104.2 runs the same update; where the schema is still inactive, this one changes
    // nothing.
    ExecuteStatement(QStringLiteral("update xml_schemas set isactive = %1 where version = 'FCDR_2012_01' ")
                         .arg(FlagLiteral(QStringLiteral("xml_schemas"), QStringLiteral("isactive"), false)));
}

} // namespace

ZELT_VERSION_STEP(106)
{
    informationRequest40();
    transferInstruction();
}
