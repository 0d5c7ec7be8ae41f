/*
 * Turns the choices of a document filter into SQL text and supplies the category-dependent lists
 * behind two of the choosers. FilterConditions joins "and" clauses and returns an empty text when
 * nothing restricts the list, so its result has to follow an existing where clause whose statement
 * defines the aliases used, such as d, ca, di and da. FindActionTypeSource maps a category code to
 * its notification table, and ActionTypeListSql builds its query from that row.
 */
#include "mainwindow/doclist/FilterConditions.h"

#include "core/Exceptions.h"
#include "core/data/SqlDialect.h"

namespace {

// Table and column serve the query that fills the chooser; alias and column name the same value
// inside the document list's own statement.
const TActionTypeSource kActionTypeSources[] = {
    {"kvbCorpActionNotifications", "corp_action_notifications", "n", "action_type"},
    {"kvbMeetingNotifications", "meeting_notifications", "n", "action_type"},
    {"edoMeetingNotifications", "iso_trzt_meeting_notifications", "itmn", "notify_type"},
    {"edoCorpActionNotifications", "iso_trzt_corp_action_notifications", "itcan", "action_type"},
    {"edoCorpActionInstructions", "iso_trzt_corp_action_instructions", "itcai", "corp_action_type_code"},
    {"edoVotingInstructions", "iso_trzt_voting_instructions", "itvi", "instruction_type"},
};

} // namespace

QString FilterConditions(const TFilterChoices& c)
{
    QString text;
    // The subquery yields the document's own id when the log has an entry by this user and null
    // otherwise; a comparison with null drops the document.
    if (c.onlyMy)
        text += QStringLiteral("\r\n  and d.doc_id = (select max(doc_id) from s_change_log where doc_id = d.doc_id and "
                               "user_id = %1)")
                    .arg(c.userId);
    if (!c.statusCode.isEmpty())
        text += QStringLiteral("\r\n  and (d.doc_status = %1)").arg(TextToSQL(c.statusCode));
    // The field name goes in unquoted, as it is a column. Both markers are filled by one arg call,
    // so a percent sign followed by a digit in the first text is not taken for a marker.
    if (!c.orderType.isEmpty())
        text += QStringLiteral("\r\n  and (%1=%2)").arg(c.orderField, TextToSQL(c.orderType));
    // The period texts are added unchanged and so have to bring their own leading "and".
    if (c.corpActionsShown) {
        text += c.paymentPeriodSql + c.fixingPeriodSql;
        if (!c.corpActionType.isEmpty())
            text += QStringLiteral("\r\n  and (ca.c_t_code = %1) ").arg(TextToSQL(c.corpActionType));
    }
    if (c.adviceShown) {
        text += c.deadlinePeriodSql;
        if (!c.provision.isEmpty())
            text += QStringLiteral("\r\n  and (provision = %1)").arg(TextToSQL(c.provision));
    }
    if (!c.formCode.isEmpty())
        text += QStringLiteral("\r\n  and (di.form_code=%1 or da.form_code=%1)").arg(TextToSQL(c.formCode));
    if (!c.actionType.isEmpty())
        text += QStringLiteral("\r\n  and (%1.%2 = %3)").arg(c.actionAlias, c.actionColumn, TextToSQL(c.actionType));
    // The alias depends on the category: edoMeetingNotifications is read as itmn, the kvb
    // notifications as n.
    if (!c.isoMessage.isEmpty())
        text += (c.categoryCode == QLatin1String("edoMeetingNotifications")
                     ? QStringLiteral("\r\n  and (itmn.iso_notify_type = %1)")
                     : QStringLiteral("\r\n  and (n.iso_notify_type= %1)"))
                    .arg(TextToSQL(c.isoMessage));
    // 1 asks for Y and 2 for N; any other number, including the -1 of an empty chooser, adds no
    // condition.
    if (c.readState == 1 || c.readState == 2)
        text += QStringLiteral("\r\n  and (d.doc_read=%1)").arg(TextToSQL(c.readState == 1 ? QStringLiteral("Y") : QStringLiteral("N")));
    return text;
}

const TActionTypeSource* FindActionTypeSource(const QString& categoryCode)
{
    for (const TActionTypeSource& s : kActionTypeSources)
        if (categoryCode == QLatin1String(s.categoryCode))
            return &s;
    return nullptr;
}

QString ActionTypeListSql(const QString& categoryCode)
{
    const TActionTypeSource* s = FindActionTypeSource(categoryCode);
    if (!s)
        throw Exception(QStringLiteral("Фильтр не предназначен для работы с категорией %1").arg(categoryCode));
    // For edoVotingInstructions this lists the distinct instruction_type values of
    // iso_trzt_voting_instructions. The table is called n here, whatever alias its row gives.
    return QStringLiteral("select\r\n  distinct %1 as action_type\r\nfrom\r\n  %2 as n\r\norder by\r\n  n.%1")
        .arg(QLatin1String(s->column), QLatin1String(s->table));
}

QStringList IsoMessageChoices(const QString& categoryCode)
{
    // A category not named below is offered this entry alone, so no message condition can be
    // chosen for it.
    QStringList choices{QStringLiteral("Все")};
    if (categoryCode == QLatin1String("kvbCorpActionNotifications"))
        choices << QStringLiteral("seev.031.001.04") << QStringLiteral("seev.035.001.04") << QStringLiteral("seev.039.001.04");
    else if (categoryCode == QLatin1String("kvbMeetingNotifications"))
        choices << QStringLiteral("seev.001.001.04") << QStringLiteral("seev.002.001.04") << QStringLiteral("seev.008.001.04");
    else if (categoryCode == QLatin1String("edoMeetingNotifications"))
        choices << QStringLiteral("seev.001.001.04") << QStringLiteral("seev.002.001.04") << QStringLiteral("seev.006.001.04")
                << QStringLiteral("seev.008.001.04");
    return choices;
}
