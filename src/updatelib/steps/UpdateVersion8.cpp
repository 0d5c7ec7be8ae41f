/*
 * Registers descriptors 46 to 55 over the body table order170 and gives them pages, stored
 * statements, statement links and checks. The constant tables hold the data and the step walks
 * through them, so a further format means a row in several tables. The new columns come first
 * because the stored statements name them, and the statements are stored before links are pointed
 * at them. Link copies build on one another, which makes the order of that table binding. Rows are
 * entered through insertOrKeep_v8, which supplies no update for those already there.
 */
#include "core/data/SqlDialect.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/VersionStep.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/StepSupport.h"

namespace {

struct Descriptor
{
    int id;
    const char* orderType;
};

// The second edition of the order-17 credit formats (and 16/2, 16/3), all over
// order170 with DBF template 17 and print form 15.
const Descriptor kDescriptors[] = {
    {46, "17/0"}, {47, "17/1"}, {48, "17/2"},  {49, "17/3"},  {50, "17/6"},
    {51, "17/7"}, {52, "17/20"}, {53, "17/30"}, {54, "16/2"}, {55, "16/3"},
};

// The pages: five for the formats with a deal questionnaire, four for the rest.
struct Pages
{
    int id;
    const char* editorUid;
    // True puts ANK_DEAL_1 on page 2 and moves reports, history and files from 2, 3, 4 to 3, 4, 5.
    bool withDeal;
};

const Pages kPages_v8[] = {
    {46, "170_2", true},   {47, "171_2", true},   {50, "176_2", true},  {51, "177_2", true},
    {48, "172_2", false},  {49, "172_2", false},  {52, "1720_2", false}, {53, "1730_2", false},
    {54, "162_2", false},  {55, "163_2", false},
};

// Statement links copied from an older descriptor, then pointed at the new
// statements (renames: how many of the four below apply).
struct LinkCopy
{
    int dest;
    int source;
    // Counts from the top of kRenames: 3 applies the first three pairs and leaves transpawn as it
    // is, 0 takes the copied links unchanged.
    int renames;
};

// The order of the rows matters. Descriptor 46 copies from 26 and is pointed at the new
// statements; 47 then copies the finished links of 46 and needs no renames. In the same way 48
// must precede 49 and 52 to 55, and 50 must precede 51.
const LinkCopy kLinkCopies[] = {
    {46, 26, 4}, {47, 46, 0}, {48, 30, 3}, {49, 48, 0}, {52, 48, 0}, {53, 48, 0},
    {54, 48, 0}, {55, 48, 0}, {50, 32, 4}, {51, 50, 0},
};

// Old statement id, then its replacement. The pair for transpawn has to stay last, because
// descriptor 48 applies only the pairs before it.
const char* const kRenames[][2] = {
    {"order170_cpy", "o170_2_cpy"},
    {"order170", "order170_2"},
    {"report170", "report170_2"},
    {"transpawn", "transpawn_2"},
};

// Field and securities checks: (new descriptor, source descriptor).
const int kCheckCopies[][2] = {
    {46, 26}, {47, 29}, {48, 30}, {49, 31}, {50, 32}, {51, 33}, {52, 34}, {53, 35}, {54, 36}, {55, 37},
};

// The empty second argument means there is no update to fall back on, so an existing row keeps its
// values, such as an isactive flag switched on since.
void insertOrKeep_v8(const QString& sql)
{
    ExecuteInsertOrUpdate(sql, QString());
}

void addPage_v8(int id, const QString& editorUid, int pageNumber)
{
    insertOrKeep_v8(QStringLiteral("INSERT INTO order_views (order_desc_id, editor_uid, page_number) VALUES (%1, %2, %3)")
                     .arg(id)
                     .arg(TextToSQL(editorUid))
                     .arg(pageNumber));
}

} // namespace

