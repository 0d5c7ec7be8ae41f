/*
 * Prepares the tables for order 93 and builds the statement that copies its body row. The tables
 * must be created in the order shown because of the foreign keys, and the existence tests let the
 * creation run again on a database that already has them.
 */
#include "updatelib/steps/Order93Format.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

#include <QString>

void CreateOrder93Tables()
{
    // Comes first because order_sec.field_code refers to it; the unique constraint on field_code
    // is what allows that reference.
    ExecuteStatement(QStringLiteral(
        "create table if not exists o93_change_params (field_code varchar(120) not null, name_param varchar(254) null, "
        "param_type varchar(1) null, format varchar(16) null, initiator varchar(1) null, "
        "constraint pk_change_params unique (field_code))"));
    ExecuteStatement(QStringLiteral(
        "create table if not exists order93 (doc_id integer not null, depo_acc_c varchar(12) null, deponent_c varchar(12) null, "
        "constraint pk_order93 primary key (doc_id), "
        "constraint fk_order93_doc_id foreign key (doc_id) references documents (doc_id))"));
    AddColumn(QStringLiteral("order_sec"), QStringLiteral("field_value varchar(120) null"));
    // Column and foreign key are added in one statement, so testing for the column covers both.
    if (!ColumnExists(QStringLiteral("order_sec"), QStringLiteral("field_code")))
        ExecuteStatement(QStringLiteral("alter table order_sec add column field_code varchar(120) null "
                                        "constraint fk_o93_change_params_field_code references o93_change_params (field_code)"));
}

QString Order93CopySql(bool withSection)
{
    const QString section = withSection ? QStringLiteral(", section_co") : QString();
    // The single arg call fills both places of %1, keeping the target and source column lists
    // equal. With the section both read "depo_acc_c, deponent_c, section_co". The order93 table
    // created above has no section_co, so that variant needs body tables that do.
    return QStringLiteral("insert into %s(DOC_ID, depo_acc_c, deponent_c%1) select %d as DOC_ID, depo_acc_c, deponent_c%1 "
                          "from %s where DOC_ID=%d")
        .arg(section);
}
