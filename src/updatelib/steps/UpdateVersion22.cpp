// Version 22: an order 37 needs the registry holder or the settlement BIC, it
// gets the second format's edit page, and the right to archive data.
#include "updatelib/VersionStep.h"

#include "core/data/SqlDialect.h"
#include "updatelib/UpdateContext.h"

// The check text is stored first and linked to descriptor 79 afterwards, so the link does not name
// a text that is still to come. The page change and the archive right do not depend on either.
ZELT_VERSION_STEP(22)
{
    SetSchemaVersion(QStringLiteral("22"), true);
    // QString::arg fills only numbered markers, so %d stays in the stored text for the document
    // id. A row comes back when both fields are null or empty; if just REESTR_BIC is filled, there
    // is no row and the check passes.
    const QString sql = QStringLiteral("select doc_id from order35 where doc_id=%d and (REESTR_COD = '' or REESTR_COD is null) "
                                       "and (REESTR_BIC = '' or REESTR_BIC is null)");
    const QString description =
        QStringLiteral("Поля 'Реестродержатель/Депозитарий' и 'BIC места расчетов' не могут быть пустыми одновременно");
    // The update text rewrites the description along with the select, so a row stored earlier ends
    // up with the same wording as a new one.
    ExecuteInsertOrUpdate(QStringLiteral("insert into SQLs (SQL_ID, SQL_STR, DESCRIPTION, SEC_ID) values ('o35_nreestr', %1, %2, '')")
                              .arg(TextToSQL(sql), TextToSQL(description)),
                          QStringLiteral("update SQLs set SQL_STR = %1, DESCRIPTION = %2 where SQL_ID = 'o35_nreestr'")
                              .arg(TextToSQL(sql), TextToSQL(description)));
    ExecuteInsertOrUpdate(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) "
                                         "values (79, 'o35_nreestr', 'CH2', 0)"),
                          QString());

    // The page is picked by its number, not by its old editor, so a second run just sets the same
    // value again.
    ExecuteStatement(QStringLiteral("update order_views set editor_uid = '37_2' where order_desc_id = 79 and page_number = 1"));

    ExecuteInsertOrUpdate(QStringLiteral("insert into s_permissions (permission_id, permission_short_name, permission_descr) "
                                         "values('CUTDB', %1, %2)")
                              .arg(TextToSQL(QStringLiteral("Архивировать данные")),
                                   TextToSQL(QStringLiteral("Разрешение на перенос неиспользуемых документов в архивную "
                                                            "базу данных"))),
                          QString());
}