// Order 17 credit formats, second edition: the bank codes of the payment, the
// new descriptors with their pages, statements, links and checks.
ZELT_VERSION_STEP(8)
{
    SetSchemaVersion(QStringLiteral("8"), true);

    // Allowed to fail, so a column that is already there does not stop the step.
    ExecuteTolerant(QStringLiteral("ALTER TABLE order170 ADD COLUMN SEN_BIC varchar(11)"));
    ExecuteTolerant(QStringLiteral("ALTER TABLE order170 ADD COLUMN REC_BIC varchar(11)"));

    insertOrKeep_v8(QStringLiteral("insert into dbf_templates (template_id) values (17)"));
    insertOrKeep_v8(QStringLiteral("insert into rpt_templates (print_form_id) values (15)"));

    // The new descriptors start switched off, and nothing later in this step switches them on.
    const QString inactive = FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), false);
    for (const Descriptor& d : kDescriptors)
        insertOrKeep_v8(QStringLiteral("INSERT INTO order_descriptors (order_desc_id, order_type_id, body_table, template_id, "
                                    "print_form_id, editor_version, isactive) VALUES (%1, %2, 'order170', 17, 15, 1, %3)")
                         .arg(d.id)
                         .arg(TextToSQL(QString::fromLatin1(d.orderType)), inactive));

    // Numbers follow the order of the calls: descriptor 46 gets 170_2, ANK_DEAL_1, reports,
    // history and files as 1 to 5, while 48 gets 172_2, reports, history and files as 1 to 4.
    for (const Pages& p : kPages_v8) {
        int page = 1;
        addPage_v8(p.id, QString::fromLatin1(p.editorUid), page++);
        if (p.withDeal)
            addPage_v8(p.id, QStringLiteral("ANK_DEAL_1"), page++);
        addPage_v8(p.id, QStringLiteral("reports"), page++);
        addPage_v8(p.id, QStringLiteral("history"), page++);
        addPage_v8(p.id, QStringLiteral("files"), page++);
    }

    // The insert names no target columns, so the select list must match the column order of the
    // table. SEN_BIC and REC_BIC stand last because added columns go to the end. The %s and %d
    // stay in the stored text.
    InsertStoredSql(QStringLiteral("o170_2_cpy"),
                    QStringLiteral("INSERT into %s select %d as DOC_ID, DEAL_NUM, CON_CODE, DEAL_DATE, SEN_ACC, REC_ACC, PAY_SUM, "
                                   "PAY_CURR, DEP_ACC_C, COR_ACC_C, SEC_C, COR_SEC_C, BASE_ON, CR_DATE_IN, CR_DATE_OU, ADD_PERCEN, "
                                   "CURR_CREDI, SUM_CREDIT, RATE_CREDI, STATE_DEAL, DEPONENT1, DEPONENT2, REP_FORM, SEN_BIC, "
                                   "REC_BIC from %s where DOC_ID=%d"),
                    QStringLiteral(""), QStringLiteral(""));
    InsertStoredSql(QStringLiteral("order170_2"), LoadScriptResource(QStringLiteral("steps/v8/order170_2.sql")).trimmed(),
                    QStringLiteral("ID;SEC_ID;SECURITY_C;SECURITY_Q;DISCOUNT_I;DISCOUNT_O;MAX_COST;PAWN_LIST"),
                    QStringLiteral("SEC_ID"));
    InsertStoredSql(QStringLiteral("report170_2"), LoadScriptResource(QStringLiteral("steps/v8/report170_2.sql")).trimmed(),
                    QStringLiteral(""), QStringLiteral(""));
    // arg fills only %1, with the expression for the amount. The %d is no marker for arg, so it
    // remains in the stored text.
    InsertStoredSql(QStringLiteral("transpawn_2"),
                    QStringLiteral("select DEP_ACC_C, COR_ACC_C, SEC_C, COR_SEC_C, BASE_ON, DEAL_NUM, CON_CODE, DEAL_DATE, "
                                   "SEN_ACC, SEN_BIC, REC_ACC, REC_BIC, %1, PAY_CURR from order170 where DOC_ID = %d")
                        .arg(AmountAsText(QStringLiteral("PAY_SUM"), 2, false)),
                    QStringLiteral(""), QStringLiteral(""));

    for (const LinkCopy& l : kLinkCopies) {
        CopySqlLinks(l.dest, l.source);
        for (int i = 0; i < l.renames; ++i)
            RelinkSql(l.dest, QString::fromLatin1(kRenames[i][0]), QString::fromLatin1(kRenames[i][1]));
    }

    // The table lists the new descriptor first but the call takes the source first, hence the
    // swapped indexes: {46, 26} copies from 26 to 46. CopySqlLinks above takes them the other way
    // round.
    for (const auto& pair : kCheckCopies)
        CopyOrderAndSecChecks(pair[1], pair[0]);
}
