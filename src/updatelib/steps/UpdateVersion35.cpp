// Version 35: orders 35 and 36 without an execution mode, and the counter-order
// flag of the third format of orders 35, 35/1 and 37.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/NewFormatRegistration.h"

// Registers four checks on orders 35 and 36, each pairing a select that finds a document breaking
// a rule with the message for it and the descriptors it applies to.
ZELT_VERSION_STEP(35)
{
    SetSchemaVersion(QStringLiteral("35"), true);
    const QString noMode = QStringLiteral("Поле 'Режим исполнения операции' не должно быть заполнено");
    // Null and an empty string both count as not filled in, so only a real value is selected.
    AddCh2Check(QStringLiteral("o35_om"),
                QStringLiteral("select doc_id from order35 where doc_id=%d and not (OPER_MODE = '' or OPER_MODE is null)"),
                noMode, {114, 115, 116}, 1);
    AddCh2Check(QStringLiteral("o36_om"),
                QStringLiteral("select doc_id from order36 where doc_id=%d and not (OPER_MODE = '' or OPER_MODE is null)"),
                noMode, {80}, 1);
    // Descriptor 116 rejects 'N' while 114 and 115 reject 'Y'; a null flag matches neither select.
    AddCh2Check(QStringLiteral("o35_ncy"), QStringLiteral("select doc_id from order35 where doc_id=%d and NEED_CVIT='N'"),
                QStringLiteral("Признак 'Необходимость встречного поручения' должен быть установлен"), {116}, 2);
    AddCh2Check(QStringLiteral("o35_ncn"), QStringLiteral("select doc_id from order35 where doc_id=%d and NEED_CVIT='Y'"),
                QStringLiteral("Признак 'Необходимость встречного поручения' не должен быть установлен"), {114, 115}, 2);
}
