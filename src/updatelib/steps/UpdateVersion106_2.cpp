// Version 106.2: longer section type descriptions and the section types of the
// depository, and the client name of order 40 without a length limit.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/StepSupport.h"

ZELT_VERSION_STEP(106, 2)
{
    SetSchemaVersion(QStringLiteral("106.2"), true);
    // Section type descriptions take 100 characters, longer or shorter; a
    // value that does not fit makes the change fail, so no text is cut.
    SetNVarCharColumnLength(QStringLiteral("section_types"), QStringLiteral("description"), 100, true);
    SetNVarCharColumnLength(QStringLiteral("section_types"), QStringLiteral("description"), 100, false);
    const std::pair<const char*, const char*> sections[] = {
        {"0Y", "Блокировано для внебиржевого предложения крупных пакетов акций"},
        {"36", "Блокировано для клиринга в НКЦ. Обеспечение"},
        {"3F", "Блокировано для клиринга в НКЦ. Расчеты в иностранной валюте. USD"},
        {"3Y", "Блокировано для клиринга в НКЦ. Предложение крупных пакетов акций"},
        {"3С", "Блокировано для торгов на СПВБ. РЕПО с Банком России"},
        {"74", "Блокировано для повышения капитализации банка"},
        {"81", "Основной. Без права отчуждения"},
        {"88", "Ценные бумаги для распределения Депонентам "},
        {"DR", "Представляемые ЦБ по программе депозитарных расписок"},
        {"IB", "Блокировано для исполнения актов/предписаний органов гос. власти."},
        {"IN", "Раздел длительного хранения"},
        {"RC", "Ценные бумаги, являющиеся обеспечением по сделкам расчетного РЕПО"},
        {"Z6", "Блокировано для торгов по реализации ценных бумаг, заложенных под ломбардные кредиты Банка России"},
        {"Z7", "Блокировано для торгов по реализации ценных бумаг, заложенных по кредитам овернайт Банка России"},
        {"ВR", "Для прямого РЕПО Банка России"},
        {"ММ", "Блокировано для торгов. Рынок гос. ценных бумаг"},
    };
    for (const auto& [type, description] : sections)
        InsertOrKeep(QStringLiteral("insert into section_types (section_type, description) values(%1, %2) ")
                         .arg(StepLiteral(type), StepLiteral(description)));
    ExecuteStatement(QStringLiteral("update order_checks set Length = 0 where order_desc_id = 500 and Variant = 'A' and "
                                    "Field_Name = 'client_name'"));
}
